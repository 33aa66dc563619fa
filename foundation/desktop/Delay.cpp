/*
 * Two kinds of wait share one mutex-guarded state. On the GUI thread a nested QEventLoop runs
 * until a precise single-shot timer or a queued quit ends it; elsewhere a condition variable waits
 * for a deadline or a change of AbortCount. AbortDelay reaches both kinds, and Running counts each
 * wait in progress for DelayRunning.
 */
#include "foundation/desktop/Delay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

struct DelayState {
  std::mutex Mutex;
  std::condition_variable Wake;    // waits off the GUI thread
  // A blocking wait remembers this value at its start and ends once it differs, so an abort that
  // came before the wait began leaves it alone.
  std::uint64_t AbortCount = 0;    // changes with every AbortDelay
  std::vector<QEventLoop*> Loops;  // waits on the GUI thread
  int Running = 0;
};

DelayState& State() {
  static DelayState state;
  return state;
}

void WaitWithEvents(int milliseconds) {
  DelayState& s = State();
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  {
    std::lock_guard lock(s.Mutex);
    // The loop is registered before the timer starts, so an abort that arrives during exec reaches
    // it.
    s.Loops.push_back(&loop);
    ++s.Running;
  }
  deadline.start(milliseconds);
  loop.exec();
  std::lock_guard lock(s.Mutex);
  s.Loops.erase(std::find(s.Loops.begin(), s.Loops.end(), &loop));
  --s.Running;
}

void WaitBlocking(int milliseconds) {
  DelayState& s = State();
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock lock(s.Mutex);
  const std::uint64_t startCount = s.AbortCount;
  ++s.Running;
  // The predicate ignores spurious wakeups; the wait returns at the deadline or after any later
  // AbortDelay.
  s.Wake.wait_until(lock, until, [&] { return s.AbortCount != startCount; });
  --s.Running;
}

}  // namespace

bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void Delay(int milliseconds) {
  if (milliseconds <= 0) return;
  if (OnGuiThread())
    WaitWithEvents(milliseconds);
  else
    WaitBlocking(milliseconds);
}

void AbortDelay() {
  DelayState& s = State();
  {
    std::lock_guard lock(s.Mutex);
    ++s.AbortCount;
    // Posted, so it is safe from any thread; a loop that ends first takes its
    // pending quit with it when it is destroyed.
    for (QEventLoop* loop : s.Loops)
      QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
  }
  s.Wake.notify_all();
}

bool DelayRunning() {
  DelayState& s = State();
  std::lock_guard lock(s.Mutex);
  return s.Running > 0;
}
