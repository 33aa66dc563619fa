// Faults that strike after a batch run has started: a file that cannot be
// read to its end, a folder whose listing breaks off. The run must end with
// the code of the side that failed, never with a verdict on what was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FaultIo.h"
#include "batch/BatchFolders.h"
#include "batch/BatchMode.h"
#include "foldercompare/FcTempTree.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/FileInfo.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "platform/WindowsErrors.h"

namespace {

// Reads of one file fail (EIO) from a byte offset on.
class FailingReads final : public ISystemIo {
 public:
  FailingReads(std::string file, off_t from) : File_(std::move(file)), From_(from) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    if (offset + static_cast<off_t>(count) > From_ && faultio::OpenOn(fd, File_)) {
      if (offset < From_)
        return ISystemIo::PRead(fd, buf, static_cast<std::size_t>(From_ - offset), offset);
      errno = EIO;
      return -1;
    }
    return ISystemIo::PRead(fd, buf, count, offset);
  }

 private:
  std::string File_;
  off_t From_;
};

std::string TextLines(int count, char tag) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "line " + std::to_string(i) + " " + tag + "\n";
  return s;
}

std::string Binary(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return s;
}

class BatchRunFaultsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitViewData(); }
  void SetUp() override {
    Settings = ProgramSettings{};
    SetTimeTolerance(2);
    // The run's log goes beside the settings, in the test's folder.
    saved_ = std::move(ProgramDirectory);
    ProgramDirectory = std::make_unique<ProgramDir>(
        t.Path("tarvik"), std::vector<std::string>{"/IniFile=" + t.Path("tarvik.ini")});
  }
  void TearDown() override {
    Settings = ProgramSettings{};
    ProgramDirectory = std::move(saved_);
  }
  std::unique_ptr<ProgramDir> saved_;
  FcTempTree t;
};

}  // namespace

