// Line reading: line ends, TABs, ^Z, encodings and hex-dump lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/files/LineFile.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/text/Win1252.h"
#include "foundation_files/FileLayerTestFiles.h"

using Lines = std::vector<std::string>;

namespace {

std::string Utf16Le(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string Utf16Be(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

// Shared fixture; TearDown puts the TAB width back to 4 and the hex bytes per line back to 16,
// because these are global settings that tests change.
class FfRead : public ::testing::Test {
 protected:
  void TearDown() override {
    ffSetTabWidth(4);
    ffSetHexBytesPerLine(16);
  }
  // Reads bytes as kind through ffReadLn, and checks that the fast path agrees.
  FfReadResult Read(const std::string& bytes, FileKind kind) {
    std::string path = dir_.Write("f.txt", bytes);
    FfReadResult slow = FfReadAll(path, kind);
    FfReadResult fast = FfReadAll(path, kind, true);
    // Every case in this file is thus read both ways, so a difference between the two readers
    // fails whichever test meets it first.
    EXPECT_EQ(slow, fast) << "ffReadLines differs from ffReadLn";
    return slow;
  }
  FfTempDir dir_;
};

}  // namespace

TEST_F(FfRead, LineEndsTable) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"empty file", "", {""}},
      {"CR LF CR LF", "\r\n\r\n", {"", ""}},
      {"CR CR", "\r\r", {"", ""}},
      {"LF CR is two ends", "\n\r", {"", ""}},
      {"a CR LF b CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no final line end", "a\r\nb", {"a", "b"}},
      {"LF only", "one\ntwo\n\nfour\n", {"one", "two", "", "four"}},
      {"CR only", "one\rtwo", {"one", "two"}},
      {"control bytes kept",
       std::string("a\x01\x1b"
                   "b\0c",
                   6),
       {std::string("a\x01\x1b"
                    "b\0c",
                    6)}},
  };
  for (const Case& c : cases) {
    FfReadResult r = Read(c.bytes, fkAnsi);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    // FfCodes of the line count is the expected codes value for every case in the table.
    EXPECT_EQ(r.codes, FfCodes(c.lines.size())) << c.what;
  }
}

TEST_F(FfRead, LongLinesAreNeverSplit) {
  FfReadResult r = Read(std::string(300, 'A') + "\r\nnext", fkAnsi);
  EXPECT_EQ(r.lines, (Lines{std::string(300, 'A'), "next"}));
  // maxLen counts bytes: 300 here, and 400 for 200 two-byte letters although Utf8CellCount gives
  // 200.
  EXPECT_EQ(r.maxLen, 300);

  std::string twoByte;
  for (int i = 0; i < 200; ++i) twoByte += "\xC3\xA4";
  r = Read(twoByte + "\n", fkUtf8);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], twoByte);
  EXPECT_EQ(Utf8CellCount(r.lines[0]), 200u);
  EXPECT_EQ(r.maxLen, 400);

  std::string huge(1'000'000, 'x');
  r = Read(huge + "\r\n", fkAnsi);
  EXPECT_EQ(r.lines, (Lines{huge}));
}

