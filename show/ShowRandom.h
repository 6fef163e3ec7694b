#pragma once
// The process's one random generator for the model's draws (new slides' transitions, random
// transitions, themed mapping). Seedable, so tests repeat a sequence exactly.

#include <cstdint>
#include <span>

// An integer 0 .. n-1 with equal chances; 0 when n is 1 or less.
int Random(int n);
// Seeds the generator anew from the clock.
void Randomize();
// Seeds the generator with a fixed value.
void SetRandSeed(uint32_t Seed);

// The entry at a draw from the table's length.
inline int RandomEntry(std::span<const int> Table) {
  return Table.empty() ? -1 : Table[size_t(Random(int(Table.size())))];
}
