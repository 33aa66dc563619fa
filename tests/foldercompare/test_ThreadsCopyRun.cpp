// The advanced copy with its writer thread: whole trees, times and
// attributes, failing writes, reads and closes, cancels, replace answers,
// same-volume mode, pause and a block size change during a copy. Every run
// ends with an empty ring and results that tell the truth about the targets.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "CopyTestKit.h"
#include "DeepTree.h"
#include "FaultIo.h"
#include "SameBytes.h"
#include "foundation/files/FileInfo.h"

using namespace acopytest;

namespace {

class ThreadsACopy : public CopyFixture {};

TEST_F(ThreadsACopy, CopiesATreeOfSizesAroundTheBlockSize) {
  const std::size_t B = 32768;
  struct Case {
    std::string rel;
    std::size_t size;
  } cases[] = {{"empty", 0},
               {"one", 1},
               {"block", B},
               {"blockplus", B + 1},
               {"sub/ring", 4 * B},
               {"sub/deeper/big", 3 * 1024 * 1024 + 17},
               {"sub/deeper/two", 2 * B - 1}};
  std::vector<std::string> targets;
  unsigned seed = 1;
  for (const auto& c : cases) {
    std::string content = Pattern(c.size, seed++);
    Add(c.rel, &content);
    targets.push_back(Dst(c.rel));
  }
  opt.GenLog = true;
  run.Run(opt);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const CopyEntry& item = run.Items()[i];
    EXPECT_EQ(item.Result.rfind(" OK! FileSize: ", 0), 0u) << item.Result;
    EXPECT_SAME_BYTES(ReadAll(Dst(cases[i].rel)), ReadAll(Src(cases[i].rel))) << cases[i].rel;
  }
  CheckTruth(targets);
  ExpectRingEmpty();
  EXPECT_EQ(run.Ring()->CopiedOk.load(), 7);
  EXPECT_EQ(run.ErrorCount(), 0);
  EXPECT_TRUE(run.Completed());
  EXPECT_TRUE(run.LogSaved());
  EXPECT_EQ(host.UpdatedRows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, -1}));
  EXPECT_EQ(run.CopyState.load(), cstStopped);
}

TEST_F(ThreadsACopy, OkTextAndLogLines) {
  std::string content = Pattern(1234567, 3);
  Add("f.bin", &content);
  opt.GenLog = true;
  run.Run(opt);
  const std::string& r = run.Items()[0].Result;
  EXPECT_EQ(r.rfind(" OK! FileSize: 1.234.567 Byte FileDate: ", 0), 0u) << r;
  EXPECT_NE(r.find(" FileAttr:-----"), std::string::npos) << r;
  const auto& lines = logs.Channel(LogChannels::CopyLog).Lines();
  EXPECT_TRUE(lines.empty());  // saved and closed
  EXPECT_TRUE(Exists(logs.LogFileName(LogChannels::CopyLog)));
  std::string file = ReadAll(logs.LogFileName(LogChannels::CopyLog));
  EXPECT_NE(file.find("Copy " + Src("f.bin")), std::string::npos);
  EXPECT_NE(file.find(" =>  COPY-RESULT: OK!"), std::string::npos);
}

TEST_F(ThreadsACopy, KeepsTimesAndTheReadOnlyBit) {
  std::string content = Pattern(70000, 4);
  Add("t.txt", &content);
  FcTempTree::SetTime(Src("t.txt"), 1500000000, 123456700);
  std::string ro = Pattern(10, 5);
  Add("ro.txt", &ro);
  ::chmod(Src("ro.txt").c_str(), 0444);
  run.Run(opt);
  struct stat d {};
  ASSERT_EQ(::stat(Dst("t.txt").c_str(), &d), 0);
  EXPECT_EQ(d.st_mtim.tv_sec, 1500000000);
  EXPECT_EQ(d.st_mtim.tv_nsec, 123456700);
  // The source's access time from before the copy read it.
  EXPECT_EQ(d.st_atim.tv_sec, 1500000000);
  ASSERT_EQ(::stat(Dst("ro.txt").c_str(), &d), 0);
  EXPECT_EQ(d.st_mode & 0222, 0u);
  EXPECT_NE(run.Items()[1].Result.find("FileAttr:--r--"), std::string::npos)
      << run.Items()[1].Result;
}

// A new target gets the source's permission bits: a script stays runnable.
TEST_F(ThreadsACopy, ANewTargetKeepsTheSourcesExecuteBits) {
  std::string script = "#!/bin/sh\necho hi\n";
  Add("run.sh", &script);
  ::chmod(Src("run.sh").c_str(), 0755);
  for (bool copyAttr : {true, false}) {
    std::filesystem::remove(Dst("run.sh"));
    opt.CopyAttr = copyAttr;
    run.Run(opt);
    struct stat d {};
    ASSERT_EQ(::stat(Dst("run.sh").c_str(), &d), 0);
    EXPECT_EQ(d.st_mode & 0700, 0700u) << copyAttr;
    EXPECT_EQ(ReadAll(Dst("run.sh")), script);
  }
}

TEST_F(ThreadsACopy, WithoutCopyAttrTheTargetKeepsItsWriteBit) {
  std::string ro = Pattern(10, 5);
  Add("ro.txt", &ro);
  ::chmod(Src("ro.txt").c_str(), 0444);
  opt.CopyAttr = false;
  run.Run(opt);
  struct stat d {};
  ASSERT_EQ(::stat(Dst("ro.txt").c_str(), &d), 0);
  EXPECT_NE(d.st_mode & 0200, 0u);
  EXPECT_EQ(run.Items()[0].Result.find("FileAttr"), std::string::npos);
}

