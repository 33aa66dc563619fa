#include "engines/compare/ByteDiff.h"

#include <algorithm>

#include "engines/compare/ByteAnchors.h"

namespace {
constexpr int32_t kMinusInf = static_cast<int32_t>(0x80000001u);
constexpr int32_t kPlusInf = 0x7FFFFFFF;
constexpr int32_t kReportEvery = 1024;  // cycles between two progress reports
constexpr uint64_t kJobWork = 16;       // work units of taking a job
constexpr int kCycleGoOn = 0, kCycleSplit = 1, kCycleOverBudget = 2;

// The steps of one job's cycle, on local copies of what they read. Diagonal
// k = y - x; a forward value is the last B index consumed from the front, a
// backward value the last B index not yet consumed from the back.
struct Stepper {
  const uint8_t* a;  // the job's bytes
  const uint8_t* b;
  int32_t* f;  // the work arrays at diagonal 0
  int32_t* bw;
  int32_t n, m;
  uint64_t Work, Limit;
  int32_t X = 0, Y = 0;  // the point of an overlap

  // Forward steps on count diagonals from k on, k moving by Dk. The value
  // just made is the neighbour of the next step: it stays in a register.
  template <int Dk>
  int Forward(int32_t k, int32_t count) {
    int32_t last = f[k - Dk];
    for (; count > 0; --count, k += Dk) {
      int32_t y = Dk > 0 ? std::max(last + 1, f[k + 1]) : std::max(f[k - 1] + 1, last);
      int32_t x = y - k;
      const int32_t y0 = y;
      while (x < n - 1 && y < m - 1 && a[x + 1] == b[y + 1]) ++x, ++y;
      Work += 1 + static_cast<uint64_t>(y - y0);
      f[k] = last = y;
      if (y >= bw[k]) return X = x, Y = y, kCycleSplit;
      if (Work > Limit) return kCycleOverBudget;
    }
    return kCycleGoOn;
  }
  // Backward steps on count diagonals from k on, k moving by Dk.
  template <int Dk>
  int Backward(int32_t k, int32_t count) {
    int32_t last = bw[k - Dk];
    for (; count > 0; --count, k += Dk) {
      int32_t y = Dk > 0 ? std::min(last, bw[k + 1] - 1) : std::min(bw[k - 1], last - 1);
      int32_t x = y - k;
      const int32_t y0 = y;
      while (x >= 0 && y >= 0 && a[x] == b[y]) --x, --y;
      Work += 1 + static_cast<uint64_t>(y0 - y);
      bw[k] = last = y;
      if (y <= f[k]) return X = x, Y = y, kCycleSplit;
      if (Work > Limit) return kCycleOverBudget;
    }
    return kCycleGoOn;
  }
};
}  // namespace

void ByteDiff::Clear() {
  Out_.Clear();
  Jobs_.clear();
}

void ByteDiff::SetTooManyDifferences(bool Flag) {
  TooMany_.store(Flag, std::memory_order_relaxed);
  if (Flag) Aborted_.store(true, std::memory_order_relaxed);
}

bool ByteDiff::PollAborted() {
  Poll_.Check(OnProgress, OnPoll);
  return Aborted_.load(std::memory_order_relaxed);
}

void ByteDiff::Emit(int32_t X, int32_t Count, EditKind Kind) {
  Out_.Emit(X, Count, Kind);
  if (OnProgress) {
    Reporting_ = false;
    Poll_.SetProgress(static_cast<int>(Out_.Records.size()));
  }
}

