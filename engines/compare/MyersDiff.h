// The recursive diff engine: a shortest-edit alignment of two sequences (bytes
// or 32-bit integers) by the divide-and-conquer middle-snake method of Myers'
// O(ND) algorithm, delivered as one edit record per aligned row.
//
// Bounds that keep every input fast (none changes a result below it):
// - the engine counts its work (diagonals visited, snake steps, work-array
//   set-up). Below WorkBudget units (kDefaultWorkBudget = 5e7, about 0.1 s:
//   a minimal diff with up to about 10,000 differing lines) the records are
//   exactly those of the method above. A pair whose differences alone need
//   more (estimated from the elements with no equal on the other side, which
//   are all edits) goes straight to the fallback alignment of DiffFallback.h;
//   a run that passes the budget anyway starts again with it. The fallback
//   sets aside the elements with no equal on the other side and caps the cost
//   of each split: its alignment is valid and usually minimal, but not always
//   the same as the exact one. Exact() tells which one the last run gave;
// - the sub-problems live on an explicit stack, so no input exhausts the
//   machine stack; work arrays are sized per run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engines/compare/DiffPoll.h"
#include "engines/compare/DiffRecords.h"

class MyersDiff {
 public:
  // Roughly the work of a minimal diff with 10,000 differing lines; ordinary
  // file pairs stay far below it.
  static constexpr uint64_t kDefaultWorkBudget = 50'000'000ULL;

  // True when a result was produced; false when a run is already in progress,
  // the run was aborted (no records then) or an internal error ended it.
  bool DiffChars(const uint8_t* A, const uint8_t* B, int32_t LenA, int32_t LenB);
  bool DiffInts(const uint32_t* A, const uint32_t* B, int32_t LenA, int32_t LenB);

  int32_t ResultCount() const { return static_cast<int32_t>(Out_.Records.size()); }
  void GetResult(int32_t Index, EditRecord& R) const { R = Out_.Records[Index]; }
  const std::vector<EditRecord>& Results() const { return Out_.Records; }
  void GetCounters(DiffCounters& C) const { C = Out_.Counters; }
  // The counters of the last run; the text compare overwrites them with its recount.
  DiffCounters& Counters() { return Out_.Counters; }
  void Clear();
  // Ends a run at its next poll; an abort between runs has no effect.
  void Abort() { Aborted_.store(true, std::memory_order_relaxed); }
  // Forgets an abort asked for before a run: one asked from here on ends
  // the next run at once.
  void ClearAbort() { Aborted_.store(false, std::memory_order_relaxed); }

  bool Busy() const { return Busy_.load(std::memory_order_relaxed); }
  bool Aborted() const { return Aborted_.load(std::memory_order_relaxed); }
  // The last run stayed within the work budget: its alignment is minimal.
  bool Exact() const { return Exact_; }
  // Set when a run ended on an internal error ("Error in RecursiveDiffInt()").
  const std::string& ErrorText() const { return ErrorText_; }

  ProgressHook OnProgress;  // record counts and D values, at most once per PollInterval
  PollHook OnPoll;          // a window pumps its messages here; the batch mode sets none
  std::chrono::milliseconds PollInterval = RunPoll::kDefaultInterval;
  uint64_t WorkBudget = kDefaultWorkBudget;

  // Used by the engine's internals.
  struct RunState;

 private:
  template <class T>
  bool Run(const T* A, const T* B, int32_t LenA, int32_t LenB);

  EditEmitter Out_;
  std::atomic<bool> Busy_{false};
  std::atomic<bool> Aborted_{false};
  bool Exact_ = true;
  std::string ErrorText_;
};
