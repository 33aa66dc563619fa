#include <gtest/gtest.h>

#include <QChar>
#include <cstdint>
#include <string>

#include "foundation/text/Utf8Cells.h"

namespace {
// "a" + U+00E4 (2 bytes) + U+20AC (3 bytes) + U+1F600 (4 bytes) + "z"
const std::string kMixed = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z";
}  // namespace

TEST(Utf8Cells, ValidSequenceLengths) {
  struct Case {
    std::string s;
    std::size_t len;
  } cases[] = {
      {"A", 1},
      {"\xC3\xA4", 2},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xC3", 0},              // cut off
      {"\xC0\x80", 0},          // overlong
      {"\xC1\xBF", 0},          // overlong
      {"\xE0\x80\x80", 0},      // overlong
      {"\xED\xA0\x80", 0},      // surrogate
      {"\xF0\x80\x80\x80", 0},  // overlong
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF8\x88\x80\x80", 0},  // no such lead
      {"\x80", 0},              // continuation
      {"\xE2\x82", 0},          // cut off
      {"\xEF\xBF\xBF", 3},
      {"\xF4\x8F\xBF\xBF", 4},
      {"\xC2\x80", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ValidSeqLen(c.s, 0), c.len) << c.s;
}

TEST(Utf8Cells, CellsAndBytesOfAMixedLine) {
  EXPECT_EQ(Utf8CellCount(kMixed), 5u);
  const std::size_t starts[] = {0, 1, 3, 6, 10, 11};
  for (std::size_t cell = 0; cell < 6; ++cell)
    EXPECT_EQ(Utf8CellToByte(kMixed, cell), starts[cell]);
  EXPECT_EQ(Utf8CellToByte(kMixed, 99), kMixed.size());
  const std::size_t cellOf[] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 5};
  for (std::size_t b = 0; b < 12; ++b) EXPECT_EQ(Utf8ByteToCell(kMixed, b), cellOf[b]) << b;
  EXPECT_EQ(Utf8CellSpan(kMixed, 1, 2), "\xC3\xA4\xE2\x82\xAC");
  EXPECT_EQ(Utf8CellSpan(kMixed, 4, 10), "z");
  EXPECT_EQ(Utf8CellSpan(kMixed, 7, 1), "");
  EXPECT_EQ(Utf8CellStart(kMixed, 8), 6u);
  EXPECT_EQ(Utf8CellStart(kMixed, 2), 1u);
  EXPECT_EQ(Utf8CellStart(kMixed, 10), 10u);
}

TEST(Utf8Cells, InvalidBytesAreOneCellEach) {
  // lone 0xE4, a cut-off 3-byte lead followed by "x", a stray continuation
  const std::string s = "\xE4\xE2\x82x\x80";
  EXPECT_EQ(Utf8CellCount(s), 5u);
  EXPECT_EQ(Utf8CellToByte(s, 3), 3u);
  EXPECT_EQ(Utf8ByteToCell(s, 2), 2u);
  EXPECT_EQ(Utf8CellStart(s, 2), 2u);  // 0x82 is not inside a valid sequence
  EXPECT_FALSE(IsValidUtf8(s));
  std::size_t len = 0;
  EXPECT_EQ(Utf8DecodeCell(s, 0, &len), char32_t(0xE4));
  EXPECT_EQ(len, 1u);
  EXPECT_EQ(Utf8DecodeCell(kMixed, 6, &len), char32_t(0x1F600));
  EXPECT_EQ(len, 4u);
}

// The walk takes two-byte pairs inline and everything else through the
// sequence check: neither may take C0 or C1 as a lead byte, after a run of
// ASCII words or at the start.
TEST(Utf8Cells, OverlongLeadBytesAreNeverSequences) {
  for (const std::string& lead : {std::string("\xC0"), std::string("\xC1")}) {
    for (const std::string& cont : {std::string("\x80"), std::string("\xBF")}) {
      for (const std::string& before : {std::string(), std::string(16, 'a')}) {
        const std::string s = before + lead + cont + "z\xC3\xA9";
        const Utf8Tally t = TallyUtf8(s);
        EXPECT_EQ(t.Sequences, 1u) << before.size() << " " << int(uint8_t(lead[0]));
        EXPECT_EQ(t.Stray, 2u) << before.size() << " " << int(uint8_t(lead[0]));
        EXPECT_FALSE(IsValidUtf8(s));
        EXPECT_EQ(Utf8CellCount(s), before.size() + 4);
      }
    }
  }
}

