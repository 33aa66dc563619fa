/*
 * Computes the numbers behind a running compare's statistics and the texts built from them.
 * CompareClock reads time through its injected tick source, nests pauses and freezes time while
 * paused, so that paused time never counts. The two progress meters report a percent only when it
 * changes, and TimeEstimator averages a ring of five projections. DisplayTicker counts timer ticks
 * into slow updates and the Skip countdown. The rate helpers divide in an order that cannot
 * overflow int64.
 */
#include "foldercompare/CompareStatistics.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "foundation/text/NumFormat.h"

int64_t SteadyTickMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- CompareClock

int64_t CompareClock::Now() const { return Paused() ? PauseTick_ : Ticks_(); }

void CompareClock::Start() {
  Accumulated_ = 0;
  // Cleared before StartPair so that Now reads the live ticks rather than a PauseTick_ left from
  // an earlier run.
  PauseDepth_ = 0;
  StartPair();
}

void CompareClock::StartPair() {
  StartTick_ = Now();
  PairRunning_ = true;
}

void CompareClock::FinishPair() {
  if (!PairRunning_) return;
  // While paused, Now is the pause tick, so a pair finished during a pause does not count the
  // paused time.
  Accumulated_ += Now() - StartTick_;
  PairRunning_ = false;
}

void CompareClock::Pause() {
  // Only the outermost Pause records the tick; nested ones just deepen the count.
  if (PauseDepth_++ == 0) PauseTick_ = Ticks_();
}

void CompareClock::Resume() {
  // An unmatched Resume is ignored, so the depth never goes negative.
  if (PauseDepth_ == 0) return;
  // Moves the pair's start on by the pause length: a pair started at 1000, paused from 1500 to
  // 2500, shows 1000 ms at 3000, not 2000.
  if (--PauseDepth_ == 0) StartTick_ += Ticks_() - PauseTick_;
}

int64_t CompareClock::PairElapsedMs() const {
  int64_t ms = PairRunning_ ? Now() - StartTick_ : 0;
  // Never less than 1, also when no pair runs.
  return ms < 1 ? 1 : ms;
}

int64_t CompareClock::ElapsedMs() const {
  int64_t ms = Accumulated_ + (PairRunning_ ? Now() - StartTick_ : 0);
  return ms < 1 ? 1 : ms;
}

// ---- progress

namespace {
// Truncates after clamping, so 99.7 gives 99; FileProgressMeter rounds before it calls this.
int ClampPercent(double p) {
  if (!(p > 0)) return 0;  // also NaN
  return p >= 100 ? 100 : static_cast<int>(p);
}
}  // namespace

void FileProgressMeter::Start(int64_t total) {
  // A total of 0 or less leaves the scale 0, so every step computes 0 and no change is ever
  // reported.
  Scale_ = total > 0 ? 100.0 / static_cast<double>(total) : 0;
  Last_ = 0;
  Active_ = true;
}

std::optional<int> FileProgressMeter::Step(int64_t position) {
  if (!Active_) return std::nullopt;
  // Example: total 2000 and position 995 give 49.75, rounded to 50.
  int percent = ClampPercent(std::round(static_cast<double>(position) * Scale_));
  if (percent == Last_) return std::nullopt;
  Last_ = percent;
  // Reaching 100 ends the meter until the next Start.
  if (percent == 100) Active_ = false;
  return percent;
}

void TotalProgressMeter::Start(int64_t total) {
  Total_ = total;
  Position_ = 0;
  Last_ = 0;
}

std::optional<int> TotalProgressMeter::Step(int64_t position) {
  Position_ = position;
  // In whole numbers: a position at the total is 100 %, never 99.99...
  int percent = 0;
  if (Total_ > 0 && position > 0) {
    // The 128-bit product keeps position × 100 from overflowing near the int64 limit; position 999
    // of 1000 gives 99, and 1000 gives 100.
    const __int128 p = static_cast<__int128>(position) * 100 / Total_;
    percent = p >= 100 ? 100 : static_cast<int>(p);
  }
  if (percent == Last_) return std::nullopt;
  Last_ = percent;
  return percent;
}

// ---- estimates

void TimeEstimator::Reset() {
  Ring_.fill(0);
  Fill_ = 0;
}

