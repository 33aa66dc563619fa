/*
 * Checks the Windows-1252 code page: single bytes to code points and back, whole strings to UTF-8,
 * and UTF-8 back to bytes with a count of characters that have no byte. It also checks a mender
 * that turns invalid UTF-8 bytes into valid UTF-8 by reading each bad byte as a Windows-1252
 * character. The last test compares the whole upper half with iconv's CP1252 table. The five bytes
 * that iconv leaves undefined map to the C1 control of the same value, which keeps every byte
 * reversible.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "foundation/text/Utf8Cells.h"
#include "foundation/text/Win1252.h"

TEST(Win1252, HighBytesMapToTheirCharacters) {
  struct Case {
    unsigned char byte;
    char32_t cp;
  } cases[] = {
      {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x8D, 0x008D}, {0x8F, 0x008F},
      {0x90, 0x0090}, {0x92, 0x2019}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xC4, 0x00C4}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x41, 0x0041},
  };
  // Each pair is checked both ways. The undefined bytes, such as 0x81 and 0x8D, come back as the
  // same-valued code point.
  for (const Case& c : cases) {
    EXPECT_EQ(Win1252ToCodePoint(c.byte), c.cp) << int(c.byte);
    EXPECT_EQ(CodePointToWin1252(c.cp), c.byte) << int(c.byte);
  }
  EXPECT_EQ(Win1252ToUtf8("\x80"), "\xE2\x82\xAC");
  EXPECT_EQ(Win1252ToUtf8("a\xE4z"), "a\xC3\xA4z");
}

TEST(Win1252, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  // All 256 values are included, NUL as well, since std::string holds embedded zero bytes.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string utf8 = Win1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8CellCount(utf8), 256u);  // one character per byte, none merged
  std::string back;
  // The return value counts characters written as replacements. Zero means every byte survived the
  // round trip.
  EXPECT_EQ(AppendUtf8AsWin1252(back, utf8), 0u);
  EXPECT_EQ(back, all);
  EXPECT_TRUE(FitsWin1252(utf8));
}

TEST(Win1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  std::string out;
  // U+0416 (Cyrillic Zhe) and U+1F600 have no byte; U+20AC has 0x80.
  EXPECT_EQ(AppendUtf8AsWin1252(out, "a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80z"), 2u);
  EXPECT_EQ(out, "a?\x80?z");
  EXPECT_FALSE(FitsWin1252("\xD0\x96"));
  EXPECT_TRUE(FitsWin1252("plain \xC3\xA9"));
}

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

TEST(Win1252, InvalidBytesAreWrittenBackUnchanged) {
  std::string out;
  // Invalid UTF-8 input bytes are copied as they are and are not counted as replacements.
  EXPECT_EQ(AppendUtf8AsWin1252(out, "x\xE4y"), 0u);
  EXPECT_EQ(out, "x\xE4y");
}

namespace {

// One character converted by iconv (an independent table); -1 when iconv has
// none for it.
long IconvConvert(const char* to, const char* from, std::string in, std::string& out) {
  // Returns -2 when iconv_open does not know the encodings, -1 when the conversion fails or leaves
  // input unread, and otherwise the number of output bytes. The 16-byte buffer holds one converted
  // character.
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
  char buf[16];
  // iconv wants non-const char pointers, so the input is taken by value and its data is used.
  char* inp = in.data();
  std::size_t inLeft = in.size();
  char* outp = buf;
  std::size_t outLeft = sizeof buf;
  const std::size_t r = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
  ::iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || inLeft != 0) return -1;
  out.assign(buf, sizeof buf - outLeft);
  return static_cast<long>(out.size());
}

}  // namespace

// The whole upper half against iconv's CP1252, both ways: its 123 characters,
// and the five bytes it leaves undefined as the C1 controls of their value.
// No other C1 control has a byte.
TEST(Win1252, UpperHalfAgreesWithIconv) {
  const std::string undefined = "\x81\x8D\x8F\x90\x9D";
  int defined = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    std::string utf8;
    const long n = IconvConvert("UTF-8", "CP1252", byte, utf8);
    ASSERT_NE(n, -2) << "no CP1252 in iconv";
    const bool isUndefined = undefined.find(static_cast<char>(b)) != std::string::npos;
    // iconv must refuse exactly the five bytes listed as undefined.
    EXPECT_EQ(n < 0, isUndefined);
    if (n < 0)
      utf8 = std::string{static_cast<char>(0xC2), static_cast<char>(b)};  // U+0080 + b - 0x80
    // 128 upper-half bytes minus the 5 undefined ones gives the expected 123.
    defined += n > 0;
    EXPECT_EQ(Win1252ToUtf8(byte), utf8);
    const char32_t cp = Win1252ToCodePoint(static_cast<unsigned char>(b));
    EXPECT_EQ(CodePointToWin1252(cp), b);
    std::string back;
    EXPECT_EQ(AppendUtf8AsWin1252(back, utf8), 0u);
    EXPECT_EQ(back, byte);
  }
  EXPECT_EQ(defined, 123);
  // Of U+0080..U+009F, only the five undefined bytes' own code points map back to a byte; every
  // other C1 control gives -1.
  for (char32_t cp = 0x80; cp <= 0x9F; ++cp) {
    const bool isUndefined = undefined.find(static_cast<char>(cp)) != std::string::npos;
    EXPECT_EQ(CodePointToWin1252(cp), isUndefined ? static_cast<int>(cp) : -1)
        << static_cast<unsigned>(cp);
  }
}
