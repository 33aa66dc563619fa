/*
 * Tests for renaming, deleting, folder creation and backup rotation, each run in a temporary
 * folder named after the process id. A recording notifier captures any user message, and the trash
 * hook is swapped for recorders that log every name passed to them. NoReplaceRefused refuses
 * renames that must not replace and plants a rival item at the target, to show that a rename never
 * overwrites whatever appears there. Outcomes are judged by ffLastError, file contents and
 * permission bits. TearDown resets the notifier and trash hook before removing the folder, so no
 * hook leaks into the next test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FaultIo.h"
#include "foundation/desktop/Notifier.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"

namespace fs = std::filesystem;

namespace {

// Stores each caption and text in call order instead of showing them, so a test can assert that
// nothing was reported or compare the exact message.
struct RecordingNotifier final : INotifier {
  std::vector<std::string> captions, texts;
  void ShowMessage(MessageKind, const std::string& caption, const std::string& text) override {
    captions.push_back(caption);
    texts.push_back(text);
  }
};

// Names handed to the trash hooks, in call order; SetUp clears it so each test counts only its own
// calls.
std::vector<std::string> g_trashed;
// Logs the name and really unlinks it, so backup rotation sees the slot freed; it succeeds only
// when unlink returns 0.
bool RecordingTrash(const std::string& name) {
  g_trashed.push_back(name);
  return ::unlink(name.c_str()) == 0;
}
// Logs the name and always reports failure while leaving the file in place, forcing the caller
// onto its fallback or error path.
bool NoTrash(const std::string& name) {
  g_trashed.push_back(name);
  return false;
}

// A file system that refuses a rename that does not replace (Err: EINVAL or
// ENOSYS), and a rival that puts an item under the target's name, made only
// where the name is free: when the refusal comes, or just as a rename that
// may replace starts (after any check for the name, before the move).
struct NoReplaceRefused : ISystemIo {
  // kAtRefusal plants the rival during the refused no-replace call; kAtReplacingRename plants it
  // inside the next plain rename, just before the real move runs.
  enum When { kAtRefusal, kAtReplacingRename };
  // errno set for every refused no-replace rename; the cases use EINVAL and ENOSYS.
  int Err = EINVAL;
  When RivalWhen = kAtRefusal;
  bool RivalIsFolder = false;
  // True only once a rival really exists, so a create that finds the name taken leaves it false
  // and the test then expects the move to succeed.
  bool RivalMade = false;
  int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
    const bool noReplace = flags & RENAME_NOREPLACE;
    // The rival is planted when the call's kind matches RivalWhen: a no-replace call for
    // kAtRefusal, a plain call for kAtReplacingRename.
    if (noReplace == (RivalWhen == kAtRefusal)) MakeRival(toDir, to);
    // Only renames without RENAME_NOREPLACE reach the real system call; every no-replace request
    // fails with Err.
    if (!noReplace) return ISystemIo::Rename(fromDir, from, toDir, to, flags);
    errno = Err;
    return -1;
  }
  void MakeRival(int dir, const char* name) {
    // At most one rival per instance, so a second rename attempt cannot plant another item.
    if (RivalMade) return;
    if (RivalIsFolder) {
      RivalMade = ::mkdirat(dir, name, 0700) == 0;
      return;
    }
    // O_EXCL makes the rival only where the name is free; if anything already holds it, openat
    // fails and RivalMade stays false.
    const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // All seven bytes must be written to count as made; "earlier" is what the test later reads at
    // the target to prove it survived.
    RivalMade = ::write(fd, "earlier", 7) == 7;
    ::close(fd);
  }
};

class FileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik_fileops_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    SetNotifier(&notifier_);
    g_trashed.clear();
  }
  void TearDown() override {
    SetNotifier(nullptr);
    ffSetTrashFunction(nullptr);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
  std::string Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(Path(rel), std::ios::binary) << bytes;
    return Path(rel);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static unsigned Mode(const std::string& path) {
    // Zero-initialised, so a failed stat yields mode 0 rather than stack garbage.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The 07777 mask drops the file-type bits and keeps the permission, setuid, setgid and sticky
    // bits.
    return st.st_mode & 07777;
  }

  fs::path dir_;
  RecordingNotifier notifier_;
};

}  // namespace

TEST_F(FileOpsTest, RenameNeverReplacesAnExistingFile) {
  std::string a = Write("a.txt", "A"), b = Write("b.txt", "B");
  // An existing target, file or folder, makes the rename fail with 183 while both items stay as
  // they were.
  EXPECT_FALSE(ffRenameFile(a, b));
  EXPECT_EQ(ffLastError, 183);
  EXPECT_EQ(Read(a), "A");
  EXPECT_EQ(Read(b), "B");
  // Nor an existing folder.
  fs::create_directory(Path("d"));
  EXPECT_FALSE(ffRenameFile(a, Path("d")));
  EXPECT_EQ(ffLastError, 183);
  EXPECT_EQ(Read(a), "A");
}

// Where the file system refuses a rename that does not replace, an item that
// takes the new name meanwhile is never replaced, whenever it appears: the
// rename then fails with "already exists" and the item keeps its old name.
// Where no rival got in, the item moved.
TEST_F(FileOpsTest, WithoutANoReplaceRenameAnItemAppearingAtTheTargetSurvives) {
  enum Kind { kFile, kFolder, kLink };
  struct Case {
    const char* what;
    Kind kind;
    int err;
    NoReplaceRefused::When when;
  } cases[] = {
      {"a file, rival at the refusal", kFile, EINVAL, NoReplaceRefused::kAtRefusal},
      {"a file, rival at the move", kFile, ENOSYS, NoReplaceRefused::kAtReplacingRename},
      {"a folder, rival at the refusal", kFolder, ENOSYS, NoReplaceRefused::kAtRefusal},
      {"a folder, rival at the move", kFolder, EINVAL, NoReplaceRefused::kAtReplacingRename},
      {"a link, rival at the refusal", kLink, EINVAL, NoReplaceRefused::kAtRefusal},
      {"a link, rival at the move", kLink, EINVAL, NoReplaceRefused::kAtReplacingRename},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, so a rival or moved item left by the previous case
    // cannot hold a name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string from = Path("x"), to = Path("y");
    if (c.kind == kFolder) {
      fs::create_directory(from);
      Write("x/inner.txt", "now");
    } else if (c.kind == kLink) {
      Write("target.txt", "target");
      fs::create_symlink("target.txt", from);
    } else {
      Write("x", "now");
    }
    NoReplaceRefused io;
    io.Err = c.err;
    io.RivalWhen = c.when;
    io.RivalIsFolder = c.kind == kFolder;
    bool renamed;
    {
      // The fault layer is active only inside this scope; the checks below run against the real
      // system calls.
      faultio::Installed installed(io);
      renamed = ffRenameFile(from, to);
    }
    // Only the refusal case is sure to reach MakeRival; in the other case the rival exists only if
    // the rename issued a plain, replacing rename.
    if (c.when == NoReplaceRefused::kAtRefusal) {
      EXPECT_TRUE(io.RivalMade);
    }
    // The rename succeeds exactly when no rival got in; ffLastError is then 0, else 183.
    EXPECT_EQ(renamed, !io.RivalMade);
    EXPECT_EQ(ffLastError, io.RivalMade ? 183 : 0);
    if (!io.RivalMade) {
      // symlink_status checks the link itself, so a moved link is seen as gone even though its
      // target still exists.
      EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
    } else if (c.kind == kFolder) {
      // A folder rival stays the empty folder MakeRival made: the moved folder's contents were not
      // merged into it.
      EXPECT_TRUE(fs::is_directory(to) && fs::is_empty(to));
    } else {
      EXPECT_EQ(Read(to), "earlier");
    }
    // The original item now sits under the old name when the rival blocked it, under the new name
    // otherwise.
    const fs::path item = io.RivalMade ? from : to;
    if (c.kind == kFolder) {
      EXPECT_EQ(Read((item / "inner.txt").string()), "now");
    } else if (c.kind == kLink) {
      // With an error_code a missing link gives an empty path and a failed comparison instead of
      // an exception.
      std::error_code ec;
      EXPECT_EQ(fs::read_symlink(item, ec), "target.txt");
      EXPECT_EQ(Read(Path("target.txt")), "target");
    } else {
      EXPECT_EQ(Read(item.string()), "now");
    }
  }
}

TEST_F(FileOpsTest, RenameAndMoveOutcomes) {
  std::string a = Write("a.txt", "A");
  fs::create_directory(Path("sub"));
  // A move into another folder counts as a rename and succeeds with code 0.
  EXPECT_TRUE(ffRenameFile(a, Path("sub/moved.txt")));
  EXPECT_EQ(ffLastError, 0);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(Read(Path("sub/moved.txt")), "A");
  struct Case {
    std::string from, to;
    int code;
  } cases[] = {
      {Path("missing.txt"), Path("x.txt"), 2},
      {Path("nodir/missing.txt"), Path("x.txt"), 3},
      {Path("sub/moved.txt"), Path("nodir/x.txt"), 3},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ffRenameFile(c.from, c.to)) << c.from;
    EXPECT_EQ(ffLastError, c.code) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(Read(Path("sub/moved.txt")), "A");
}

TEST_F(FileOpsTest, DeleteForGood) {
  std::string f = Write("f", "x");
  EXPECT_TRUE(DeleteFileOrRecycle(f, false));
  EXPECT_EQ(ffLastError, 0);
  EXPECT_FALSE(fs::exists(f));
  // Deleting an already deleted file fails with 2; a folder is refused with 5 and survives.
  EXPECT_FALSE(DeleteFileOrRecycle(f, false));
  EXPECT_EQ(ffLastError, 2);
  fs::create_directory(Path("d"));
  EXPECT_FALSE(DeleteFileOrRecycle(Path("d"), false));  // folders are not files
  EXPECT_EQ(ffLastError, 5);
  EXPECT_TRUE(fs::is_directory(Path("d")));
}

TEST_F(FileOpsTest, DeleteToTheSystemTrash) {
  // The trash lives under the data home; keep it inside the fixture.
  std::string dataHome = Path("data");
  fs::create_directories(dataHome);
  // The old value is saved and restored, or unset, before any assertion, so a skip or failure
  // leaves the environment as it was.
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  std::string f = Write("gone.txt", "content");
  bool ok = DeleteFileOrRecycle(f, true);
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  // A refusing trash skips the test instead of failing it.
  if (!ok) GTEST_SKIP() << "no trash on this file system";
  EXPECT_EQ(ffLastError, 0);
  EXPECT_FALSE(fs::exists(f));
  EXPECT_EQ(Read(dataHome + "/Trash/files/gone.txt"), "content");
}

TEST_F(FileOpsTest, DeleteToTrashReportsFailures) {
  ffSetTrashFunction(NoTrash);
  std::string f = Write("f", "x");
  EXPECT_FALSE(DeleteFileOrRecycle(f, true));
  EXPECT_NE(ffLastError, 0);
  EXPECT_TRUE(fs::exists(f));
  // A missing file fails with 2 before the hook is called, which is why only one name was logged.
  EXPECT_FALSE(DeleteFileOrRecycle(Path("missing"), true));
  EXPECT_EQ(ffLastError, 2);
  EXPECT_EQ(g_trashed.size(), 1u);  // a missing file never reaches the trash
}

TEST_F(FileOpsTest, ForceDirectoriesCreatesEveryLevel) {
  std::string p = Path("a/b/c");
  EXPECT_TRUE(ForceDirectoriesA(p));
  EXPECT_EQ(ffLastError, 0);
  // The path is taken by reference: a missing trailing "/" is appended, while a path that already
  // ends in one, even with doubled separators, is left unchanged.
  EXPECT_EQ(p, Path("a/b/c") + "/");
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  // Existing folders, a trailing "/" and doubled separators are fine.
  std::string again = Path("a//b/c/");
  EXPECT_TRUE(ForceDirectoriesA(again));
  EXPECT_EQ(again, Path("a//b/c/"));
}

TEST_F(FileOpsTest, ForceDirectoriesStopsAtAFile) {
  Write("file", "x");
  std::string p = Path("file/sub/deeper");
  EXPECT_FALSE(ForceDirectoriesA(p));
  // A file on the way gives code 3 and is not replaced; an empty path fails too.
  EXPECT_EQ(ffLastError, 3);
  EXPECT_TRUE(fs::is_regular_file(Path("file")));
  std::string empty;
  EXPECT_FALSE(ForceDirectoriesA(empty));
}

TEST_F(FileOpsTest, BackupOfAMissingFileIsNotNeeded) {
  // With no file to keep, the backup succeeds without making "~1~" or showing a message.
  EXPECT_TRUE(MakeBackupFile(Path("new.txt")));
  EXPECT_FALSE(fs::exists(Path("new.txt.~1~")));
  EXPECT_TRUE(notifier_.texts.empty());
}

TEST_F(FileOpsTest, BackupLeavesAnythingButAFileAlone) {
  // A folder (or a link to one) under the name is no file to keep: it stays
  // where it is, and the save that follows reports that it cannot write there.
  fs::create_directories(Path("folder/inside"));
  fs::create_directory_symlink(Path("folder"), Path("link"));
  ::mkfifo(Path("fifo").c_str(), 0644);
  for (const char* name : {"folder", "link", "fifo"}) {
    // A folder, a link to one and a FIFO each return true with no backup made and are left in
    // place.
    EXPECT_TRUE(MakeBackupFile(Path(name))) << name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path(std::string(name) + ".~1~")))) << name;
  }
  EXPECT_TRUE(fs::is_directory(Path("folder/inside")));
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_TRUE(notifier_.texts.empty());
}

TEST_F(FileOpsTest, BackupRotatesNineGenerationsAndKeepsTheMode) {
  ffSetTrashFunction(RecordingTrash);
  std::string f = Path("doc.txt");
  // Eleven saves: version i is written, after a backup of the one before.
  for (int i = 1; i <= 11; ++i) {
    ASSERT_TRUE(MakeBackupFile(f)) << i;
    if (i == 1) {
      EXPECT_FALSE(fs::exists(f));  // nothing to keep the first time
    } else {
      EXPECT_EQ(Read(f), "") << i;  // the placeholder for the save
      EXPECT_EQ(Mode(f), 0750u) << i;
    }
    std::ofstream(f, std::ios::binary | std::ios::trunc) << "v" << i;
    ::chmod(f.c_str(), 0750);
  }
  EXPECT_EQ(Read(f), "v11");
  // Generation n holds version 11-n, e.g. "~1~" holds v10 and "~9~" holds v2; v1 was pushed past
  // "~9~" and handed to the trash once under the "~9~" name.
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(Read(ffBackupName(f, n)), "v" + std::to_string(11 - n)) << n;
    EXPECT_EQ(Mode(ffBackupName(f, n)), 0750u) << n;
  }
  EXPECT_FALSE(fs::exists(Path("doc.txt.~10~")));
  ASSERT_EQ(g_trashed.size(), 1u);  // v1, the tenth generation
  EXPECT_EQ(g_trashed[0], ffBackupName(f, 9));
  EXPECT_TRUE(notifier_.texts.empty());
}

TEST_F(FileOpsTest, BackupDeletesTheOldestForGoodWithoutATrash) {
  ffSetTrashFunction(NoTrash);
  std::string f = Write("x", "now");
  for (int n = 1; n <= 9; ++n) Write("x.~" + std::to_string(n) + "~", "g" + std::to_string(n));
  // The trash refuses, yet the old "~9~" is still removed for good; g1 to g8 shift up one, so
  // "~9~" holds g8 and "~1~" the current text.
  EXPECT_TRUE(MakeBackupFile(f));
  EXPECT_EQ(g_trashed.size(), 1u);
  EXPECT_EQ(Read(ffBackupName(f, 1)), "now");
  EXPECT_EQ(Read(ffBackupName(f, 9)), "g8");
  EXPECT_FALSE(fs::exists(Path("x.~10~")));
}

TEST_F(FileOpsTest, BackupStopsWithAMessageWhenAStepFails) {
  ffSetTrashFunction(NoTrash);
  std::string f = Write("y", "now");
  Write("y.~8~", "g8");
  // A non-empty folder cannot be unlinked, so freeing the last slot fails and the backup stops.
  fs::create_directories(Path("y.~9~/inside"));  // neither trash nor unlink removes it
  EXPECT_FALSE(MakeBackupFile(f));
  ASSERT_EQ(notifier_.texts.size(), 1u);
  EXPECT_EQ(notifier_.captions[0], "Application");
  // One message with the caption "Application", the rename step and code 5; the current file and
  // "~8~" are left as they were.
  EXPECT_EQ(notifier_.texts[0],
            "Error: Backup file could not be created!\r\nReName Error 5: File access denied");
  EXPECT_EQ(Read(f), "now");  // nothing moved after the failure
  EXPECT_EQ(Read(Path("y.~8~")), "g8");
}
