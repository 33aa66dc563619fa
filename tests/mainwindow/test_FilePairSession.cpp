#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "engines/compare/EnhancedBinaryCompare.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FilePairSession.h"
#include "mainwindow/SidePicture.h"
#include "platform/SystemIo.h"

namespace fs = std::filesystem;

namespace {

struct NoPrompt : IErrorPrompter {
  int asked = 0;
  ErrorDecision answer = edNo;
  ErrorDecision Ask(const ErrorQuestion&) override {
    ++asked;
    return answer;
  }
};

struct RecordingView : IFilePairView {
  std::string errors[3];
  std::vector<std::string> statusPaths;  // prefix | path
  int errorDialogResets = 0;
  void ShowStatusPath(const std::string& prefix, const std::string& path) override {
    statusPaths.push_back(prefix + "|" + path);
  }
  void ResetErrorDialog() override { ++errorDialogResets; }
  int switchQuestions = 0;
  bool switchAnswer = true;
  void ShowOpenError(int side, const std::string& text) override { errors[side] = text; }
  bool AskSwitchToStandardCompare() override {
    ++switchQuestions;
    return switchAnswer;
  }
  // Runs when the status shows this text (a click on the status window's
  // cancel button arrives while the compare shows its status).
  std::string onStatusText;
  std::function<void()> onStatus;
  void ShowStatus(const std::string& text) override {
    if (onStatus && text == onStatusText) onStatus();
  }
};

// Fails every block read past a given offset, as a disk with a bad sector would.
struct FailingReads : ISystemIo {
  off_t failFrom;
  explicit FailingReads(off_t from) : failFrom(from) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    if (offset >= failFrom) {
      errno = EIO;
      return -1;
    }
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    return ffSystemIo().Write(fd, buf, count);
  }
};

class FilePairSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitViewData(); }
  void SetUp() override {
    Settings = ProgramSettings{};
    session_.PictureLoader = LoadSidePicture;  // as the window has it
    dir_ = fs::temp_directory_path() /
           ("tarvik_session_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ffSetIo(nullptr);
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return name;
  }
  void Compare(const std::string& left, const std::string& right) {
    session_.SetSideFile(1, dir_.string() + "/", left);
    session_.SetSideFile(2, dir_.string() + "/", right);
    session_.CompareFilePair(true);
  }
  static std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
  }

  fs::path dir_;
  NoPrompt prompter_;
  RetryPolicy retry_{prompter_, [](int) {}, [](int) { return 0; }};
  RecordingView view_;
  FilePairSession session_{view_, retry_};
};

}  // namespace

TEST_F(FilePairSessionTest, TextPairCountsAndRowMap) {
  Settings.TextDifferencesOnly = true;
  Compare(Write("a.txt", "one\ntwo\nthree\n"), Write("b.txt", "one\n2\nthree\nfour\n"));
  EXPECT_TRUE(session_.LoadResult(1).Whole());
  EXPECT_TRUE(session_.LoadResult(2).Whole());
  EXPECT_EQ(session_.DiffCount, 2);
  EXPECT_EQ(CurrentDisplayMode, DisplayMode::Text);
  EXPECT_EQ(LineRowCount, 2);  // only the differing rows are shown
  EXPECT_EQ(GetLineRowText(2, 0), "2");
}

// Loaded lines borrow their texts from their side's storage: a text copied
// to the other side, and the lines of swapped sides, keep their texts when a
// side is cleared.
TEST_F(FilePairSessionTest, LoadedTextsOutliveTheirSideBeingCleared) {
  Compare(Write("a.txt", "alpha\nbeta\n"), Write("b.txt", "alpha\ngamma\n"));
  ASSERT_EQ(LineCount, 2);
  Lines[2][1]->Text = Lines[1][1]->Text;  // as copying a line to the other side does
  ClearPane(1, true);
  EXPECT_EQ(Lines[2][0]->Text, "alpha");
  EXPECT_EQ(Lines[2][1]->Text, "beta");

  Compare("a.txt", "b.txt");
  SwapFileSides(true);
  ClearPane(1, true);  // the side that came from the right
  EXPECT_EQ(Lines[2][0]->Text, "alpha");
  EXPECT_EQ(Lines[2][1]->Text, "beta");
}