TEST_F(ThreadsACopy, AWriteErrorMidwayIsRecordedAndThePartialFileGoesByTheAnswer) {
  for (ErrorDecision keep : {edNo, edYes}) {
    SCOPED_TRACE(keep);
    std::filesystem::remove_all(t.Path("dst"));
    run.ClearCopyList(1);
    row = 0;
    std::string a = Pattern(200000, 7), b = Pattern(5000, 8);
    Add("a.bin", &a);
    Add("b.bin", &b);
    FailingIo io;
    io.WriteFailAt = 100000;
    IoGuard guard(io);
    prompter.Asked.clear();
    prompter.KeepAnswer = keep;
    run.Run(opt);
    const std::string& r = run.Items()[0].Result;
    EXPECT_NE(r.find("Write Error 112"), std::string::npos) << r;
    EXPECT_EQ(run.ErrorCount(), 1);
    EXPECT_EQ(run.WriteErrors(), 1);
    EXPECT_EQ(prompter.Count(qkKeepPartly), 1);
    if (keep == edYes) {
      EXPECT_EQ(r.rfind("\\cf2  ERROR: PARTLY processed (", 0), 0u) << r;
      EXPECT_NE(r.find(" from 200000 Bytes): [Write Error 112"), std::string::npos) << r;
      EXPECT_TRUE(Exists(Dst("a.bin")));
    } else {
      EXPECT_FALSE(Exists(Dst("a.bin")));
    }
    EXPECT_EQ(run.Items()[1].Result.rfind(" OK!", 0), 0u);
    CheckTruth({Dst("a.bin"), Dst("b.bin")});
    ExpectRingEmpty();
  }
}

TEST_F(ThreadsACopy, ARetriedWriteGoesOnFromTheRightByte) {
  std::string a = Pattern(300000, 9);
  Add("a.bin", &a);
  FailingIo io;
  io.WriteFailAt = 50000;  // inside a block: half of it is written first
  io.WriteFailTimes = 2;
  IoGuard guard(io);
  RetrySettings rs;
  rs.MaxRetry = 3;
  retry.SetSettings(rs);
  prompter.RetryAnswer = edYes;
  run.Run(opt);
  EXPECT_EQ(prompter.Count(qkRetry), 2);
  EXPECT_EQ(run.Items()[0].Result.rfind(" OK!", 0), 0u) << run.Items()[0].Result;
  EXPECT_SAME_BYTES(ReadAll(Dst("a.bin")), a);
  EXPECT_EQ(run.ErrorCount(), 0);
}

TEST_F(ThreadsACopy, AFullDiskWithoutAsking) {
  std::vector<std::string> targets;
  for (int i = 0; i < 5; ++i) {
    std::string c = Pattern(40000, 20 + i);
    Add("f" + std::to_string(i), &c);
    targets.push_back(Dst("f" + std::to_string(i)));
  }
  FailingIo io;
  io.WriteFailAt = 60000;
  io.WriteFailTimes = 1000;
  IoGuard guard(io);
  opt.ErrorBox = false;
  run.Run(opt);
  EXPECT_EQ(run.Items()[0].Result.rfind(" OK!", 0), 0u);
  for (int i = 1; i < 5; ++i)
    EXPECT_NE(run.Items()[i].Result.find("Write Error 112"), std::string::npos) << i;
  EXPECT_EQ(run.ErrorCount(), 4);
  EXPECT_TRUE(prompter.Asked.empty());
  CheckTruth(targets);
  ExpectRingEmpty();
}

int FailClose(int fd) {
  ::close(fd);
  errno = EIO;
  return -1;
}

TEST_F(ThreadsACopy, AFailedCloseOfTheTargetIsAnError) {
  std::string a = Pattern(1000, 11);
  Add("a.bin", &a);
  CopyFileHooks hooks;
  hooks.Close = &FailClose;
  SetCopyFileHooks(&hooks);
  run.Run(opt);
  SetCopyFileHooks(nullptr);
  const std::string& r = run.Items()[0].Result;
  EXPECT_NE(r.find("ERROR: [CloseWrite Error 23"), std::string::npos) << r;
  EXPECT_EQ(run.ErrorCount(), 1);
  EXPECT_EQ(run.Ring()->CopiedOk.load(), 0);
  EXPECT_TRUE(host.UpdatedRows == std::vector<int>{-1});
}

TEST_F(ThreadsACopy, AReadErrorMidwayNeverGivesAWholeFile) {
  std::string a = Pattern(200000, 12), b = Pattern(3000, 13);
  Add("a.bin", &a);
  Add("b.bin", &b);
  FailingIo io;
  io.ReadFailAt = 150000;
  IoGuard guard(io);
  run.Run(opt);
  const std::string& r = run.Items()[0].Result;
  EXPECT_NE(r.find("Read Error 23"), std::string::npos) << r;
  EXPECT_EQ(run.ReadErrors(), -1);
  EXPECT_EQ(prompter.Count(qkKeepPartly), 1);
  EXPECT_FALSE(Exists(Dst("a.bin")));
  EXPECT_EQ(run.Items()[1].Result.rfind(" OK!", 0), 0u);
  CheckTruth({Dst("a.bin"), Dst("b.bin")});
  ExpectRingEmpty();
}