TEST(Utf8Cells, IndexAgreesWithTheLinearMapping) {
  for (const std::string& s :
       {kMixed, std::string("plain ascii"), std::string("\xE4\xE2\x82x\x80"), std::string()}) {
    Utf8CellIndex idx(s);
    EXPECT_EQ(idx.CellCount(), Utf8CellCount(s));
    for (std::size_t c = 0; c <= idx.CellCount() + 1; ++c)
      EXPECT_EQ(idx.CellToByte(c), Utf8CellToByte(s, c));
    for (std::size_t b = 0; b <= s.size() + 1; ++b)
      EXPECT_EQ(idx.ByteToCell(b), Utf8ByteToCell(s, b));
  }
}

TEST(Utf8Cells, AppendUtf8EncodesAndReplacesSurrogates) {
  std::string out;
  for (char32_t cp : {char32_t(0x41), char32_t(0xE4), char32_t(0x20AC), char32_t(0x1F600)})
    AppendUtf8(out, cp);
  EXPECT_EQ(out, "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
  out.clear();
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x110000);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(IsAscii("abc"));
  EXPECT_FALSE(IsAscii("abcdefghij\xC3\xA4"));
}

TEST(Utf8Cells, CharacterWidthsOnTheGrid) {
  struct Case {
    char32_t cp;
    int cells;
  } cases[] = {
      {U'a', 1},   {0xE9, 1},    {0x7F, 1},    {U'\t', 4},   {0x0301, 0},  // combining acute
      {0x20DD, 0}, {0x200B, 0},  {0xFEFF, 0},  {0x4E2D, 2},  {0xAC00, 2},  // 中, 가
      {0xFF21, 2}, {0x3000, 2},  {0x1F600, 2}, {0x1F680, 2}, {0x2764, 1},  // ❤ text style
      {0x2705, 2}, {0x20000, 2}, {0x0416, 1},  {0x05D0, 1},  {0x1160, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8CharCells(c.cp, 4), c.cells) << std::hex << std::uint32_t(c.cp);
  EXPECT_EQ(Utf8CharCells(U'\t', 8), 8);
  EXPECT_EQ(Utf8CharCells(U'\t', 0), 1);
}

// The zero-width table follows the Unicode categories of marks and format
// characters, checked against Qt's Unicode data over every code point.
TEST(Utf8Cells, ZeroWidthAgreesWithTheUnicodeCategories) {
  int mismatches = 0;
  for (char32_t cp = 0x300; cp <= 0x10FFFF; ++cp) {
    const QChar::Category c = QChar::category(cp);
    const bool zero = c == QChar::Mark_NonSpacing || c == QChar::Mark_Enclosing ||
                      c == QChar::Other_Format || (cp >= 0x1160 && cp <= 0x11FF) || cp == 0x200B;
    if (zero != (Utf8CharCells(cp, 4) == 0) && ++mismatches <= 5)
      ADD_FAILURE() << std::hex << std::uint32_t(cp);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Utf8Cells, GridOfWideCombiningAndTabCharacters) {
  // "a" 中 "e" U+0301 TAB "z" 😀 "!"
  const std::string s =
      "a\xE4\xB8\xAD"
      "e\xCC\x81\tz\xF0\x9F\x98\x80!";
  const Utf8CellGrid g(s, 3);
  ASSERT_EQ(g.CharCount(), 8u);
  EXPECT_EQ(g.CellCount(), 1u + 2 + 1 + 0 + 3 + 1 + 2 + 1);
  EXPECT_EQ(Utf8LineCells(s, 3), g.CellCount());
  const std::size_t cellOfChar[] = {0, 1, 3, 4, 4, 7, 8, 10, 11};
  const std::size_t byteOfChar[] = {0, 1, 4, 5, 7, 8, 9, 13, 14};
  for (std::size_t ch = 0; ch <= 8; ++ch) {
    EXPECT_EQ(g.CharCell(ch), cellOfChar[ch]) << ch;
    EXPECT_EQ(g.CharByte(ch), byteOfChar[ch]) << ch;
  }
  // Both cells of a wide character and every cell of a TAB lead back to it;
  // the mark never owns a cell.
  const std::size_t charOfCell[] = {0, 1, 1, 2, 4, 4, 4, 5, 6, 6, 7, 8};
  for (std::size_t cell = 0; cell <= 11; ++cell)
    EXPECT_EQ(g.CellChar(cell), charOfCell[cell]) << cell;
  EXPECT_EQ(g.CellToByte(2), 1u);
  EXPECT_EQ(g.ByteToCell(6), 3u);  // inside the mark: shown on its base
  EXPECT_EQ(g.ByteToCell(11), 8u);
  EXPECT_EQ(g.ByteToCell(99), g.CellCount());
  EXPECT_EQ(g.ClusterEnd(2), 4u);  // "e" takes its mark along
  EXPECT_EQ(g.ClusterEnd(1), 2u);
  EXPECT_EQ(g.CharCells(3), 0u);
  EXPECT_EQ(g.CharCells(4), 3u);
}

TEST(Utf8Cells, GridEdgeCases) {
  // A line that starts with a mark: it takes a cell, the mark after it sits on it.
  const Utf8CellGrid lead("\xCC\x81\xCC\x82x", 4);
  EXPECT_EQ(lead.CellCount(), 2u);
  EXPECT_EQ(lead.ClusterEnd(0), 2u);
  EXPECT_EQ(lead.CellChar(1), 2u);
  // Plain ASCII: character, byte and cell coincide; a TAB alone stretches.
  const Utf8CellGrid ascii("abc", 4);
  EXPECT_EQ(ascii.CellChar(2), 2u);
  EXPECT_EQ(ascii.CellCount(), 3u);
  EXPECT_EQ(Utf8LineCells("a\tb", 5), 7u);
  // Bytes that are not UTF-8 stay one cell each.
  const Utf8CellGrid bad("\xE4\x80z", 4);
  EXPECT_EQ(bad.CellCount(), 3u);
  EXPECT_EQ(Utf8CellGrid("", 4).CellCount(), 0u);
  EXPECT_EQ(Utf8CellGrid("", 4).CellChar(0), 0u);
}

TEST(Utf8Cells, TabsShownAsBlanksAndKeptThroughAnEdit) {
  EXPECT_EQ(Utf8ExpandTabs("\ta\tb", 3), "   a   b");
  EXPECT_EQ(Utf8ExpandTabs("none", 4), "none");
  // A TAB's mark covers its blanks; entries past the end stay.
  const std::vector<unsigned char> marks{1, 0, 2, 7};
  EXPECT_EQ(Utf8ExpandTabMarks("\t\xC3\xA4\t", marks, 2),
            (std::vector<unsigned char>{1, 1, 0, 2, 2, 7}));
  struct Case {
    const char* what;
    std::string raw, edited, result;
  } cases[] = {
      {"typed behind", "\tx\tend", "    x    end!", "\tx\tend!"},
      {"typed in front", "\tx", "!    x", "!\tx"},
      {"typed inside a TAB", "\tx\ty", "  z  x    y", "  z  x\ty"},
      {"one blank of a TAB deleted", "a\tb", "a   b", "a   b"},
      {"text between TABs changed", "\tab\t", "    aXb    ", "\taXb\t"},
      {"everything replaced", "\t\t", "new", "new"},
      {"unchanged", "\ta \t", "    a     ", "\ta \t"},
      {"blanks typed after a TAB", "\tx", "     x", "\t x"},
      {"multi-byte text kept", "\t\xC3\xA4\t", "    \xC3\xA4!    ", "\t\xC3\xA4!\t"},
  };
  for (const Case& c : cases) {
    const std::string out = Utf8UnexpandEdit(c.raw, c.edited, 4);
    EXPECT_EQ(out, c.result) << c.what;
    EXPECT_EQ(Utf8ExpandTabs(out, 4), c.edited) << c.what;  // what is shown is what is kept
  }
}