TEST_F(FilePairSessionTest, IgnoreOptionsDecideEquality) {
  struct Case {
    bool ignCase, ignAll, ignLead, ignTrail;
    const char* left;
    const char* right;
    int diffs;
  } cases[] = {
      {false, false, false, false, "Abc\n", "abc\n", 1},
      {true, false, false, false, "Abc\n", "abc\n", 0},
      {false, true, false, false, "a b c\n", "abc\n", 0},
      {false, false, true, false, "   abc\n", "abc\n", 0},
      {false, false, false, true, "abc   \n", "abc\n", 0},
      {false, false, false, false, "abc   \n", "abc\n", 1},
      // A TAB is not blanks, but is white space for the ignore options.
      {false, false, false, false, "a\tb\n", "a    b\n", 1},
      {false, true, false, false, "a\tb\n", "a    b\n", 0},
      {false, false, true, false, "\tabc\n", "    abc\n", 0},
      {false, false, false, true, "abc\t \n", "abc\n", 0},
      {false, false, false, false, "x\x1Ay\n", "x\x1Az\n", 1},
  };
  for (const Case& c : cases) {
    Settings.TextIgnoreCase = c.ignCase;
    Settings.TextIgnoreAllBlanks = c.ignAll;
    Settings.TextIgnoreLeadingBlanks = c.ignLead;
    Settings.TextIgnoreTrailingBlanks = c.ignTrail;
    Compare(Write("l.txt", c.left), Write("r.txt", c.right));
    EXPECT_EQ(session_.DiffCount, c.diffs) << c.left << " / " << c.right;
  }
}

TEST_F(FilePairSessionTest, MissingFilesAreFailedLoads) {
  Write("a.txt", "x\n");
  Compare("missing.txt", "a.txt");
  EXPECT_EQ(session_.LoadResult(1).ErrorCode, 2);
  EXPECT_FALSE(session_.LoadResult(1).Whole());
  EXPECT_TRUE(session_.LoadResult(2).Whole());
  EXPECT_NE(view_.errors[1].find("File not found"), std::string::npos);
  EXPECT_EQ(FileSize[1], -2);

  session_.SetSideFile(1, dir_.string() + "/", "a.txt");
  session_.SetSideFile(2, dir_.string() + "/nodir/", "x.txt");
  session_.CompareFilePair(true);
  EXPECT_TRUE(session_.LoadResult(1).Whole());
  EXPECT_EQ(session_.LoadResult(2).ErrorCode, 3);
}

TEST_F(FilePairSessionTest, ReadErrorMidwayIsNotAWholeLoad) {
  std::string big;
  for (int i = 0; i < 40000; ++i) big += "line number " + std::to_string(i) + "\n";
  Write("a.txt", big);
  Write("b.txt", big);
  FailingReads io(65536);
  ffSetIo(&io);
  Compare("a.txt", "b.txt");
  ffSetIo(nullptr);
  EXPECT_EQ(session_.LoadResult(1).ReadError, 23);
  EXPECT_FALSE(session_.LoadResult(1).Whole());
  EXPECT_GT(SideLineCount[1], 0);  // the lines before the error stay visible
  EXPECT_LT(SideLineCount[1], 40000);
}

TEST_F(FilePairSessionTest, ReadErrorRetriedAsThePolicyAllows) {
  Settings.RetryCount = 2;
  retry_.SetSettings({2, 0, 0, true});
  prompter_.answer = edYes;
  std::string big(200000, 'a');
  Write("a.txt", big);
  Write("b.txt", "a\n");
  FailingReads io(65536);
  ffSetIo(&io);
  Compare("a.txt", "b.txt");
  ffSetIo(nullptr);
  EXPECT_EQ(prompter_.asked, 2);
  EXPECT_NE(session_.LoadResult(1).ReadError, 0);
}