TEST_F(ThreadsACopy, AMissingSourceIsAnOpenError) {
  std::string b = Pattern(10, 14);
  Add("b.bin", &b);
  run.AddCopyItem(t.Path("src/"), "gone", t.Path("dst/"), "gone", 9);
  run.Run(opt);
  EXPECT_NE(run.Items()[1].Result.find("OpenRead Error 2"), std::string::npos);
  EXPECT_FALSE(Exists(Dst("gone")));
  EXPECT_EQ(run.Items()[0].Result.rfind(" OK!", 0), 0u);
}

TEST_F(ThreadsACopy, CancelOnceWritesWhatWasReadAndStopsReading) {
  std::vector<std::string> targets;
  for (int i = 0; i < 6; ++i) {
    std::string c = Pattern(20000, 30 + i);
    Add("f" + std::to_string(i), &c);
    targets.push_back(Dst("f" + std::to_string(i)));
  }
  host.OnReading = [&](const CopyEntry& item) {
    if (item.Row == 3) run.Cancel();
  };
  run.Run(opt);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run.Items()[i].Result.rfind(" OK!", 0), 0u) << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(run.Items()[i].Result, kNotProcessed) << i;
  EXPECT_FALSE(run.Completed());
  CheckTruth(targets);
  ExpectRingEmpty();
}

TEST_F(ThreadsACopy, CancelInTheMiddleOfAFileAsksAboutThePartialFile) {
  for (ErrorDecision keep : {edNo, edYes}) {
    SCOPED_TRACE(keep);
    std::filesystem::remove_all(t.Path("dst"));
    run.ClearCopyList(1);
    row = 0;
    std::string big = Pattern(2000000, 40);
    Add("big", &big);
    int pumps = 0;
    host.OnPump = [&] {
      if (++pumps == 20) run.Cancel();
    };
    prompter.KeepAnswer = keep;
    prompter.Asked.clear();
    run.Run(opt);
    host.OnPump = nullptr;
    const std::string& r = run.Items()[0].Result;
    EXPECT_EQ(prompter.Count(qkKeepPartly), 1);
    // The question names the stopped operation, not the first word of a sentence.
    for (const ErrorQuestion& q : prompter.Asked) {
      if (q.Kind != qkKeepPartly) continue;
      EXPECT_EQ(q.Sentence, "was indicated by the Write operation for file:");
      EXPECT_EQ(q.ErrorText, "Write Error 1235: Function aborted by user");
    }
    if (keep == edYes) {
      EXPECT_NE(r.find("PARTLY processed"), std::string::npos) << r;
      // What stays at the target is what the figures count.
      EXPECT_EQ(run.Ring()->TotalBytes.load(),
                static_cast<std::int64_t>(std::filesystem::file_size(Dst("big"))));
    } else {
      // Told apart from a file never started, and what became of its copy.
      EXPECT_EQ(r, std::string(kNotProcessed) +
                       "\\cf3 [ Canceled by user; the partly copied file was removed ]\\cf1");
      EXPECT_EQ(run.Ring()->TotalBytes.load(), 0);
      EXPECT_EQ(run.Ring()->FileBytes.load(), 0);
    }
    // The log says so, and that the run was canceled.
    const std::string log = ReadAll(logs.LogFileName(LogChannels::CopyLog));
    EXPECT_NE(log.find("Copy canceled!"), std::string::npos);
    EXPECT_NE(log.find(CanceledRunText(0, 1)), std::string::npos) << log;
    CheckTruth({Dst("big")});
    ExpectRingEmpty();
  }
}

// A run in which the user only skipped files writes its log all the same,
// so that the log shown as the last one is this run's.
TEST_F(ThreadsACopy, ARunWithOnlySkippedFilesWritesItsLog) {
  std::string n = Pattern(100, 78);
  t.File("dst/a", "old");
  Add("a", &n);
  host.ReplaceAnswers = {rdNo};
  std::filesystem::remove(logs.LogFileName(LogChannels::CopyLog));
  run.Run(opt);
  EXPECT_TRUE(run.Completed());
  EXPECT_TRUE(run.LogSaved());
  const std::string log = ReadAll(logs.LogFileName(LogChannels::CopyLog));
  EXPECT_NE(log.find("User has skipped this file"), std::string::npos) << log;
  EXPECT_EQ(log.find("Copy canceled!"), std::string::npos);
}

TEST_F(ThreadsACopy, CancelTwiceGivesTheRestUp) {
  std::vector<std::string> targets;
  for (int i = 0; i < 8; ++i) {
    std::string c = Pattern(50000, 50 + i);
    Add("f" + std::to_string(i), &c);
    targets.push_back(Dst("f" + std::to_string(i)));
  }
  opt.BufferCount = 20;
  host.OnReading = [&](const CopyEntry& item) {
    if (item.Row == 5) {
      run.Cancel();
      run.Cancel();
    }
  };
  run.Run(opt);
  EXPECT_EQ(run.CopyState.load(), cstStopped);
  EXPECT_FALSE(run.Completed());
  for (int i = 5; i < 8; ++i) EXPECT_EQ(run.Items()[i].Result, kNotProcessed);
  CheckTruth(targets);
  ExpectRingEmpty();
}

TEST_F(ThreadsACopy, ALateCancelStillCountsAsCompleted) {
  std::string c = Pattern(100, 60);
  Add("f", &c);
  host.OnPump = [&] {
    if (run.Ring() && run.Ring()->CopiedOk.load() == 1 && run.CopyState == cstRunning) run.Cancel();
  };
  run.Run(opt);
  EXPECT_TRUE(run.Completed());
}

