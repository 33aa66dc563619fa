// A request to stop one binary compare run. Whoever runs a compare owns one,
// clears it before the run and passes it with the call; the compare only
// reads it. The request may come while the compare pumps the window's
// messages (the status window's cancel button, the time-limit timer).
#pragma once

#include <atomic>

// Why a run was stopped.
enum class CompareStop : int { None, User, TooMany };

class CompareCancel {
 public:
  void Clear() { Stop_.store(CompareStop::None); }
  // The time limit (TooMany) wins over a stop by the user: its message is the
  // one shown, whichever came first.
  void Request(CompareStop why) {
    if (why == CompareStop::TooMany) {
      Stop_.store(why);
      return;
    }
    CompareStop none = CompareStop::None;
    Stop_.compare_exchange_strong(none, why);
  }
  bool Requested() const { return Stop_.load() != CompareStop::None; }
  CompareStop Reason() const { return Stop_.load(); }

 private:
  std::atomic<CompareStop> Stop_{CompareStop::None};
};