TEST_F(FilePairSessionTest, MoreLinesThanTheLimitIsTruncated) {
  std::string many(static_cast<size_t>(MaxTextLines + 2) * 2, '\n');
  for (size_t i = 0; i < many.size(); i += 2) many[i] = 'x';
  Compare(Write("a.txt", many), Write("b.txt", many));
  EXPECT_TRUE(session_.LoadResult(1).Truncated);
  EXPECT_EQ(SideLineCount[1], MaxTextLines);

  std::string exact(static_cast<size_t>(MaxTextLines) * 2, '\n');
  for (size_t i = 0; i < exact.size(); i += 2) exact[i] = 'x';
  Compare(Write("c.txt", exact), Write("d.txt", "x\n"));
  EXPECT_FALSE(session_.LoadResult(1).Truncated);
  EXPECT_EQ(SideLineCount[1], MaxTextLines);
}

TEST_F(FilePairSessionTest, EnhancedBinaryGateBoundaries) {
  // A small limit keeps the files small; a right file of exactly the limit is
  // already too large, a left one is not.
  Settings.EnhancedBinaryMaxSize = 1;
  const std::int64_t limit = EbcSizeLimit(Settings.EnhancedBinaryMaxSize);
  ASSERT_EQ(limit, 1024);
  struct Case {
    std::int64_t left, right;
    bool ebc;
  } cases[] = {
      {limit - 1, 100, true},   {limit, 100, true},        {limit + 1, 100, false},
      {100, limit - 1, true},   {100, limit, false},       {100, limit + 1, false},
      {limit, limit - 1, true}, {limit - 1, limit, false},
  };
  for (const Case& c : cases) {
    std::string a = RandomBytes(static_cast<size_t>(c.left), 1);
    std::string b = RandomBytes(static_cast<size_t>(c.right), 1);
    a[0] = b[0] = '\0';  // binary whatever the random bytes
    Compare(Write("a.bin", a), Write("b.bin", b));
    EXPECT_EQ(EbcDone, c.ebc) << c.left << " / " << c.right;
    EXPECT_EQ(CurrentDisplayMode, DisplayMode::Hex);
    EXPECT_GT(session_.DiffCount, 0);
  }
}

TEST_F(FilePairSessionTest, CancelStopsOnlyTheRunningBinaryCompare) {
  std::string a = RandomBytes(64, 9);
  a[0] = '\0';
  const std::string b = a + "x";
  view_.onStatusText = "Executing Enhanced Binary Compare, please wait ...";
  view_.onStatus = [this] { session_.CancelCompare(); };
  Compare(Write("a.bin", a), Write("b.bin", b));
  ASSERT_TRUE(EbcDone);
  ASSERT_EQ(LineCount, 1);
  for (int side = 1; side <= 2; ++side) EXPECT_EQ(Lines[side][0]->Text, "==> Aborted by User <==");

  // A cancel while nothing runs does not reach the next compare.
  view_.onStatus = nullptr;
  session_.CancelCompare();
  Compare("a.bin", "b.bin");
  ASSERT_TRUE(EbcDone);
  EXPECT_EQ(LineCount, 5);
  EXPECT_EQ(session_.DiffCount, 1);
  EXPECT_EQ(session_.BinaryStats.Text(), "Mod=0 Add=1 Del=0");
  session_.SwapSides();
  EXPECT_EQ(session_.BinaryStats.Text(), "Mod=0 Add=0 Del=1");
}

// The sides compared anew as bytes ("Treat file as" binary) give their own
// verdict: an earlier compare's cancel is not this one's.
TEST_F(FilePairSessionTest, BytesComparedAnewAfterACancelGiveAVerdict) {
  std::string a = RandomBytes(64, 9);
  a[0] = '\0';
  view_.onStatusText = "Executing Enhanced Binary Compare, please wait ...";
  view_.onStatus = [this] { session_.CancelCompare(); };
  Compare(Write("a.bin", a), Write("b.bin", a + "x"));
  ASSERT_TRUE(session_.CompareAborted);
  view_.onStatus = nullptr;
  session_.AbortRequested = false;  // as the window starts each command
  session_.CompareSidesAsBytes();
  EXPECT_FALSE(session_.CompareAborted);
  EXPECT_TRUE(EbcDone);
  EXPECT_EQ(LineCount, 5);
  EXPECT_EQ(session_.DiffCount, 1);
  EXPECT_EQ(view_.switchQuestions, 0);
}

