/*
 * Tells which picture list and number stand for a transition choice, a set mask winning over the
 * other values, and replaces transitions outside the themed table by a random entry, so repeated
 * calls may differ.
 */
#include "show/Transitions.h"

#include <algorithm>

#include "show/ShowRandom.h"

int TransitionGroup(const TTransitionChoice& Choice) {
  if (Choice.EffectMask != -1) return 2;
  return Choice.Ef2Passes ? 3 : 1;
}

int TransitionShownIndex(const TTransitionChoice& Choice) {
  return Choice.EffectMask != -1 ? Choice.EffectMask : Choice.Effect;
}

int MapToThemedTransition(int Value) {
  if (std::find(ThemedTransitions.begin(), ThemedTransitions.end(), Value) != ThemedTransitions.end()) return Value;
  return RandomEntry(ThemedTransitions);
}
