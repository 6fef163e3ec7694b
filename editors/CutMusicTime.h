#pragma once
// The trimming window's time texts: H:MM:SS from milliseconds, and back from the 8 characters
// of a time field.

#include <QString>

#include <cstdint>

// "H:MM:SS" (hours neither limited nor padded), the form the music lists show.
QString CutTimeText(int64_t Ms);
// The same right-aligned in the time field's 8 places (a blank before a one-digit hour).
QString CutTimeFieldText(int64_t Ms);

// A time field's text to milliseconds: exactly 8 characters, hours in 1-2, minutes in 4-5,
// seconds in 7-8, each a whole number after leading blanks (anything else counts 0); minutes
// and seconds above 59 count 59; hours are not limited. Any other length gives 0.
int64_t ParseTimeHMS(const QString& Text);
