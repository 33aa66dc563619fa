// The run and its pre-scan thread together, as the dialog drives them: the
// window's thread reads the counters while the walk goes on, cancels while
// it waits, and starts a new pre-scan while one runs.
#include <gtest/gtest.h>

#include "FcTempTree.h"
#include "foldercompare/CompFolder.h"
#include "foundation/FCData.h"
#include "foundation/ffFileInfo.h"

namespace {

class NoPrompt : public IErrorPrompter {
 public:
  TErrorDecision Ask(const TErrorQuestion&) override { return edNo; }
};

// A host that polls like the dialog's display timer.
struct PollingHost : ICmpFolderHost {
  const TPreScanFlags* Flags = nullptr;
  int MaxSeen = 0;
  void WaitWhileRunning(const std::atomic<bool>& running) override {
    while (running) {
      if (Flags) MaxSeen = std::max(MaxSeen, Flags->FileCount.load());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

class ThreadsCompFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTimeTolerance(2);
    for (int i = 0; i < 300; ++i) {
      std::string rel = "d" + std::to_string(i % 30) + "/f" + std::to_string(i);
      t.File("L/" + rel, "abc", 1000000);
      t.File("R/" + rel, i % 50 == 0 ? "abd" : "abc", 1000000);
    }
    settings.FCContent = 8;
  }
  TCmpFolderOptions Options() const {
    TCmpFolderOptions o;
    o.FolderL = t.Path("L");
    o.FolderR = t.Path("R");
    return o;
  }
  FcTempTree t;
  TSettings settings;
  NoPrompt prompter;
};

TEST_F(ThreadsCompFolder, RunWhileTheWindowReadsTheCounters) {
  TRetryPolicy retry(
      prompter, [](int) {}, [](int) { return 0; });
  TLogChannels logs(t.Path("log"));
  PollingHost host;
  TCmpFolderRun run(settings, retry, logs, host);
  host.Flags = &run.PreScanFlags();
  ASSERT_TRUE(run.CompareFolders(Options()));
  EXPECT_LE(host.MaxSeen, 300);
  EXPECT_EQ(run.Counters().FilesL, 300);
  EXPECT_EQ(run.Counters().Diffs, 6);
  EXPECT_EQ(CmpFolderState, cfsIdle);
}

TEST_F(ThreadsCompFolder, CancelWhileWaitingAndRestartsWhileRunning) {
  TRetryPolicy retry(
      prompter, [](int) {}, [](int) { return 0; });
  TLogChannels logs(t.Path("log"));
  PollingHost host;
  TCmpFolderRun run(settings, retry, logs, host);
  // The options change while the walk goes on: each start stops the last.
  CmpFolderState = cfsWaiting;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(run.StartPreScan(Options()));
  // Cancel while waiting for Start: the walk ends, nothing is compared.
  run.Cancel();
  EXPECT_EQ(CmpFolderState, cfsIdle);
  run.WaitForPreScan();
  EXPECT_FALSE(run.PreScanRunning());
  // A new session after it.
  CmpFolderState = cfsWaiting;
  ASSERT_TRUE(run.StartPreScan(Options()));
  ASSERT_TRUE(run.Start());
  run.Run();
  EXPECT_EQ(run.Counters().FilesL, 300);
  EXPECT_EQ(EntryCount, 300 + 30);
}

}  // namespace