bool ByteDiff::DiffBytes(const uint8_t* A, const uint8_t* B, int32_t LenA, int32_t LenB) {
  bool expected = false;
  if (!Busy_.compare_exchange_strong(expected, true)) return false;
  Highest_ = 0;
  Aborted_.store(false, std::memory_order_relaxed);
  TooMany_.store(false, std::memory_order_relaxed);
  Reporting_ = true;
  Exact_ = true;
  Coarse_ = false;
  Clear();
  Out_.SetBytes(A, B);
  A_ = A;
  B_ = B;
  Out_.Reserve(static_cast<size_t>(LenA) + LenB);
  // Room for the diagonals -(N+1)..M+1 of any job; a cycle sets up only the
  // ones it reads.
  Center_ = LenA + 2;
  Fwd_.resize(static_cast<size_t>(LenA) + LenB + 5);
  Bwd_.resize(Fwd_.size());
  Poll_.Start(PollInterval);
  Jobs_.reserve(1024);
  Jobs_.push_back({0, 0, LenA, LenB});
  while (!Aborted_.load(std::memory_order_relaxed) && !Jobs_.empty()) {
    const DiffJob j = Jobs_.back();
    Jobs_.pop_back();
    Poll_.AddWork(kJobWork);
    if (PollAborted()) break;
    ProcessJob(j);
  }
  // The records of an aborted run are shown as far as they go: they get the
  // same clean-up.
  EqualPairsToEqual();
  if (Aborted_.load(std::memory_order_relaxed)) {
    Busy_.store(false);
    return false;
  }
  Out_.Emit(Out_.IndexA(), LenA - 1 - Out_.IndexA(), ekEqual);
  Busy_.store(false);
  return true;
}

void ByteDiff::EqualPairsToEqual() {
  // A deletion ending one job paired with an addition starting the next can
  // hold the same byte on both sides: such a row is equal.
  for (EditRecord& r : Out_.Records) {
    if (r.Kind == ekModified && r.ValueA == r.ValueB) {
      r.Kind = ekEqual;
      --Out_.Counters.Modified;
      ++Out_.Counters.Equal;
    }
  }
}

void ByteDiff::ProcessJob(DiffJob j) {
  const int32_t len0 = j.LenA;
  while (j.LenA > 0 && j.LenB > 0 && A_[j.StartA] == B_[j.StartB])
    ++j.StartA, ++j.StartB, --j.LenA, --j.LenB;
  while (j.LenA > 0 && j.LenB > 0 && A_[j.StartA + j.LenA - 1] == B_[j.StartB + j.LenB - 1])
    --j.LenA, --j.LenB;
  Poll_.AddWork(static_cast<uint64_t>(len0 - j.LenA));
  if (j.LenA == 0) return Emit(j.StartA, j.LenB, ekAdded);
  if (j.LenB == 0) return Emit(j.StartA, j.LenA, ekDeleted);
  if (j.LenA == 1 && j.LenB == 1) {
    Emit(j.StartA, 1, ekDeleted);
    Emit(j.StartA, 1, ekAdded);
    return;
  }
  if (Coarse_) return CoarseJob(j);
  if (Search(j, WorkBudget) != SearchEnd::OverBudget) return;
  Coarse_ = true;
  Exact_ = false;
  CoarseJob(j);
}

void ByteDiff::CoarseJob(const DiffJob& j) {
  const uint64_t limit = CoarseLimit();
  if (Poll_.Work() <= limit) {
    if (int64_t{j.LenA} + j.LenB <= kSmallJob) {
      if (Search(j, limit) != SearchEnd::OverBudget) return;
    } else if (AnchorSplit(j)) {
      return;
    }
  }
  DeleteThenAdd(j);
}

bool ByteDiff::AnchorSplit(const DiffJob& j) {
  const std::vector<ByteRun> runs = FindByteAnchors(A_ + j.StartA, j.LenA, B_ + j.StartB, j.LenB);
  Poll_.AddWork(2 * (static_cast<uint64_t>(j.LenA) + j.LenB));
  if (runs.empty()) return false;
  // The gaps between the common stretches, the last one pushed first; the
  // stretches themselves are emitted as equal rows on the way.
  int32_t endA = j.LenA, endB = j.LenB;
  for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
    const int32_t a = r->A + r->Len, b = r->B + r->Len;
    Jobs_.push_back({j.StartA + a, j.StartB + b, endA - a, endB - b});
    endA = r->A;
    endB = r->B;
  }
  Jobs_.push_back({j.StartA, j.StartB, endA, endB});
  return true;
}

