/*
 * Check looks at the clock every kClockStride units of work, and CheckClock runs the hooks at most
 * once per interval.
 */
#include "engines/compare/DiffPoll.h"

void RunPoll::Start(std::chrono::milliseconds interval) {
  Interval_ = interval;
  Work_ = 0;
  NextClock_ = interval.count() == 0 ? 0 : kClockStride;
  Last_ = std::chrono::steady_clock::now();
  HasProgress_ = false;
  Progress_ = 0;
}

void RunPoll::CheckClock(const ProgressHook& progress, const PollHook& poll) {
  // A zero interval makes every Check read the clock and run the hooks.
  NextClock_ = Interval_.count() == 0 ? Work_ : Work_ + kClockStride;
  const auto now = std::chrono::steady_clock::now();
  if (now - Last_ < Interval_) return;
  Last_ = now;
  if (HasProgress_ && progress) {
    HasProgress_ = false;
    progress(Progress_);
  }
  if (poll) poll();
}
