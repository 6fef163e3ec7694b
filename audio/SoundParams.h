#pragma once
// One music track of a show: which file, its full length and the part of it that plays.

#include <QString>

#include <cstdint>

struct TSoundParams {
  QString FileName;
  int64_t Duration = -1;  // the file's full length, ms; -1 = unset
  int64_t CutBegin = -1;  // the part that plays runs from CutBegin to CutEnd, ms; -1 = unset
  int64_t CutEnd = -1;
  friend bool operator==(const TSoundParams&, const TSoundParams&) = default;
};

using PSoundParams = TSoundParams*;
