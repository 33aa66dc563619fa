// The iterative diff engine for byte sequences (the enhanced binary compare):
// a bidirectional O(NP) search that splits each sub-problem at the first
// overlap and keeps the pending parts on a job stack instead of recursing.
// It is not always minimal. It delivers the same edit records as Diff_New.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engines/DiffPoll.h"
#include "engines/DiffRecords.h"

struct TDiffJob {
  int32_t StartA = 0;
  int32_t StartB = 0;
  int32_t LenA = 0;
  int32_t LenB = 0;
};

class TDiffP {
 public:
  // True when a result was produced; false when a run is already in progress
  // or the run was aborted (the records emitted so far then stay until Clear).
  bool DiffBytes(const uint8_t* A, const uint8_t* B, int32_t LenA, int32_t LenB);

  int32_t ResultCount() const { return static_cast<int32_t>(Out_.Records.size()); }
  void GetResult(int32_t Index, TEditRecord& R) const { R = Out_.Records[Index]; }
  const std::vector<TEditRecord>& Results() const { return Out_.Records; }
  void GetCounters(TDiffCounters& C) const { C = Out_.Counters; }
  TDiffCounters& Counters() { return Out_.Counters; }
  void Clear();
  void Abort() { Aborted_.store(true, std::memory_order_relaxed); }
  bool Aborted() const { return Aborted_.load(std::memory_order_relaxed); }
  // The time limit of the binary compare ends a run this way; true also aborts.
  void SetTooManyDifferences(bool Flag);
  bool TooManyDifferences() const { return TooMany_.load(std::memory_order_relaxed); }
  bool Busy() const { return Busy_.load(std::memory_order_relaxed); }

  TProgressHook OnProgress;  // cycle values and record counts, at most once per PollInterval
  TPollHook OnPoll;          // a window pumps its messages (and its time-limit timer) here
  std::chrono::milliseconds PollInterval = TRunPoll::kDefaultInterval;

 private:
  bool ProcessJob(TDiffJob j);
  bool Search(const TDiffJob& j);
  bool Forward(const TDiffJob& j, int32_t k);
  bool Backward(const TDiffJob& j, int32_t k);
  bool SplitAt(const TDiffJob& j, int32_t x, int32_t y);
  void Emit(int32_t X, int32_t Count, TEditKind Kind);
  bool PollAborted();
  int32_t& F(int32_t k) { return Fwd_[k + Center_]; }
  int32_t& Bw(int32_t k) { return Bwd_[k + Center_]; }

  TEditEmitter Out_;
  std::vector<TDiffJob> Jobs_;
  std::vector<int32_t> Fwd_, Bwd_;
  int32_t Center_ = 0;
  const uint8_t* A_ = nullptr;
  const uint8_t* B_ = nullptr;
  TRunPoll Poll_;
  bool Reporting_ = true;
  int Highest_ = 0;
  std::atomic<bool> Busy_{false};
  std::atomic<bool> Aborted_{false};
  std::atomic<bool> TooMany_{false};
};

extern TDiffP Diff_P;

bool DiffBytes(const uint8_t* A, const uint8_t* B, int32_t LenA, int32_t LenB);