TEST_F(FfRead, TabAndCtrlZAreCharactersOfTheLine) {
  // Neither ends a line nor the file, in any kind, and the TAB width setting
  // does not change the text.
  EXPECT_EQ(ffSetTabWidth(2), 4);
  struct Case {
    const char* what;
    std::string bytes;
    FileKind kind;
    Lines lines;
  } cases[] = {
      {"TAB, ANSI", "a\tb\r\n\t\tc", fkAnsi, {"a\tb", "\t\tc"}},
      {"TAB, UTF-8", "a\tb", fkUtf8, {"a\tb"}},
      {"TAB, UTF-16", Utf16Le(u"a\tb"), fkUtf16, {"a\tb"}},
      {"^Z after CR LF, ANSI", "x\r\n\x1Amore text\r\n", fkAnsi, {"x", "\x1Amore text"}},
      {"^Z inside, ANSI", "x\x1Ay\r\nz", fkAnsi, {"x\x1Ay", "z"}},
      {"^Z last byte", "x\r\n\x1A", fkAnsi, {"x", "\x1A"}},
      {"^Z, UTF-8", "x\x1Ay\r\nz", fkUtf8, {"x\x1Ay", "z"}},
      {"^Z, UTF-16", Utf16Le(u"x\x1Ay"), fkUtf16, {"x\x1Ay"}},
      {"^Z, settled", "x\x1Ay", kFfAutoText, {"x\x1Ay"}},
  };
  for (const Case& c : cases) {
    FfReadResult r = Read(c.bytes, c.kind);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.codes, FfCodes(c.lines.size())) << c.what;
    EXPECT_EQ(r.changes & ffBytesMended, 0u) << c.what;
  }
  // The widest line "\t\t\tc" gives 4: each TAB counts as one, not widened to the width of 2.
  EXPECT_EQ(Read("a\tb\r\n\t\t\tc", fkAnsi).maxLen, 4);

  struct Width {
    int width;
    int result;
  } widths[] = {{0, 2}, {17, -1}, {-1, -1}, {16, 2}, {1, 16}, {0, 1}, {4, 1}};
  for (const Width& c : widths) EXPECT_EQ(ffSetTabWidth(c.width), c.result) << c.width;
}

// The lines as the settled kind reads them: the delivered lines with the
// fixes of an ANSI outcome applied.
Lines SettledLines(const FfReadResult& r) {
  Lines out = r.lines;
  // Only an ANSI outcome swaps fixed lines for ffFixedLineText; any other kind returns the lines
  // as delivered.
  if (r.kind != fkAnsi) return out;
  for (const auto& [line, bytes] : r.fixes) {
    LineFix fix;
    fix.Line = line;
    fix.Bytes = bytes;
    out[static_cast<std::size_t>(line)] =
        ffFixedLineText(fix, r.lines[static_cast<std::size_t>(line)]);
  }
  return out;
}

// The file bytes of the lines of a UTF-8 outcome: its fixed lines' bytes,
// the others' text.
Lines FileBytesOfLines(const FfReadResult& r) {
  // Each fixed line is replaced by ffFixedLineBytes, the raw file bytes, and the other lines keep
  // their text.
  Lines out = r.lines;
  for (const auto& [line, bytes] : r.fixes) {
    LineFix fix;
    fix.Line = line;
    fix.Bytes = bytes;
    out[static_cast<std::size_t>(line)] =
        ffFixedLineBytes(fix, r.lines[static_cast<std::size_t>(line)]);
  }
  return out;
}

