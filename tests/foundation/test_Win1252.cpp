/*
 * Checks the Windows-1252 conversions both ways: single bytes to code points and back, whole
 * strings to UTF-8 and back, and the mending of invalid UTF-8. Converting to the code page returns
 * how many characters had no byte and were written as '?'. Mending reads each bad byte as a
 * code-page byte, so the result is always valid UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Utf8Cells.h"
#include "foundation/Win1252.h"

// Several bytes in the 0x80 to 0x9F range map to the code point of the same value, so both
// directions are checked for them too.
TEST(Win1252, HighBytesMapToTheirCharacters) {
  struct Case {
    unsigned char byte;
    char32_t cp;
  } cases[] = {
      {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x8D, 0x008D}, {0x8F, 0x008F},
      {0x90, 0x0090}, {0x92, 0x2019}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xC4, 0x00C4}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x41, 0x0041},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Win1252ToCodePoint(c.byte), c.cp) << int(c.byte);
    EXPECT_EQ(CodePointToWin1252(c.cp), c.byte) << int(c.byte);
  }
  EXPECT_EQ(Win1252ToUtf8("\x80"), "\xE2\x82\xAC");
  EXPECT_EQ(Win1252ToUtf8("a\xE4z"), "a\xC3\xA4z");
}

// All 256 bytes in order must come out as 256 separate characters and convert back unchanged, with
// zero replacements reported.
TEST(Win1252, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string utf8 = Win1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8CellCount(utf8), 256u);  // one character per byte, none merged
  std::string back;
  EXPECT_EQ(AppendUtf8AsWin1252(back, utf8), 0u);
  EXPECT_EQ(back, all);
  EXPECT_TRUE(FitsWin1252(utf8));
}

// The return value counts the characters written as '?': two of the three multi-byte characters
// here.
TEST(Win1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  std::string out;
  // U+0416 (Cyrillic Zhe) and U+1F600 have no byte; U+20AC has 0x80.
  EXPECT_EQ(AppendUtf8AsWin1252(out, "a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80z"), 2u);
  EXPECT_EQ(out, "a?\x80?z");
  EXPECT_FALSE(FitsWin1252("\xD0\x96"));
  EXPECT_TRUE(FitsWin1252("plain \xC3\xA9"));
}

// The bool tells whether anything was mended. Each bad byte becomes a character of its own, valid
// bytes after it are kept, and every output is checked to be valid UTF-8.
TEST(Win1252, InvalidUtf8BytesAreMendedOneByOne) {
  struct Case {
    std::string in;
    std::string out;
    bool mended;
  } cases[] = {
      {"abc", "abc", false},
      {"\xC3\xA4", "\xC3\xA4", false},                         // valid kept
      {"a\xE4z", "a\xC3\xA4z", true},                          // lone Latin-1 byte
      {"\xC3", "\xC3\x83", true},                              // cut-off lead
      {"\xC3\xC3\xA4", "\xC3\x83\xC3\xA4", true},              // bad lead, then valid
      {"\x80", "\xE2\x82\xAC", true},                          // stray continuation
      {"\xC0\xAF", "\xC3\x80\xC2\xAF", true},                  // overlong "/"
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", true},  // surrogate U+D800
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC", true},  // > U+10FFFF
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(AppendUtf8Mended(out, c.in), c.mended) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_TRUE(IsValidUtf8(out));
  }
}

// Bytes that are not valid UTF-8 pass through as they are and are not counted as replacements.
TEST(Win1252, InvalidBytesAreWrittenBackUnchanged) {
  std::string out;
  EXPECT_EQ(AppendUtf8AsWin1252(out, "x\xE4y"), 0u);
  EXPECT_EQ(out, "x\xE4y");
}
