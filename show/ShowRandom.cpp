/*
 * Serves draws from one generator shared by the process, created on first use and reseeded in
 * place.
 */
#include "show/ShowRandom.h"

#include <chrono>
#include <random>

namespace {

std::mt19937& Generator() {
  static std::mt19937 generator(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}

}  // namespace

int Random(int n) {
  // Returns without drawing, so such calls do not advance the sequence that a fixed seed repeats.
  if (n <= 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
                   std::chrono::steady_clock::now().time_since_epoch().count();
  Generator().seed(uint32_t(now) ^ uint32_t(uint64_t(now) >> 32));
}

void SetRandSeed(uint32_t Seed) { Generator().seed(Seed); }