TEST_F(FfRead, SettledTextKindWeighsSequencesAgainstStrayBytes) {
  // UTF-8 when the valid multi-byte sequences are at least as many as the
  // stray bytes, over the whole file; a stray byte then changes its own line
  // only. Else Windows-1252, and the lines that were delivered as UTF-8 are
  // named (with their bytes where the delivered text cannot give them).
  const std::string head(600, 'a');  // longer than the head the detection looks at
  struct Case {
    const char* what;
    std::string bytes;
    Lines settled;  // the lines as the settled kind reads them
    FileKind kind;
    std::vector<int> fixed;  // the lines ffLineFixes names
  } cases[] = {
      {"plain ASCII", "abc\ndef\n", {"abc", "def"}, fkAnsi, {}},
      {"UTF-8 after a long ASCII head",
       head + "\ncaf\xC3\xA9\n",
       {head, "caf\xC3\xA9"},
       fkUtf8,
       {}},
      {"Windows-1252 after a long ASCII head",
       head + "\ncaf\xE9\n",
       {head, "caf\xC3\xA9"},
       fkAnsi,
       {}},
      {"UTF-8 with a stray byte at the start",
       "\xFF\ncaf\xC3\xA9\nna\xC3\xAFve\n",
       {"\xC3\xBF", "caf\xC3\xA9", "na\xC3\xAFve"},
       fkUtf8,
       {0}},
      {"UTF-8 with a stray byte in the middle",
       "caf\xC3\xA9\nx\x80y\nna\xC3\xAFve\n",
       {"caf\xC3\xA9",
        "x\xE2\x82\xAC"
        "y",
        "na\xC3\xAFve"},
       fkUtf8,
       {1}},
      {"UTF-8 with a stray byte at the end, no line end",
       "caf\xC3\xA9\nna\xC3\xAFve\nend\xE2\x82",
       {"caf\xC3\xA9", "na\xC3\xAFve", "end\xC3\xA2\xE2\x80\x9A"},
       fkUtf8,
       {2}},
      {"as many sequences as stray bytes: UTF-8",
       "\xC3\xA9\nx\n\xE9\n",
       {"\xC3\xA9", "x", "\xC3\xA9"},
       fkUtf8,
       {2}},
      {"Windows-1252 with one accidental valid pair",
       "caf\xE9\nna\xEFve\n\xC3\xA9\n",
       {"caf\xC3\xA9", "na\xC3\xAFve", "\xC3\x83\xC2\xA9"},
       fkAnsi,
       {2}},
      {"a valid pair and stray bytes in one Windows-1252 line",
       "\xC3\xA9 \xE9 \xE8\n",
       {"\xC3\x83\xC2\xA9 \xC3\xA9 \xC3\xA8"},
       fkAnsi,
       {0}},
      {"a stray byte among sequences in one UTF-8 line",
       "\xC3\xA9 \xC3\xA8 \xFF\n",
       {"\xC3\xA9 \xC3\xA8 \xC3\xBF"},
       fkUtf8,
       {0}},
      // C0 and C1 could only start overlong forms: each is a stray byte,
      // never a sequence, whether met among ASCII runs or alone.
      {"overlong lead bytes C0 and C1: Windows-1252",
       "\xC0\x80\nplain text \xC1\xBF and more\n",
       {"\xC3\x80\xE2\x82\xAC", "plain text \xC3\x81\xC2\xBF and more"},
       fkAnsi,
       {}},
  };
  for (const Case& c : cases) {
    // kFfAutoText lets the reader settle the kind itself, weighing the whole file, not just the
    // head.
    FfReadResult r = Read(c.bytes, kFfAutoText);
    EXPECT_EQ(int(r.kind), int(c.kind)) << c.what;
    EXPECT_EQ(SettledLines(r), c.settled) << c.what;
    std::vector<int> fixed;
    for (const auto& f : r.fixes) fixed.push_back(f.first);
    EXPECT_EQ(fixed, c.fixed) << c.what;
    EXPECT_EQ(r.changes & ffBytesMended, 0u) << c.what;
    // A UTF-8 outcome gives back every byte of the file.
    if (c.kind == fkUtf8) {
      std::string joined;
      for (const std::string& l : FileBytesOfLines(r)) joined += l + "\n";
      // A "\n" follows every line, so substr trims the extra one when the file has no final line
      // end.
      EXPECT_EQ(joined.substr(0, c.bytes.size()), c.bytes) << c.what;
    }
  }
  // highBytes is set by any byte above 127, even when the text settles as Windows-1252.
  EXPECT_TRUE(Read("caf\xE9", kFfAutoText).highBytes);
  EXPECT_FALSE(Read("cafe", kFfAutoText).highBytes);
  // A multi-byte sequence across the block boundary is still one character.
  std::string across(ffBlockSize - 1, 'x');
  across += "\xC3\xA9";
  FfReadResult r = Read(across, kFfAutoText);
  EXPECT_EQ(int(r.kind), int(fkUtf8));
  EXPECT_EQ(r.lines, (Lines{across}));
}

