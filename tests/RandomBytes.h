// Bytes that look like no text, the same on every run for a given seed: a
// linear congruential generator's high bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}
