#pragma once
// Pure rules of the slide commands: how a time typed into a storyboard cell is stored.

// The shortest and longest display or transition time a cell takes (ms).
inline constexpr int kTypedTimeMin = 300;
inline constexpr int kTypedTimeMax = 650000;

// A typed time: the slide stores -1 (follow the show's default) when it equals the default,
// otherwise the time clamped to kTypedTimeMin .. kTypedTimeMax, which the cell shows too.
struct TTypedTime {
  int Stored = -1;
  int Cell = 0;
  friend bool operator==(const TTypedTime&, const TTypedTime&) = default;
};
TTypedTime TypedTime(int Cell, int Default);