// The read fails a few blocks into the file: the files may look equal or
// not up to there, the answer is the failed side's code and its message.
TEST_F(BatchRunFaultsTest, AFileReadFailingPartWayEndsWithTheSidesCode) {
  const std::string text = TextLines(40000, 'a');  // about 600 kB
  const std::string bin = Binary(600000, 7);
  struct Case {
    const char* what;
    std::string left, right;
    int side;
  } cases[] = {
      {"text, left", text, TextLines(40000, 'b'), 1},
      {"text, right", text, text + "more\n", 2},
      {"text, same bytes, right", text, text, 2},
      {"binary, left", bin, bin + "x", 1},
      {"binary, same size, right", bin, Binary(600000, 8), 2},
      {"binary, same bytes, left", bin, bin, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string a = t.File("a", c.left), b = t.File("b", c.right);
    FailingReads io(c.side == 1 ? "/a" : "/b", 200000);
    BatchParams params({"tarvik", "/f", a, b});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code;
    {
      faultio::Installed installed(io);
      code = BatchCompareFiles(params);
    }
    const std::string out =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.side == 1 ? kBatchLeftFailed : kBatchRightFailed);
    EXPECT_NE(out.find("ERROR: " + (c.side == 1 ? a : b) + " could not be read completely (error " +
                       std::to_string(MapErrno(EIO)) + ")!"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("equal"), std::string::npos) << out;
  }
}

namespace {

// At the first listing of one folder, a folder (possibly another) is moved
// away; then that listing fails with errno err (0: it works) after `good`
// calls that work.
class FailingListing final : public ISystemIo {
 public:
  FailingListing(std::string folder, int err, std::string moved, int good = 0)
      : Folder_(std::move(folder)), Err_(err), Moved_(std::move(moved)), Good_(good) {}
  ssize_t GetDents(int fd, void* buf, std::size_t count) override {
    if (!faultio::OpenOn(fd, Folder_)) return ISystemIo::GetDents(fd, buf, count);
    if (!Moved_.empty() && !Done_.exchange(true)) std::filesystem::rename(Moved_, Moved_ + ".gone");
    if (Err_ == 0 || Good_.fetch_sub(1) > 0) return ISystemIo::GetDents(fd, buf, count);
    errno = Err_;
    return -1;
  }

 private:
  std::string Folder_;
  int Err_;
  std::string Moved_;
  std::atomic<int> Good_;
  std::atomic<bool> Done_{false};
};

}  // namespace

// The folders pass the checks before the run; then a top folder's listing
// fails (a dropped mount, a folder made unreadable) or the folder goes away.
TEST_F(BatchRunFaultsTest, AFolderFailingInTheRunEndsWithTheSidesCode) {
  for (const char* side : {"L", "R"}) {
    t.File(std::string(side) + "/a.txt", "same", 1000000);
    t.File(std::string(side) + "/sub/b.txt", "same", 1000000);
  }
  struct Case {
    const char* listed;
    int err;
    const char* moved;
    int code;
  } cases[] = {
      {"/L", EIO, "", 2},    {"/R", EIO, "", 3}, {"/L", ENOENT, "", 2},
      {"/R", EACCES, "", 3}, {"/L", 0, "R", 3},
  };
  for (const Case& c : cases) {
    for (const char* subfolders : {"", "/cs"}) {
      SCOPED_TRACE(std::string(c.listed) + " " + std::strerror(c.err) + " " + c.moved + " " +
                   subfolders);
      const std::string moved = *c.moved ? t.Path(c.moved) : std::string();
      FailingListing io(c.listed, c.err, moved);
      std::vector<std::string> args{"tarvik", "/d", t.Path("L"), t.Path("R")};
      if (*subfolders) args.push_back(subfolders);
      BatchParams params(args);
      std::vector<std::string> lines, errors;
      int code;
      {
        faultio::Installed installed(io);
        code = BatchCompareFolders(
            params, [&](const std::string& s) { lines.push_back(s); },
            [&](const std::string& s) { errors.push_back(s); });
      }
      if (!moved.empty()) std::filesystem::rename(moved + ".gone", moved);
      EXPECT_EQ(code, c.code);
      ASSERT_FALSE(errors.empty());
      const std::string which =
          c.code == 2 ? "Folder1  [" + t.Path("L") : "Folder2  [" + t.Path("R");
      EXPECT_EQ(errors[0].rfind("ERROR: " + which, 0), 0u) << errors[0];
      EXPECT_EQ(errors.size(), 1u);
      EXPECT_TRUE(lines.empty());
    }
  }
}

// A sub-folder whose listing breaks off after its first part is a read
// error: none of its files passes for one found on one side only (the part
// not listed is missing from a listing, not from the disk).
TEST_F(BatchRunFaultsTest, AListingBrokenOffIsAReadErrorNotOneSidedFiles) {
  const std::string stem(100, 'n');  // long names: the listing takes several calls
  for (const char* side : {"L", "R"})
    for (int i = 0; i < 1500; ++i)
      t.File(std::string(side) + "/sub/" + stem + std::to_string(i), "same", 1000000);
  for (const char* broken : {"/L/sub", "/R/sub"}) {
    SCOPED_TRACE(broken);
    FailingListing io(broken, EIO, "", 1);
    BatchParams params({"tarvik", "/d", t.Path("L"), t.Path("R"), "/cs", "/ld"});
    std::vector<std::string> lines, errors;
    int code;
    {
      faultio::Installed installed(io);
      code = BatchCompareFolders(
          params, [&](const std::string& s) { lines.push_back(s); },
          [&](const std::string& s) { errors.push_back(s); });
    }
    // The folder is named, and its side's code ends the run.
    const bool left = broken[1] == 'L';
    EXPECT_EQ(code, left ? kBatchLeftFailed : kBatchRightFailed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("WARNING: " + t.Path(broken + 1) + "/ could not be read (", 0), 0u)
        << errors[0];
    if (lines.size() < 5) {
      ADD_FAILURE() << lines.size() << " lines";
      continue;
    }
    const auto readError = [](const std::string& row) {
      return row.find("File read error:") != std::string::npos;
    };
    EXPECT_TRUE(readError(lines[3]) || readError(lines[4])) << lines[3] << "\n" << lines[4];
    const auto oneSided = std::count_if(lines.begin(), lines.end(), [](const std::string& row) {
      return row.find("not found") != std::string::npos;
    });
    EXPECT_EQ(oneSided, 0);
  }
}