TEST_F(FfRead, SettledKindCountsEveryLineOfALongFile) {
  // Thousands of accented lines and one stray byte in the last line, across
  // many blocks: UTF-8, and only the last line is named; the same file with
  // its accented letters as Windows-1252 and one accidental pair is ANSI.
  std::string utf8, ansi;
  for (int i = 0; i < 5000; ++i) {
    utf8 += "line " + std::to_string(i) + " caf\xC3\xA9 na\xC3\xAFve\n";
    ansi += "line " + std::to_string(i) + " caf\xE9 na\xEFve\n";
  }
  FfReadResult u = Read(utf8 + "last \xFF\n", kFfAutoText);
  EXPECT_EQ(int(u.kind), int(fkUtf8));
  ASSERT_EQ(u.fixes.size(), 1u);
  EXPECT_EQ(u.fixes[0].first, 5000);
  EXPECT_EQ(u.lines[4999], "line 4999 caf\xC3\xA9 na\xC3\xAFve");
  FfReadResult a = Read("\xC3\xA9\n" + ansi, kFfAutoText);
  EXPECT_EQ(int(a.kind), int(fkAnsi));
  ASSERT_EQ(a.fixes.size(), 1u);
  EXPECT_EQ(SettledLines(a)[0], "\xC3\x83\xC2\xA9");
  EXPECT_EQ(SettledLines(a)[5000], "line 4999 caf\xC3\xA9 na\xC3\xAFve");
}

TEST_F(FfRead, LineEndsOfTheFileAreKnown) {
  struct Case {
    const char* what;
    std::string bytes;
    bool finalEnd;
    bool changed;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", true, false},       {"LF", "a\nb\n", true, false},
      {"no last line end", "a\nb", false, false}, {"empty", "", false, false},
      {"CR only", "a\rb\r", true, true},          {"mixed", "a\r\nb\nc\r\n", true, true},
  };
  for (const Case& c : cases) {
    FfReadResult r = Read(c.bytes, fkAnsi);
    EXPECT_EQ(r.finalLineEnd, c.finalEnd) << c.what;
    EXPECT_EQ((r.changes & ffLineEndsChanged) != 0, c.changed) << c.what;
  }
}

TEST_F(FfRead, AnsiIsWindows1252) {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
  FfReadResult r = Read(high + "\r\n" + high, fkAnsi);
  // Each of the 128 high bytes becomes one cell through Win1252ToUtf8; maxLen stays 128, the file
  // bytes of the line, and no change flag is set.
  EXPECT_EQ(r.lines, (Lines{Win1252ToUtf8(high), Win1252ToUtf8(high)}));
  EXPECT_EQ(Utf8CellCount(r.lines[0]), 128u);
  EXPECT_EQ(r.maxLen, 128);
  EXPECT_EQ(r.changes, 0u);
}

TEST_F(FfRead, Utf8KindsKeepBytesAndMendInvalidOnes) {
  const std::string text = "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80";
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string bytes;
    FileKind kind;
    Lines lines;
    bool mended;
  } cases[] = {
      {"BOM as UTF-8(BOM)", bom + text + "\r\nb", fkUtf8Bom, {text, "b"}, false},
      {"no BOM as UTF-8", text + "\nb", fkUtf8, {text, "b"}, false},
      {"BOM as ANSI shows it",
       bom + "a",
       fkAnsi,
       {"\xC3\xAF\xC2\xBB\xC2\xBF"
        "a"},
       false},
      {"BOM as UTF-8 keeps it", bom + "a", fkUtf8, {bom + "a"}, false},
      {"no BOM as UTF-8(BOM) loses nothing", "abcdef", fkUtf8Bom, {"abcdef"}, false},
      {"stray bytes as Windows-1252",
       "caf\xE9 \x80\r\nok",
       fkUtf8,
       {"caf\xC3\xA9 \xE2\x82\xAC", "ok"},
       true},
      {"cut-off sequence at the end", "ab\xE2\x82", fkUtf8, {"ab\xC3\xA2\xE2\x80\x9A"}, true},
      {"stray bytes with a mark", bom + "\xC3\xA9\xE9", fkUtf8Bom, {"\xC3\xA9\xC3\xA9"}, true},
      {"NUL kept", std::string("a\0b", 3), fkUtf8, {std::string("a\0b", 3)}, false},
  };
  for (const Case& c : cases) {
    FfReadResult r = Read(c.bytes, c.kind);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.codes, FfCodes(c.lines.size())) << c.what;
    // Stray bytes are no loss: the lines that held them are named with
    // what gives their bytes back.
    EXPECT_EQ(r.changes & ffBytesMended, 0u) << c.what;
    EXPECT_EQ(!r.fixes.empty(), c.mended) << c.what;
    for (const std::string& l : r.lines) EXPECT_TRUE(IsValidUtf8(l)) << c.what;
  }
  // Two lines hold stray bytes, and their fixes give back the original bytes exactly.
  FfReadResult r = Read("a\n\xC3\xA9\xE9\nb\xFF\n", fkUtf8);
  ASSERT_EQ(r.fixes.size(), 2u);
  EXPECT_EQ(FileBytesOfLines(r), (Lines{"a", "\xC3\xA9\xE9", "b\xFF"}));
}

