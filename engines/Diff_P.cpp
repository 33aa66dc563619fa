/*
 * Computes a byte-level edit script between two buffers using a stack of jobs. Each job trims its
 * common head and tail and emits additions or deletions when one side is empty. Otherwise it runs
 * a two-way diagonal search that stops where a forward and a backward path meet, and splits the
 * job there. Jobs are popped last in, first out, so records reach Out_ in increasing order of A.
 * Busy_ allows one run at a time, Aborted_ ends the job loop and any search, and Poll_ paces the
 * progress and poll hooks; Fwd_ and Bwd_ are shared by all jobs and refilled for each search.
 */
#include "engines/Diff_P.h"

#include <algorithm>

TDiffP Diff_P;

// Wrapper over the global instance; returns false when that instance is busy or the run is
// aborted.
bool DiffBytes(const uint8_t* A, const uint8_t* B, int32_t LenA, int32_t LenB) {
  return Diff_P.DiffBytes(A, B, LenA, LenB);
}

namespace {
// One above the smallest int32, so F(k - 1) + 1 in Forward cannot overflow while a neighbouring
// diagonal is still unset.
constexpr int32_t kMinusInf = static_cast<int32_t>(0x80000001u);
constexpr int32_t kPlusInf = 0x7FFFFFFF;
constexpr int32_t kReportEvery = 1024;  // cycles between two progress reports
}  // namespace

void TDiffP::Clear() {
  Out_.Clear();
  Jobs_.clear();
}

// Setting the flag also sets Aborted_, so the job loop and a running Search stop at their next
// check.
void TDiffP::SetTooManyDifferences(bool Flag) {
  TooMany_.store(Flag, std::memory_order_relaxed);
  if (Flag) Aborted_.store(true, std::memory_order_relaxed);
}

bool TDiffP::PollAborted() {
  Poll_.Check(OnProgress, OnPoll);
  return Aborted_.load(std::memory_order_relaxed);
}

// The first record switches progress from the search depth p to the record count, which ends
// Search's depth reports.
void TDiffP::Emit(int32_t X, int32_t Count, TEditKind Kind) {
  Out_.Emit(X, Count, Kind);
  if (OnProgress) {
    Reporting_ = false;
    Poll_.SetProgress(static_cast<int>(Out_.Records.size()));
  }
}

bool TDiffP::DiffBytes(const uint8_t* A, const uint8_t* B, int32_t LenA, int32_t LenB) {
  bool expected = false;
  // A call while another run holds Busy_ returns false at once and leaves that run's records and
  // arrays untouched.
  if (!Busy_.compare_exchange_strong(expected, true)) return false;
  Highest_ = 0;
  Aborted_.store(false, std::memory_order_relaxed);
  TooMany_.store(false, std::memory_order_relaxed);
  Reporting_ = true;
  Clear();
  Out_.SetBytes(A, B);
  A_ = A;
  B_ = B;
  Out_.Reserve(static_cast<size_t>(LenA) + LenB);
  // Work arrays with room for every diagonal a cycle of any job can reach.
  Center_ = LenA + LenB + 4;
  Fwd_.assign(2 * static_cast<size_t>(Center_) + 1, 0);
  Bwd_.assign(Fwd_.size(), 0);
  Poll_.Start(PollInterval);
  Jobs_.reserve(1024);
  Jobs_.push_back({0, 0, LenA, LenB});
  while (!Aborted_.load(std::memory_order_relaxed) && !Jobs_.empty()) {
    const TDiffJob j = Jobs_.back();
    Jobs_.pop_back();
    Poll_.AddWork(16);
    if (PollAborted()) break;
    ProcessJob(j);
  }
  // The partial records are kept here; only the return value tells the caller the script is
  // incomplete.
  if (Aborted_.load(std::memory_order_relaxed)) {
    Busy_.store(false);
    return false;
  }
  // A deletion ending one job paired with an addition starting the next can
  // hold the same byte on both sides: such a row is equal.
  for (TEditRecord& r : Out_.Records) {
    if (r.Kind == ekModified && r.ValueA == r.ValueB) {
      r.Kind = ekEqual;
      --Out_.Counters.Modified;
      ++Out_.Counters.Equal;
    }
  }
  // Closes the script with one equal run from the position the output has reached up to the last
  // byte of A.
  Out_.Emit(Out_.IndexA(), LenA - 1 - Out_.IndexA(), ekEqual);
  Busy_.store(false);
  return true;
}

bool TDiffP::ProcessJob(TDiffJob j) {
  // Example: A "abc", B "axc": the head loop moves both starts to 1, the tail loop leaves LenA =
  // LenB = 1, so the job emits one deletion and one addition at index 1.
  while (j.LenA > 0 && j.LenB > 0 && A_[j.StartA] == B_[j.StartB])
    ++j.StartA, ++j.StartB, --j.LenA, --j.LenB;
  while (j.LenA > 0 && j.LenB > 0 && A_[j.StartA + j.LenA - 1] == B_[j.StartB + j.LenB - 1])
    --j.LenA, --j.LenB;
  if (j.LenA == 0) return Emit(j.StartA, j.LenB, ekAdded), true;
  if (j.LenB == 0) return Emit(j.StartA, j.LenA, ekDeleted), true;
  if (j.LenA == 1 && j.LenB == 1) {
    Emit(j.StartA, 1, ekDeleted);
    Emit(j.StartA, 1, ekAdded);
    return true;
  }
  return Search(j);
}