TEST_F(ThreadsACopy, ReplaceAnswers) {
  std::string n1 = Pattern(100, 70), n2 = Pattern(200, 71), old = "old";
  t.File("dst/a", old);
  t.File("dst/b", old);
  Add("a", &n1);
  Add("b", &n2);
  host.ReplaceAnswers = {rdNo, rdYes};
  run.Run(opt);
  EXPECT_EQ(ReadAll(Dst("a")), old);
  EXPECT_EQ(run.Items()[0].Result,
            std::string(kNotProcessed) + "\\cf3 [ User has skipped this file ]\\cf1");
  EXPECT_EQ(ReadAll(Dst("b")), n2);
  EXPECT_EQ(host.ReplaceKinds, (std::vector<int>{0, 0}));
}

TEST_F(ThreadsACopy, NoToAllAndOverWrite) {
  std::string n = Pattern(100, 72);
  for (const char* f : {"a", "b", "c"}) {
    t.File(std::string("dst/") + f, "old");
    Add(f, &n);
  }
  host.ReplaceAnswers = {rdNoAll};
  run.Run(opt);
  EXPECT_EQ(host.ReplaceKinds.size(), 1u);
  for (const char* f : {"a", "b", "c"}) EXPECT_EQ(ReadAll(Dst(f)), "old");

  host.ReplaceKinds.clear();
  opt.OverWrite = true;
  run.Run(opt);
  EXPECT_TRUE(host.ReplaceKinds.empty());
  for (const char* f : {"a", "b", "c"}) EXPECT_EQ(ReadAll(Dst(f)), n);
}

TEST_F(ThreadsACopy, ReplaceCancelStopsTheCopy) {
  std::string n = Pattern(100, 73);
  t.File("dst/a", "old");
  Add("a", &n);
  Add("b", &n);
  Add("c", &n);
  host.ReplaceAnswers = {rdCancel};
  run.Run(opt);
  EXPECT_EQ(ReadAll(Dst("a")), "old");
  EXPECT_FALSE(run.Completed());
  EXPECT_FALSE(Exists(Dst("c")));
  ExpectRingEmpty();
}

// A write-protected target is asked about once, by its own question, and
// replaced only with yes; with no it stays as it was.
TEST_F(ThreadsACopy, AWriteProtectedTargetIsChangedOnlyWithYes) {
  std::string n = Pattern(100, 74);
  for (std::uint8_t answer : {rdNo, rdYes}) {
    SCOPED_TRACE(int(answer));
    run.ClearCopyList(1);
    row = 0;
    t.File("dst/a", "old");
    ::chmod(Dst("a").c_str(), 0444);
    Add("a", &n);
    host.ReplaceKinds.clear();
    host.ReplaceAnswers = {answer};
    run.Run(opt);
    EXPECT_EQ(host.ReplaceKinds, (std::vector<int>{1}));
    EXPECT_EQ(ReadAll(Dst("a")), answer == rdYes ? n : "old");
    EXPECT_EQ(run.Items()[0].Result.rfind(answer == rdYes ? " OK!" : kNotProcessed, 0), 0u)
        << run.Items()[0].Result;
    ::chmod(Dst("a").c_str(), 0644);
  }
}

// A write-protected dot file is asked about as write protected only: its
// hidden name does not stop the write.
TEST_F(ThreadsACopy, AWriteProtectedDotFileIsNotAskedAboutBeingHidden) {
  std::string n = Pattern(100, 76);
  t.File("dst/.a", "old");
  ::chmod(Dst(".a").c_str(), 0444);
  Add(".a", &n);
  host.ReplaceAnswers = {rdYes, rdNo};
  run.Run(opt);
  EXPECT_EQ(host.ReplaceKinds, (std::vector<int>{1}));
  EXPECT_TRUE(ReadAll(Dst(".a")) == n);
}

// "No, all" to existing targets also covers the write-protected ones; after
// "Yes, all" a write-protected target still asks its own question, once.
TEST_F(ThreadsACopy, AWriteProtectedTargetFollowsTheAnswersForExistingFiles) {
  std::string n = Pattern(100, 77);
  t.File("dst/a", "old");
  t.File("dst/b", "old");
  ::chmod(Dst("b").c_str(), 0444);
  Add("a", &n);
  Add("b", &n);
  host.ReplaceAnswers = {rdNoAll};
  run.Run(opt);
  EXPECT_EQ(host.ReplaceKinds, (std::vector<int>{0}));
  EXPECT_EQ(ReadAll(Dst("b")), "old");

  host.ReplaceKinds.clear();
  host.ReplaceAnswers = {rdYesAll, rdYes};
  run.Run(opt);
  EXPECT_EQ(host.ReplaceKinds, (std::vector<int>{0, 1}));
  EXPECT_EQ(ReadAll(Dst("a")), n);
  EXPECT_EQ(ReadAll(Dst("b")), n);
  ::chmod(Dst("b").c_str(), 0644);
}

// The names in the target folder besides the expected ones: a temporary file
// left behind would show here.
std::vector<std::string> Strays(const std::string& folder, std::vector<std::string> expected) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
  }
  return out;
}

