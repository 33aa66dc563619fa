// Progress and abort polling of a long engine run. The engines count their
// work and look at the clock only every few thousand units; the hooks run at
// most once per interval (50 ms), whatever the engine's own progress counters
// say. Nothing here pumps messages: a window installs a hook that does, the
// batch mode installs none.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

using ProgressHook = std::function<void(int)>;
using PollHook = std::function<void()>;

class RunPoll {
 public:
  static constexpr std::chrono::milliseconds kDefaultInterval{50};
  // Work units between two looks at the clock (about a tenth of a millisecond).
  static constexpr uint64_t kClockStride = 1 << 16;

  void Start(std::chrono::milliseconds interval);
  void AddWork(uint64_t units) { Work_ += units; }
  uint64_t Work() const { return Work_; }
  // The value the progress hook gets at the next poll.
  void SetProgress(int value) {
    Progress_ = value;
    HasProgress_ = true;
  }
  // Calls the hooks when the interval has passed since the last poll.
  void Check(const ProgressHook& progress, const PollHook& poll) {
    if (Work_ >= NextClock_) CheckClock(progress, poll);
  }

 private:
  void CheckClock(const ProgressHook& progress, const PollHook& poll);

  uint64_t Work_ = 0;
  uint64_t NextClock_ = 0;
  std::chrono::milliseconds Interval_{kDefaultInterval};
  std::chrono::steady_clock::time_point Last_{};
  int Progress_ = 0;
  bool HasProgress_ = false;
};
