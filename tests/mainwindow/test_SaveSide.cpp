/*
 * Checks WriteSideFile, which writes one pane's lines to a file, and the save questions around it.
 * The SaveSideTest fixture gives each test its own temporary folder, builds the line list through
 * SetLines and calls the writer with one RetryPolicy fed by a counting prompter. Two injected I/O
 * layers make the writer fail at chosen points: FailingWrites through ffSetIo, and
 * FlushRenameFaults through faultio::Installed. Each check reads the exact bytes back and uses
 * Others to prove that no temporary or extra backup file is left behind. Any injected I/O must be
 * removed again before the next test, which TearDown also does.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FaultIo.h"
#include "foundation/files/FileOps.h"
#include "mainwindow/SaveSide.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace fs = std::filesystem;

namespace {

// Answers every question with the preset answer and counts how often it was asked, so tests can
// prove whether the retry policy asked at all.
struct Prompter : IErrorPrompter {
  int asked = 0;
  ErrorDecision answer = edNo;
  ErrorDecision Ask(const ErrorQuestion&) override {
    ++asked;
    return answer;
  }
};

// Block writes fail (a full disk) until failures runs out.
struct FailingWrites : ISystemIo {
  // The number of writes still to fail; each failing call uses up one of them.
  int failures;
  explicit FailingWrites(int n) : failures(n) {}
  // Reads are passed through untouched, so only the write path is faulty.
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    if (failures > 0) {
      --failures;
      // errno is set before returning -1 so the caller sees the cause just as it would after a
      // real failed write.
      errno = ENOSPC;
      return -1;
    }
    return ffSystemIo().Write(fd, buf, count);
  }
};

class SaveSideTest : public ::testing::Test {
 protected:
  // InitViewData runs once for the whole suite, before any test builds view entries.
  static void SetUpTestSuite() { InitViewData(); }
  void SetUp() override {
    // The process id and the test name make the folder unique, so neither parallel runs nor
    // consecutive tests see each other's files.
    dir_ = fs::temp_directory_path() /
           ("tarvik_save_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // folder_ keeps a trailing slash, the form the tests also use when they append subfolders such
    // as "a/b/".
    folder_ = dir_.string() + "/";
  }
  void TearDown() override {
    // Puts back the default I/O in case an ASSERT left a test before it could do so itself.
    ffSetIo(nullptr);
    for (ViewEntry* rec : lines_) FreeViewEntry(rec);
    fs::remove_all(dir_);
  }
  // A null text stands for a filler row and pushes the shared FillerRec instead of a new entry.
  void SetLines(std::initializer_list<const char*> texts) {
    for (ViewEntry* rec : lines_) FreeViewEntry(rec);
    lines_.clear();
    for (const char* t : texts) {
      if (!t) {
        lines_.push_back(FillerRec);
        continue;
      }
      ViewEntry* rec = NewViewEntry();
      rec->Text = t;
      lines_.push_back(rec);
    }
  }
  // Reads in binary mode so that line ends and encoding bytes are compared exactly as they are on
  // disk.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  SideSaveResult Save(const std::string& name, const SideFileFormat& f) {
    return WriteSideFile(folder_, name, lines_, f, retry_);
  }
  // Names in the folder other than the given ones (left-over temporary files).
  std::vector<std::string> Others(std::initializer_list<std::string> known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string n = e.path().filename().string();
      if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
    }
    return out;
  }

  fs::path dir_;
  std::string folder_;
  std::vector<ViewEntry*> lines_;
  Prompter prompter_;
  // retry_ takes prompter_ at construction, so prompter_ is declared above it, because members are
  // built in declaration order.
  RetryPolicy retry_{prompter_, [](int) {}, [](int) { return 0; }};
};

}  // namespace

TEST_F(SaveSideTest, EncodingAndLineEndByteExact) {
  // "café", a filler (never written), the euro sign.
  SetLines({"plain", "caf\xC3\xA9", nullptr, "\xE2\x82\xAC"});
  // Each case pairs a kind number and a line end style with the exact bytes expected on disk; the
  // filler row adds nothing to any of them.
  struct Case {
    FileKind kind;
    LineEndStyle end;
    std::string bytes;
  } cases[] = {
      {2, LineEndStyle::CrLf, "plain\r\ncaf\xE9\r\n\x80\r\n"},
      {2, LineEndStyle::Lf, "plain\ncaf\xE9\n\x80\n"},
      {4, LineEndStyle::CrLf, "plain\r\ncaf\xC3\xA9\r\n\xE2\x82\xAC\r\n"},
      {4, LineEndStyle::Lf, "plain\ncaf\xC3\xA9\n\xE2\x82\xAC\n"},
      {3, LineEndStyle::Lf, "\xEF\xBB\xBFplain\ncaf\xC3\xA9\n\xE2\x82\xAC\n"},
      {6, LineEndStyle::Lf, std::string("p\0l\0a\0i\0n\0\n\0c\0a\0f\0\xE9\0\n\0\xAC\x20\n\0", 26)},
      {5, LineEndStyle::CrLf,
       std::string("\xFF\xFEp\0l\0a\0i\0n\0\r\0\n\0c\0a\0f\0\xE9\0\r\0\n\0\xAC\x20\r\0\n\0", 34)},
  };
  for (const Case& c : cases) {
    // The file name comes from the case, for example kind 2 with Lf gives "k2lf", so every case
    // writes its own file.
    const std::string name =
        "k" + std::to_string(c.kind) + (c.end == LineEndStyle::Lf ? "lf" : "crlf");
    SideSaveResult r = Save(name, SideWriteFormat(c.kind, c.end));
    ASSERT_TRUE(r.Saved) << name;
    EXPECT_EQ(Read(dir_ / name), c.bytes) << name;
  }
  // Exactly the seven case files are present, so no save left a temporary file behind.
  EXPECT_TRUE(Others({"k2crlf", "k2lf", "k4crlf", "k4lf", "k3lf", "k6lf", "k5crlf"}).empty());

  // Big-endian UTF-16 keeps its order and mark; a plain ASCII ANSI side takes
  // UTF-8 for characters typed into it; a file without a last line end gets none.
  SetLines({"a", "\xE2\x82\xAC"});
  SideSaveResult r = Save("be", SideWriteFormat(fkUtf16Bom, LineEndStyle::Lf, false, true));
  ASSERT_TRUE(r.Saved);
  EXPECT_EQ(Read(dir_ / "be"), std::string("\xFE\xFF\0a\0\n\x20\xAC\0\n", 10));
  // With false as the third argument the ANSI side gets UTF-8; the next test passes true and gets
  // Win1252.
  SideFileFormat ascii = SideWriteFormat(fkAnsi, LineEndStyle::Lf, false);
  EXPECT_EQ(ascii.Encoding, FileEncoding::Utf8);
  // FinalLineEnd is cleared after the format is built, so the last line is written with no line
  // end after it.
  ascii.FinalLineEnd = false;
  ASSERT_TRUE(Save("ascii", ascii).Saved);
  EXPECT_EQ(Read(dir_ / "ascii"), "a\n\xE2\x82\xAC");
}

TEST_F(SaveSideTest, Windows1252SideThatCannotHoldATypedCharacter) {
  SetLines({"caf\xC3\xA9", nullptr, "\xE2\x82\xAC"});
  const SideFileFormat ansi = SideWriteFormat(fkAnsi, LineEndStyle::CrLf, true);
  EXPECT_EQ(ansi.Encoding, FileEncoding::Win1252);
  // The first set of lines fits the Win1252 side; an arrow and a check mark do not, while all four
  // Unicode kinds accept them.
  EXPECT_TRUE(SideTextFits(lines_, ansi));  // the euro sign is 0x80 there
  SetLines({"caf\xC3\xA9", "\xE2\x86\x92 \xE2\x9C\x93"});
  EXPECT_FALSE(SideTextFits(lines_, ansi));
  for (FileKind kind : {fkUtf8, fkUtf8Bom, fkUtf16, fkUtf16Bom})
    EXPECT_TRUE(SideTextFits(lines_, SideWriteFormat(kind, LineEndStyle::CrLf))) << int(kind);
  // Side 2 is the right pane; the question for side 1 offers UTF-8.
  EXPECT_NE(UnfitCharactersQuestion(2).find("right pane"), std::string::npos);
  EXPECT_NE(UnfitCharactersQuestion(1).find("UTF-8"), std::string::npos);
}

TEST_F(SaveSideTest, SaveKeepsModeAndRotatesBackups) {
  Put("f.txt", "v0\n");
  fs::permissions(dir_ / "f.txt", fs::perms(0640));
  // Three saves over the original make three backups; the newest is ~1~, so after v3 the backups
  // hold v2, v1 and v0 in that order.
  for (int v = 1; v <= 3; ++v) {
    const std::string text = "v" + std::to_string(v);
    SetLines({text.c_str()});
    ASSERT_TRUE(Save("f.txt", SideWriteFormat(2, LineEndStyle::Lf)).Saved);
  }
  EXPECT_EQ(Read(dir_ / "f.txt"), "v3\n");
  EXPECT_EQ(Read(ffBackupName((dir_ / "f.txt").string(), 1)), "v2\n");
  EXPECT_EQ(Read(ffBackupName((dir_ / "f.txt").string(), 2)), "v1\n");
  EXPECT_EQ(Read(ffBackupName((dir_ / "f.txt").string(), 3)), "v0\n");
  // The replaced file keeps the mode 0640 of the file it replaced.
  EXPECT_EQ(fs::status(dir_ / "f.txt").permissions(), fs::perms(0640));
  EXPECT_TRUE(Others({"f.txt", "f.txt.~1~", "f.txt.~2~", "f.txt.~3~"}).empty());
}

TEST_F(SaveSideTest, FailedWriteLeavesTheOriginalAndReports) {
  Put("f.txt", "original\r\n");
  SetLines({"new"});
  // 1000 failures are more than any save attempt will use, so every write fails.
  FailingWrites io(1000);
  ffSetIo(&io);
  SideSaveResult r = Save("f.txt", SideWriteFormat(2, LineEndStyle::CrLf));
  ffSetIo(nullptr);
  EXPECT_FALSE(r.Saved);
  // The ENOSPC raised by the fake reaches the result as code 112, together with the failing step.
  EXPECT_EQ(r.ErrorCode, 112);
  EXPECT_EQ(r.Operation, ffoWrite);
  EXPECT_EQ(Read(dir_ / "f.txt"), "original\r\n");
  EXPECT_TRUE(Others({"f.txt"}).empty());  // no backup, no temporary file
  EXPECT_EQ(prompter_.asked, 0);           // no retries allowed: final at once
}

// The new content is flushed to disk before it is renamed over the file. A
// flush that fails, or a rename that fails after the backups moved on, leaves
// the user's file under its name with its old content, and no temporary file.
TEST_F(SaveSideTest, FlushedBeforeTheRenameAndTheOldFileStaysOnFailure) {
  struct Case {
    const char* what;
    int fsyncErr, renameErr;
    FileOperation op;
  } cases[] = {
      {"no fault", 0, 0, ffoWrite},
      {"the flush fails", EIO, 0, ffoCloseWrite},
      {"the rename fails", 0, EIO, ffoReName},
  };
  SetLines({"new"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied for each case, so backups from an earlier case cannot satisfy the
    // checks.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    Put("f.txt", "original\r\n");
    Put("f.txt.~1~", "older\r\n");
    faultio::FlushRenameFaults io;
    io.FsyncErr = c.fsyncErr;
    io.RenameTo = "/f.txt";
    io.RenameErr = c.renameErr;
    io.RenameFails = c.renameErr != 0 ? 1 : 0;
    SideSaveResult r;
    {
      faultio::Installed installed(io);
      r = Save("f.txt", SideWriteFormat(2, LineEndStyle::CrLf));
    }
    const bool fault = c.fsyncErr != 0 || c.renameErr != 0;
    EXPECT_EQ(r.Saved, !fault);
    if (!fault) {
      EXPECT_EQ(Read(dir_ / "f.txt"), "new\r\n");
      EXPECT_EQ(Read(dir_ / "f.txt.~1~"), "original\r\n");
      // In the run without a fault, the fake records that the new content was flushed once before
      // the rename.
      EXPECT_EQ(io.FlushedBeforeRename(), 1);
      continue;
    }
    EXPECT_EQ(r.ErrorCode, MapErrno(EIO));
    EXPECT_EQ(r.Operation, c.op);
    EXPECT_EQ(Read(dir_ / "f.txt"), "original\r\n");
    // "f.txt.~2~" is allowed because the backups may already have moved on when the rename fails.
    EXPECT_TRUE(Others({"f.txt", "f.txt.~1~", "f.txt.~2~"}).empty());  // no temporary file
  }
}

TEST_F(SaveSideTest, ReadOnlyFileIsNotReplaced) {
  Put("ro.txt", "kept\n");
  fs::permissions(dir_ / "ro.txt", fs::perms(0444));
  // A folder named like the target file is refused in the same way as a read-only file, with code
  // 5 at the open step.
  fs::create_directories(dir_ / "dir.txt");
  SetLines({"new"});
  for (const char* name : {"ro.txt", "dir.txt"}) {
    SideSaveResult r = Save(name, SideWriteFormat(2, LineEndStyle::Lf));
    EXPECT_FALSE(r.Saved) << name;
    EXPECT_EQ(r.ErrorCode, 5) << name;
    EXPECT_EQ(r.Operation, ffoOpenWrite) << name;
  }
  EXPECT_EQ(Read(dir_ / "ro.txt"), "kept\n");
  EXPECT_TRUE(fs::is_directory(dir_ / "dir.txt"));
  EXPECT_TRUE(Others({"ro.txt", "dir.txt"}).empty());
}

TEST_F(SaveSideTest, RetriedWriteStartsAnewAndSucceeds) {
  Put("f.txt", "original\n");
  SetLines({"one", "two"});
  // With these settings and a yes answer, the one failing write is asked about exactly once and
  // the save runs again.
  retry_.SetSettings({2, 0, 0, true});
  prompter_.answer = edYes;
  FailingWrites io(1);
  ffSetIo(&io);
  SideSaveResult r = Save("f.txt", SideWriteFormat(2, LineEndStyle::Lf));
  ffSetIo(nullptr);
  EXPECT_TRUE(r.Saved);
  EXPECT_EQ(prompter_.asked, 1);
  // The file holds only the new lines, so the retried save did not keep anything from the failed
  // attempt.
  EXPECT_EQ(Read(dir_ / "f.txt"), "one\ntwo\n");
  EXPECT_EQ(Read(dir_ / "f.txt.~1~"), "original\n");
}

TEST_F(SaveSideTest, AbortedSaveLeavesTheOriginal) {
  Put("f.txt", "original\n");
  lines_.clear();
  for (int i = 0; i < 300; ++i) {
    ViewEntry* rec = NewViewEntry();
    rec->Text = "line";
    lines_.push_back(rec);
  }
  int pumps = 0;
  // The second hook returns true only after the first hook has run once, so an aborted result
  // shows that the writer called the first hook while saving these 300 lines.
  SideSaveHooks hooks{[&] { ++pumps; }, [&] { return pumps >= 1; }};
  SideSaveResult r =
      WriteSideFile(folder_, "f.txt", lines_, SideWriteFormat(2, LineEndStyle::Lf), retry_, hooks);
  EXPECT_FALSE(r.Saved);
  EXPECT_TRUE(r.Aborted);
  EXPECT_EQ(Read(dir_ / "f.txt"), "original\n");
  EXPECT_TRUE(Others({"f.txt"}).empty());
}

TEST_F(SaveSideTest, NewFileInMissingFolderAndThroughALink) {
  SetLines({"x"});
  // Both missing folders are created; a new file has nothing to back up, so no ~1~ appears.
  ASSERT_TRUE(WriteSideFile(folder_ + "a/b/", "new.txt", lines_,
                            SideWriteFormat(2, LineEndStyle::Lf), retry_)
                  .Saved);
  EXPECT_EQ(Read(dir_ / "a/b/new.txt"), "x\n");
  EXPECT_FALSE(fs::exists(dir_ / "a/b/new.txt.~1~"));

  fs::create_symlink(dir_ / "a/b/new.txt", dir_ / "link.txt");
  SetLines({"y"});
  // Saving through the link keeps the link in place and writes the new content into the file it
  // points to.
  ASSERT_TRUE(Save("link.txt", SideWriteFormat(2, LineEndStyle::Lf)).Saved);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(Read(dir_ / "a/b/new.txt"), "y\n");
}

TEST_F(SaveSideTest, FolderThatCannotBeMadeIsReported) {
  Put("plain", "file, not a folder");
  SetLines({"x"});
  // "plain" is a file, so "plain/sub/" cannot be created; the error names ffoCreateDir and the
  // file is left as it was.
  SideSaveResult r = WriteSideFile(folder_ + "plain/sub/", "f.txt", lines_,
                                   SideWriteFormat(2, LineEndStyle::Lf), retry_);
  EXPECT_FALSE(r.Saved);
  EXPECT_EQ(r.Operation, ffoCreateDir);
  EXPECT_EQ(Read(dir_ / "plain"), "file, not a folder");
}

TEST(SaveModified, AnswersDecideTheCaller) {
  struct Case {
    bool left, right;
    int answerL, answerR;  // 0 yes, 1 no, 2 cancel
    bool saveWorks;
    bool result, leftAfter, rightAfter;
    int asked;
  } cases[] = {
      {true, false, 1, 0, true, true, false, false, 1},   // No: edits dropped, go on
      {true, true, 2, 1, true, false, true, false, 2},    // Cancel left, right still asked
      {true, true, 0, 0, true, true, false, false, 2},    // both saved
      {false, true, 0, 0, false, false, false, true, 1},  // a failed save stops the caller
      {false, false, 0, 0, true, true, false, false, 0},
  };
  for (const Case& c : cases) {
    // Index 0 is unused; indices 1 and 2 are the left and right sides.
    PerSide<bool> modified{false, c.left, c.right};
    int asked = 0;
    std::vector<std::string> questions;
    bool r = AskSaveModifiedSides(
        modified, false,
        [&](const std::string& q) {
          questions.push_back(q);
          // Precedence makes this (asked++ == 0 && c.left) ? answerL : answerR, so the first
          // question takes the left answer only when the left side is modified.
          return asked++ == 0 && c.left ? c.answerL : c.answerR;
        },
        [&](int) { return c.saveWorks; });
    // For example, in case {true, true, 2, 1} Cancel on the left and No on the right give false,
    // the left stays modified and the right is cleared, after two questions.
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(modified[1], c.leftAfter);
    EXPECT_EQ(modified[2], c.rightAfter);
    EXPECT_EQ(asked, c.asked);
  }
  // Passing true as the second argument names a single pane, with no side in the text.
  EXPECT_EQ(SaveModifiedQuestion(1, false),
            "The file in the left pane is modified!\r\nDo you want to save it?");
  EXPECT_EQ(SaveModifiedQuestion(1, true),
            "The file in the pane is modified!\r\nDo you want to save it?");
  EXPECT_EQ(SaveModifiedQuestion(2, true),
            "The file in the right pane is modified!\r\nDo you want to save it?");
}

TEST(SaveModified, ReadChangesQuestionNamesEachChange) {
  // With no change bits the question is empty.
  EXPECT_EQ(ReadChangesQuestion(1, {}), "");
  ReadChangeBits c;
  c.Bits = ffLineEndsChanged;
  c.Truncated = true;
  // The line-end bit and Truncated add "line ends" and "limit", but neither mentions invalid bytes
  // nor UTF-8.
  std::string q = ReadChangesQuestion(2, c);
  EXPECT_NE(q.find("right pane"), std::string::npos);
  EXPECT_NE(q.find("line ends"), std::string::npos);
  EXPECT_NE(q.find("limit"), std::string::npos);
  EXPECT_EQ(q.find("invalid bytes"), std::string::npos);
  EXPECT_EQ(q.find("not UTF-8"), std::string::npos);
  ReadChangeBits stray;
  // EditedStrayLines alone counts as a change and brings in the "not UTF-8" wording.
  stray.EditedStrayLines = true;
  EXPECT_TRUE(stray.Any());
  EXPECT_NE(ReadChangesQuestion(1, stray).find("not UTF-8"), std::string::npos);
}
