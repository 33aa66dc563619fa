/*
 * Tests Delay, which waits a number of milliseconds, and AbortDelay, which ends waits that are
 * running. On the GUI thread a wait processes pending events, so timers firing during it can start
 * a nested Delay or call AbortDelay. On a worker thread it is a plain blocking wait. DelayRunning
 * reports whether any Delay is in progress, and the fixture checks after each test that none is
 * left.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/desktop/Delay.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough that a Delay which was not aborted is unmistakable.
constexpr int kLong = 60000;
// Half of kLong: a wait that was not aborted fails this bound, while slow machines still pass.
constexpr auto kAborted = std::chrono::seconds(30);

class DelayTest : public ::testing::Test {
 protected:
  // Queued calls and timers need a QCoreApplication. A static one is made once for the suite and
  // lives until the program exits.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_Delay";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
  void TearDown() override { EXPECT_FALSE(DelayRunning()); }
};

// Waits (without the event loop) until some Delay runs.
void WaitUntilDelayRuns() {
  while (!DelayRunning()) std::this_thread::sleep_for(milliseconds(2));
}

}  // namespace

// A zero or negative wait returns without running the queued call. Only the 20 ms wait dispatches
// it.
TEST_F(DelayTest, ZeroReturnsAtOnceWithoutProcessingEvents) {
  bool ran = false;
  QMetaObject::invokeMethod(
      qApp, [&] { ran = true; }, Qt::QueuedConnection);
  Delay(0);
  Delay(-5);
  EXPECT_FALSE(ran);
  Delay(20);  // a real wait processes what is pending
  EXPECT_TRUE(ran);
}

TEST_F(DelayTest, WaitsItsTimeWhenNotAborted) {
  AbortDelay();  // before the Delay: no effect on it
  auto start = Clock::now();
  Delay(30);
  EXPECT_GE(Clock::now() - start, milliseconds(30));
}

// The first timer starts an inner Delay inside the outer one. The second, at 30 ms, aborts, and
// both waits must return.
TEST_F(DelayTest, AbortEndsTwoNestedDelays) {
  bool innerDone = false, outerDone = false, sawRunning = false;
  QTimer::singleShot(0, [&] {
    Delay(kLong);
    innerDone = true;
  });
  QTimer::singleShot(30, [&] {
    sawRunning = DelayRunning();
    AbortDelay();
  });
  auto start = Clock::now();
  Delay(kLong);
  outerDone = true;
  EXPECT_LT(Clock::now() - start, kAborted);
  EXPECT_TRUE(sawRunning);
  EXPECT_TRUE(innerDone);
  EXPECT_TRUE(outerDone);
}

// AbortDelay is called here from a thread other than the GUI thread.
TEST_F(DelayTest, AbortFromAnotherThreadEndsGuiDelay) {
  std::thread aborter([] {
    WaitUntilDelayRuns();
    AbortDelay();
  });
  auto start = Clock::now();
  Delay(kLong);
  EXPECT_LT(Clock::now() - start, kAborted);
  aborter.join();
}

// The worker's Delay is already running before the GUI Delay starts, so the one abort must end
// both.
TEST_F(DelayTest, GuiAndWorkerDelaysAtOnceBothEnd) {
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    Delay(kLong);  // off the GUI thread: a plain blocking wait
    workerDone = true;
  });
  WaitUntilDelayRuns();
  QTimer::singleShot(30, [] { AbortDelay(); });
  auto start = Clock::now();
  Delay(kLong);
  worker.join();
  EXPECT_LT(Clock::now() - start, kAborted);
  EXPECT_TRUE(workerDone);
}

TEST_F(DelayTest, WorkerDelayWaitsItsTime) {
  std::thread worker([] {
    auto start = Clock::now();
    Delay(25);
    EXPECT_GE(Clock::now() - start, milliseconds(25));
  });
  worker.join();
}