std::optional<TimeEstimate> TimeEstimator::Update(int64_t elapsedMs, int64_t position,
                                                  int64_t total, bool final) {
  if (final) return TimeEstimate{0, elapsedMs};
  // Nothing done yet gives no projection and no division by zero.
  if (position <= 0) return std::nullopt;
  double done = static_cast<double>(position);
  double left = static_cast<double>(total > position ? total - position : 0);
  // Projects the run's total as elapsed × total / done: 10 s for 250 of 1000 gives 10000 × (1 +
  // 750/250) = 40000 ms.
  double projected = static_cast<double>(elapsedMs) * (1.0 + left / done);
  // Each entry is capped at a fifth of the int64 limit, so the sum of the five cannot overflow.
  constexpr double kMax = static_cast<double>(std::numeric_limits<int64_t>::max() / RingSize);
  Ring_[Fill_ % RingSize] = static_cast<int64_t>(projected < kMax ? projected : kMax);
  // True from the fifth update on, when Fill_ is 4 as the fifth entry is written.
  bool show = Fill_ >= RingSize - 1;
  // The count stops at the int limit, so it never overflows.
  if (Fill_ < std::numeric_limits<int>::max()) ++Fill_;
  if (!show) return std::nullopt;
  int64_t sum = 0;
  for (int64_t v : Ring_) sum += v;
  TimeEstimate e;
  e.TotalMs = sum / RingSize;
  // A projection below the elapsed time leaves 0 remaining rather than a negative figure.
  e.RemainingMs = e.TotalMs > elapsedMs ? e.TotalMs - elapsedMs : 0;
  return e;
}

// ---- ticks

void DisplayTicker::Reset(int period) {
  // Periods below 1 are taken as 1, which makes every tick a slow update.
  Period_ = period < 1 ? 1 : period;
  Ticks_ = 0;
  SkipCountdown_ = 0;
}

bool DisplayTicker::Tick() {
  // With period 2, the first tick gives false and the second gives true and starts over.
  if (++Ticks_ < Period_) return false;
  Ticks_ = 0;
  return true;
}

bool DisplayTicker::CountDownSkip() {
  if (SkipCountdown_ <= 0) return false;
  // True only on the step from 1 to 0; at 0, as before any StartFile, it stays false.
  return --SkipCountdown_ == 0;
}

// ---- rates

int64_t RatePerSec(int64_t amount, int64_t elapsedMs) {
  if (amount <= 0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (elapsedMs < 1) elapsedMs = 1;
  // An elapsed time too long to multiply by 1000 is divided down to whole seconds first.
  if (elapsedMs > kMax / 1000) return amount / (elapsedMs / 1000);
  // Exact when the product fits: 5000 in 2000 ms gives 2500.
  if (amount <= kMax / 1000) return amount * 1000 / elapsedMs;
  // Large amounts: divide first; the rate is far beyond what a display needs
  // to be exact in its last digits.
  int64_t whole = amount / elapsedMs;
  // The remainder is below elapsedMs, which is at most kMax/1000 here, so remainder × 1000 fits.
  return whole > kMax / 1000 ? kMax : whole * 1000 + (amount % elapsedMs) * 1000 / elapsedMs;
}

int64_t AverageFileSize(int64_t bytes, int64_t files) { return files > 0 ? bytes / files : 0; }

// ---- texts

std::string DurationText(int64_t ms) {
  // Negative times count as 0, and the seconds are clamped to the uint32 range that SecondsToHMS
  // takes.
  int64_t sec = ms > 0 ? ms / 1000 : 0;
  constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
  return SecondsToHMS(static_cast<uint32_t>(sec < kMax ? sec : kMax));
}

std::string ByteRateText(int64_t bytesPerSec) { return SizeToStr(bytesPerSec) + "/sec"; }

std::string FileRateText(int64_t filesPerSec) { return std::to_string(filesPerSec) + " Files/sec"; }

std::string AverageSizeText(int64_t bytes, int64_t files) {
  return files > 0 ? SizeToStr(AverageFileSize(bytes, files)) : "0B";
}

std::string PreScanTotalText(int64_t bytes) {
  NumFormat f;
  f.Mode = 5;
  f.Prefix = " (";
  f.Suffix = " Bytes)";
  return FormatInt64Ex(f, bytes);
}
