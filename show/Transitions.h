#pragma once
// Transition numbers and the tables the model, the player and the theme catalogue draw from.
// 0 .. 44 are the configured transitions, 45 is no transition, 46 the mask transition whose
// picture is "Resources/Masks/" + mask number + ".jpg".

#include <array>
#include <cstddef>

inline constexpr int kNoTransition = 45;
inline constexpr int kMaskTransition = 46;
inline constexpr int kTransitionCount = 47;  // 0 .. 46
inline constexpr int kMaskCount = 44;        // mask pictures 0 .. 43
// A slide entering "no transition" gets this transition time.
inline constexpr int kNoTransitionDelay = 300;

// Plain transition of a new slide: 0 .. 11 and 14 .. 44.
inline constexpr std::array<int, 43> RandomPlainTransitions = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};
// Mask of a new slide and of a slide mapped to the mask transition.
inline constexpr std::array<int, 19> RandomMaskTransitions = {0,  1,  3,  5,  12, 15, 17, 19, 20, 23,
                                                              24, 25, 26, 31, 34, 36, 38, 40, 43};
// The mask gallery's items of the same masks (the gallery counts from 1).
inline constexpr std::array<int, RandomMaskTransitions.size()> GradientMaskList = [] {
  std::array<int, RandomMaskTransitions.size()> list{};
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = RandomMaskTransitions[i] + 1;
  return list;
}();
// Transitions allowed while a theme frame is set.
inline constexpr std::array<int, 28> ThemedTransitions = {0,  1,  2,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15,
                                                          25, 26, 27, 28, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};

// One slide's transition, named so that the three values can never be swapped.
struct TTransitionChoice {
  int Effect = 0;
  int EffectMask = -1;
  bool Ef2Passes = false;
  friend bool operator==(const TTransitionChoice&, const TTransitionChoice&) = default;
};

// The storyboard cell's picture list: 2 (mask) whenever a mask is set, else 3 (two passes),
// else 1 (plain); and the number it shows: the mask in group 2, the transition otherwise.
int TransitionGroup(const TTransitionChoice& Choice);
int TransitionShownIndex(const TTransitionChoice& Choice);

// Value itself when it is one of ThemedTransitions, else a random entry of that table.
int MapToThemedTransition(int Value);
