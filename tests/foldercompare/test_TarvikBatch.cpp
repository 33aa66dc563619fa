/*
 * Tests the batch file comparison: each case writes two files into a per-process temporary folder,
 * calls BatchCompareFiles with a "/f" argument list and checks the code it returns. SetUp resets
 * the global Settings before each test, so options one test sets do not reach the next. View data
 * is set up once for the whole suite. The cases cover identical text at and past MaxTextLines,
 * ignore options given or left off the command line, and same-size images whose pixels differ.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "foldercompare/TarvikBatch.h"
#include "foundation/FCData.h"
#include "foundation/Settings.h"

namespace fs = std::filesystem;

namespace {

class TarvikBatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitViewData(); }
  void SetUp() override {
    Settings = TSettings{};
    // The process id in the folder name keeps test processes running in parallel from sharing or
    // removing each other's files.
    dir_ = fs::temp_directory_path() / ("tarvik_batch_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  int Run(const std::string& a, const std::string& b) {
    TBatchParams params({"tarvik", "/f", a, b});
    return BatchCompareFiles(params);
  }
  // Gives count lines of "x", each ending in end; e.g. Lines(2, "\r\n") gives "x\r\nx\r\n". An
  // unterminated "tail" after MaxTextLines lines makes one line past the limit.
  static std::string Lines(int count, const char* end) {
    std::string s;
    for (int i = 0; i < count; ++i) (s += "x") += end;
    return s;
  }
  fs::path dir_;
};

}  // namespace

// Identical files are answered without a diff, but never past the line limit:
// a file that cannot be loaded whole is not called equal.
TEST_F(TarvikBatchTest, IdenticalFilesAndTheLineLimit) {
  struct Case {
    std::string bytes;
    int code;
  } cases[] = {
      {Lines(MaxTextLines, "\n"), kBatchEqual},
      {Lines(MaxTextLines, "\r\n"), kBatchEqual},
      {Lines(MaxTextLines, "\n") + "tail", kBatchLeftFailed},
      {Lines(MaxTextLines + 1, "\n"), kBatchLeftFailed},
      {Lines(MaxTextLines + 1, "\r"), kBatchLeftFailed},
      {"", kBatchEqual},
  };
  for (const Case& c : cases) {
    std::string a = Write("a.txt", c.bytes);
    std::string b = Write("b.txt", c.bytes);
    EXPECT_EQ(Run(a, b), c.code) << c.bytes.size() << " bytes";
  }
}

TEST_F(TarvikBatchTest, OptionsAreSwitchedOffWhenAbsent) {
  // These are set only in Settings, not on the command line, so the first run must still report a
  // difference.
  Settings.TCIgnCase = true;
  Settings.TCIgnLeadBl = true;
  std::string a = Write("a.txt", "Hello\n");
  std::string b = Write("b.txt", "  hello\n");
  EXPECT_EQ(Run(a, b), kBatchNotEqual);
  TBatchParams params({"tarvik", "/f", a, b, "/ic", "/il"});
  EXPECT_EQ(BatchCompareFiles(params), kBatchEqual);
}

TEST_F(TarvikBatchTest, DifferentImagesOfOneSizeAreNotEqual) {
  QImage red(16, 16, QImage::Format_RGB32), blue(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  std::string a = (dir_ / "a.bmp").string(), b = (dir_ / "b.bmp").string();
  ASSERT_TRUE(red.save(QString::fromStdString(a), "BMP"));
  ASSERT_TRUE(blue.save(QString::fromStdString(b), "BMP"));
  // Equal file sizes mean a not-equal result can only come from the pixel content.
  ASSERT_EQ(fs::file_size(a), fs::file_size(b));
  EXPECT_EQ(Run(a, b), kBatchNotEqual);
  std::string c = (dir_ / "c.bmp").string();
  fs::copy_file(a, c);
  EXPECT_EQ(Run(a, c), kBatchEqual);
}
