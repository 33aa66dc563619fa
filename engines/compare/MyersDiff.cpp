/*
 * Computes an edit script between two sequences of bytes or 32-bit numbers. Run claims the busy
 * flag and trims the common suffix and prefix. It then hands the middle either to
 * MyersExactSearch, which splits it at middle snakes kept on an explicit stack, or, when the
 * estimated or actual work passes WorkBudget, to the heuristic fallback after clearing the output.
 * Both paths emit only deletions and additions through one RunContext, which also carries polling,
 * progress and the abort flag. A failed or aborted run leaves no records.
 */
#include "engines/compare/MyersDiff.h"

#include <algorithm>
#include <type_traits>

#include "engines/compare/DiffFallback.h"

namespace {

// These mark diagonals not yet reached, so the max and min that choose a neighbour prefer a
// reached one; each can take the single step added or subtracted without overflow.
constexpr int32_t kMinusInf = static_cast<int32_t>(0x80000001u);
constexpr int32_t kPlusInf = 0x7FFFFFFF;
constexpr int32_t kReportEvery = 2048;  // D values between two progress reports

enum class RunEnd { Done, Aborted, OverBudget, Failed };

// Everything a run shares between the exact engine and the fallback.
struct RunContext {
  EditEmitter& Out;
  RunPoll Poll;
  const ProgressHook& OnProgress;
  const PollHook& OnPoll;
  const std::atomic<bool>& Aborted;
  // Turns false at the first record emitted while a progress hook is set; from then on progress
  // counts records, and the exact search stops reporting D.
  bool ReportingD = true;
  int Highest = 0;

  void Emit(int32_t X, int32_t Count, EditKind Kind) {
    Out.Emit(X, Count, Kind);
    if (OnProgress) {
      ReportingD = false;
      Poll.SetProgress(static_cast<int>(Out.Records.size()));
    }
  }
  // Only a D above every earlier one is reported, so progress does not go back when a later
  // sub-problem restarts from small D.
  void ReportD(int D) {
    if (D > Highest) {
      Highest = D;
      Poll.SetProgress(D);
    }
  }
  // Runs the hooks when due; true when the run must stop.
  bool PollAborted() {
    Poll.Check(OnProgress, OnPoll);
    return Aborted.load(std::memory_order_relaxed);
  }
};

// The exact middle-snake recursion, with the sub-problems on a stack (left
// part on top, so records come out in row order as the recursion makes them).
template <class T>
class MyersExactSearch {
 public:
  // Center_ shifts diagonal k into the arrays; maxLen + 2 leaves room for k from -(MaxD + 1) to
  // MaxD + 1 in any sub-problem.
  MyersExactSearch(RunContext& ctx, const T* A, const T* B, int32_t maxLen, uint64_t budget)
      : Ctx_(ctx), A_(A), B_(B), Budget_(budget) {
    Center_ = maxLen + 2;
    Fwd_.resize(2 * static_cast<size_t>(Center_) + 1);
    Bwd_.resize(2 * static_cast<size_t>(Center_) + 1);
  }

  RunEnd Run(int32_t offA, int32_t offB, int32_t n, int32_t m) {
    std::vector<SplitJob> stack{{offA, offB, n, m}};
    while (!stack.empty()) {
      const SplitJob j = stack.back();
      stack.pop_back();
      Ctx_.Poll.AddWork(16);
      if (Ctx_.PollAborted()) return RunEnd::Aborted;
      const RunEnd e = Process(j, stack);
      if (e != RunEnd::Done) return e;
    }
    return RunEnd::Done;
  }

 private:
  struct SplitJob {
    int32_t OffA, OffB, N, M;
  };

  int32_t& F(int32_t k) { return Fwd_[k + Center_]; }
  int32_t& Bw(int32_t k) { return Bwd_[k + Center_]; }