TEST_F(FilePairSessionTest, GateFollowsTheSetting) {
  Settings.EnhancedBinaryMaxSize = 4;  // KiB
  std::string a = RandomBytes(4096, 3);
  a[0] = '\0';
  Compare(Write("a.bin", a), Write("b.bin", a.substr(0, 4095)));
  EXPECT_TRUE(EbcDone);
  Compare(Write("c.bin", a + "x"), Write("d.bin", a));
  EXPECT_FALSE(EbcDone);
}

TEST_F(FilePairSessionTest, SameLengthBinariesThatDifferAreNotEqual) {
  std::string a = RandomBytes(400000, 5);  // too large for the enhanced compare
  a[0] = '\0';
  std::string b = a;
  b[300000] ^= 0x55;
  Settings.BinaryDifferencesOnly = true;
  Compare(Write("a.bin", a), Write("b.bin", b));
  EXPECT_FALSE(EbcDone);
  EXPECT_TRUE(HexPair);
  EXPECT_EQ(session_.DiffCount, 1);
  EXPECT_EQ(LineRowCount, 1);  // the row map shows the marked row
  Compare(Write("c.bin", a), Write("d.bin", a));
  EXPECT_EQ(session_.DiffCount, 0);
}

TEST_F(FilePairSessionTest, ImagePairsByTheirBytes) {
  QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  ASSERT_TRUE(red.save(QString::fromStdString((dir_ / "r.bmp").string()), "BMP"));
  ASSERT_TRUE(blue.save(QString::fromStdString((dir_ / "b.bmp").string()), "BMP"));
  Compare("r.bmp", "b.bmp");
  EXPECT_TRUE(session_.ImagePair);
  EXPECT_EQ(session_.DiffCount, 1);  // one size, other pixels: the bytes decide
  Compare("r.bmp", "r.bmp");
  EXPECT_TRUE(session_.ImagePair);
  EXPECT_EQ(session_.DiffCount, 0);
  session_.ImagesAsBytes = true;
  Compare("r.bmp", "b.bmp");
  EXPECT_FALSE(session_.ImagePair);
  EXPECT_GT(session_.DiffCount, 0);
  Compare("r.bmp", "r.bmp");
  EXPECT_EQ(session_.DiffCount, 0);
  // Without a picture loader (the batch mode's session) pictures are bytes too.
  session_.ImagesAsBytes = false;
  session_.PictureLoader = nullptr;
  Compare("r.bmp", "b.bmp");
  EXPECT_FALSE(session_.ImagePair);
  EXPECT_FALSE(ImageLoaded[1] || ImageLoaded[2]);
  EXPECT_GT(session_.DiffCount, 0);
}

TEST_F(FilePairSessionTest, BrokenImageIsALoadError) {
  Compare(Write("a.bmp", "not a bitmap at all"), Write("b.txt", "x\n"));
  EXPECT_EQ(session_.LoadResult(1).ErrorCode, 11);
  EXPECT_EQ(FileSize[1], -2);
}

TEST_F(FilePairSessionTest, CompareLineAppliesTheIgnoreOptions) {
  Compare(Write("a.txt", "  Hello World\n"), Write("b.txt", "x\n"));
  TextFilter = vfAll;
  Settings.TextIgnoreLeadingBlanks = true;
  Settings.TextIgnoreCase = true;
  EXPECT_EQ(session_.GetCompareLine(1, 0), "hello world");
  Settings.TextIgnoreAllBlanks = true;
  EXPECT_EQ(session_.GetCompareLine(1, 0), "helloworld");
  EXPECT_EQ(session_.GetCompareLine(1, 99), "");  // outside the map: guarded
}