TEST_F(FfRead, Utf16BecomesUtf8) {
  const std::u16string text = u"Gr\u00FC\u00DFe \u20AC \u4E2D\U0001F600";
  const std::string utf8 =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC \xE4\xB8\xAD\xF0\x9F\x98\x80";
  struct Case {
    const char* what;
    std::string bytes;
    FileKind kind;
    Lines lines;
    bool mended;
  } cases[] = {
      {"BOM", "\xFF\xFE" + Utf16Le(text + u"\r\nb"), fkUtf16Bom, {utf8, "b"}, false},
      {"no BOM", Utf16Le(text + u"\nb\r"), fkUtf16, {utf8, "b"}, false},
      {"no BOM read as BOM kind", Utf16Le(u"ab"), fkUtf16Bom, {"ab"}, false},
      {"CR CR LF", Utf16Le(u"a\r\r\nb"), fkUtf16, {"a", "", "b"}, false},
      {"odd trailing byte kept",
       Utf16Le(u"ab") + "c",
       fkUtf16,
       {"ab\xEF\xBF\xBD"
        "63"},
       true},
      {"odd byte after a line end",
       Utf16Le(u"ab\r\n") + "c",
       fkUtf16,
       {"ab",
        "\xEF\xBF\xBD"
        "63"},
       true},
      {"odd LF after a line end",
       Utf16Le(u"ab\r\n") + "\n",
       fkUtf16,
       {"ab",
        "\xEF\xBF\xBD"
        "0A"},
       true},
      {"odd CR",
       Utf16Le(u"ab") + "\r",
       fkUtf16,
       {"ab\xEF\xBF\xBD"
        "0D"},
       true},
      {"odd high byte",
       Utf16Le(u"ab") + "\xE9",
       fkUtf16,
       {"ab\xEF\xBF\xBD"
        "E9"},
       true},
      {"one NUL byte",
       std::string(1, '\0'),
       fkUtf16,
       {"\xEF\xBF\xBD"
        "00"},
       true},
      {"lone surrogate",
       Utf16Le(u"a") + std::string("\x00\xD8", 2) + Utf16Le(u"b"),
       fkUtf16,
       {"a\xEF\xBF\xBD"
        "b"},
       true},
      {"NUL kept", Utf16Le(std::u16string(u"a\0b", 3)), fkUtf16, {std::string("a\0b", 3)}, false},
      {"empty", "", fkUtf16, {""}, false},
      {"big-endian BOM", "\xFE\xFF" + Utf16Be(text + u"\r\nb"), fkUtf16Bom, {utf8, "b"}, false},
      {"big-endian, no BOM", Utf16Be(u"Hello\nb\tc"), fkUtf16, {"Hello", "b\tc"}, false},
      {"big-endian odd trailing byte",
       Utf16Be(u"ab") + "c",
       fkUtf16,
       {"ab\xEF\xBF\xBD"
        "63"},
       true},
      {"big-endian odd LF",
       Utf16Be(u"ab") + "\n",
       fkUtf16,
       {"ab\xEF\xBF\xBD"
        "0A"},
       true},
  };
  for (const Case& c : cases) {
    FfReadResult r = Read(c.bytes, c.kind);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.codes, FfCodes(c.lines.size())) << c.what;
    EXPECT_EQ((r.changes & ffBytesMended) != 0, c.mended) << c.what;
    // One line is one row: no line holds a line end.
    for (const std::string& l : r.lines)
      EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << c.what;
  }
  // The longest line "abc" is three code units and reports 6, its UTF-16 byte length.
  EXPECT_EQ(Read(Utf16Le(u"abc\r\nd"), fkUtf16).maxLen, 6);
  // bigEndian follows the BOM when there is one, and the byte order the reader finds when there is
  // none.
  EXPECT_TRUE(Read("\xFE\xFF" + Utf16Be(u"a"), fkUtf16Bom).bigEndian);
  EXPECT_TRUE(Read(Utf16Be(u"abc\r\n"), fkUtf16).bigEndian);
  EXPECT_FALSE(Read(Utf16Le(u"abc\r\n"), fkUtf16).bigEndian);
  EXPECT_FALSE(Read("\xFF\xFE" + Utf16Le(u"a"), fkUtf16Bom).bigEndian);
}

