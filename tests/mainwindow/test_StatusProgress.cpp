/*
 * Checks ProgressRun's percent steps and StatusWindowProtocol's timing of the status window.
 * FakeView counts every call the protocol makes, and Fixture drives the protocol with a clock that
 * the tests move forward by hand before each TimerTick. The window appears only once a status has
 * stayed up for 800 ms and no error dialog is visible; ShowStatus("") ends the status and hides
 * the window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mainwindow/StatusProgress.h"

namespace {

using namespace std::chrono_literals;

struct FakeView : IStatusView {
  std::vector<std::string> messages;
  std::vector<int> percents;
  int shows = 0, hides = 0, pumps = 0;
  bool lastBar = false;
  bool errorDialog = false;
  void SetMessage(const std::string& t) override { messages.push_back(t); }
  void SetPercent(int p, bool) override { percents.push_back(p); }
  void ShowWindow(bool bar) override {
    ++shows;
    lastBar = bar;
  }
  void HideWindow() override { ++hides; }
  bool ErrorDialogVisible() const override { return errorDialog; }
  void PumpMessages() override { ++pumps; }
};

struct Fixture {
  FakeView view;
  std::chrono::steady_clock::time_point now{};
  // The clock lambda returns now, so status must be built after now; members are built in
  // declaration order.
  StatusWindowProtocol status{view, [this] { return now; }};
};

}  // namespace

TEST(ProgressRun, PercentTable) {
  struct Case {
    int64_t total;
    std::vector<int64_t> steps;
    std::vector<int> expected;  // -1: unchanged
  } cases[] = {
      {200, {1, 2, 3, 100, 199, 200, 200}, {-1, 1, 2, 50, 100, -1, -1}},  // 0.5 rounds to even
      {3, {1, 2, 3}, {33, 67, 100}},
      {0, {0, 10, 1000}, {-1, -1, -1}},  // total 0: always 0 %, never ends
      {10, {25, 5}, {100, -1}},          // past the end: 100, and the run stops
      {1000, {-5, 995}, {-1, 100}},      // negative positions count as 0
  };
  for (const Case& c : cases) {
    ProgressRun run;
    run.StartProgress(c.total);
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(run.StepProgress(c.steps[i]), c.expected[i])
          << "total " << c.total << " step " << i;
  }
}

TEST(ProgressRun, EndsAtHundredUntilRestarted) {
  ProgressRun run;
  run.StartProgress(100);
  EXPECT_EQ(run.StepProgress(99), 99);
  // Reaching 100 ends the run; later steps return -1 until StartProgress starts a new one.
  EXPECT_EQ(run.StepProgress(100), 100);
  EXPECT_FALSE(run.ProgressActive());
  EXPECT_EQ(run.StepProgress(50), -1);
  run.StartProgress(100);
  EXPECT_EQ(run.StepProgress(50), 50);
}

TEST(StatusProtocol, ShortWorkNeverShowsTheWindow) {
  Fixture f;
  f.status.ShowStatus("Comparing both files");
  // At 799 ms the window is not yet due; the empty status then ends the status without adding a
  // message.
  f.now += 799ms;
  f.status.TimerTick();
  f.status.ShowStatus("");
  f.now += 5s;
  f.status.TimerTick();
  EXPECT_EQ(f.view.shows, 0);
  EXPECT_EQ(f.view.messages.back(), "Comparing both files");
}

TEST(StatusProtocol, ShownAfterDelayWithBarAsRequested) {
  Fixture f;
  f.status.ShowProgressBar = true;
  f.status.ShowStatus("Loading left file: /a");
  f.now += 800ms;
  f.status.TimerTick();
  EXPECT_EQ(f.view.shows, 1);
  EXPECT_TRUE(f.view.lastBar);
  f.status.ShowStatus("");
  // Ending the status hides the window and clears ShowProgressBar, so the next status starts
  // without a bar.
  EXPECT_EQ(f.view.hides, 1);
  EXPECT_FALSE(f.status.ShowProgressBar);
}

TEST(StatusProtocol, ProgressShowsTheBarEvenWhenNotAskedForAtFirst) {
  Fixture f;
  f.status.ShowStatus("Comparing both files");
  // Starting progress asks for the bar, even though ShowProgressBar was not set.
  f.status.StartProgress(100);
  f.now += 800ms;
  f.status.TimerTick();
  EXPECT_EQ(f.view.shows, 1);
  EXPECT_TRUE(f.view.lastBar);
  f.status.ShowStatus("");
  f.status.ShowStatus("Saving left file: /a");  // no progress: no bar
  f.now += 800ms;
  f.status.TimerTick();
  EXPECT_FALSE(f.view.lastBar);
}

TEST(StatusProtocol, WaitsForTheErrorDialogToClose) {
  Fixture f;
  f.status.ShowStatus("Loading");
  f.view.errorDialog = true;
  f.now += 800ms;
  f.status.TimerTick();
  EXPECT_EQ(f.view.shows, 0);
  f.view.errorDialog = false;
  f.now += 400ms;
  f.status.TimerTick();
  // Blocked at 800 ms by the error dialog, the window is not shown at 1200 ms and appears at 1600
  // ms.
  EXPECT_EQ(f.view.shows, 0);  // next try is one period after the blocked one
  f.now += 400ms;
  f.status.TimerTick();
  EXPECT_EQ(f.view.shows, 1);
}

TEST(StatusProtocol, ProgressStepsPumpAndReport) {
  Fixture f;
  f.status.ShowStatus("Comparing both files");
  f.status.StartProgress(4);
  f.status.StepProgress(1);
  f.status.StepProgress(1);
  f.status.StepProgress(4);
  f.status.StepProgress(4);  // run ended: no pump, no change
  // The 0 is reported before any step; the repeated step 1 still pumps but reports no percent,
  // which gives three pumps for three reports.
  EXPECT_EQ(f.view.percents, (std::vector<int>{0, 25, 100}));
  EXPECT_EQ(f.view.pumps, 3);
}