TEST_F(FilePairSessionTest, FailedOpenIsOfferedForRetry) {
  retry_.SetSettings({2, 0, 0, true});
  prompter_.answer = edYes;
  fs::create_directories(dir_ / "sub");
  Compare("sub", Write("b.txt", "x\n"));
  EXPECT_EQ(prompter_.asked, 2);
  EXPECT_EQ(session_.LoadResult(1).ErrorCode, 5);
  EXPECT_EQ(session_.LoadResult(1).ReadError, 0);
}

TEST_F(FilePairSessionTest, LineWidthCountsCharacters) {
  Compare(Write("a.txt", "\xC3\xA4\xC3\xB6\xC3\xBC\nab\n"), Write("b.txt", "abcd\n"));
  EXPECT_EQ(MaxLineLen[1], 3);
  EXPECT_EQ(MaxLineLen[2], 4);
}

TEST_F(FilePairSessionTest, LoadRecordsReadChangesAndLineEnd) {
  Settings.TextIgnoreTrailingBlanks = true;
  Compare(Write("a.txt", "a\tb\nplain  \r\n"), Write("b.txt", "one\r\ntwo\r\n"));
  const SideLoadResult& left = session_.LoadResult(1);
  EXPECT_EQ(left.ReadChanges, unsigned(ffLineEndsChanged));  // LF first, then CR LF
  EXPECT_EQ(GetLineRowText(1, 0), "a\tb");                   // the TAB stays in the line
  EXPECT_TRUE(left.BlanksStripped);
  EXPECT_EQ(left.LineEnd, LineEndStyle::Lf);
  const SideLoadResult& right = session_.LoadResult(2);
  EXPECT_EQ(right.ReadChanges, 0u);
  EXPECT_FALSE(right.BlanksStripped);
  EXPECT_EQ(right.LineEnd, LineEndStyle::CrLf);
  session_.MarkSideSaved(1);
  EXPECT_EQ(session_.LoadResult(1).ReadChanges, 0u);
  EXPECT_FALSE(session_.LoadResult(1).BlanksStripped);
  EXPECT_EQ(session_.LoadResult(1).LineEnd, LineEndStyle::Lf);  // the file keeps its line end
}

TEST_F(FilePairSessionTest, EachLoadShowsItsPathAndStartsTheErrorDialogAfresh) {
  Compare(Write("a.txt", "x\n"), Write("b.txt", "y\n"));
  EXPECT_EQ(view_.errorDialogResets, 2);
  const std::string folder = dir_.string() + "/";
  EXPECT_EQ(view_.statusPaths,
            (std::vector<std::string>{"Loading left file: |" + folder + "a.txt",
                                      "Loading right file: |" + folder + "b.txt"}));
}

TEST_F(FilePairSessionTest, RetryQuestionOnlyForASideWithAFile) {
  retry_.SetSettings({3, 0, 0, true});
  session_.SetSideFile(1, "", "");
  session_.SetSideFile(2, dir_.string() + "/", Write("b.txt", "y\n"));
  session_.CompareFilePair(true);
  EXPECT_EQ(prompter_.asked, 0);
  // A folder that is a plain file cannot be read: that side is asked about.
  Write("plain", "p");
  session_.SetSideFile(1, dir_.string() + "/plain/", "a.txt");
  session_.CompareFilePair(true);
  EXPECT_GT(prompter_.asked, 0);
}

TEST_F(FilePairSessionTest, ImageAgainstTextCountsOneDifference) {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString((dir_ / "r.bmp").string()), "BMP"));
  Write("t.txt", "a\nb\nc\n");
  for (const auto& [left, right] : {std::pair{"r.bmp", "t.txt"}, std::pair{"t.txt", "r.bmp"}}) {
    Compare(left, right);
    EXPECT_TRUE(session_.ImagePair) << left;
    EXPECT_EQ(session_.DiffCount, 1) << left;
  }
}