TEST_F(FfRead, HexDumpLines) {
  std::string bytes;
  // Twenty bytes from 0x3E give one full line of 16 and one of 4; byte 1 set to 0 shows as "." in
  // the text part.
  for (int i = 0; i < 20; ++i) bytes.push_back(static_cast<char>(0x3E + i));
  bytes[1] = '\0';
  FfReadResult r = Read(bytes, fkBinary);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0],
            "3E 00 40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D "
            ">.@ABCDEFGHIJKLM");
  // The short line is padded with blanks so both parts stay in their columns, 64 characters like a
  // full line.
  EXPECT_EQ(r.lines[1], "4E 4F 50 51 " + std::string(36, ' ') + "NOPQ" + std::string(12, ' '));
  EXPECT_EQ(r.lines[1].size(), 64u);
  EXPECT_EQ(r.codes, FfCodes(2));
  EXPECT_EQ(r.maxLen, 65);

  ffSetHexBytesPerLine(64);
  std::string block(130, '\x7F');
  block[0] = 'z';
  // 130 bytes at 64 per line give lines of 64, 64 and 2 bytes, each 255 wide: 191 for the hex
  // part, whose last group drops its blank, and 64 for the text.
  r = Read(block, fkBinary);
  ASSERT_EQ(r.lines.size(), 3u);
  for (const std::string& l : r.lines) EXPECT_EQ(l.size(), 255u);
  EXPECT_EQ(r.lines[0].substr(0, 3), "7A ");
  EXPECT_EQ(r.lines[0].substr(186, 7), "7F 7Fz.");  // no blank between the parts at 64
  EXPECT_EQ(r.lines[2].substr(0, 6), "7F 7F ");
  EXPECT_EQ(r.lines[2].substr(6, 185), std::string(185, ' '));
  EXPECT_EQ(r.lines[2].substr(191), ".." + std::string(62, ' '));
  EXPECT_EQ(r.maxLen, 256);

  ffSetHexBytesPerLine(0);   // ignored
  ffSetHexBytesPerLine(65);  // ignored
  // Both settings were ignored, so "abcd" is still laid out 64 to a line: 12 + 179 blanks = 191,
  // then "abcd" and 60 blanks.
  r = Read("abcd", fkBinary);
  EXPECT_EQ(r.lines,
            (Lines{"61 62 63 64 " + std::string(179, ' ') + "abcd" + std::string(60, ' ')}));
  ffSetHexBytesPerLine(4);
  r = Read("abcd", fkBinary);
  // At 4 per line the last hex group keeps its blank before the text.
  EXPECT_EQ(r.lines, (Lines{"61 62 63 64 abcd"}));
  EXPECT_EQ(r.codes, FfCodes(1));
  EXPECT_EQ(Read("", fkBinary).lines, (Lines{""}));
}

