#pragma once
// What the converter is asked to make: the command line read into options, the output's frame
// size and timing, and the file name it proposes.
//
//   vnptovideo PROJECT [dvd] [--output FILE] [--size WxH] [--fps N] [--video-codec NAME] [--batch]

#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/core/Types.h"
#include "show/ShowTypes.h"

struct TConvertOptions {
  QString Project;
  bool Dvd = false;
  QString Output;      // empty: the save dialog (or, in batch, the project's name) decides
  TPoint Size{0, 0};   // (0, 0): from the project's proportion
  int Fps = 0;         // 0: 30, or 25 for DVD
  QString VideoCodec;  // empty: libx264, or mpeg2video for DVD
  bool Batch = false;
};

// Whether the command line asks for the usage ("--help" or "-h"), whatever else it holds.
bool WantsUsage(const QStringList& Args);
// The usage, several lines ending with a line break.
QString ConvertUsage();

// False with a message naming the argument for anything it cannot read.
bool ParseConvertArguments(const QStringList& Args, TConvertOptions& Options, QString& Error);

// The frame the output is encoded at and where the show's picture lies in it.
struct TOutputFrame {
  TPoint Frame;   // the encoded frame
  TRect Picture;  // where the show's picture is placed in it (letterboxed for DVD)
  TPoint Render;  // the square-pixel size the player draws the show at
  int Fps = 30;
  bool Wide = false;  // DVD: shown as 16:9 (else 4:3)
};
TOutputFrame OutputFrame(const TConvertOptions& Options, TScreenProportion Proportion);

// Frames a show of DurationMs needs so the last shows its end: ceil(DurationMs * Fps / 1000).
int64_t FrameCount(int64_t DurationMs, int Fps);
// The show's time frame Index shows, in whole milliseconds (trunc(Index * 1000 / Fps)).
int64_t FrameTimeMs(int64_t Index, int Fps);
// Sound frames at SampleRate from the start to the start of frame Index.
int64_t FrameSamples(int64_t Index, int Fps, int SampleRate);

// The file proposed for a project: its folder and name with ".mp4" (".mpg" for DVD).
QString DefaultOutputFile(const QString& Project, bool Dvd);