  // Jobs come from trimmed or split ranges whose boundary elements differ, so a one-by-one job is
  // a replacement: a deletion and then an addition at the same A position.
  RunEnd Process(const SplitJob& j, std::vector<SplitJob>& stack) {
    const int32_t N = j.N, M = j.M;
    if (N == 0) return Ctx_.Emit(j.OffA, M, ekAdded), RunEnd::Done;
    if (M == 0) return Ctx_.Emit(j.OffA, N, ekDeleted), RunEnd::Done;
    if (N == 1 && M == 1) {
      Ctx_.Emit(j.OffA, 1, ekDeleted);
      Ctx_.Emit(j.OffA, 1, ekAdded);
      return RunEnd::Done;
    }
    const T* a = A_ + j.OffA;
    const T* b = B_ + j.OffB;
    const int32_t MaxD = std::max(N, M);
    const int32_t Delta = N - M;
    const bool odd = (Delta & 1) != 0;
    std::fill(&F(-(MaxD + 1)), &F(MaxD + 1) + 1, kMinusInf);
    std::fill(&Bw(-(MaxD + 1)), &Bw(MaxD + 1) + 1, kPlusInf);
    Ctx_.Poll.AddWork(2 * static_cast<uint64_t>(MaxD));
    // Forward x is the last A index consumed (-1: none yet). Backward x is the last index still
    // unconsumed, so the backward path starts at N - 1 on diagonal Delta; for example, N = 3 and M
    // = 1 give Bw(2) = 2.
    F(0) = -1;
    Bw(Delta) = N - 1;
    for (int32_t D = 1; D <= MaxD; ++D) {
      if (Ctx_.ReportingD && D % kReportEvery == 0) Ctx_.ReportD(D);
      if (Ctx_.PollAborted()) return RunEnd::Aborted;
      if (Ctx_.Poll.Work() > Budget_) return RunEnd::OverBudget;
      uint64_t work = 0;
      int32_t k = D;
      while (k > N) k -= 2;
      for (const int32_t kmin = std::max(-D, -M); k >= kmin; k -= 2) {
        // The diagonal above when it reaches further, else one step right of
        // the one below: that is the larger of the two.
        int32_t x = std::max(F(k + 1), F(k - 1) + 1);
        int32_t y = x - k;
        const int32_t x0 = x;
        while (x < N - 1 && y < M - 1 && a[x + 1] == b[y + 1]) ++x, ++y;
        work += 1 + static_cast<uint64_t>(x - x0);
        F(k) = x;
        // When the paths meet, s,t walk back to the start of the snake, so the left job ends
        // before the snake and the right job begins after it. The snake's matched elements go into
        // neither job.
        if (odd && x >= Bw(k)) {
          int32_t s = x + 1, t = y + 1;
          while (s > 0 && t > 0 && a[s - 1] == b[t - 1]) --s, --t;
          stack.push_back({j.OffA + x + 1, j.OffB + y + 1, N - x - 1, M - y - 1});
          stack.push_back({j.OffA, j.OffB, s, t});
          Ctx_.Poll.AddWork(work);
          return RunEnd::Done;
        }
      }
      k = Delta + D;
      while (k > N) k -= 2;
      for (const int32_t kmin = std::max(Delta - D, -M); k >= kmin; k -= 2) {
        int32_t x = std::min(Bw(k - 1), Bw(k + 1) - 1);
        int32_t y = x - k;
        const int32_t x0 = x;
        while (x > -1 && y > -1 && a[x] == b[y]) --x, --y;
        work += 1 + static_cast<uint64_t>(x0 - x);
        Bw(k) = x;
        // Backward meeting: s,t is already the start of the snake, and s2,t2 walk forward to its
        // end before the cut.
        if (x <= F(k)) {
          int32_t s = x + 1, t = y + 1;
          int32_t s2 = s, t2 = t;
          while (s2 < N && t2 < M && a[s2] == b[t2]) ++s2, ++t2;
          stack.push_back({j.OffA + s2, j.OffB + t2, N - s2, M - t2});
          stack.push_back({j.OffA, j.OffB, s, t});
          Ctx_.Poll.AddWork(work);
          return RunEnd::Done;
        }
      }
      Ctx_.Poll.AddWork(work);
    }
    // No D up to max(N, M) joined the paths; Run turns this into ErrorText.
    return RunEnd::Failed;
  }

  RunContext& Ctx_;
  const T* A_;
  const T* B_;
  uint64_t Budget_;
  int32_t Center_ = 0;
  std::vector<int32_t> Fwd_, Bwd_;
};

// A lower bound of the exact engine's work: the elements with no equal on the
// other side are all edits, and a middle-snake search over D edits visits
// about D*D/2 diagonals in all. keptA and keptB count the other elements.
uint64_t EstimatedWork(int64_t n, int64_t m, int64_t keptA, int64_t keptB) {
  // Example: n = 100, m = 80, keptA = 60 and keptB = 50 give d = 40 + 30 + 10 = 80 and an estimate
  // of 3200.
  const int64_t d = (n - keptA) + (m - keptB) + (keptA > keptB ? keptA - keptB : keptB - keptA);
  return static_cast<uint64_t>(d) * static_cast<uint64_t>(d) / 2;
}

// Emits the fallback's matches: each gap as its deletions, then its additions.
template <class T>
RunEnd RunFallback(RunContext& ctx, const T* A, const T* B, int32_t P, int32_t n, int32_t m,
                   std::vector<int32_t> keptA, std::vector<int32_t> keptB) {
  std::vector<int32_t> partner;
  uint64_t seen = 0;
  const difffallback::HeuristicDiff<T>* run = nullptr;
  // The hook gets cumulative work, so only the increase is added. run stays null until h exists,
  // which keeps progress off before then, and returning false stops the fallback, which Run
  // reports as Aborted.
  difffallback::HeuristicDiff<T> h(A + P, n, B + P, m, [&ctx, &seen, &run, P](uint64_t work) {
    ctx.Poll.AddWork(work - seen + 1);
    seen = work;
    if (run && ctx.OnProgress) ctx.Poll.SetProgress(P + run->Position());
    return !ctx.PollAborted();
  });
  run = &h;
  if (!h.Run(partner, std::move(keptA), std::move(keptB))) return RunEnd::Aborted;
  ctx.Out.Reserve(static_cast<size_t>(P) + n + m + 1);
  int32_t nextA = 0, nextB = 0;
  // Example: nextA = 2, nextB = 3 and a match of A element 5 to B element 4 emit three deletions
  // at P + 2 and one addition at P + 5.
  auto gap = [&](int32_t toA, int32_t toB) {
    if (toA > nextA) ctx.Emit(P + nextA, toA - nextA, ekDeleted);
    if (toB > nextB) ctx.Emit(P + toA, toB - nextB, ekAdded);
  };
  for (int32_t i = 0; i < n; ++i) {
    if (partner[i] < 0) continue;
    gap(i, partner[i]);
    nextA = i + 1;
    nextB = partner[i] + 1;
  }
  gap(n, m);
  return RunEnd::Done;
}

}  // namespace