TEST_F(FfRead, EndOfFileAndClose) {
  std::string path = dir_.Write("f.txt", "a\r\nb\r\n");
  // A slot below ffSlotCount means the open succeeded.
  int slot = ffOpen(path, 0);
  ASSERT_LT(slot, ffSlotCount);
  EXPECT_EQ(ffLastError, 0);
  std::string line = "old";
  ffReadLn(slot, line);
  EXPECT_EQ(line, "a");
  EXPECT_EQ(ffLastError, 0);
  ffReadLn(slot, line);
  EXPECT_EQ(line, "b");
  // 38 is set as soon as the last line is read, not only on a read past the end.
  EXPECT_EQ(ffLastError, 38);
  ffReadLn(slot, line);  // past the end: empty, still 38
  EXPECT_EQ(line, "");
  EXPECT_EQ(ffLastError, 38);
  // Closing clears ffLastError and keeps the 38 in ffPrevError.
  ffClose(slot);
  EXPECT_EQ(ffLastError, 0);
  EXPECT_EQ(ffPrevError, 38);
}

TEST_F(FfRead, FastPathStopsWhenAsked) {
  std::string path = dir_.Write("f.txt", "1\n2\n3\n4\n");
  int slot = ffOpen(path, 0);
  ASSERT_LT(slot, ffSlotCount);
  Lines seen;
  ffReadLines(slot, [&](std::string_view l) {
    seen.emplace_back(l);
    // Returning false stops after the line just given; the second line is the last one delivered.
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (Lines{"1", "2"}));
  EXPECT_EQ(ffLastError, 0);
  std::string line;
  ffReadLn(slot, line);  // goes on where the fast path stopped
  EXPECT_EQ(line, "3");
  ffClose(slot);
}

TEST_F(FfRead, TheFirstLineEndIsTheFilesLineEnd) {
  struct Case {
    std::string bytes;
    FileKind kind;
    LineEndStyle end;
  } cases[] = {
      {"a\r\nb\nc\n", fkAnsi, LineEndStyle::CrLf},
      {"a\nb\r\nc", fkAnsi, LineEndStyle::Lf},
      {"a\rb\n", fkUtf8, LineEndStyle::CrLf},
      {"no line end", fkAnsi, LineEndStyle::CrLf},
      {"x\x1Ay\nz", fkUtf8, LineEndStyle::Lf},  // a ^Z is no line end of its own
      {Utf16Le(u"a\nb\r\n"), fkUtf16, LineEndStyle::Lf},
      {Utf16Le(u"a\r\nb\n"), fkUtf16, LineEndStyle::CrLf},
  };
  for (const Case& c : cases) {
    int slot = ffOpen(dir_.Write("f.txt", c.bytes), 0);
    ASSERT_LT(slot, ffSlotCount);
    // The kind is set before reading, so the line ends are read as that kind.
    ffSetSlotKind(slot, c.kind);
    ffReadLines(slot, [](std::string_view) { return true; });
    // The first line end decides; a bare CR counts as CrLf, and a file with no line end also gives
    // CrLf.
    EXPECT_EQ(ffReadLineEnd(slot), c.end) << c.bytes;
    ffClose(slot);
  }
}

// Lines of every length, with bytes above 127, control bytes and TABs at
// every place relative to the line end, over several read blocks: each line
// comes back whole, expanded and decoded, whatever part of the file it sits in.
TEST_F(FfRead, RandomAnsiLinesAreReadExactly) {
  // A fixed seed makes the random file the same on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  const char pool[] = {'a', 'Z', ' ', '9', '\xE9', '\x80', '\x01', '\x1b', '\t', '~'};
  Lines expected;
  std::string bytes;
  for (int i = 0; i < 4000; ++i) {
    std::string line(rng() % 70, 'x');
    // About one character in four comes from pool, the rest are lowercase letters.
    for (char& c : line) c = rng() % 4 == 0 ? pool[rng() % sizeof pool] : 'a' + rng() % 26;
    expected.push_back(Win1252ToUtf8(line));
    bytes += line + (rng() % 2 ? "\r\n" : "\n");
  }
  // The file spans more than two blocks, so lines cross block boundaries.
  ASSERT_GT(bytes.size(), 2u * ffBlockSize);
  EXPECT_EQ(Read(bytes, fkAnsi).lines, expected);
}
