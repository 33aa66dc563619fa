// The iterative diff engine for byte sequences (the enhanced binary compare):
// a bidirectional O(NP) search that splits each sub-problem at the first
// overlap and keeps the pending parts on a job stack instead of recursing.
// It is not always minimal. It delivers the same edit records as MyersDiff.
//
// Bounds that keep every input fast (none changes a result below it):
// - the engine counts its work in units: one per diagonal step, one per byte
//   pair a snake compares, one per diagonal set up, one per byte stripped
//   from a job's ends and 16 per job. A cycle sets up only the diagonals it
//   reads, so a job with a few differences costs what its cycles touch, not
//   its whole length;
// - below WorkBudget units (kDefaultWorkBudget = 1e8, 0.2 to 0.5 s here; two
//   256 KiB files with a few thousand scattered differing bytes stay far
//   below it) the records are exactly those of the bidirectional search;
// - past it the job being searched and every pending job are aligned
//   coarsely, in order: long common stretches found through 8-byte grams
//   that occur once on each side (ByteAnchors.h) are kept equal; a gap
//   between them of at most kSmallJob bytes (both sides together) is
//   searched exactly, a longer one is its deletions then its additions
//   (paired into modified rows; equal bytes that end up opposite each other
//   are equal rows). Once the run's work passes CoarseWorkBudget (default
//   twice WorkBudget) nothing more is searched: every gap left is deletions
//   and additions. Any pair of 256 KiB inputs thus ends within about 2e8
//   units plus a few per byte (well under a second here). Exact() tells
//   which kind of alignment the last run gave.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engines/compare/DiffPoll.h"
#include "engines/compare/DiffRecords.h"

struct DiffJob {
  int32_t StartA = 0;
  int32_t StartB = 0;
  int32_t LenA = 0;
  int32_t LenB = 0;
};

class ByteDiff {
 public:
  static constexpr uint64_t kDefaultWorkBudget = 100'000'000ULL;
  // Gaps of the coarse alignment up to this size (both sides) are searched.
  static constexpr int32_t kSmallJob = 2048;

  // True when a result was produced; false when a run is already in progress
  // or the run was aborted (the records emitted so far then stay until Clear).
  bool DiffBytes(const uint8_t* A, const uint8_t* B, int32_t LenA, int32_t LenB);

  int32_t ResultCount() const { return static_cast<int32_t>(Out_.Records.size()); }
  void GetResult(int32_t Index, EditRecord& R) const { R = Out_.Records[Index]; }
  const std::vector<EditRecord>& Results() const { return Out_.Records; }
  void GetCounters(DiffCounters& C) const { C = Out_.Counters; }
  DiffCounters& Counters() { return Out_.Counters; }
  void Clear();
  void Abort() { Aborted_.store(true, std::memory_order_relaxed); }
  bool Aborted() const { return Aborted_.load(std::memory_order_relaxed); }
  // The time limit of the binary compare ends a run this way; true also aborts.
  void SetTooManyDifferences(bool Flag);
  bool TooManyDifferences() const { return TooMany_.load(std::memory_order_relaxed); }
  bool Busy() const { return Busy_.load(std::memory_order_relaxed); }
  // The last run stayed within WorkBudget: its records are the exact search's.
  bool Exact() const { return Exact_; }
  // The work units of the last run.
  uint64_t Work() const { return Poll_.Work(); }

  ProgressHook OnProgress;  // cycle values and record counts, at most once per PollInterval
  PollHook OnPoll;          // a window pumps its messages (and its time-limit timer) here
  std::chrono::milliseconds PollInterval = RunPoll::kDefaultInterval;
  uint64_t WorkBudget = kDefaultWorkBudget;
  // The limit of the whole run's work past which the coarse alignment stops
  // searching; 0 means twice WorkBudget.
  uint64_t CoarseWorkBudget = 0;

 private:
  enum class SearchEnd { Split, Aborted, OverBudget };

  void ProcessJob(DiffJob j);
  void CoarseJob(const DiffJob& j);
  bool AnchorSplit(const DiffJob& j);
  void DeleteThenAdd(const DiffJob& j);
  SearchEnd Search(const DiffJob& j, uint64_t limit);
  int Cycle(const DiffJob& j, int32_t p, uint64_t limit);
  bool SplitAt(const DiffJob& j, int32_t x, int32_t y);
  void SetUp(int32_t k);
  void Emit(int32_t X, int32_t Count, EditKind Kind);
  bool PollAborted();
  void EqualPairsToEqual();
  uint64_t CoarseLimit() const { return CoarseWorkBudget ? CoarseWorkBudget : 2 * WorkBudget; }
  int32_t& F(int32_t k) { return Fwd_[k + Center_]; }
  int32_t& Bw(int32_t k) { return Bwd_[k + Center_]; }

  EditEmitter Out_;
  std::vector<DiffJob> Jobs_;
  std::vector<int32_t> Fwd_, Bwd_;
  int32_t Center_ = 0;
  const uint8_t* A_ = nullptr;
  const uint8_t* B_ = nullptr;
  RunPoll Poll_;
  bool Reporting_ = true;
  bool Exact_ = true;
  bool Coarse_ = false;  // past the work budget: the rest is aligned coarsely
  int Highest_ = 0;
  std::atomic<bool> Busy_{false};
  std::atomic<bool> Aborted_{false};
  std::atomic<bool> TooMany_{false};
};