// A copy onto an existing file that fails anywhere (the disk fills up midway
// or at the last byte, the close reports a lost write) leaves the old file
// byte for byte, with its mode, and nothing beside it; the question about
// keeping a partly copied file does not come up for it.
TEST_F(ThreadsACopy, AFailedCopyLeavesTheOldTargetWhole) {
  const std::string old = Pattern(150000, 90), fresh = Pattern(200000, 91);
  struct Case {
    const char* what;
    long long failAt;  // bytes written before the disk is full; -1 none
    bool failClose;
    ErrorDecision keep;
  } cases[] = {{"full midway, keep", 100000, false, edYes},
               {"full midway, no", 100000, false, edNo},
               {"full at once", 0, false, edYes},
               {"full at the last byte", 199999, false, edYes},
               {"lost at close", -1, true, edYes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.ClearCopyList(1);
    row = 0;
    t.File("dst/a.bin", old);
    ::chmod(Dst("a.bin").c_str(), 0640);
    Add("a.bin", &fresh);
    host.ReplaceAnswers = {rdYes};
    prompter.Asked.clear();
    prompter.KeepAnswer = c.keep;
    FailingIo io;
    io.WriteFailAt = c.failAt;
    io.WriteFailTimes = c.failAt >= 0 ? 1000 : 0;
    IoGuard guard(io);
    CopyFileHooks hooks;
    hooks.Close = [](int fd) {
      ::close(fd);
      errno = ENOSPC;
      return -1;
    };
    if (c.failClose) SetCopyFileHooks(&hooks);
    run.Run(opt);
    SetCopyFileHooks(nullptr);
    const std::string& r = run.Items()[0].Result;
    EXPECT_NE(r.find("Error 112"), std::string::npos) << r;
    EXPECT_EQ(r.find("PARTLY"), std::string::npos) << r;
    EXPECT_EQ(prompter.Count(qkKeepPartly), 0);
    EXPECT_TRUE(ReadAll(Dst("a.bin")) == old);
    struct stat d {};
    ASSERT_EQ(::stat(Dst("a.bin").c_str(), &d), 0);
    EXPECT_EQ(d.st_mode & 07777, 0640u);
    EXPECT_EQ(Strays(t.Path("dst"), {"a.bin"}), std::vector<std::string>{});
    EXPECT_EQ(run.ErrorCount(), 1);
    ExpectRingEmpty();
  }
}

// A replacement is flushed to disk before it is renamed over the old target;
// a flush or a rename that fails is an error that leaves the old target whole
// and no temporary file.
TEST_F(ThreadsACopy, AReplacementIsFlushedBeforeItsRename) {
  const std::string old = Pattern(150000, 93), fresh = Pattern(200000, 94);
  struct Case {
    const char* what;
    int fsyncErr, renameErr;
    const char* error;  // in the item's result; null: copied
  } cases[] = {
      {"no fault", 0, 0, nullptr},
      {"the flush fails", EIO, 0, "CloseWrite Error 23"},
      {"the rename fails", 0, EIO, "Error 23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.ClearCopyList(1);
    row = 0;
    t.File("dst/a.bin", old);
    Add("a.bin", &fresh);
    host.ReplaceAnswers = {rdYes};
    faultio::FlushRenameFaults io;
    io.FsyncErr = c.fsyncErr;
    io.RenameTo = "/dst/a.bin";
    io.RenameErr = c.renameErr;
    io.RenameFails = c.renameErr != 0 ? 1 : 0;
    {
      faultio::Installed installed(io);
      run.Run(opt);
    }
    const std::string& r = run.Items()[0].Result;
    if (c.error) {
      EXPECT_NE(r.find(c.error), std::string::npos) << r;
      EXPECT_TRUE(ReadAll(Dst("a.bin")) == old);
      EXPECT_EQ(run.ErrorCount(), 1);
    } else {
      EXPECT_EQ(r.rfind(" OK!", 0), 0u) << r;
      EXPECT_TRUE(ReadAll(Dst("a.bin")) == fresh);
      EXPECT_EQ(io.FlushedBeforeRename(), 1);
    }
    EXPECT_EQ(Strays(t.Path("dst"), {"a.bin"}), std::vector<std::string>{});
    ExpectRingEmpty();
  }
}

// Writes into the target folder that take no byte (some full network or
// FUSE mounts answer so); after 100 of them a distinct error (EROFS), so that
// a writer that keeps trying ends the test instead of hanging it.
struct ZeroWrites : ISystemIo {
  std::atomic<int> Calls{0};
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    if (faultio::PathOf(fd).find("/dst/") == std::string::npos)
      return ISystemIo::Write(fd, buf, count);
    if (++Calls > 100) {
      errno = EROFS;
      return -1;
    }
    return 0;
  }
};

// A write that takes no byte is a full disk, not a reason to write again; a
// new target is not left behind, an old one stays whole.
TEST_F(ThreadsACopy, AWriteTakingNoByteIsADiskFullError) {
  const std::string old = Pattern(5000, 95), fresh = Pattern(100000, 96);
  for (bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing" : "new");
    run.ClearCopyList(1);
    row = 0;
    std::filesystem::remove(Dst("a.bin"));
    if (replacing) t.File("dst/a.bin", old);
    Add("a.bin", &fresh);
    host.ReplaceAnswers = {rdYes};
    ZeroWrites io;
    {
      faultio::Installed installed(io);
      run.Run(opt);
    }
    const std::string& r = run.Items()[0].Result;
    EXPECT_NE(r.find("Write Error 112"), std::string::npos) << r;
    EXPECT_EQ(io.Calls.load(), 1);
    if (replacing) {
      EXPECT_TRUE(ReadAll(Dst("a.bin")) == old);
    } else {
      EXPECT_FALSE(Exists(Dst("a.bin")));
    }
    EXPECT_EQ(Strays(t.Path("dst"), {"a.bin"}), std::vector<std::string>{});
    ExpectRingEmpty();
  }
}

// A new target that fails leaves nothing behind unless the user keeps the
// part; a kept part stands under the target's name, and nothing else.
TEST_F(ThreadsACopy, AFailedNewTargetLeavesNoTemporaryFile) {
  const std::string fresh = Pattern(200000, 92);
  for (ErrorDecision keep : {edNo, edYes}) {
    SCOPED_TRACE(keep);
    std::filesystem::remove_all(t.Path("dst"));
    run.ClearCopyList(1);
    row = 0;
    Add("a.bin", &fresh);
    prompter.KeepAnswer = keep;
    FailingIo io;
    io.WriteFailAt = 100000;
    IoGuard guard(io);
    run.Run(opt);
    const std::vector<std::string> expected =
        keep == edYes ? std::vector<std::string>{"a.bin"} : std::vector<std::string>{};
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.Path("dst")))
      names.push_back(e.path().filename().string());
    EXPECT_EQ(names, expected);
    CheckTruth({Dst("a.bin")});
  }
}

