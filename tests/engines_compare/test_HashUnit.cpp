/*
 * Tests the line hashing used to compare text lines: Crc32 as the standard CRC-32, LineHash over
 * the line after the ignore options are applied, and LinesEquivalent, which decides equality. The
 * helper H passes the case, leading-blank and all-blank flags to LineHash. Seeded random lines
 * check that NormalizedLine, LinesEquivalent and LineHash agree with one another and with a
 * plainly written normaliser. A crafted CRC collision shows that equal hashes do not make lines
 * equivalent.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engines/compare/HashUnit.h"
#include "engines_compare/CrcCollision.h"

namespace {

// c ignores case, l ignores leading blanks, and a ignores all blanks; all three are off by
// default.
uint32_t H(const std::string& s, bool c = false, bool l = false, bool a = false) {
  return LineHash(s, c, l, a);
}

TEST(HashUnit, Crc32IsTheIeeeChecksum) {
  const std::string check = "123456789";
  // 0xCBF43926 is the standard CRC-32 check value for "123456789".
  EXPECT_EQ(Crc32(check.data(), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(check.data(), 0), 0u);
  // Zero and negative lengths both give 0.
  EXPECT_EQ(Crc32(check.data(), -5), 0u);
  EXPECT_EQ(Crc32("a", 1), 0xE8B7BE43u);
}

TEST(HashUnit, IgnoreOptionsDecideWhichLinesAreSame) {
  struct Case {
    const char* A;
    const char* B;
    bool IgnCase, IgnLead, IgnAll, Same;
  };
  const Case cases[] = {
      {"  abc", "abc", false, true, false, true},
      {"abc  ", "abc", false, true, false, false},  // trailing blanks are the loader's business
      {"  abc", "abc", false, false, false, false},
      {"\tabc", "abc", false, true, false, true},  // a TAB is white space, as in diff -w
      {"\tabc", "abc", false, false, false, false},
      {"a\tb", "a    b", false, false, false, false},  // but not the same as blanks
      {"a\tb", "a    b", false, false, true, true},
      {"a b c", "abc", false, false, true, true},
      {"a b c", "abc", false, true, true, true},
      {" a  b c ", "abc", false, false, true, true},
      {"ABC", "abc", true, false, false, true},
      {"ABC", "abc", false, false, false, false},
      {"\xC3\x84", "\xC3\xA4", true, false, false, false},  // accented letters keep their case
      {"A B", "ab", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " | " + c.B);
    // Hash equality and LinesEquivalent must both give the case's answer.
    EXPECT_EQ(H(c.A, c.IgnCase, c.IgnLead, c.IgnAll) == H(c.B, c.IgnCase, c.IgnLead, c.IgnAll),
              c.Same);
    EXPECT_EQ(LinesEquivalent(c.A, c.B, c.IgnCase, c.IgnLead, c.IgnAll), c.Same);
  }
}

TEST(HashUnit, EmptyAfterNormalisingHashesToZero) {
  // A line that normalises to nothing hashes to 0. Without options, a blank line keeps its blanks
  // and gets a nonzero hash.
  EXPECT_EQ(H(""), 0u);
  EXPECT_EQ(H("   ", false, true, false), 0u);
  EXPECT_EQ(H("   ", false, false, true), 0u);
  EXPECT_NE(H("   "), 0u);
}

TEST(HashUnit, LongLinesAreHashedWhole) {
  std::string a(5000, 'x'), b = a;
  b[4999] = 'y';
  EXPECT_NE(H(a), H(b));
  // With no options, the hash is the CRC of the whole line, all 5000 bytes.
  EXPECT_EQ(H(a), Crc32(a.data(), 5000));
}

TEST(HashUnit, EquivalenceAgreesWithTheNormalisedText) {
  std::mt19937 rng(17);
  const std::string alphabet = "aAbB  \t";
  for (int i = 0; i < 20000; ++i) {
    std::string s, t;
    for (int n = rng() % 6; n > 0; --n) s += alphabet[rng() % alphabet.size()];
    for (int n = rng() % 6; n > 0; --n) t += alphabet[rng() % alphabet.size()];
    const bool c = rng() & 1, l = rng() & 1, a = rng() & 1;
    // Two lines count as equivalent exactly when their normalised texts are equal.
    const bool same = NormalizedLine(s, c, l, a) == NormalizedLine(t, c, l, a);
    ASSERT_EQ(LinesEquivalent(s, t, c, l, a), same) << s << "|" << t;
    const std::string n = NormalizedLine(s, c, l, a);
    // The hash must also be the CRC of the normalised text.
    ASSERT_EQ(H(s, c, l, a), Crc32(n.data(), int64_t(n.size())));
  }
}

// Indentation of many blanks, TABs among them, as source files have it: the
// leading blanks are skipped in runs, and a run that holds other characters
// is not skipped past them.
TEST(HashUnit, LongBlankRunsAgreeWithTheNormalisedText) {
  std::mt19937 rng(29);
  // Mostly blanks with one tab, so lines get long indentation runs with tabs mixed in.
  const std::string alphabet = "        \taB";
  for (int i = 0; i < 20000; ++i) {
    std::string s, t;
    for (int n = rng() % 30; n > 0; --n) s += alphabet[rng() % alphabet.size()];
    // Often the same line, or the same after its first blanks.
    if (rng() % 3 == 0)
      t = s;
    else if (rng() % 2 == 0)
      t = std::string(rng() % 20, ' ') + s.substr(s.find_first_not_of(" \t") == std::string::npos
                                                      ? s.size()
                                                      : s.find_first_not_of(" \t"));
    else
      for (int n = rng() % 30; n > 0; --n) t += alphabet[rng() % alphabet.size()];
    const bool c = rng() & 1, l = rng() & 1, a = rng() & 1;
    // The normalised text, worked out here the plain way.
    auto normal = [c, l, a](std::string x) {
      // Ignoring all blanks takes precedence over ignoring leading ones, and both options drop
      // tabs as well as blanks.
      if (a)
        std::erase_if(x, [](char ch) { return ch == ' ' || ch == '\t'; });
      else if (l)
        x.erase(0, std::min(x.find_first_not_of(" \t"), x.size()));
      if (c)
        for (char& ch : x) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch | 0x20) : ch;
      return x;
    };
    const std::string ns = normal(s), nt = normal(t);
    ASSERT_EQ(NormalizedLine(s, c, l, a), ns) << "[" << s << "]";
    ASSERT_EQ(LinesEquivalent(s, t, c, l, a), ns == nt) << "[" << s << "|" << t << "]";
    ASSERT_EQ(H(s, c, l, a), Crc32(ns.data(), int64_t(ns.size()))) << "[" << s << "]";
  }
  const std::string indent(16, ' ');
  // Only the leading blanks go; trailing ones stay.
  EXPECT_EQ(NormalizedLine(indent + "x  ", false, true, false), "x  ");
  EXPECT_EQ(NormalizedLine(std::string(7, ' ') + "x" + indent, false, true, false), "x" + indent);
  // A tab inside the leading run does not end it, so all 33 leading characters are removed.
  EXPECT_EQ(NormalizedLine(indent + "\t" + indent + "y", false, true, false), "y");
  EXPECT_EQ(H(indent, false, true, false), 0u);
}

TEST(HashUnit, EqualChecksumsDoNotMakeLinesEquivalent) {
  // CrcCollision gives two different lines with equal CRCs, so equivalence has to compare the text
  // and not only the hash.
  const auto [a, b] = CrcCollision("line ");
  ASSERT_NE(a, b);
  EXPECT_EQ(H(a), H(b));
  EXPECT_FALSE(LinesEquivalent(a, b, false, false, false));
}

}  // namespace

#include <zlib.h>

namespace {

TEST(HashUnit, Crc32AgreesWithZlibOnEveryLength) {
  std::mt19937 rng(99);
  std::string s;
  for (int len = 0; len < 300; ++len) {
    // crc32(0, Z_NULL, 0) is zlib's initial value, and the second call returns the CRC of the
    // whole string.
    const uLong z = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(s.data()),
                          static_cast<uInt>(s.size()));
    // Lengths 0 to 299, each one byte longer than the last, and the empty string must give 0.
    ASSERT_EQ(Crc32(s.data(), int64_t(s.size())), len == 0 ? 0u : static_cast<uint32_t>(z));
    s += static_cast<char>(rng());
  }
}

}  // namespace
