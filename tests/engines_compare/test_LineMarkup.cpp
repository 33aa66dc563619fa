#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "engines/compare/LineMarkup.h"
#include "engines/compare/MyersDiff.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/view/ViewModel.h"

namespace {

// The marks of the characters as a string of '0' and '1' (the trailing byte left out).
std::pair<std::string, std::string> Marks(const std::string& a, const std::string& b, int level,
                                          bool ignoreCase = false) {
  MyersDiff engine;
  std::vector<uint8_t> ma, mb;
  EXPECT_TRUE(LineMarker().Compute(engine, a, b, level, ignoreCase, ma, mb));
  auto text = [](const std::vector<uint8_t>& m) {
    std::string s;
    for (size_t i = 0; i + 1 < m.size(); ++i) s += static_cast<char>('0' + m[i]);
    EXPECT_EQ(m.back(), 0);
    return s;
  };
  return {text(ma), text(mb)};
}

TEST(LineMarkup, MarksByWordsAndCharacters) {
  struct Case {
    const char* A;
    const char* B;
    int Level;
    bool IgnCase;
    const char* MarksA;
    const char* MarksB;
  };
  const Case cases[] = {
      {"x := a + b", "x := a - b", 1, false, "1111111011", "1111111011"},
      {"x := a + b", "x := a - b", 2, false, "1111111011", "1111111011"},
      {"abc", "abd", 2, false, "110", "110"},
      {"abc", "abd", 1, false, "000", "000"},
      {"abc", "xyz", 2, false, "000", "000"},
      {"Value = 1", "value = 2", 1, true, "111111110", "111111110"},
      {"Value = 1", "value = 2", 2, true, "111111110", "111111110"},
      {"Value = 1", "value = 2", 1, false, "000001110", "000001110"},
      {"call(a)", "call(a, b)", 1, false, "1111111", "1111110001"},
      // A quote at the start stays with the next quote; elsewhere it stands alone.
      {"''x", "''y", 1, false, "110", "110"},
      {"a'b", "a'c", 1, false, "110", "110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " | " + c.B + " level " + std::to_string(c.Level));
    const auto [ma, mb] = Marks(c.A, c.B, c.Level, c.IgnCase);
    EXPECT_EQ(ma, c.MarksA);
    EXPECT_EQ(mb, c.MarksB);
  }
}

// Each of the 19 delimiters, one by one, ends a word: the same word before it
// is marked equal although the word after it changed. Other characters are
// part of the word, which then differs as a whole.
TEST(LineMarkup, EachDelimiterEndsAWord) {
  const std::string delimiters = " :=,.()[]<>*/\\+-;'@";
  ASSERT_EQ(delimiters.size(), 19u);
  std::string candidates = " ";  // the blank and every printable ASCII sign
  for (int c = 0x21; c < 0x7F; ++c)
    if (!std::isalnum(c)) candidates += static_cast<char>(c);
  for (char sign : candidates) {
    const std::string d(1, sign);
    SCOPED_TRACE("'" + d + "'");
    const bool isDelimiter = delimiters.find(d) != std::string::npos;
    const auto [ma, mb] = Marks("abc" + d + "def", "abc" + d + "xyz", 1);
    EXPECT_EQ(ma, isDelimiter ? "1111000" : "0000000");
    EXPECT_EQ(mb, ma);
  }
}

TEST(LineMarkup, TooDifferentWordsAreMarkedFromTheirFirstDifference) {
  // Sharing only two of ten letters, the word is different from its third
  // letter on; one changed letter in twelve keeps the character alignment.
  const auto [ma, mb] = Marks("abcdefghij", "abqrstuvwx", 2);
  EXPECT_EQ(ma, "1100000000");
  EXPECT_EQ(mb, "1100000000");
  const auto [na, nb] = Marks("abcdefghijkl", "aXcdefghijkl", 2);
  EXPECT_EQ(na, "101111111111");
  EXPECT_EQ(nb, "101111111111");
}

// A word aligned too poorly is marked from its first difference, or as a
// whole when that difference lies within its first quarter: the quarter's
// last character counts as inside it, the next one no longer does.
TEST(LineMarkup, PoorAlignmentMarksWholeWordUpToItsFirstQuarter) {
  struct Case {
    const char* A;
    const char* B;
    const char* Marks;  // the same on both sides
  } cases[] = {
      {"abcdefgh", "aQRSTUVW", "00000000"},              // 8 characters, first difference 2 of 2
      {"abcdefgh", "abRSTUVW", "11000000"},              // 3 of 2
      {"abcdefghijkl", "abQRSTUVWXYZ", "000000000000"},  // 12 characters, 3 of 3
      {"abcdefghijkl", "abcRSTUVWXYZ", "111000000000"},  // 4 of 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " | " + c.B);
    const auto [ma, mb] = Marks(c.A, c.B, 2);
    EXPECT_EQ(ma, c.Marks);
    EXPECT_EQ(mb, c.Marks);
  }
}

TEST(LineMarkup, MarksCountCharactersNotBytes) {
  const std::string a = "gr\xC3\xBC\xC3\x9F dich", b = "gr\xC3\xB6\xC3\x9F dich";
  const auto [ma, mb] = Marks(a, b, 2);
  EXPECT_EQ(ma.size(), Utf8CellCount(a));
  EXPECT_EQ(ma, "110111111");
  EXPECT_EQ(mb, "110111111");
  // A real no-break space is a character of its own, not a filler.
  const std::string c = "a\xC2\xA0"
                        "b x",
                    d = "a\xC2\xA0"
                        "b y";
  const auto [mc, md] = Marks(c, d, 2);
  EXPECT_EQ(mc, "11110");
  EXPECT_EQ(md, "11110");
}

TEST(LineMarkup, LongLinesAreMarkedToTheEnd) {
  std::string a, b;
  for (int i = 0; i < 400; ++i) a += "w" + std::to_string(i) + ",";
  b = a + "tail";
  a += "tale";
  const auto [ma, mb] = Marks(a, b, 1);
  ASSERT_EQ(ma.size(), Utf8CellCount(a));
  EXPECT_EQ(ma.substr(0, ma.size() - 4), std::string(ma.size() - 4, '1'));
  EXPECT_EQ(ma.substr(ma.size() - 4), "0000");
}

TEST(LineMarkup, EqualCharactersAreMarkedOnBothSidesAlike) {
  // Property: a character marked 1 has a counterpart marked 1, so both lines
  // carry the same number of ones, and identical lines are marked 1 throughout.
  std::mt19937 rng(5);
  const std::string alpha = "ab (x)+y,= ";
  for (int i = 0; i < 3000; ++i) {
    std::string a, b;
    for (int n = rng() % 30; n > 0; --n) a += alpha[rng() % alpha.size()];
    for (int n = rng() % 30; n > 0; --n) b += alpha[rng() % alpha.size()];
    for (int level : {1, 2}) {
      const auto [ma, mb] = Marks(a, b, level);
      ASSERT_EQ(std::count(ma.begin(), ma.end(), '1'), std::count(mb.begin(), mb.end(), '1'))
          << a << "|" << b;
      const auto [sa, sb] = Marks(a, a, level);
      ASSERT_EQ(sa, std::string(a.size(), '1'));
    }
  }
}

// Properties over generated pairs with multi-byte characters, capitals and
// delimiters, marked by one marker after another (its buffers carry over):
// - the marks follow the characters, ending in a 0, and both sides carry as
//   many ones;
// - a fresh marker gives the same marks (nothing stale carries over);
// - ignoring case marks as the lower-cased lines do;
// - what words mark, characters mark too.
TEST(LineMarkup, AMarkerReusedOverManyPairsMarksAsAFreshOne) {
  std::mt19937 rng(7);
  const std::vector<std::string> alpha = {
      "a", "b",        "A",        "B",        "Ab",           "x",   " ",  "(", ")", "+", ",", "=",
      "'", "\xC3\xBC", "\xC3\x9C", "\xC2\xA0", "\xE2\x82\xAC", "foo", "Foo"};
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c |= 0x20;
    return s;
  };
  auto ones = [](const std::vector<uint8_t>& m) { return std::count(m.begin(), m.end(), 1); };
  MyersDiff engine;
  LineMarker marker;
  for (int i = 0; i < 2000; ++i) {
    std::string a, b;
    const int maxLen = i % 10 == 0 ? 80 : 20;
    for (int n = rng() % maxLen; n > 0; --n) a += alpha[rng() % alpha.size()];
    for (int n = rng() % maxLen; n > 0; --n) b += alpha[rng() % alpha.size()];
    if (i % 3 == 0) b = a + b.substr(0, b.size() / 4);
    SCOPED_TRACE(a + "|" + b);
    std::vector<uint8_t> words;
    for (int level : {1, 2}) {
      for (bool ignoreCase : {false, true}) {
        std::vector<uint8_t> ma, mb, fa, fb;
        ASSERT_TRUE(marker.Compute(engine, a, b, level, ignoreCase, ma, mb));
        ASSERT_EQ(ma.size(), Utf8CellCount(a) + 1);
        ASSERT_EQ(mb.size(), Utf8CellCount(b) + 1);
        EXPECT_EQ(ma.back(), 0);
        EXPECT_EQ(mb.back(), 0);
        EXPECT_EQ(ones(ma), ones(mb));
        ASSERT_TRUE(LineMarker().Compute(engine, a, b, level, ignoreCase, fa, fb));
        EXPECT_EQ(ma, fa);
        EXPECT_EQ(mb, fb);
        if (ignoreCase) {
          ASSERT_TRUE(marker.Compute(engine, lower(a), lower(b), level, false, fa, fb));
          EXPECT_EQ(ma, fa);
          EXPECT_EQ(mb, fb);
        } else if (level == 1) {
          words = ma;
        } else {
          for (size_t k = 0; k < ma.size(); ++k) EXPECT_GE(ma[k], words[k]);
        }
      }
    }
  }
}

TEST(LineMarkup, ViewRowsGetMarkBlocksAndNothingHappensDuringADiff) {
  InitViewData();
  Settings = ProgramSettings{};
  Settings.TextInlineDetail = 2;
  for (int side = 1; side <= 2; ++side) {
    ViewEntry* e = NewViewEntry();
    e->Text = side == 1 ? "abc" : "abd";
    Lines[side][0] = e;
    SideLineCount[side] = 1;
  }
  LineCount = LineRowCount = 1;
  LineRowMap[0] = 0;
  // While a run is busy the call changes nothing.
  std::vector<uint32_t> x(3000), y(3000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = i % 13, y[i] = i % 11;
  MyersDiff engine;
  engine.PollInterval = std::chrono::milliseconds(0);
  bool tried = false;
  engine.OnPoll = [&] {
    if (tried) return;
    tried = true;
    LineMarker().Mark(engine, Settings.TextInlineDetail, Settings.TextIgnoreCase, *Lines[1][0],
                      *Lines[2][0]);
    EXPECT_FALSE(LineRowHasMarkup(0));
  };
  ASSERT_TRUE(engine.DiffInts(x.data(), y.data(), 3000, 3000));
  engine.OnPoll = nullptr;
  engine.Clear();
  EXPECT_TRUE(tried);
  LineMarker().Mark(engine, Settings.TextInlineDetail, Settings.TextIgnoreCase, *Lines[1][0],
                    *Lines[2][0]);
  ASSERT_TRUE(LineRowHasMarkup(0));
  EXPECT_EQ(GetLineMarkup(1, 0), (std::vector<uint8_t>{1, 1, 0, 0}));
  EXPECT_EQ(GetLineMarkup(2, 0), (std::vector<uint8_t>{1, 1, 0, 0}));
  InitViewData();
}

}  // namespace