// "Copy file attributes" carries the source's permission bits onto new and
// replaced targets alike; without it a replaced target keeps its own, and a
// write-protected one replaced after yes loses only its protection.
TEST_F(ThreadsACopy, CopyAttributesCarriesThePermissionBits) {
  struct Case {
    mode_t source;
    int target;  // the existing target's mode, -1 for none
    bool copyAttr;
    mode_t expected;
  } cases[] = {{0755, 0644, true, 0755},  {0600, 0644, true, 0600},  {0640, -1, true, 0640},
               {0444, 0644, true, 0444},  {0755, 0600, false, 0600}, {0600, 0664, false, 0664},
               {0600, 0444, false, 0644}, {0755, 0440, false, 0640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " onto " + std::to_string(c.target) +
                 (c.copyAttr ? " with" : " without"));
    run.ClearCopyList(1);
    row = 0;
    std::filesystem::remove(Dst("f"));
    if (c.target >= 0) {
      t.File("dst/f", "old");
      ::chmod(Dst("f").c_str(), static_cast<mode_t>(c.target));
    }
    std::string content = "new content";
    Add("f", &content);
    ::chmod(Src("f").c_str(), c.source);
    opt.CopyAttr = c.copyAttr;
    opt.OverWrite = true;
    host.ReplaceAnswers = {rdYes};  // to replacing a write-protected target
    run.Run(opt);
    struct stat d {};
    ASSERT_EQ(::stat(Dst("f").c_str(), &d), 0);
    EXPECT_EQ(d.st_mode & 07777, c.expected);
    EXPECT_EQ(ReadAll(Dst("f")), content);
    ::chmod(Src("f").c_str(), 0644);
  }
}

TEST_F(ThreadsACopy, EmptyFilesWhenExcluded) {
  std::string none;
  Add("empty", &none);
  opt.ZeroBytes = false;
  run.Run(opt);
  EXPECT_FALSE(Exists(Dst("empty")));
  EXPECT_EQ(run.Items()[0].Result,
            std::string("\\cf3 ") + kNotProcessed + "[ Copying of empty files disabled ]\\cf1");
}

TEST_F(ThreadsACopy, AttributesOnlyLeavesTheContent) {
  std::string n = Pattern(100, 75);
  Add("a", &n);
  FcTempTree::SetTime(Src("a"), 1400000000, 0);
  t.File("dst/a", "target content");
  opt.AttributesOnly = true;
  run.Run(opt);
  EXPECT_EQ(ReadAll(Dst("a")), "target content");
  struct stat d {};
  ::stat(Dst("a").c_str(), &d);
  EXPECT_EQ(d.st_mtim.tv_sec, 1400000000);
  const std::string& r = run.Items()[0].Result;
  EXPECT_EQ(r.rfind(" OK! FileDate: ", 0), 0u) << r;
  ExpectRingEmpty();
}

TEST_F(ThreadsACopy, SameVolumePauseAndABlockSizeChange) {
  std::vector<std::string> targets;
  for (int i = 0; i < 4; ++i) {
    std::string c = Pattern(300000 + i, 80 + i);
    Add("f" + std::to_string(i), &c);
    targets.push_back(Dst("f" + std::to_string(i)));
  }
  opt.SameVolume = true;
  int pumps = 0;
  host.OnPump = [&] {
    ++pumps;
    if (pumps == 5) run.SetPaused(true);
    if (pumps == 8) run.SetPaused(false);
    if (pumps == 12) run.ChangeBufferSize(3);
    if (pumps == 40) run.SetSameVolume(false);
  };
  run.Run(opt);
  EXPECT_EQ(run.Ring()->BlockSize(), 262144);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(run.Items()[i].Result.rfind(" OK!", 0), 0u) << run.Items()[i].Result;
  CheckTruth(targets);
  ExpectRingEmpty();
}

TEST_F(ThreadsACopy, ATargetFolderThatCannotBeMade) {
  std::string n = Pattern(100, 76);
  t.File("dst/blocker", "a file where a folder should be");
  t.File("src/blocker/x", n);
  run.AddCopyItem(t.Path("src/blocker/"), "x", t.Path("dst/blocker/"), "x", 0, 100);
  run.Run(opt);
  EXPECT_NE(run.Items()[0].Result.find("CreateDir Error"), std::string::npos)
      << run.Items()[0].Result;
  EXPECT_EQ(run.ErrorCount(), 1);
  ExpectRingEmpty();
}

}  // namespace

