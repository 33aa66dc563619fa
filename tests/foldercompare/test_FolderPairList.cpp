/*
 * Tests the folder pair list parser end to end. A list is first loaded, either from a line-reader
 * callback or with LoadFile, which also settles the text encoding. ParseFPLLine is then called
 * repeatedly to get one FolderPair per instruction line until NoMoreLines. Load reports problems
 * through Messages(), while a bad line stops ParseFPLLine and leaves its text in LastError().
 * Rewind starts the pass over. The tables cover variable substitution from the list and from the
 * Params memo, tokenizing, line and length limits, error texts, encodings and read failures
 * injected through a replaceable I/O layer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "foldercompare/FolderPairList.h"
#include "foundation/rtf/RtfReader.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

// Delivers the lines as the file layer does: the last one with code 38; an
// error code at index errorAt replaces that line.
PairListLineReader Reader(std::vector<std::string> lines, int errorAt = -1, int errorCode = 0,
                          int* reads = nullptr) {
  // The position lives behind a shared_ptr so that every copy of the returned reader advances the
  // same counter.
  auto i = std::make_shared<size_t>(0);
  return [lines = std::move(lines), i, errorAt, errorCode, reads](std::string& line) {
    if (reads) ++*reads;
    size_t n = (*i)++;
    // The error code is returned in place of the line, and `line` is left untouched.
    if (static_cast<int>(n) == errorAt) return errorCode;
    line = n < lines.size() ? lines[n] : std::string();
    // The last line comes together with the end code; an empty list gives one empty line with the
    // end code on the first call.
    return n + 1 >= lines.size() ? winerr::kHandleEof : 0;
  };
}

// Collects everything one parse yields, so that the table tests can compare a single value per
// case.
struct Parsed {
  bool loaded;
  std::vector<FolderPair> pairs;
  std::string error;  // first error message or ParseFPLLine's error
  std::vector<PairListMessage> messages;
};

// Runs the usual call order: Load, then ParseFPLLine until NoMoreLines or Invalid. An Invalid
// line's LastError replaces any message taken from Load.
Parsed Parse(const std::vector<std::string>& lines, const std::vector<std::string>& params = {}) {
  FolderPairs fpl;
  Parsed r;
  r.loaded = fpl.Load(params, Reader(lines));
  r.messages = fpl.Messages();
  for (const PairListMessage& m : r.messages)
    if (m.Kind == MessageKind::Error && r.error.empty()) r.error = m.Text;
  // One FolderPair is reused for every call, and a copy of it is pushed each time.
  FolderPair p;
  for (;;) {
    PairListLineResult res = fpl.ParseFPLLine(p);
    if (res == PairListLineResult::NoMoreLines) break;
    if (res == PairListLineResult::Invalid) {
      r.error = fpl.LastError();
      break;
    }
    r.pairs.push_back(p);
  }
  return r;
}

}  // namespace

TEST(FolderPairList, InstructionLineTable) {
  struct Case {
    std::vector<std::string> params;
    std::vector<std::string> lines;
    const char* folderL;
    const char* include;
    const char* exclude;
    const char* folderR;
    bool sub;
  } cases[] = {
      // variables from the Params memo and from the list, nested in one line
      {{"%1=*.pas;*.inc"},
       {"%0=/work", "%0/src/%1  /copy"},
       "/work/src/",
       "*.pas;*.inc",
       "",
       "/copy/",
       false},
      {{}, {"/data/*  -*.exe;*.dcu  /backup  +s"}, "/data/", "*", "*.exe;*.dcu", "/backup/", true},
      {{}, {"/data/*.c-old*  /backup/"}, "/data/", "*.c", "old*", "/backup/", false},
      {{},
       {"\"/my data/*.txt\"  \"/their files\"  +s"},
       "/my data/",
       "*.txt",
       "",
       "/their files/",
       true},
      {{}, {"   /a/*  /b   // a comment +s"}, "/a/", "*", "", "/b/", false},
      {{}, {"/*\t/b\t+s"}, "/", "*", "", "/b/", true},
      {{}, {"/a/*  /b  +S"}, "/a/", "*", "", "/b/", false},  // "+s" is exact
      // a value that names another variable is substituted in a later round
      {{}, {"%1=/deep", "%2=%1/er", "%2/*  /x"}, "/deep/er/", "*", "", "/x/", false},
      // Params memo: several definitions in one line, quotes dropped
      {{"%1=/l,\"%2=/r\""}, {"%1/*  %2"}, "/l/", "*", "", "/r/", false},
  };
  for (const Case& c : cases) {
    // Labels any failure with the instruction line under test.
    SCOPED_TRACE(c.lines.back());
    Parsed r = Parse(c.lines, c.params);
    ASSERT_TRUE(r.loaded) << r.error;
    ASSERT_EQ(r.pairs.size(), 1u) << r.error;
    const FolderPair& p = r.pairs[0];
    EXPECT_EQ(p.FolderL, c.folderL);
    EXPECT_EQ(p.IncludeMasks, c.include);
    EXPECT_EQ(p.ExcludeMasks, c.exclude);
    EXPECT_EQ(p.FolderR, c.folderR);
    EXPECT_EQ(p.SubFolders, c.sub);
  }
}

TEST(FolderPairList, ErrorTable) {
  struct Case {
    std::vector<std::string> params;
    std::vector<std::string> lines;
    const char* error;
  } cases[] = {
      {{},
       {"%x=/a"},
       "Invalid variable defined in FPL line 1: %x=/a\nThe correct variable syntax "
       "is:  %0=  ...  %9="},
      {{}, {"// c", "%3/*  /b"}, "Undefined variable (%3) found in FPL line 2:\n%3/*  /b"},
      {{},
       {"/a/50%/*  /b"},
       "Invalid variable used in FPL line 1: /a/50%/*  /b\nValid variables "
       "are: %0  ...  %9"},
      {{},
       {"/a/*  /b%"},
       "Invalid variable used in FPL line 1: /a/*  /b%\nValid variables are: "
       "%0  ...  %9"},
      {{"%1=ok", "abc"},
       {"/a/*  /b"},
       "Invalid 'Params'-variable defined: abc\nThe correct "
       "variable syntax is:  %0=  ...  %9="},
      // variables that lead back to themselves end with the invalid-variable error
      {{},
       {"%0=x%0", "%0  /b"},
       "Invalid variable used in FPL line 2: %0  /b\nValid variables "
       "are: %0  ...  %9"},
      {{},
       {"%0=%1", "%1=%0", "/a/%0  /b"},
       "Invalid variable used in FPL line 3: /a/%0  /b\n"
       "Valid variables are: %0  ...  %9"},
      // relative or incomplete paths
      {{}, {"data/*  /b"}, "Invalid path definition in FileSet line 1:\ndata/* /b/"},
      {{}, {"/a/*  b"}, "Invalid path definition in FileSet line 1:\n/a/* b/"},
      {{}, {"/a/*"}, "Invalid path definition in FileSet line 1:\n/a/* "},
      {{}, {"/a/*  -*.bak"}, "Invalid path definition in FileSet line 1:\n/a/**.bak "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    Parsed r = Parse(c.lines, c.params);
    // r.error holds either the first error message from Load or LastError from the failing
    // ParseFPLLine.
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.pairs.empty());
  }
}

// When both define %1, the Params value is used and Load adds a single Warning, not an Error, so
// loading still succeeds.
TEST(FolderPairList, ParamsVariableWinsOverListWithWarning) {
  Parsed r = Parse({"%1=/list", "%1/*  /b"}, {"%1=/params"});
  ASSERT_TRUE(r.loaded);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(r.messages[0].Text,
            "A variable defined in the FPL is overwritten by a Params variable:\n"
            "FPL var: %1=/list  |  Params var: %1=/params");
  ASSERT_EQ(r.pairs.size(), 1u);
  EXPECT_EQ(r.pairs[0].FolderL, "/params/");
}

// Comments, blank lines and definitions are not instructions, so such a list loads with nothing to
// parse and nothing to report.
TEST(FolderPairList, CommentsOnlyGiveNoLinesAndNoError) {
  Parsed r = Parse({"// only", "   // comments", "", "%5=/unused"});
  EXPECT_TRUE(r.loaded);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(r.pairs.empty());
}

TEST(FolderPairList, EmptyParamsLinesAreIgnored) {
  Parsed r = Parse({"%1/*  /b"}, {"", "%1=/a", "", ""});
  ASSERT_TRUE(r.loaded) << r.error;
  ASSERT_EQ(r.pairs.size(), 1u);
}

// The asserts fix MaxInstructionLines at 128, and comments or definitions after the last
// instruction do not count toward it.
TEST(FolderPairList, ExactlyMaxLinesIsFineOneMoreIsAnError) {
  std::vector<std::string> lines;
  for (int i = 0; i < FolderPairs::MaxInstructionLines; ++i)
    lines.push_back("/l" + std::to_string(i) + "/*  /r" + std::to_string(i));
  lines.push_back("// trailing comments and definitions are no instructions");
  lines.push_back("%4=/x");
  Parsed full = Parse(lines);
  ASSERT_TRUE(full.loaded) << full.error;
  EXPECT_EQ(full.pairs.size(), 128u);
  EXPECT_EQ(full.pairs.back().FolderL, "/l127/");
  EXPECT_EQ(full.pairs.back().LineNo, 128);

  lines.push_back("/one/*  /more");
  FolderPairs fpl;
  int reads = 0;
  lines.push_back("/never/*  /read");
  EXPECT_FALSE(fpl.Load({}, Reader(lines, -1, 0, &reads)));
  EXPECT_EQ(reads, 131);  // the 129th instruction line ends the list
  EXPECT_EQ(fpl.Count(), 0);
  ASSERT_EQ(fpl.Messages().size(), 1u);
  EXPECT_EQ(fpl.Messages()[0].Text,
            "FPL has too many instruction lines!\n(max. 128 lines with instructions are possible)");
}

TEST(FolderPairList, ReadErrorLeavesTheListUnread) {
  FolderPairs fpl;
  EXPECT_FALSE(fpl.Load({}, Reader({"/a/*  /b", "/c/*  /d", "/e/*  /f"}, 1, winerr::kCrc)));
  EXPECT_EQ(fpl.ReadError(), winerr::kCrc);
  EXPECT_EQ(fpl.ReadErrorLine(), 2);
  EXPECT_EQ(fpl.Count(), 0);
}

// A 301-character folder and 40 masks pass through without being truncated, and "%0x" expands to
// the folder followed by "x".
TEST(FolderPairList, LongLinesAreNotCut) {
  std::string deep = "/" + std::string(300, 'd');
  std::string masks;
  for (int i = 0; i < 40; ++i) masks += "*.ext" + std::to_string(i) + ";";
  Parsed r = Parse({"%0=" + deep, "%0/" + masks + "  %0x  +s"});
  ASSERT_EQ(r.pairs.size(), 1u) << r.error;
  EXPECT_EQ(r.pairs[0].FolderL, deep + "/");
  EXPECT_EQ(r.pairs[0].IncludeMasks, masks);
  EXPECT_EQ(r.pairs[0].FolderR, deep + "x/");
  EXPECT_TRUE(r.pairs[0].SubFolders);
}

// An invalid line clears the folders of the output pair. After Rewind, the lines before the bad
// one can be read again.
TEST(FolderPairList, InvalidLineStopsTheList) {
  FolderPairs fpl;
  ASSERT_TRUE(fpl.Load({}, Reader({"/a/*  /b", "bad  /c", "/d/*  /e"})));
  FolderPair p;
  EXPECT_EQ(fpl.ParseFPLLine(p), PairListLineResult::Valid);
  EXPECT_EQ(fpl.ParseFPLLine(p), PairListLineResult::Invalid);
  EXPECT_TRUE(p.FolderL.empty());
  EXPECT_TRUE(p.FolderR.empty());
  fpl.Rewind();
  EXPECT_EQ(fpl.ParseFPLLine(p), PairListLineResult::Valid);
  EXPECT_EQ(p.FolderL, "/a/");
}

// Leading whitespace is skipped and one separator is consumed after the token. Quotes group spaces
// and are dropped; text before an opening quote joins the token, while a closing quote ends it.
// For example, "x\"a b\"y z" gives "xa b" and leaves "y z". An unclosed quote runs to the end of
// the line.
TEST(FolderPairList, NextTokenTable) {
  struct Case {
    const char* line;
    const char* token;
    const char* rest;
  } cases[] = {
      {"  abc def", "abc", "def"},        {"abc", "abc", ""},
      {"\"a b\" c", "a b", " c"},         {"x\"a b\"y z", "xa b", "y z"},
      {"\"unclosed x", "unclosed x", ""}, {"", "", ""},
      {"a \"b c\"", "a", "\"b c\""},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(NextFPLToken(line), c.token) << c.line;
    EXPECT_EQ(line, c.rest) << c.line;
  }
}

// The help body marks paragraphs with '\r'. It is wrapped in a minimal RTF header with '\r' turned
// into \par, and then read back as plain text.
TEST(FolderPairList, HelpTextIsValidRtfAndItsExampleHolds) {
  std::string body = FolderPairListHelpText();
  std::string rtf = "{\\rtf1\\ansi{\\colortbl ;\\red0\\green0\\blue0;}\\pard\\cf1\\f0\\fs18 ";
  for (char c : body) rtf += c == '\r' ? std::string("\\par ") : std::string(1, c);
  rtf += "}";
  RtfDocument doc = ReadRtf(rtf);
  EXPECT_NE(doc.Text.find("\n%0/src/%1  %2/src  +s\n"), std::string::npos);
  EXPECT_NE(doc.Text.find("\n/home/ann/project/*  -*.o;*.bak  /backup/project  +s\n"),
            std::string::npos);
  EXPECT_EQ(doc.Text.find('\\'), std::string::npos);  // no control word shows as text
  // The worked example gives the pairs the help names.
  Parsed r = Parse({"%0=/home/ann", "%0/src/%1  %2/src  +s", "%0/doc/%1  %2/doc"},
                   {"%1=*.txt;*.md", "%2=/backup/ann"});
  ASSERT_EQ(r.pairs.size(), 2u) << r.error;
  EXPECT_EQ(r.pairs[0].FolderL, "/home/ann/src/");
  EXPECT_EQ(r.pairs[0].IncludeMasks, "*.txt;*.md");
  EXPECT_EQ(r.pairs[0].FolderR, "/backup/ann/src/");
  EXPECT_TRUE(r.pairs[0].SubFolders);
  EXPECT_EQ(r.pairs[1].FolderR, "/backup/ann/doc/");
  EXPECT_FALSE(r.pairs[1].SubFolders);
}

namespace {

// Path is set only when mkdtemp manages to create the unique directory.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik_fpl_XXXXXX").string();
    if (mkdtemp(tmpl.data())) Path = tmpl;
  }
  ~TempDir() { std::filesystem::remove_all(Path); }
  // Writes the bytes in binary mode so that line ends and encoding marks stay exactly as given,
  // and returns the full path.
  std::string File(const std::string& name, const std::string& bytes) const {
    std::string p = (Path / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::filesystem::path Path;
};

// Fails every block read at or beyond a given offset.
class FailingReads : public ISystemIo {
 public:
  explicit FailingReads(off_t from) : From(from) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    if (offset >= From) {
      errno = EIO;
      return -1;
    }
    // Reads before the failing offset go through ffSystemIo() unchanged.
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    return ffSystemIo().Write(fd, buf, count);
  }
  off_t From;
};

}  // namespace

// The message carries the open error code and its text.
TEST(FolderPairListFile, MissingFileIsReported) {
  TempDir dir;
  FolderPairs fpl;
  EXPECT_FALSE(fpl.LoadFile((dir.Path / "none.fpl").string(), {}));
  ASSERT_EQ(fpl.Messages().size(), 1u);
  EXPECT_EQ(fpl.Messages()[0].Text, "FPL not found! (OpenRead Error 2: File not found)");
}

// The bytes are UTF-16 little-endian after the FF FE mark, low byte first. The folder comes back
// in UTF-8, so ä becomes C3 A4.
TEST(FolderPairListFile, ReadsAnyEncoding) {
  TempDir dir;
  // UTF-16 with byte order mark, CR LF line ends, a name beyond ASCII.
  std::u16string text = u"%1=/d\u00e4ta\r\n%1/*  /b  +s\r\n";
  std::string bytes = "\xff\xfe";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  FolderPairs fpl;
  ASSERT_TRUE(fpl.LoadFile(dir.File("u16.fpl", bytes), {}));
  FolderPair p;
  ASSERT_EQ(fpl.ParseFPLLine(p), PairListLineResult::Valid);
  EXPECT_EQ(p.FolderL, "/d\xc3\xa4ta/");
  EXPECT_TRUE(p.SubFolders);
}

// More than 600 plain ASCII bytes come before the first non-ASCII byte, yet the list is still read
// as UTF-8.
TEST(FolderPairListFile, UtfEightNameAfterALongPlainHeadStaysUtfEight) {
  TempDir dir;
  const std::string head = "// " + std::string(600, '-') + "\n";
  FolderPairs fpl;
  ASSERT_TRUE(fpl.LoadFile(dir.File("late.fpl", head + "/d\xc3\xa4ta/*  /b  +s\n"), {}));
  FolderPair p;
  ASSERT_EQ(fpl.ParseFPLLine(p), PairListLineResult::Valid);
  EXPECT_EQ(p.FolderL, "/d\xc3\xa4ta/");
}

// In the first case, the bytes \xe9 and \xef are not valid UTF-8, so the whole list is
// Windows-1252. C3 A4 then reads as two characters, which are stored in UTF-8 as C3 83 C2 A4.
TEST(FolderPairListFile, KindIsSettledOverTheWholeListBeforeItsLinesAreTaken) {
  // The first pair's folder is read by the kind the whole list settles on:
  // a Windows-1252 list whose first line holds a valid pair by chance reads
  // that line as Windows-1252 too; a UTF-8 list with a stray byte further
  // down stays UTF-8.
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* folderL;
  } cases[] = {
      {"ansi.fpl", "/\xc3\xa4/*  /b\n/caf\xe9/*  /c\n/na\xefve/*  /d\n", "/\xc3\x83\xc2\xa4/"},
      {"utf8.fpl", "/d\xc3\xa4ta/*  /b\n/\xc3\xa9t\xc3\xa9/*  /c\n// \xff\n", "/d\xc3\xa4ta/"},
  };
  for (const Case& c : cases) {
    FolderPairs fpl;
    ASSERT_TRUE(fpl.LoadFile(dir.File(c.name, c.bytes), {})) << c.name;
    FolderPair p;
    ASSERT_EQ(fpl.ParseFPLLine(p), PairListLineResult::Valid) << c.name;
    EXPECT_EQ(p.FolderL, c.folderL) << c.name;
  }
}

// The padding pushes the only instruction past byte 100000, well beyond the 65536 offset where
// reads start failing.
TEST(FolderPairListFile, ReadErrorInTheMiddleIsAnError) {
  TempDir dir;
  std::string bytes;
  while (bytes.size() < 100000) bytes += "// padding comment line\r\n";
  bytes += "/a/*  /b\r\n";
  std::string name = dir.File("big.fpl", bytes);
  FolderPairs whole;
  ASSERT_TRUE(whole.LoadFile(name, {}));
  EXPECT_EQ(whole.Count(), 1);
  FailingReads failing(65536);
  // The failing layer is installed only around this LoadFile call and reset with nullptr before
  // the asserts, so that a failed assert cannot leave it active.
  ffSetIo(&failing);
  FolderPairs fpl;
  bool ok = fpl.LoadFile(name, {});
  ffSetIo(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(fpl.Count(), 0);
  ASSERT_EQ(fpl.Messages().size(), 1u);
  // The message begins with the line prefix and names the read error from the failing layer.
  EXPECT_EQ(fpl.Messages()[0].Text.rfind("FPL could not be read completely! (line ", 0), 0u);
  EXPECT_NE(fpl.Messages()[0].Text.find(": Read Error 23: "), std::string::npos);
}

// "%12" first becomes "/x/ab%2" through %1, and the next round turns "%2" into "Z", which gives
// "/x/abZ/".
TEST(FolderPairList, SubstitutionRescansValuesAndStaysBounded) {
  // A value ending in "%" joins the digit that follows it in the line.
  Parsed joined = Parse({"%1=/x/ab%", "%2=Z", "%12/*  /y"});
  ASSERT_EQ(joined.pairs.size(), 1u) << joined.error;
  EXPECT_EQ(joined.pairs[0].FolderL, "/x/abZ/");
  // Many uses on one long line are fine.
  std::string many = "/m/";
  for (int i = 0; i < 50000; ++i) many += "%1";
  Parsed wide = Parse({"%1=a", many + "/*  /y"});
  ASSERT_EQ(wide.pairs.size(), 1u) << wide.error.substr(0, 80);
  EXPECT_EQ(wide.pairs[0].FolderL, "/m/" + std::string(50000, 'a') + "/");
  // Doubling on every level: a text of 2^9 copies is refused, not built.
  std::vector<std::string> lines = {"%0=/" + std::string(4000, 'd')};
  for (int d = 1; d <= 9; ++d)
    lines.push_back("%" + std::to_string(d) + "=%" + std::to_string(d - 1) + "%" +
                    std::to_string(d - 1));
  lines.push_back("%9/*  /y");
  Parsed huge = Parse(lines);
  EXPECT_EQ(huge.error.rfind("FPL line 11 is too long: %9/*  /y\n(max. 1048576 characters", 0), 0u)
      << huge.error.substr(0, 200);
  // A value that holds its own variable is refused as such.
  Parsed self = Parse({"%1=a%1", "/x/%1/*  /y"});
  EXPECT_EQ(self.error.rfind("Invalid variable used in FPL line 2: /x/%1/*  /y", 0), 0u)
      << self.error.substr(0, 200);
}

// A line too long for any list (10 MB) is refused as too long, quoted cut,
// whether it is read that long or grows so by its variables.
TEST(FolderPairList, ALineTooLongSaysSoAndIsQuotedCut) {
  // 10 << 20 is 10,485,760 characters. The error quotes only the first 80 of them, followed by "
  // ...".
  const std::string giant(10 << 20, 'a');
  Parsed read = Parse({"/x/*  /y", giant});
  EXPECT_EQ(read.pairs.size(), 0u);
  EXPECT_EQ(read.error, "FPL line 2 is too long: " + std::string(80, 'a') +
                            " ...\n(max. 1048576 characters per line are possible)");
  // Cut between two characters, never inside one.
  Parsed wide =
      Parse({std::string(79, 'a') + "\xc3\xa9" + std::string(FolderPairs::MaxLineLength, 'b')});
  EXPECT_EQ(wide.error.rfind("FPL line 1 is too long: " + std::string(79, 'a') + " ...", 0), 0u);
  // Two uses of a 600000-character value give 1,200,000 characters. The line as read is short, so
  // it is quoted in full.
  Parsed grown = Parse({"%1=" + std::string(600000, 'v'), "/x/%1%1/*  /y"});
  EXPECT_EQ(grown.error.rfind("FPL line 2 is too long: /x/%1%1/*  /y\n", 0), 0u)
      << grown.error.substr(0, 200);
}
