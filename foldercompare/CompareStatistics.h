// The arithmetic behind the folder compare's live statistics: compare time
// that leaves out pauses and dialogs, the two progress bars in percent, the
// remaining and total time estimates and the rates. No display: the dialog
// turns the numbers into texts. Time comes from an injected millisecond clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Milliseconds of a monotonic clock.
using TickSource = std::function<int64_t()>;
int64_t SteadyTickMs();

// Compare time of a run. Time spent in a pause (the Pause button, an error
// dialog, a message box) does not count.
class CompareClock {
 public:
  explicit CompareClock(TickSource ticks = SteadyTickMs) : Ticks_(std::move(ticks)) {}

  // Starts a run: nothing accumulated, not paused.
  void Start();
  // Starts the timing of one folder pair; the run's time goes on.
  void StartPair();
  // Adds the pair's time to the run's time.
  void FinishPair();
  // Pauses nest: only the outermost Resume counts the clock on again.
  void Pause();
  void Resume();
  bool Paused() const { return PauseDepth_ > 0; }

  // Time of the current pair, at least 1 ms.
  int64_t PairElapsedMs() const;
  // Time of the run (finished pairs and the current one), at least 1 ms.
  int64_t ElapsedMs() const;

 private:
  int64_t Now() const;
  TickSource Ticks_;
  int64_t StartTick_ = 0;
  int64_t PauseTick_ = 0;
  int64_t Accumulated_ = 0;
  int PauseDepth_ = 0;
  bool PairRunning_ = false;
};

// Progress of the current file: percent 0..100, rounded.
class FileProgressMeter {
 public:
  void Start(int64_t total);
  // The new percent when it changed since the last step, else nothing. At
  // 100 the progress ends; later steps report nothing.
  std::optional<int> Step(int64_t position);
  bool Active() const { return Active_; }
  int Percent() const { return Last_; }

 private:
  double Scale_ = 0;
  int Last_ = 0;
  bool Active_ = false;
};

// Progress of the whole run: percent 0..100, cut down to whole numbers.
class TotalProgressMeter {
 public:
  void Start(int64_t total);
  // The new percent when it changed since the last step, else nothing.
  std::optional<int> Step(int64_t position);
  void Complete() { Last_ = 100; }
  int64_t Total() const { return Total_; }
  int64_t Position() const { return Position_; }
  int Percent() const { return Last_; }

 private:
  int64_t Total_ = 0;
  int64_t Position_ = 0;
  int Last_ = 0;
};

struct TimeEstimate {
  int64_t RemainingMs = 0;
  int64_t TotalMs = 0;
};

// Remaining and total time from the share of the run done so far. The
// estimate is the average of the last five projections and is shown only
// once five have been taken, so early jumps stay hidden.
class TimeEstimator {
 public:
  static constexpr int RingSize = 5;
  void Reset();
  // One slow update. Nothing to show yet: empty. The final update gives the
  // exact figures: total = elapsed, remaining 0.
  std::optional<TimeEstimate> Update(int64_t elapsedMs, int64_t position, int64_t total,
                                     bool final);

 private:
  std::array<int64_t, RingSize> Ring_{};
  int Fill_ = 0;
};

// The running display's tick counting: every Period-th tick is a slow update
// (elapsed time, estimates, rates), and the Skip button appears once a file
// has taken SkipDelay slow updates. Before the first file nothing counts.
class DisplayTicker {
 public:
  static constexpr int RunningPeriod = 2;  // ticks of 100 ms
  static constexpr int SkipDelay = 8;      // slow updates

  void Reset(int period = RunningPeriod);
  // One timer tick; true when it is a slow update.
  bool Tick();
  // A new file starts its countdown.
  void StartFile() { SkipCountdown_ = SkipDelay; }
  // Counts one slow update down; true exactly when the countdown runs out.
  bool CountDownSkip();
  // True when the current file's countdown has run out.
  bool SkipShown() const { return SkipCountdown_ <= 0; }

 private:
  int Period_ = RunningPeriod;
  int Ticks_ = 0;
  int SkipCountdown_ = 0;
};

// amount per second over elapsedMs (taken as at least 1 ms), saturating.
int64_t RatePerSec(int64_t amount, int64_t elapsedMs);
// The average file size of a pre-scan; 0 when no file was found.
int64_t AverageFileSize(int64_t bytes, int64_t files);

// Texts of the statistics (sizes in the units the number texts are set to).
// " 00h:01m:05s"; beyond 100 hours ">99h:59m:59s".
std::string DurationText(int64_t ms);
// "1.50 MiB/sec", "0 Bytes/sec".
std::string ByteRateText(int64_t bytesPerSec);
// "12 Files/sec".
std::string FileRateText(int64_t filesPerSec);
// The pre-scan's average file size: "0B" when no file was found.
std::string AverageSizeText(int64_t bytes, int64_t files);
// The pre-scan's total: the size text, with the exact byte count in
// parentheses from 1 KiB on: "1.50 MiB (1.572.864 Bytes)".
std::string PreScanTotalText(int64_t bytes);