namespace {

// The window reads the ring's counters while both threads change them: they
// stay within the ring, and end at zero.
TEST_F(ThreadsACopy, RingCountersStayInRangeWhileTheWindowReadsThem) {
  std::vector<std::string> targets;
  for (int i = 0; i < 60; ++i) {
    std::string c = Pattern(static_cast<std::size_t>(i) * 9000, 90 + i);
    Add("d" + std::to_string(i % 3) + "/f" + std::to_string(i), &c);
    targets.push_back(Dst("d" + std::to_string(i % 3) + "/f" + std::to_string(i)));
  }
  opt.BufferCount = 2;
  int worst = 0;
  host.OnPump = [&] {
    const CopyRing* r = run.Ring();
    if (!r) return;
    int filled = r->FilledCount.load(), items = r->ItemsInRing.load();
    if (filled < 0 || filled > r->Slots() || items < 0 || items > r->Slots()) ++worst;
  };
  run.Run(opt);
  EXPECT_EQ(worst, 0);
  EXPECT_EQ(run.Ring()->CopiedOk.load(), 60);
  EXPECT_EQ(run.Ring()->WriterFiles.load(), 60);
  CheckTruth(targets);
  ExpectRingEmpty();
}

}  // namespace

namespace {

// Same-volume mode lets the reader fill the whole ring before the writer
// runs, so the failed item's slots fill the ring: all of them must be
// drained, and the next file must get its own data.
TEST_F(ThreadsACopy, AFailedItemIsDrainedFromAFullRing) {
  std::string a = Pattern(6 * 32768, 100), b = Pattern(40000, 101);
  Add("a", &a);
  Add("b", &b);
  opt.SameVolume = true;
  FailingIo io;
  io.WriteFailAt = 0;
  IoGuard guard(io);
  run.Run(opt);
  EXPECT_NE(run.Items()[0].Result.find("Write Error 112"), std::string::npos);
  EXPECT_EQ(run.Items()[1].Result.rfind(" OK!", 0), 0u) << run.Items()[1].Result;
  EXPECT_TRUE(host.Messages.empty());
  CheckTruth({Dst("a"), Dst("b")});
  ExpectRingEmpty();
}

}  // namespace

namespace {

// A source that shrinks while it is copied ends before its size: a read
// error, never a whole file.
TEST_F(ThreadsACopy, ASourceThatEndsEarlyIsNotReportedWhole) {
  std::string a = Pattern(100000, 110);
  Add("a", &a);
  FailingIo io;
  io.ReadEofAt = 70000;
  IoGuard guard(io);
  prompter.KeepAnswer = edYes;
  run.Run(opt);
  const std::string& r = run.Items()[0].Result;
  EXPECT_NE(r.find("PARTLY processed (65536 from 100000 Bytes): [Read Error 38"), std::string::npos)
      << r;
  // The question about the partial file names the file that could not be read.
  ASSERT_EQ(prompter.Count(qkKeepPartly), 1);
  for (const ErrorQuestion& q : prompter.Asked) {
    if (q.Kind == qkKeepPartly) {
      EXPECT_EQ(q.FileName, Src("a"));
    }
  }
  EXPECT_EQ(run.ReadErrors(), -1);
  CheckTruth({Dst("a")});
  ExpectRingEmpty();
}

}  // namespace

