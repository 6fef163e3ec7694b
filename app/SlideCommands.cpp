/*
 * Turns a typed time into stored and shown values, testing the default before clamping.
 */
#include "app/SlideCommands.h"

#include <algorithm>

TTypedTime TypedTime(int Cell, int Default) {
  if (Cell == Default) return {-1, Cell};
  const int Clamped = std::clamp(Cell, kTypedTimeMin, kTypedTimeMax);
  return {Clamped, Clamped};
}