TEST_F(FilePairSessionTest, ALoneFileShowsAllItsLinesWithDifferencesOnlyPreferred) {
  Settings.TextDifferencesOnly = true;
  session_.SetSideFile(1, dir_.string() + "/", Write("a.txt", "a\nb\nc\n"));
  session_.SetSideFile(2, "", "");
  session_.CompareFilePair(true);
  EXPECT_EQ(TextFilter, vfAll);
  EXPECT_EQ(LineRowCount, 3);
  session_.SetSideFile(2, dir_.string() + "/", Write("b.txt", "a\nB\nc\n"));
  session_.CompareFilePair(true);
  EXPECT_EQ(TextFilter, vfDiff);  // a compared pair starts as preferred
  EXPECT_EQ(LineRowCount, 1);
}

TEST_F(FilePairSessionTest, HexPairsShowTheirRowsWithFillersOpposite) {
  // Too large for the enhanced compare: the loaded hex lines are aligned, two
  // whole lines that only the right file has stand opposite fillers.
  std::string a = RandomBytes(300000, 11);
  a[0] = '\0';
  const std::string b = a.substr(0, 16 * 100) + RandomBytes(32, 12) + a.substr(16 * 100);
  Compare(Write("a.bin", a), Write("b.bin", b));
  ASSERT_FALSE(EbcDone);
  ASSERT_TRUE(HexPair);
  EXPECT_EQ(SideLineCount[1], 18752);
  EXPECT_EQ(SideLineCount[2], 18752);
  EXPECT_EQ(LineCount, 18752);
  EXPECT_EQ(Lines[1][100], FillerRec);
  EXPECT_EQ(Lines[1][101], FillerRec);
  EXPECT_EQ(Lines[1][102]->Text, Lines[2][102]->Text);
  EXPECT_EQ(Lines[2][100]->Mark, 2);
  EXPECT_EQ(Lines[1][99]->Differs, 0);
  EXPECT_EQ(session_.DiffCount, 2);

  // Small enough for the enhanced compare: its rows, marked where they differ.
  const std::string c = a.substr(0, 100);
  Compare(Write("c.bin", c), Write("d.bin", c.substr(0, 50) + "#" + c.substr(50)));
  ASSERT_TRUE(EbcDone);
  EXPECT_EQ(LineCount, 7);
  EXPECT_EQ(SideLineCount[2], 7);
  EXPECT_EQ(MaxLineLen[1], 63);
  EXPECT_EQ(Lines[1][3]->Mark, 2);
  EXPECT_EQ(Lines[2][3]->Differs, 1);
  EXPECT_EQ(Lines[1][4]->Number, 63);
  EXPECT_EQ(Lines[2][4]->Number, 64);
  EXPECT_EQ(Lines[1][7], FillerRec);
  EXPECT_EQ(session_.DiffCount, 1);
}

namespace {

// What the view data shows of a compared text pair, row by row.
struct ShownPair {
  std::vector<std::string> Rows;
  std::string Summary;
};

ShownPair Shown(const FilePairSession& session) {
  ShownPair out;
  out.Summary = session.TextStats.Text() + " diff " + std::to_string(session.DiffCount) +
                " lines " + std::to_string(LineCount) + " " + std::to_string(SideLineCount[1]) +
                " " + std::to_string(SideLineCount[2]) + " width " + std::to_string(MaxLineLen[1]) +
                " " + std::to_string(MaxLineLen[2]) + " rows " + std::to_string(LineRowCount) +
                " live " + std::to_string(LiveViewEntryCount());
  for (int slot = 0; slot < LineCount; ++slot) {
    std::string row;
    for (int side = 1; side <= 2; ++side) {
      const ViewEntry* r = Lines[side][slot];
      row += "[" + std::to_string(r->Filler) + " " + std::to_string(r->Number) + " " +
             std::to_string(r->Differs) + std::to_string(r->Mark) + " " + r->Text.str();
      if (const auto* marks = EntryMarkup(*r))
        for (std::uint8_t m : *marks) row += static_cast<char>('0' + m);
      if (r->KeptBytes) row += " kept " + session.LoadResult(side).KeptBytes.at(r);
      row += "]";
    }
    out.Rows.push_back(row);
  }
  for (int row = 0; row < LineRowCount; ++row) out.Rows.push_back(std::to_string(LineRowMap[row]));
  return out;
}

}  // namespace

