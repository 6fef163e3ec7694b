#pragma once
// The progress window's caption: the share done and the time left at the pace so far.

#include <QString>

#include <cstdint>

// "42% - 1:05 left" in the interface language; the time is left out until a frame is done.
QString ProgressCaption(int64_t Done, int64_t Total, int64_t ElapsedMs);
// A length as a clock shows it: "m:ss", or "h:mm:ss" from an hour.
QString ClockText(int64_t Seconds);
