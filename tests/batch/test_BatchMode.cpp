/*
 * Checks the batch file compare's exit codes on identical, differing, text and image files, and
 * that its packed reading of text sides gives the same verdict and "/ld" listing as the compare on
 * the view data. Each fixture test starts from default settings and an empty folder under the temp
 * directory, which TearDown removes. InitViewData runs once for the suite, before any compare.
 * CompactLines is also tested on its own, with a line of more than 8 MiB and with more lines than
 * MaxTextLines.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <random>

#include "batch/BatchMode.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/CompactLines.h"
#include "foundation/view/ViewModel.h"

namespace fs = std::filesystem;

namespace {

class TarvikBatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitViewData(); }
  void SetUp() override {
    // Settings are reset so that an option left on by an earlier test cannot change a verdict; the
    // process id in the folder name keeps two runs of the test binary apart.
    Settings = ProgramSettings{};
    dir_ = fs::temp_directory_path() / ("tarvik_batch_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  int Run(const std::string& a, const std::string& b) {
    BatchParams params({"tarvik", "/f", a, b});
    return BatchCompareFiles(params);
  }
  // Builds count lines of "x", each with the given ending: Lines(2, "\r\n") gives "x\r\nx\r\n".
  static std::string Lines(int count, const char* end) {
    std::string s;
    for (int i = 0; i < count; ++i) (s += "x") += end;
    return s;
  }
  fs::path dir_;
};

}  // namespace

// Identical files are answered without a diff, past the line limit too: their
// bytes are the same.
TEST_F(TarvikBatchTest, IdenticalFilesAndTheLineLimit) {
  struct Case {
    std::string bytes;
    int code;
  } cases[] = {
      {Lines(MaxTextLines, "\n"), kBatchEqual},
      {Lines(MaxTextLines, "\r\n"), kBatchEqual},
      {Lines(MaxTextLines, "\n") + "tail", kBatchEqual},
      {Lines(MaxTextLines + 1, "\n"), kBatchEqual},
      {Lines(MaxTextLines + 1, "\r"), kBatchEqual},
      {"", kBatchEqual},
  };
  for (const Case& c : cases) {
    std::string a = Write("a.txt", c.bytes);
    std::string b = Write("b.txt", c.bytes);
    EXPECT_EQ(Run(a, b), c.code) << c.bytes.size() << " bytes";
  }
}

TEST_F(TarvikBatchTest, OptionsAreSwitchedOffWhenAbsent) {
  // These options are switched on only in the program settings; the first run has no /ic or /il,
  // so the case and the leading blanks must still count.
  Settings.TextIgnoreCase = true;
  Settings.TextIgnoreLeadingBlanks = true;
  std::string a = Write("a.txt", "Hello\n");
  std::string b = Write("b.txt", "  hello\n");
  EXPECT_EQ(Run(a, b), kBatchNotEqual);
  BatchParams params({"tarvik", "/f", a, b, "/ic", "/il"});
  EXPECT_EQ(BatchCompareFiles(params), kBatchEqual);
}

TEST_F(TarvikBatchTest, DifferentImagesOfOneSizeAreNotEqual) {
  QImage red(16, 16, QImage::Format_RGB32), blue(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  std::string a = (dir_ / "a.bmp").string(), b = (dir_ / "b.bmp").string();
  ASSERT_TRUE(red.save(QString::fromStdString(a), "BMP"));
  ASSERT_TRUE(blue.save(QString::fromStdString(b), "BMP"));
  // With equal sizes the verdict has to come from the pixels, since the size alone would call the
  // pair equal.
  ASSERT_EQ(fs::file_size(a), fs::file_size(b));
  EXPECT_EQ(Run(a, b), kBatchNotEqual);
  std::string c = (dir_ / "c.bmp").string();
  fs::copy_file(a, c);
  EXPECT_EQ(Run(a, c), kBatchEqual);
}

namespace {

// A text of `count` lines drawn from a few shapes, so that pairs of them have
// equal, changed, moved, added and deleted lines and lines that differ only by
// case or blanks.
std::string RandomText(std::mt19937& rng, int count) {
  // The shapes differ from one another only by case, by blanks inside or at the ends, or by a
  // non-ASCII text. A digit added to about a quarter of the lines and CRLF endings on about a
  // third vary them further.
  static const char* const kShapes[] = {
      "alpha", "Alpha",       "  alpha",      "al pha", "beta  ",           "beta",
      "",      "gamma delta", "Gamma  Delta", "x",      "\xc3\xa9t\xc3\xa9"};
  std::string s;
  for (int i = 0; i < count; ++i) {
    s += kShapes[rng() % std::size(kShapes)];
    if (rng() % 4 == 0) s += std::to_string(rng() % 5);
    s += rng() % 3 == 0 ? "\r\n" : "\n";
  }
  return s;
}

}  // namespace

// The batch mode reads text sides into packed lines; its verdict and its
// listing must be exactly those of a compare on the view data.
TEST_F(TarvikBatchTest, PackedLinesGiveTheSameResultAsTheViewData) {
  std::mt19937 rng(20261212);
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"/ic"}, {"/iw"}, {"/il"}, {"/it"}, {"/ic", "/iw", "/it"}};
  // packed picks the packed reading when true and the view data when false; stdout is captured so
  // that the two listings can be compared text for text.
  auto run = [&](const std::string& a, const std::string& b, const std::vector<std::string>& opts,
                 bool packed, int& code) {
    std::vector<std::string> args = {"tarvik", "/f", a, b, "/ld"};
    args.insert(args.end(), opts.begin(), opts.end());
    BatchParams params(args);
    testing::internal::CaptureStdout();
    code = BatchCompareFiles(params, packed);
    return testing::internal::GetCapturedStdout();
  };
  int differing = 0;
  for (int round = 0; round < 60; ++round) {
    const std::string left = RandomText(rng, static_cast<int>(rng() % 40));
    // In every fifth round the right side is the left one plus a line, so that at least these
    // rounds end in a short listing.
    const std::string right =
        round % 5 == 0 ? left + "extra\n" : RandomText(rng, static_cast<int>(rng() % 40));
    const std::string a = Write("a.txt", left), b = Write("b.txt", right);
    const std::vector<std::string>& opts = optionSets[round % optionSets.size()];
    int viewCode = 0, packedCode = 0;
    const std::string viewOut = run(a, b, opts, false, viewCode);
    const std::string packedOut = run(a, b, opts, true, packedCode);
    // This is checked after the packed run; a nonzero count here means the packed path filled the
    // view data.
    EXPECT_EQ(LineCount, 0) << "the packed compare put lines into the view data";
    ASSERT_EQ(packedCode, viewCode) << "round " << round;
    ASSERT_EQ(packedOut, viewOut) << "round " << round;
    differing += viewCode == kBatchNotEqual;
  }
  EXPECT_GT(differing, 30);  // the table must exercise the listing, not only "equal"
}

TEST(CompactLinesTest, KeepsEveryLineWhole) {
  CompactLines lines;
  const std::string longLine((std::size_t{8} << 20) + 3, 'q');  // longer than a block
  const std::vector<std::string> texts = {"", "first", longLine, "", "after the long one"};
  // The second round checks that Clear leaves the container fit for reuse and keeps no line from
  // the first round.
  for (int round = 0; round < 2; ++round) {  // and again after Clear
    lines.Clear();
    for (const std::string& t : texts) lines.Add(t);
    ASSERT_EQ(lines.Count(), static_cast<int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(lines[static_cast<int>(i)], texts[i]);
  }
}

TEST(CompactLinesTest, IndexGrowsPastTheLineLimit) {
  CompactLines lines;
  const int count = MaxTextLines + 5;
  // Every thousandth line holds its own index, so a lookup far into the index shows whether it
  // returns the right line and not just any "l".
  for (int i = 0; i < count; ++i) lines.Add(i % 1000 == 0 ? std::to_string(i) : std::string("l"));
  ASSERT_EQ(lines.Count(), count);
  EXPECT_EQ(lines[0], "0");
  EXPECT_EQ(lines[999000], "999000");
  EXPECT_EQ(lines[count - 1], "l");
}

// A text side beside a binary one: the batch mode's packed reading steps
// aside, so the result is that of the view data (the window's), in either
// order.
TEST_F(TarvikBatchTest, ATextFileBesideABinaryFileGivesTheViewDataResult) {
  std::string csv;
  // The 150000 lines make the text side large; the binary side holds only bytes 0 to 6, so it
  // reads as binary.
  for (int i = 1; i <= 150000; ++i) csv += std::to_string(i) + ",foo,bar\n";
  std::string bin(100000, '\0');
  std::mt19937 rng(9);
  for (char& c : bin) c = static_cast<char>(rng() % 7);
  const std::string text = Write("table.csv", csv), binary = Write("prog.bin", bin);
  for (const auto& [a, b] : {std::pair{text, binary}, std::pair{binary, text}}) {
    SCOPED_TRACE(a);
    std::string out[2];
    int code[2] = {-1, -1};
    // Index 0 of out and code holds the view-data run, and index 1 holds the packed run.
    for (int packed = 0; packed < 2; ++packed) {
      BatchParams params({"tarvik", "/f", a, b, "/ld"});
      testing::internal::CaptureStdout();
      code[packed] = BatchCompareFiles(params, packed == 1);
      out[packed] = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(code[1], kBatchNotEqual);
    EXPECT_EQ(code[1], code[0]);
    EXPECT_EQ(out[1], out[0]);
  }
}