namespace {

// A target that is the source itself (one folder on both sides, or a hard
// link) is refused before it is opened for writing: truncating it would
// destroy the source while it is being read.
TEST_F(ThreadsACopy, ATargetThatIsTheSourceItselfIsLeftWhole) {
  std::string a = Pattern(1000000, 120), b = Pattern(500000, 121);
  t.File("src/a", a);
  t.File("src/b", b);
  t.File("dst/x", "");  // the folder for the hard link
  ASSERT_EQ(::link(Src("b").c_str(), Dst("b").c_str()), 0);
  run.AddCopyItem(t.Path("src/"), "a", t.Path("src/"), "a", 0, 1000000, 1000000);
  run.AddCopyItem(t.Path("src/"), "b", t.Path("dst/"), "b", 1, 500000, 500000);
  host.ReplaceAnswers = {rdYesAll};
  prompter.KeepAnswer = edNo;
  run.Run(opt);
  EXPECT_TRUE(ReadAll(Src("a")) == a) << "the source was changed";
  EXPECT_TRUE(ReadAll(Src("b")) == b) << "the source was changed";
  for (const CopyEntry& item : run.Items())
    EXPECT_NE(item.Result.find("OpenWrite Error 32"), std::string::npos) << item.Result;
  EXPECT_EQ(run.WriteErrors(), 2);
  ExpectRingEmpty();
}

// A replaced target that had other hard links: the rename puts a new file
// in place, the other names keep the old content, and the result says so
// for that file only.
TEST_F(ThreadsACopy, AReplacedTargetWithHardLinksSaysTheyKeepTheOldContent) {
  t.File("src/a", "new a");
  t.File("src/b", "new b");
  t.File("dst/a", "old a");
  t.File("dst/b", "old b");
  t.Folder("other");
  ASSERT_EQ(::link(Dst("a").c_str(), t.Path("other/a").c_str()), 0);
  run.AddCopyItem(t.Path("src/"), "a", t.Path("dst/"), "a", 0, 5, 5);
  run.AddCopyItem(t.Path("src/"), "b", t.Path("dst/"), "b", 1, 5, 5);
  opt.OverWrite = true;
  opt.GenLog = true;
  run.Run(opt);
  EXPECT_EQ(ReadAll(Dst("a")), "new a");
  EXPECT_EQ(ReadAll(t.Path("other/a")), "old a");
  const std::string note = "the replaced file had 1 more hard link(s): they keep the old content";
  EXPECT_NE(run.Items()[0].Result.find(note), std::string::npos) << run.Items()[0].Result;
  EXPECT_EQ(run.Items()[1].Result.find("hard link"), std::string::npos) << run.Items()[1].Result;
  EXPECT_NE(ReadAll(logs.LogFileName(LogChannels::CopyLog)).find(note), std::string::npos);
  ExpectRingEmpty();
}

// Links copied by the run alone (no window): a source link arrives as a
// link, a dangling one too and with a log line; onto a link to a file the
// file it points to is replaced beside itself; below the target root no
// folder is made through a link.
TEST_F(ThreadsACopy, LinksArriveAsLinksAndNothingIsWrittenBelowALinkToAFolder) {
  t.File("victim/v.txt", "victim");
  t.File("victimfile", "old");
  t.File("src/plain", "plain new");
  t.File("src/sub/deep", "deep new");
  t.Folder("dst");
  std::filesystem::create_symlink("nowhere", Src("dangling"));
  std::filesystem::create_symlink("../victim", Dst("sub"));
  std::filesystem::create_symlink("../victimfile", Dst("plain"));
  run.TargetRoots = {t.Path("dst")};
  run.AddCopyItem(t.Path("src/"), "dangling", t.Path("dst/"), "dangling", 0, 7, -1);
  run.AddCopyItem(t.Path("src/"), "plain", t.Path("dst/"), "plain", 1, 9, 3);
  run.AddCopyItem(t.Path("src/sub/"), "deep", t.Path("dst/sub/"), "deep", 2, 8, -1);
  opt.OverWrite = true;
  opt.GenLog = true;
  run.Run(opt);
  EXPECT_EQ(std::filesystem::read_symlink(Dst("dangling")).string(), "nowhere");
  EXPECT_EQ(run.Items()[0].Result.rfind(" OK! Symbolic link", 0), 0u) << run.Items()[0].Result;
  EXPECT_EQ(std::filesystem::read_symlink(Dst("plain")).string(), "../victimfile");
  EXPECT_EQ(ReadAll(t.Path("victimfile")), "plain new");
  EXPECT_NE(run.Items()[1].Result.find("the file it points to was replaced"), std::string::npos)
      << run.Items()[1].Result;
  EXPECT_FALSE(Exists(t.Path("victim/deep")));
  EXPECT_EQ(run.Items()[2].Result.rfind(" OK!", 0), std::string::npos);
  EXPECT_NE(ReadAll(logs.LogFileName(LogChannels::CopyLog)).find("Copy " + Src("dangling")),
            std::string::npos);
  // Nothing but the temporary files' absence: no stray names beside them.
  for (const char* folder : {"dst", "victim", ""})
    for (const auto& e : std::filesystem::directory_iterator(t.Path(folder)))
      EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
  ExpectRingEmpty();
}

}  // namespace

namespace {

std::string ReadAt(int dir, const std::string& name) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// Trees deeper than one path reaches: the copy reads there, makes the
// missing target folders, writes a new target and replaces an old one.
TEST_F(ThreadsACopy, CopiesBetweenTreesDeeperThanAPath) {
  const std::string name(100, 'd');
  constexpr int depth = 45;
  const std::string content = Pattern(100000, 130), newer = Pattern(70000, 131);
  const int src = ::open(t.Folder("src").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int srcDeep = deeptree::MakeChain(src, name, depth);
  ::close(src);
  ASSERT_GE(srcDeep, 0);
  ASSERT_TRUE(deeptree::WriteAt(srcDeep, "f.bin", content));
  std::string rel;
  for (int i = 0; i < depth; ++i) rel += name + "/";
  ASSERT_GT(t.Path("dst/" + rel).size(), std::size_t{PATH_MAX});
  run.AddCopyItem(t.Path("src/") + rel, "f.bin", t.Path("dst/") + rel, "f.bin", 0,
                  static_cast<std::int64_t>(content.size()), -1);
  run.Run(opt);
  EXPECT_EQ(run.Items()[0].Result.rfind(" OK!", 0), 0u) << run.Items()[0].Result;
  const int dst = ::open(t.Path("dst").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int dstDeep = deeptree::MakeChain(dst, name, depth);
  ::close(dst);
  ASSERT_GE(dstDeep, 0);
  EXPECT_TRUE(ReadAt(dstDeep, "f.bin") == content);

  ASSERT_TRUE(deeptree::WriteAt(srcDeep, "f.bin", newer));
  run.ClearCopyList(1);
  run.AddCopyItem(t.Path("src/") + rel, "f.bin", t.Path("dst/") + rel, "f.bin", 0,
                  static_cast<std::int64_t>(newer.size()),
                  static_cast<std::int64_t>(content.size()));
  host.ReplaceAnswers = {rdYes};
  run.Run(opt);
  EXPECT_EQ(run.Items()[0].Result.rfind(" OK!", 0), 0u) << run.Items()[0].Result;
  EXPECT_TRUE(ReadAt(dstDeep, "f.bin") == newer);
  ::close(srcDeep);
  ::close(dstDeep);
  deeptree::RemoveTree(t.Path("src"));
  deeptree::RemoveTree(t.Path("dst"));
}

}  // namespace