void ByteDiff::DeleteThenAdd(const DiffJob& j) {
  Poll_.AddWork(static_cast<uint64_t>(j.LenA) + j.LenB);
  Emit(j.StartA, j.LenA, ekDeleted);
  Emit(j.StartA + j.LenA, j.LenB, ekAdded);
}

bool ByteDiff::SplitAt(const DiffJob& j, int32_t x, int32_t y) {
  // Right part first, so the left part is processed first.
  Jobs_.push_back({j.StartA + x + 1, j.StartB + y + 1, j.LenA - x - 1, j.LenB - y - 1});
  Jobs_.push_back({j.StartA, j.StartB, x + 1, y + 1});
  return true;
}

void ByteDiff::SetUp(int32_t k) {
  F(k) = kMinusInf;
  Bw(k) = kPlusInf;
}

ByteDiff::SearchEnd ByteDiff::Search(const DiffJob& j, uint64_t limit) {
  const int32_t N = j.LenA, M = j.LenB;
  const int32_t Delta = M - N;
  // Cycle p reads the diagonals lo - p .. hi + p and no others: they are set
  // up as the cycles reach them, the ones of cycle 0 now.
  const int32_t lo = std::min(0, Delta) - 1, hi = std::max(0, Delta) + 1;
  for (int32_t k = lo; k <= hi; ++k) SetUp(k);
  Poll_.AddWork(static_cast<uint64_t>(hi - lo + 1));
  F(1) = -1;
  Bw(Delta + 1) = M;
  // The searches meet by the cycle that has walked the shorter side: past
  // it, the diagonals would leave -(N+1)..M+1.
  const int32_t lastP = std::min(N, M);
  for (int32_t p = 0;; ++p) {
    if (p > lastP) {
      DeleteThenAdd(j);
      return SearchEnd::Split;
    }
    if (p > 0) {
      SetUp(lo - p);
      SetUp(hi + p);
      Poll_.AddWork(2);
    }
    if (Reporting_ && p % kReportEvery == 0 && p > Highest_) {
      Highest_ = p;
      Poll_.SetProgress(p);
    }
    const int end = Cycle(j, p, limit);
    if (end == kCycleSplit) return SearchEnd::Split;
    if (end == kCycleOverBudget) return SearchEnd::OverBudget;
    if (PollAborted()) return SearchEnd::Aborted;
  }
}

// One cycle of steps, the sweeps ordered by the sign of Delta: kCycleSplit at the first
// overlap (the job is split), kCycleOverBudget once the run's work passes
// limit, else kCycleGoOn.
int ByteDiff::Cycle(const DiffJob& j, int32_t p, uint64_t limit) {
  Stepper st{A_ + j.StartA, B_ + j.StartB, &F(0), &Bw(0), j.LenA, j.LenB, Poll_.Work(), limit};
  const int32_t Delta = j.LenB - j.LenA;
  int end = kCycleGoOn;
  if (Delta >= 0) {
    end = st.Forward<1>(-p, Delta + p);
    if (!end) end = st.Forward<-1>(Delta + p, p);
    if (!end) end = st.Backward<-1>(Delta + p, Delta + p);
    if (!end) end = st.Backward<1>(-p, p);
  } else {
    end = st.Forward<-1>(p, p - Delta);
    if (!end) end = st.Forward<1>(Delta - p, p);
    if (!end) end = st.Backward<1>(Delta - p, p - Delta);
    if (!end) end = st.Backward<-1>(p, p);
  }
  if (!end) end = st.Forward<1>(Delta, 1);
  if (!end) end = st.Backward<1>(0, 1);
  Poll_.AddWork(st.Work - Poll_.Work());
  if (end == kCycleSplit) SplitAt(j, st.X, st.Y);
  return end;
}
