// Compares byte strings or files for GoogleTest without printing them: a
// file's bytes may be megabytes or a whole program. On a difference the
// message gives both sizes, both hashes and the first offset where they part.
//   EXPECT_SAME_BYTES(ReadAll(target), expected);
//   EXPECT_FILE_BYTES(path, expected);  // also says when the file is missing
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace samebytes {

// FNV-1a, 64 bits: enough to tell two contents apart in a message.
inline std::string Hash(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

inline std::string Describe(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes, hash " + Hash(bytes);
}

// The first offset at which a and b differ (the shorter one's size when one
// begins the other).
inline std::size_t FirstDifference(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + n, b.begin()).first -
                                  a.begin());
}

inline ::testing::AssertionResult SameBytes(const char* actualText, const char* expectedText,
                                            const std::string& actual,
                                            const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actualText << " and " << expectedText << " differ from offset "
         << FirstDifference(actual, expected) << "\n  " << actualText << ": " << Describe(actual)
         << "\n  " << expectedText << ": " << Describe(expected);
}

inline ::testing::AssertionResult FileBytes(const char* pathText, const char* expectedText,
                                            const std::filesystem::path& path,
                                            const std::string& expected) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << path << " (" << pathText << ") cannot be read";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string shown = "the file " + path.string();
  return SameBytes(shown.c_str(), expectedText, bytes.str(), expected);
}

}  // namespace samebytes

#define EXPECT_SAME_BYTES(actual, expected) \
  EXPECT_PRED_FORMAT2(::samebytes::SameBytes, actual, expected)
#define EXPECT_FILE_BYTES(path, expected) \
  EXPECT_PRED_FORMAT2(::samebytes::FileBytes, path, expected)