// A compared pair is read as packed lines and its records are made once, in
// the rows the compare gives them. Reading each side straight into records
// and comparing those (as "Treat file as" does) shows the same rows, texts,
// numbers, flags, marks and kept bytes.
TEST_F(FilePairSessionTest, ComparedPairShowsWhatItsLoadedRecordsCompareTo) {
  session_.MarkInLine = true;  // as the window has it
  struct Case {
    const char* Name;
    std::string Left, Right;
  };
  const std::string widened = std::string(12, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  const Case cases[] = {
      {"moved line", "common\nthe quick brown fox jumps\nend\n",
       "common\nsomething else entirely\nthe quick brown fox jumps!\nend\n"},
      {"added and deleted", "a\nb\nc\nd\ne\n", "x\nb\nC\nd\ne\nf\ng\n"},
      {"stray bytes", "caf\xC3\xA9 one\nstray \xE9 byte\nsame\n",
       "caf\xC3\xA9 one\nstray \xE9 bytes\nsame\nnew\n"},
      // Settled as Windows-1252 after the read: the line with UTF-8 pairs
      // reads anew, wider.
      {"windows-1252", widened + "\n\xE9\xE8\xE0\xF9\xE7\xE9\xE8\n", widened + "\nplain\n"},
      {"blanks", "  lead\ntrail   \nx := a + b\n", "lead\ntrail\nx := a - b\n"},
      {"crlf", "one\r\ntwo\r\nthree\r\n", "one\r\nTWO\r\nthree\r\n"},
      {"empty", "", "a\nb\n"},
      {"same", "a\nb\n", "a\nb\n"},
  };
  for (const bool diffOnly : {false, true}) {
    Settings.TextDifferencesOnly = diffOnly;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (diffOnly ? ", differences only" : ""));
      Compare(Write("l.txt", c.Left), Write("r.txt", c.Right));
      const ShownPair compared = Shown(session_);
      ASSERT_GT(LineCount, 0);
      // The same files read into records, then compared.
      ClearPane(1, false);
      ClearPane(2, false);
      session_.LoadSide(1, 0);
      session_.LoadSide(2, 0);
      session_.RunCompareOrReload(false);
      const ShownPair loaded = Shown(session_);
      EXPECT_EQ(compared.Summary, loaded.Summary);
      EXPECT_EQ(compared.Rows, loaded.Rows);
    }
  }
}

// Every changed row that is shown gets its in-line marks when the compare
// ends, however far down it lies; unchanged rows and rows with a side
// missing or empty get none.
TEST_F(FilePairSessionTest, EveryShownChangedRowIsMarked) {
  session_.MarkInLine = true;  // as the window has it
  std::string left, right;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "line " + std::to_string(i) + " of the text\n";
    left += line;
    if (i % 97 == 5)
      right += "line " + std::to_string(i) + " of a text\n";  // changed
    else if (i % 211 == 7)
      right += "\n";  // changed to empty: nothing to mark within
    else if (i % 301 == 9)
      right += line + "added " + std::to_string(i) + "\n";
    else if (i % 401 != 11)  // else deleted
      right += line;
  }
  Write("l.txt", left);
  Write("r.txt", right);
  for (const bool diffOnly : {false, true}) {
    SCOPED_TRACE(diffOnly ? "differences only" : "all rows");
    Settings.TextDifferencesOnly = diffOnly;
    Compare("l.txt", "r.txt");
    int marked = 0;
    for (int row = 0; row < LineRowCount; ++row) {
      const bool changed = LineRowDiffers(row) && !LineIsFiller(1, row) && !LineIsFiller(2, row) &&
                           !GetLineRowText(1, row).empty() && !GetLineRowText(2, row).empty();
      for (int side = 1; side <= 2; ++side) {
        const ViewEntry* rec = Lines[side][LineRowMap[row]];
        ASSERT_EQ(EntryMarkup(*rec) != nullptr, changed) << "row " << row << " side " << side;
      }
      marked += changed ? 1 : 0;
    }
    EXPECT_GE(marked, 31);  // the lines changed in place at least
    EXPECT_EQ(LineRowCount, diffOnly ? session_.DiffCount : LineCount);
  }
}
