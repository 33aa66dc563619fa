// Long common stretches of two byte sequences, found cheaply: 8-byte grams
// that occur exactly once in each sequence pair up, the longest chain of
// pairs that is increasing in both sequences is kept (as patience diff
// does), and pairs on one diagonal merge into one stretch. Time and memory
// are linear in the lengths, plus n log n for the chain; the result is a
// coarse alignment for pairs too costly to align exactly.
#pragma once

#include <cstdint>
#include <vector>

struct ByteRun {
  int32_t A = 0;    // start in the first sequence
  int32_t B = 0;    // start in the second sequence
  int32_t Len = 0;  // bytes equal on both sides
};

// The stretches in order: each one starts after the previous one ends, on
// both sides. Empty when either sequence is shorter than a gram.
std::vector<ByteRun> FindByteAnchors(const uint8_t* a, int32_t n, const uint8_t* b, int32_t m);