void MyersDiff::Clear() { Out_.Clear(); }

bool MyersDiff::DiffChars(const uint8_t* A, const uint8_t* B, int32_t LenA, int32_t LenB) {
  return Run(A, B, LenA, LenB);
}

bool MyersDiff::DiffInts(const uint32_t* A, const uint32_t* B, int32_t LenA, int32_t LenB) {
  return Run(A, B, LenA, LenB);
}

template <class T>
bool MyersDiff::Run(const T* A, const T* B, int32_t LenA, int32_t LenB) {
  bool expected = false;
  // A second caller gets false at once. Clearing Aborted_ means that only an abort asked during
  // this run ends it.
  if (!Busy_.compare_exchange_strong(expected, true)) return false;
  Aborted_.store(false, std::memory_order_relaxed);
  ErrorText_.clear();
  Exact_ = true;
  auto setSequences = [&] {
    Out_.Clear();
    if constexpr (std::is_same_v<T, uint8_t>)
      Out_.SetBytes(A, B);
    else
      Out_.SetInts(A, B);
  };
  setSequences();
  RunContext ctx{Out_, {}, OnProgress, OnPoll, Aborted_};
  ctx.Poll.Start(PollInterval);
  const int32_t LastA = LenA - 1;
  const int32_t lenA0 = LenA;
  while (LenA > 0 && LenB > 0 && A[LenA - 1] == B[LenB - 1]) --LenA, --LenB;
  // After both trims, whenever both sides of the middle are non-empty, their first elements differ
  // and so do their last ones.
  int32_t P = 0;
  if (LenA > 0 || LenB > 0)
    while (LenA > 0 && LenB > 0 && A[P] == B[P]) ++P, --LenA, --LenB;
  RunEnd end = RunEnd::Done;
  if (LenA > 0 || LenB > 0) {
    // The worst case of D is LenA + LenB. With the default budget, 10,000 middle elements give
    // exactly 5e7 and are not large.
    const bool large =
        static_cast<uint64_t>(LenA + LenB) * static_cast<uint64_t>(LenA + LenB) / 2 > WorkBudget;
    // The elements with an equal on the other side: the estimate counts them,
    // the fallback starts from them.
    std::vector<int32_t> keptA, keptB;
    if (large) {
      keptA = difffallback::ElementsPresentIn(A + P, LenA, B + P, LenB);
      keptB = difffallback::ElementsPresentIn(B + P, LenB, A + P, LenA);
    }
    const bool tooCostly = large && EstimatedWork(LenA, LenB, static_cast<int64_t>(keptA.size()),
                                                  static_cast<int64_t>(keptB.size())) > WorkBudget;
    // The exact path never reads the kept lists, so swapping with empty vectors frees their memory
    // first.
    if (!tooCostly) {
      std::vector<int32_t>().swap(keptA);
      std::vector<int32_t>().swap(keptB);
    }
    if (!tooCostly) {
      Out_.Reserve(static_cast<size_t>(std::max(lenA0, 0)) + std::max(LenB, 0));
      MyersExactSearch<T> exact(ctx, A, B, std::max(LenA, LenB), WorkBudget);
      end = exact.Run(P, P, LenA, LenB);
    }
    if (tooCostly || end == RunEnd::OverBudget) {
      Exact_ = false;
      setSequences();
      end = RunFallback(ctx, A, B, P, LenA, LenB, std::move(keptA), std::move(keptB));
    }
  }
  if (end == RunEnd::Failed)
    ErrorText_ =
        std::is_same_v<T, uint8_t> ? "Error in RecursiveDiffChr()" : "Error in RecursiveDiffInt()";
  if (end != RunEnd::Done) {
    Out_.Clear();
    Busy_.store(false);
    return false;
  }
  Out_.CatchUp(LastA + 1);
  Busy_.store(false);
  return true;
}
