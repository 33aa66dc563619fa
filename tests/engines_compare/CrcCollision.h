// Two different texts with the same CRC-32, found by a birthday search over
// random lines (a collision turns up after about 80,000 of them). The lines
// are random across their whole length: a CRC never collides on texts that
// differ only within 32 bits.
#pragma once

#include <random>
#include <string>
#include <unordered_map>
#include <utility>

#include "engines/compare/HashUnit.h"

inline std::pair<std::string, std::string> CrcCollision(const std::string& prefix) {
  std::unordered_map<uint32_t, std::string> seen;
  std::mt19937 rng(4242);
  for (;;) {
    std::string s = prefix;
    for (int i = 0; i < 16; ++i) s += static_cast<char>('a' + rng() % 26);
    const uint32_t h = Crc32(s.data(), static_cast<int64_t>(s.size()));
    auto [it, fresh] = seen.emplace(h, s);
    if (!fresh && it->second != s) return {it->second, s};
  }
}
