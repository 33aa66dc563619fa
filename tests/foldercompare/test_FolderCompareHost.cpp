// What the run tells its window for the live display: which files are read
// for their content, where the compare stands, and when it waits for the
// user, whose time is no compare time.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "FcTempTree.h"
#include "foldercompare/FolderCompareRun.h"
#include "foundation/view/ViewModel.h"

namespace {

// Answers every question with yes; the user takes 5 s for each.
class SlowYes : public IErrorPrompter {
 public:
  explicit SlowYes(std::int64_t& now) : Now_(now) {}
  ErrorDecision Ask(const ErrorQuestion&) override {
    Now_ += 5000;
    ++Asked;
    return edYes;
  }
  int Asked = 0;

 private:
  std::int64_t& Now_;
};

// The left file "b" fails its first read.
class FailOnce : public IBlockReader {
 public:
  int Open(const std::string& p, bool n, bool s, int& e) override {
    const int fd = SystemBlockReader().Open(p, n, s, e);
    if (p.size() > 2 && p.compare(p.size() - 2, 2, "/b") == 0 && p.find("/L/") != p.npos)
      FailFd_ = fd;
    return fd;
  }
  bool Read(int h, std::int64_t o, char* b, int n, int& g, int& e) override {
    if (h == FailFd_ && !Failed_) {
      Failed_ = true;
      e = 23;
      return false;
    }
    return SystemBlockReader().Read(h, o, b, n, g, e);
  }
  void Close(int h) override { SystemBlockReader().Close(h); }

 private:
  int FailFd_ = -1;
  bool Failed_ = false;
};

struct Host : IFolderCompareHost {
  std::int64_t* Now = nullptr;
  FolderCompareRun* Run = nullptr;
  std::vector<bool> Paused;
  std::multiset<std::string> Started;
  int Ended = 0;
  int Waits = 0;
  std::string FolderL, FolderR;  // seen while "e" is read

  void ContentStarted(const std::string& name) override {
    EXPECT_EQ(Started.size(), static_cast<std::size_t>(Ended));  // one at a time
    Started.insert(name);
    *Now += 100;  // reading a file takes time
    if (name == "c") Run->SetPaused(true);
    if (name == "a") {
      // A window of the caller's own.
      Run->PauseClock();
      *Now += 7000;
      Run->ResumeClock();
    }
    if (name == "e") {
      FolderL = Run->CurrentFolderL();
      FolderR = Run->CurrentFolderR();
    }
  }
  void ContentEnded() override { ++Ended; }
  void RunPaused(bool paused) override { Paused.push_back(paused); }
  void PauseWait() override {
    *Now += 1000;
    if (++Waits == 3) Run->SetPaused(false);
  }
};

TEST(CmpRunHost, ContentFilesPausesAndTheCompareTime) {
  FcTempTree t;
  for (const char* n : {"a", "b", "c", "s/e"}) {
    t.File(std::string("L/") + n, "12345");
    t.File(std::string("R/") + n, "12345");
  }
  t.File("L/d", "xy");  // sizes differ: no content read
  t.File("R/d", "xyz");
  ProgramSettings settings;
  settings.FolderContentLevel = 8;
  settings.FolderIncludeSubfolders = true;
  std::int64_t now = 0;
  SlowYes prompter(now);
  RetryPolicy retry(
      prompter, [](int) {}, [](int) { return 0; });
  retry.SetSettings({5, 0, 0, true});
  LogChannels logs(t.Path("log"));
  Host host;
  host.Now = &now;
  FailOnce reader;
  FolderCompareRun run(settings, retry, logs, host, reader);
  host.Run = &run;
  run.SetTickSource([&now] { return now; });
  EXPECT_EQ(run.CurrentFolderL(), "");
  EXPECT_EQ(run.CurrentFolderR(), "");
  FolderCompareOptions opt;
  opt.FolderL = t.Path("L");
  opt.FolderR = t.Path("R");
  ASSERT_TRUE(run.CompareFolders(opt));

  EXPECT_EQ(host.Started, (std::multiset<std::string>{"a", "b", "c", "e"}));
  EXPECT_EQ(host.Ended, 4);
  EXPECT_EQ(host.FolderL, t.Path("L/s") + "/");
  EXPECT_EQ(host.FolderR, t.Path("R/s") + "/");
  // The question about "b" and the Pause during "c": each a pair of calls.
  EXPECT_EQ(prompter.Asked, 1);
  EXPECT_EQ(host.Paused, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(host.Waits, 3);
  // Four files read for 100 ms each; the question, the pause and the
  // caller's window are left out.
  EXPECT_EQ(run.CompareTimeMs(), 400);
  EXPECT_EQ(run.Counters().Errors, 0);
}

}  // namespace