bool TDiffP::Forward(const TDiffJob& j, int32_t k) {
  // Diagonal k is y - x and F holds the furthest y reached forward, -1 meaning before the first
  // byte; the step takes whichever neighbour diagonal reaches further, then follows equal bytes.
  int32_t y = std::max(F(k - 1) + 1, F(k + 1));
  int32_t x = y - k;
  const int32_t y0 = y;
  const uint8_t* a = A_ + j.StartA;
  const uint8_t* b = B_ + j.StartB;
  while (x < j.LenA - 1 && y < j.LenB - 1 && a[x + 1] == b[y + 1]) ++x, ++y;
  Poll_.AddWork(1 + static_cast<uint64_t>(y - y0));
  F(k) = y;
  // The forward path has reached or passed the backward one on this diagonal, so the job splits
  // after (x, y).
  return y >= Bw(k) && SplitAt(j, x, y);
}

bool TDiffP::Backward(const TDiffJob& j, int32_t k) {
  // Mirror of Forward: Bw holds the lowest y reached backward, and the path slides down while the
  // bytes at x and y agree.
  int32_t y = std::min(Bw(k - 1), Bw(k + 1) - 1);
  int32_t x = y - k;
  const int32_t y0 = y;
  const uint8_t* a = A_ + j.StartA;
  const uint8_t* b = B_ + j.StartB;
  while (x >= 0 && y >= 0 && a[x] == b[y]) --x, --y;
  Poll_.AddWork(1 + static_cast<uint64_t>(y0 - y));
  Bw(k) = y;
  return y <= F(k) && SplitAt(j, x, y);
}

bool TDiffP::SplitAt(const TDiffJob& j, int32_t x, int32_t y) {
  // Right part first, so the left part is processed first.
  Jobs_.push_back({j.StartA + x + 1, j.StartB + y + 1, j.LenA - x - 1, j.LenB - y - 1});
  Jobs_.push_back({j.StartA, j.StartB, x + 1, y + 1});
  return true;
}

bool TDiffP::Search(const TDiffJob& j) {
  const int32_t N = j.LenA, M = j.LenB;
  const int32_t Delta = M - N;
  // The job's diagonals run from -N to M; one more on each side is filled because every step reads
  // k - 1 and k + 1.
  std::fill(&F(-(N + 1)), &F(M + 1) + 1, kMinusInf);
  std::fill(&Bw(-(N + 1)), &Bw(M + 1) + 1, kPlusInf);
  Poll_.AddWork(static_cast<uint64_t>(N) + M);
  // Seeds the forward path on diagonal 0 at (-1, -1); the backward seed makes diagonal Delta start
  // at (N - 1, M - 1).
  F(1) = -1;
  Bw(Delta + 1) = M;
  for (int32_t p = 0;; ++p) {
    // The two searches always meet before p passes N + M; should they not,
    // the job ends as deletions and additions instead of reading past the
    // work arrays.
    if (p > N + M + 1) {
      Emit(j.StartA, N, ekDeleted);
      Emit(j.StartA + N, M, ekAdded);
      return true;
    }
    // Reported only before the first record and only when p beats the deepest depth seen, so the
    // bar never moves back.
    if (Reporting_ && p % kReportEvery == 0 && p > Highest_) {
      Highest_ = p;
      Poll_.SetProgress(p);
    }
    // Each pass widens the band by one diagonal on each side and ends with the diagonals the two
    // paths aim at: Delta forward and 0 backward.
    if (Delta >= 0) {
      for (int32_t k = -p; k <= Delta - 1; ++k)
        if (Forward(j, k)) return true;
      for (int32_t k = Delta + p; k >= Delta + 1; --k)
        if (Forward(j, k)) return true;
      for (int32_t k = Delta + p; k >= 1; --k)
        if (Backward(j, k)) return true;
      for (int32_t k = -p; k <= -1; ++k)
        if (Backward(j, k)) return true;
    } else {
      for (int32_t k = p; k >= Delta + 1; --k)
        if (Forward(j, k)) return true;
      for (int32_t k = Delta - p; k <= Delta - 1; ++k)
        if (Forward(j, k)) return true;
      for (int32_t k = Delta - p; k <= -1; ++k)
        if (Backward(j, k)) return true;
      for (int32_t k = p; k >= 1; --k)
        if (Backward(j, k)) return true;
    }
    if (Forward(j, Delta)) return true;
    if (Backward(j, 0)) return true;
    if (PollAborted()) return false;
  }
}
