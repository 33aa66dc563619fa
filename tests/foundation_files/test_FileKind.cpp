#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "foundation/files/FileKind.h"
#include "foundation/files/LastError.h"

namespace fs = std::filesystem;

namespace {

class FileKindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik_filekind_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  FileKind Kind(const std::string& bytes) { return DetectFileKind(Write("f.bin", bytes)); }

  fs::path dir_;
};

std::string Utf16Be(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

std::string Utf16Le(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

}  // namespace

TEST_F(FileKindTest, TableOfSmallFiles) {
  const std::string ascii = "Hello world\r\nsecond line\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    FileKind kind;
  } cases[] = {
      {"empty", "", fkAnsi},
      {"letters and CR LF", ascii, fkAnsi},
      {"BOM + ASCII", "\xEF\xBB\xBF" + ascii, fkUtf8Bom},
      {"one two-byte sequence", "gr\xC3\xBC\xC3\x9F dich\r\n", fkUtf8},
      {"only a BOM (3 bytes)", "\xEF\xBB\xBF", fkUtf8Bom},
      {"BOM decides, invalid after it", "\xEF\xBB\xBF\xFF\x01\x02", fkUtf8Bom},
      {"UTF-16 BOM, CJK", "\xFF\xFE" + Utf16Le(u"\u4E2D\u6587\u6587\u672C\u3002"), fkUtf16Bom},
      {"UTF-16 BE BOM, umlauts", "\xFE\xFF" + Utf16Be(u"\u00C4\u00D6\u00DC\u4E2D"), fkUtf16Bom},
      {"UTF-16 BE no BOM", Utf16Be(u"Hello\r\nWorld\r\n"), fkUtf16},
      {"Windows-1252 caf\u00E9, 8 bytes", "caf\xE9 ok\n", fkAnsi},
      {"Windows-1252 caf\u00E9 alone", "caf\xE9", fkAnsi},
      {"UTF-16 BOM Latin", "\xFF\xFE" + Utf16Le(u"Hello\r\nWorld\r\n"), fkUtf16Bom},
      {"UTF-16 no BOM Latin", Utf16Le(u"Hello\r\nWorld\r\n"), fkUtf16},
      {"one control byte tolerated", "ab\x01 c\xC3\xA4\r\n", fkUtf8},
      {"two control bytes", "ab\x01\x01 c\xC3\xA4\r\n" + ascii + ascii + ascii, fkAnsi},
      {"two control bytes, short", "ab\x01\x01 c\xC3\xA4\r\n", fkBinary},
      {"Latin-1 text", "caf\xE9 cr\xE8me\r\n" + ascii + ascii, fkAnsi},
      {"one byte", "a", fkAnsi},
      {"two bytes", "ab", fkAnsi},
      {"two bytes, CR LF", "\r\n", fkAnsi},
      {"two bytes with a zero", std::string("a\0", 2), fkUtf16},
      {"one zero byte", std::string("\0", 1), fkUtf16},
  };
  for (const Case& c : cases) EXPECT_EQ(Kind(c.bytes), c.kind) << c.what;
}

TEST_F(FileKindTest, LargeSamples) {
  std::mt19937 rng(7);
  std::string noise(512, '\0');
  for (char& ch : noise) ch = static_cast<char>(rng());
  EXPECT_EQ(Kind(noise), fkBinary);

  // Latin-1 text without a line end in its first 512 bytes: the short-file
  // bonus is gone. (Plain ASCII passes the UTF-8 test as ANSI first.)
  std::string latin;
  while (latin.size() < 600) latin += "caf\xE9 ";
  EXPECT_EQ(Kind(latin), fkBinary);
  EXPECT_EQ(Kind(std::string(600, 'x')), fkAnsi);
  std::string lines;
  while (lines.size() < 600) lines += "some text of a line\r\n";
  EXPECT_EQ(Kind(lines), fkAnsi);

  // Characters above U+00FF fail both UTF tests and are judged as bytes.
  std::u16string cjk;
  for (int i = 0; i < 200; ++i) cjk.push_back(static_cast<char16_t>(0x4E00 + i * 7));
  EXPECT_EQ(IsUtf16Text(reinterpret_cast<const unsigned char*>(Utf16Le(cjk).data()), 400), 0);
  EXPECT_EQ(Kind(Utf16Le(cjk)), fkBinary);
}

