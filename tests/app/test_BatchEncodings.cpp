// End-to-end: text in every encoding, read by the program itself in batch
// mode. Each pair is judged on its characters, not on its bytes: the same
// text in two encodings is equal, and no byte is dropped or merged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "BatchRunner.h"

namespace {

using namespace batchrun;

std::string Utf16(std::u16string_view s, bool bigEndian, bool mark) {
  std::string out;
  if (mark) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

// The exact first line of the body after the banner. For example, n = 1 gives "Files are NOT
// equal: 1 different lines!", with no special wording for the singular.
std::string Verdict(int n) {
  return n == 0 ? "Files are equal"
                : "Files are NOT equal: " + std::to_string(n) + " different lines!";
}

// Each case writes into the same two names inside Dir_ and runs with Dir_ as its working folder.
class BatchEncodings : public TempFolderTest {
 protected:
  // Truncates on every call, so one case's bytes never carry over into the next. Returns the full
  // path, which the listing repeats word for word in its File1 and File2 lines.
  std::string Write(const std::string& name, std::string_view bytes) {
    std::ofstream out(Dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return (Dir_ / name).string();
  }
  // Takes args by value, so the caller's vector stays as it was. The appended /IniFile= points at
  // the settings file that does not exist, so each run starts from the defaults.
  RunResult Batch(std::vector<std::string> args) {
    args.push_back("/IniFile=" + Ini_.string());
    return RunProgram(args, Dir_, Scratch_);
  }
};

// Options go after the two paths. Diffs is the count the verdict names, and it also decides the
// exit code the test expects.
struct PairCase {
  const char* Name;
  std::string Left, Right;
  std::vector<std::string> Options;
  int Diffs;  // 0: equal
};

}  // namespace

TEST_F(BatchEncodings, SameTextInEveryEncodingIsEqualAndEveryByteCounts) {
  const std::string ascii600(600, 'a');
  const std::string cafe8 = "caf\xC3\xA9\nzwei\n";
  const std::u16string cafe16 = u"caf\u00E9\nzwei\n";
  const std::string cjk8 = "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA4\xC3\xB6\xC3\xBC\r\n";
  const std::u16string cjk16 = u"\u4E2D\u6587 \u00E4\u00F6\u00FC\r\n";
  // Every pair that is one text in two encodings, or that differs only by whitespace an ignore
  // option covers, expects 0. Pairs with a ^Z, a NUL, an odd last byte of UTF-16, or a TAB against
  // blanks with no option expect exactly one different line.
  const PairCase cases[] = {
      {"UTF-8 with and without its mark", cafe8, "\xEF\xBB\xBF" + cafe8, {}, 0},
      {"UTF-8 after a long ASCII head, and Windows-1252",
       ascii600 + "\n" + cafe8,
       ascii600 + "\ncaf\xE9\nzwei\n",
       {},
       0},
      {"UTF-8 and UTF-16 LE with mark", cafe8, Utf16(cafe16, false, true), {}, 0},
      {"UTF-16 BE with mark and UTF-8", Utf16(cafe16, true, true), cafe8, {}, 0},
      {"UTF-16 BE and LE without marks",
       Utf16(cafe16, true, false),
       Utf16(cafe16, false, false),
       {},
       0},
      {"CJK and umlauts, UTF-16 with mark and UTF-8", Utf16(cjk16, false, true), cjk8, {}, 0},
      {"CJK and umlauts, UTF-16 BE with mark and UTF-8", Utf16(cjk16, true, true), cjk8, {}, 0},
      {"short Windows-1252 file is text", "caf\xE9 ok\n", "caf\xC3\xA9 ok\n", {}, 0},
      {"differ only after a ^Z",
       "same\x1A"
       "a\nend\n",
       "same\x1A"
       "b\nend\n",
       {},
       1},
      {"^Z then more lines", "x\r\n\x1A\r\nmore\r\n", "x\r\n\x1A\r\nMORE\r\n", {}, 1},
      {"TAB against blanks", "a\tb\n", "a    b\n", {}, 1},
      {"TAB against blanks, /iw", "a\tb\n", "a    b\n", {"/iw"}, 0},
      {"leading TAB, /il", "\tx\n", "    x\n", {"/il"}, 0},
      {"trailing TAB, /it", "x\t\n", "x\n", {"/it"}, 0},
      {"CR only and LF", "a\rb\r", "a\nb\n", {}, 0},
      {"CR LF and LF", "a\r\nb\r\n", "a\nb\n", {}, 0},
      {"one NUL byte and an empty file", std::string(1, '\0'), "", {}, 1},
      {"UTF-16 differing only in an odd last byte",
       Utf16(u"ab\r\n", false, true) + "x",
       Utf16(u"ab\r\n", false, true) + "y",
       {},
       1},
      // Read as UTF-16 "a" and a lone byte, which is not the text "ab".
      {"a NUL between two letters and the two letters", std::string("a\0b", 3), "ab", {}, 1},
      {"UTF-16 with and without an odd last byte",
       Utf16(u"ab", false, true) + "x",
       Utf16(u"ab", false, true),
       {},
       1},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both files are rewritten for every case before the run.
    std::vector<std::string> args{"/f", Write("left.txt", c.Left), Write("right.txt", c.Right)};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    RunResult r = Batch(args);
    // An equal pair exits 0 and any other exits 1. Without /ld, the body is the verdict line
    // alone.
    EXPECT_EQ(r.Exit, c.Diffs == 0 ? 0 : 1) << Describe(r);
    EXPECT_EQ(r.Body, std::vector<std::string>{Verdict(c.Diffs)}) << Describe(r);
  }
}

TEST_F(BatchEncodings, AStrayByteChangesItsOwnLineOnly) {
  // A UTF-8 file with a stray byte stays UTF-8: the stray byte is its
  // Windows-1252 character, so the file differs from its clean twin in that
  // line only and equals the twin that holds that character. A Windows-1252
  // file (its accented letters are the stray bytes) with one valid pair by
  // chance stays Windows-1252.
  const std::string clean =
      "caf\xC3\xA9\nna\xC3\xAFve\nline three\n\xC3\xBC"
      "ber";
  // The same text as clean, with each two-byte UTF-8 letter replaced by its single Windows-1252
  // byte. That is why the last case of the table below expects the two to be equal.
  const std::string ansi =
      "caf\xE9\nna\xEFve\nline three\n\xFC"
      "ber";
  const PairCase cases[] = {
      {"stray byte at the start, clean twin", "\xFF" + clean, clean, {}, 1},
      {"stray byte at the start, UTF-8 twin", "\xFF" + clean, "\xC3\xBF" + clean, {}, 0},
      {"stray byte in the middle, clean twin",
       "caf\xC3\xA9\nna\xC3\xAFve\nline \x80three\n\xC3\xBC"
       "ber",
       clean,
       {},
       1},
      {"stray byte in the middle, UTF-8 twin",
       "caf\xC3\xA9\nna\xC3\xAFve\nline \x80three\n\xC3\xBC"
       "ber",
       "caf\xC3\xA9\nna\xC3\xAFve\nline \xE2\x82\xACthree\n\xC3\xBC"
       "ber",
       {},
       0},
      {"cut sequence at the end, clean twin", clean + "\xE2\x82", clean, {}, 1},
      {"cut sequence at the end, UTF-8 twin",
       clean + "\xE2\x82",
       clean + "\xC3\xA2\xE2\x80\x9A",
       {},
       0},
      {"Windows-1252 with a valid pair, clean twin", ansi + " \xC3\xA9", ansi, {}, 1},
      {"Windows-1252 with a valid pair, UTF-8 twin",
       ansi + " \xC3\xA9",
       clean + " \xC3\x83\xC2\xA9",
       {},
       0},
      {"Windows-1252 and its UTF-8 twin", ansi, clean, {}, 0},
      {"stray line among UTF-8 lines",
       "caf\xC3\xA9\nline two\n\xFF\nline four\n",
       "caf\xC3\xA9\nline two\nline three\nline four\n",
       {},
       1},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RunResult r = Batch({"/f", Write("left.txt", c.Left), Write("right.txt", c.Right)});
    EXPECT_EQ(r.Exit, c.Diffs == 0 ? 0 : 1) << Describe(r);
    EXPECT_EQ(r.Body, std::vector<std::string>{Verdict(c.Diffs)}) << Describe(r);
  }

  // Thousands of accented lines and one stray byte in the last one.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "line " + std::to_string(i) + " caf\xC3\xA9\n";
  const std::string l = Write("left.txt", many + "last \xFF\n");
  const std::string r = Write("right.txt", many + "last\n");
  RunResult res = Batch({"/f", l, r, "/ld"});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  // With /ld, the body is the verdict, the two path lines, and then one row per side: the side,
  // then the line number, then the text. The stray FF is listed as its character, written in UTF-8
  // as C3 BF, while the right side shows plain "last".
  const std::vector<std::string> expected{Verdict(1), "File1: " + l, "File2: " + r,
                                          "1: 5001: last \xC3\xBF", "2: 5001: last"};
  EXPECT_EQ(res.Body, expected) << Describe(res);
}

TEST_F(BatchEncodings, ALoneLastByteOfUtf16IsOneRow) {
  // An odd last byte shows as U+FFFD and its hex digits: a line end byte
  // puts no line end into the listing, and every byte value is told apart.
  const std::string head = Utf16(u"same\r\n", false, true);
  struct Case {
    const char* Name;
    char Lone;
    const char* Shown;
  } cases[] = {{"LF", '\n',
                "\xEF\xBF\xBD"
                "0A"},
               {"CR", '\r',
                "\xEF\xBF\xBD"
                "0D"},
               {"a letter", 'x',
                "\xEF\xBF\xBD"
                "78"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string l = Write("left.txt", head + Utf16(u"b\r\n", false, false) + c.Lone);
    const std::string r = Write("right.txt", head + Utf16(u"b\r\n", false, false) + "\x01");
    RunResult res = Batch({"/f", l, r, "/ld"});
    EXPECT_EQ(res.Exit, 1) << Describe(res);
    // Line numbers are padded to three places here, unlike 5001 above. The lone byte is shown as
    // U+FFFD followed by its two hex digits. For example, LF shows as U+FFFD then "0A", so no line
    // end breaks the row.
    const std::vector<std::string> expected{Verdict(1), "File1: " + l, "File2: " + r,
                                            std::string("1:   3: ") + c.Shown,
                                            "2:   3: \xEF\xBF\xBD"
                                            "01"};
    EXPECT_EQ(res.Body, expected) << Describe(res);
  }
}

TEST_F(BatchEncodings, ListingShowsTheCharactersAsRead) {
  const std::string l = Write("left.txt", "same\ncaf\xE9\tx\n");
  const std::string r = Write("right.txt", "\xEF\xBB\xBFsame\ncaf\xC3\xA9 x\n");
  RunResult res = Batch({"/f", l, r, "/ld"});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  // Both rows show the accented letter written in UTF-8, whichever encoding was read. The TAB is
  // kept as a TAB and not expanded.
  const std::vector<std::string> expected{Verdict(1), "File1: " + l, "File2: " + r,
                                          "1:   2: caf\xC3\xA9\tx", "2:   2: caf\xC3\xA9 x"};
  EXPECT_EQ(res.Body, expected) << Describe(res);
}