TEST_F(FileKindTest, ShortFileBonusEndsAt512Bytes) {
  // Not UTF-8 (0xE9 starts a sequence that does not go on), no line end: a
  // file shorter than the probe counts as having line ends, a file that fills
  // it must show two of its own.
  auto text = [](std::size_t n, const std::string& tail) {
    std::string s = "caf\xE9 ";
    s += std::string(n - s.size() - tail.size(), 'x');
    return s + tail;
  };
  EXPECT_EQ(Kind(text(511, "")), fkAnsi);
  EXPECT_EQ(Kind(text(512, "")), fkBinary);
  EXPECT_EQ(Kind(text(2000, "")), fkBinary);
  EXPECT_EQ(Kind(text(512, "\n")), fkBinary);  // one line end is not enough
  EXPECT_EQ(Kind(text(512, "\r\n")), fkAnsi);
  // At most one odd byte in twenty (a Windows-1252 letter is not odd).
  std::string odd = text(512, "\r\n");
  for (int k = 0; k < 25; ++k) odd[10 + 20 * k] = '\x01';
  EXPECT_EQ(Kind(odd), fkAnsi);
  odd[9] = '\x01';
  EXPECT_EQ(Kind(odd), fkBinary);
}

TEST_F(FileKindTest, MissingOrUnreadableIsUnknownAndErrorUntouched) {
  ffLastError = 1234;
  EXPECT_EQ(DetectFileKind((dir_ / "missing.txt").string()), fkUnknown);
  EXPECT_EQ(DetectFileKind(dir_.string()), fkUnknown);  // a folder
  std::string file = Write("plain.txt", "x\r\n");
  EXPECT_EQ(DetectFileKind(file + "/below"), fkUnknown);  // a file used as a folder
  EXPECT_EQ(ffLastError, 1234);
}

TEST(FileKindParts, SequenceLengthsAndNames) {
  struct Case {
    unsigned char b;
    int len;
  } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, -1}, {0xBF, -1}, {0xC0, 2},  {0xDF, 2},
               {0xE0, 3}, {0xEF, 3}, {0xF0, 4},  {0xF7, 4},  {0xF8, -1}, {0xFF, -1}};
  for (const Case& c : cases) EXPECT_EQ(Utf8SeqLen(c.b), c.len) << int(c.b);

  const char* names[] = {"Unknown", "BINARY",      "ANSI",   "UTF-8(BOM)",
                         "UTF-8",   "UTF-16(BOM)", "UTF-16", "Unknown"};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(FileKindName(k), names[k]);
  EXPECT_EQ(FileKindName(128 + 2), "ANSI");
  EXPECT_EQ(FileKindName(-1), "Unknown");
}

TEST(FileKindParts, Utf8StructureOnly) {
  auto k = [](const std::string& s) {
    return IsUtf8Text(reinterpret_cast<const unsigned char*>(s.data()), s.size());
  };
  EXPECT_EQ(k("abc\xC3"), fkUtf8);      // cut off by the end of the buffer
  EXPECT_EQ(k("abc\xC3x"), fkUnknown);  // bad continuation
  EXPECT_EQ(k("\xC0\xAF ok"), fkUtf8);  // overlong forms pass
  EXPECT_EQ(k("a\x80"), fkUnknown);     // stray continuation
  EXPECT_EQ(k("\xEF\xBB\xBFplain"), fkUtf8Bom);
  EXPECT_EQ(k("\xEF\xBB\xBF\xFF"), fkUnknown);
  auto u = [](const std::string& s) {
    return IsUtf16Text(reinterpret_cast<const unsigned char*>(s.data()), s.size());
  };
  EXPECT_EQ(u(std::string("\xFF\xFE"
                          "a\0",
                          4)),
            fkUtf16Bom);
  EXPECT_EQ(u(std::string("\xFF\xFE", 2)), fkUnknown);  // two bytes, no zero
  EXPECT_EQ(u(""), fkUnknown);
}
