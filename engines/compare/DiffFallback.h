// The alignment used past the exact engine's work budget. Elements with no
// equal element on the other side can never be part of a common subsequence:
// they are set aside first. Of the rest, the elements that occur exactly once
// on each side are aligned first (the longest run of them in the same order
// on both sides), which cuts the problem into independent pieces; each piece
// is aligned by the middle-snake method with a cost cap per split (like GNU
// diff's "too expensive" heuristic). The result is a valid alignment, usually
// a minimal one, but not always.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace difffallback {

// Middle-snake rounds per split before the best point so far is taken.
constexpr int kCostCap = 1024;
// Total work after which the remaining sub-problems are left unmatched (their
// elements become deleted and added rows): no input runs for more than a few
// seconds.
constexpr uint64_t kHardWorkLimit = 3'000'000'000ULL;

// Called now and then with the work done so far; false stops the run.
using KeepGoing = std::function<bool(uint64_t work)>;

// Calls keep(i) for each element X[i] that occurs somewhere in Y, in order.
template <class T, class Keep>
void ForEachPresentIn(const T* X, int32_t n, const T* Y, int32_t m, Keep keep) {
  uint32_t maxVal = 0;
  for (int32_t j = 0; j < m; ++j) maxVal = std::max<uint32_t>(maxVal, Y[j]);
  if (maxVal <= 4u * static_cast<uint32_t>(n + m) + 1024u) {
    std::vector<uint8_t> present(static_cast<size_t>(maxVal) + 1, 0);
    for (int32_t j = 0; j < m; ++j) present[Y[j]] = 1;
    for (int32_t i = 0; i < n; ++i)
      if (X[i] <= maxVal && present[X[i]]) keep(i);
  } else {
    std::vector<T> ys(Y, Y + m);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (int32_t i = 0; i < n; ++i)
      if (std::binary_search(ys.begin(), ys.end(), X[i])) keep(i);
  }
}

// Indexes of the elements of X that occur somewhere in Y.
template <class T>
std::vector<int32_t> ElementsPresentIn(const T* X, int32_t n, const T* Y, int32_t m) {
  std::vector<int32_t> kept;
  kept.reserve(n);
  ForEachPresentIn(X, n, Y, m, [&kept](int32_t i) { kept.push_back(i); });
  return kept;
}

// The number of equal elements a[k] == b[k] from k = 0 on, at most room.
// Four pairs are compared at once without a branch: the runs are short and
// their ends do not follow a pattern the processor could predict.
template <class T>
[[gnu::always_inline]] inline int32_t ForwardRun(const T* a, const T* b, int32_t room) {
  int32_t k = 0;
  for (; room - k >= 4; k += 4) {
    const unsigned eq = static_cast<unsigned>(a[k] == b[k]) |
                        static_cast<unsigned>(a[k + 1] == b[k + 1]) << 1 |
                        static_cast<unsigned>(a[k + 2] == b[k + 2]) << 2 |
                        static_cast<unsigned>(a[k + 3] == b[k + 3]) << 3;
    if (eq != 15) return k + std::countr_one(eq);
  }
  while (k < room && a[k] == b[k]) ++k;
  return k;
}
// The same backwards: equal elements a[-1-k] == b[-1-k], at most room.
template <class T>
[[gnu::always_inline]] inline int32_t BackwardRun(const T* a, const T* b, int32_t room) {
  int32_t k = 0;
  for (; room - k >= 4; k += 4) {
    const unsigned eq = static_cast<unsigned>(a[-1 - k] == b[-1 - k]) |
                        static_cast<unsigned>(a[-2 - k] == b[-2 - k]) << 1 |
                        static_cast<unsigned>(a[-3 - k] == b[-3 - k]) << 2 |
                        static_cast<unsigned>(a[-4 - k] == b[-4 - k]) << 3;
    if (eq != 15) return k + std::countr_one(eq);
  }
  while (k < room && a[-1 - k] == b[-1 - k]) ++k;
  return k;
}

// The same over bytes, eight at a time. Both may read up to eight bytes past
// the elements they compare (before them, backwards): the callers keep that
// much padding around their byte sequences.
[[gnu::always_inline]] inline int32_t ForwardRun(const uint8_t* a, const uint8_t* b, int32_t room) {
  for (int32_t k = 0;; k += 8) {
    uint64_t wa, wb;
    std::memcpy(&wa, a + k, 8);
    std::memcpy(&wb, b + k, 8);
    if (const uint64_t diff = wa ^ wb) return std::min(room, k + std::countr_zero(diff) / 8);
    if (k + 8 >= room) return room;
  }
}
[[gnu::always_inline]] inline int32_t BackwardRun(const uint8_t* a, const uint8_t* b,
                                                  int32_t room) {
  for (int32_t k = 0;; k += 8) {
    uint64_t wa, wb;
    std::memcpy(&wa, a - 8 - k, 8);
    std::memcpy(&wb, b - 8 - k, 8);
    if (const uint64_t diff = wa ^ wb) return std::min(room, k + std::countl_zero(diff) / 8);
    if (k + 8 >= room) return room;
  }
}

// Byte codes for two sequences of few distinct values (at most 256), so that
// the middle-snake search compares eight elements at once and its sequences
// take a quarter of the cache. Equal values get equal codes and different
// values different ones, so every comparison comes out as on the values.
// Each sequence has kPad bytes before and after it.
template <class T>
class ByteCodes {
 public:
  static constexpr size_t kPad = 8;
  // False (and nothing kept) when a and b hold more than 256 distinct values.
  bool Build(const std::vector<T>& a, const std::vector<T>& b) {
    Table t;
    if (Code(a, A_, t) && Code(b, B_, t)) return true;
    Clear();
    return false;
  }
  const uint8_t* A() const { return A_.data() + kPad; }
  const uint8_t* B() const { return B_.data() + kPad; }
  void Clear() {
    std::vector<uint8_t>().swap(A_);
    std::vector<uint8_t>().swap(B_);
  }

 private:
  static constexpr size_t kSlots = 1024;  // a power of two, well above 256
  struct Table {
    uint32_t Value[kSlots];
    int16_t Byte[kSlots];  // -1: free
    int Count = 0;
    Table() { std::fill(Byte, Byte + kSlots, int16_t{-1}); }
  };
  static bool Code(const std::vector<T>& v, std::vector<uint8_t>& out, Table& t) {
    out.assign(v.size() + 2 * kPad, 0);
    for (size_t i = 0; i < v.size(); ++i) {
      const uint32_t x = static_cast<uint32_t>(v[i]);
      size_t h = (x * 0x9E3779B1u) >> 22;  // the top 10 bits: kSlots
      while (t.Byte[h] >= 0 && t.Value[h] != x) h = (h + 1) & (kSlots - 1);
      if (t.Byte[h] < 0) {
        if (t.Count == 256) return false;
        t.Value[h] = x, t.Byte[h] = static_cast<int16_t>(t.Count++);
      }
      out[kPad + i] = static_cast<uint8_t>(t.Byte[h]);
    }
    return true;
  }
  std::vector<uint8_t> A_, B_;
};

// Partner[i] := the B index matched with A[i], or -1. Returns false when the
// run was stopped by KeepGoing.
template <class T>
class HeuristicDiff {
 public:
  // byteCodes false: the search compares the elements themselves even where
  // byte codes would serve (the two give the same alignment). everyDiagonal
  // true: the search asks on every diagonal whether the two directions meet
  // there, instead of only where they can (the same alignment and work).
  HeuristicDiff(const T* A, int32_t N, const T* B, int32_t M, KeepGoing keepGoing,
                bool byteCodes = true, bool everyDiagonal = false)
      : A_(A),
        B_(B),
        N_(N),
        M_(M),
        KeepGoing_(std::move(keepGoing)),
        AllowBytes_(byteCodes),
        EveryDiagonal_(everyDiagonal) {}

  // How far in A the run has got (for a progress display).
  int32_t Position() const { return Position_; }
  // The work done so far (diagonals visited).
  uint64_t Work() const { return Work_; }

  // keptA and keptB: the elements present on the other side, when the caller
  // has them already (else empty and both are found here).
  bool Run(std::vector<int32_t>& Partner, std::vector<int32_t> keptA = {},
           std::vector<int32_t> keptB = {}) {
    Partner.assign(N_, -1);
    const bool given = !keptA.empty() || !keptB.empty();
    IdxA_ = given ? std::move(keptA) : ElementsPresentIn(A_, N_, B_, M_);
    IdxB_ = given ? std::move(keptB) : ElementsPresentIn(B_, M_, A_, N_);
    const int32_t n = static_cast<int32_t>(IdxA_.size());
    const int32_t m = static_cast<int32_t>(IdxB_.size());
    a_.resize(n);
    b_.resize(m);
    for (int32_t i = 0; i < n; ++i) a_[i] = A_[IdxA_[i]];
    for (int32_t j = 0; j < m; ++j) b_[j] = B_[IdxB_[j]];
    Bytes_ = AllowBytes_ && Codes_.Build(a_, b_);
    // A split visits at most kCostCap + 1 diagonals on each side of where its
    // search starts; the arrays cover that much, not the whole range.
    Fd_.assign(2 * static_cast<size_t>(kCostCap) + 7, 0);
    Bd_.assign(Fd_.size(), 0);
    Partner_ = &Partner;
    std::vector<Job> stack = Pieces();
    while (!stack.empty()) {
      const Job j = stack.back();
      stack.pop_back();
      // Jobs come leftmost first: where the next one starts in A is how far
      // the run has got.
      Position_ = j.x0 < n ? IdxA_[j.x0] : N_;
      if (!KeepGoing_(Work_)) return Release(), false;
      if (Work_ > kHardWorkLimit) break;  // leave the rest unmatched
      Process(j, stack);
    }
    Release();
    return true;
  }

 private:
  struct Job {
    int32_t x0, x1, y0, y1;
  };

  // The pieces between the anchors (right to left, so the stack hands out
  // the leftmost first); the anchors themselves are matched.
  std::vector<Job> Pieces() {
    const std::vector<std::pair<int32_t, int32_t>> anchors = Anchors();
    std::vector<Job> jobs;
    jobs.reserve(anchors.size() + 1);
    int32_t x1 = static_cast<int32_t>(a_.size()), y1 = static_cast<int32_t>(b_.size());
    for (size_t k = anchors.size(); k-- > 0;) {
      const auto [x, y] = anchors[k];
      jobs.push_back({x + 1, x1, y + 1, y1});
      Match(x, y);
      x1 = x, y1 = y;
    }
    jobs.push_back({0, x1, 0, y1});
    return jobs;
  }

  // The elements that occur once on each side, as (x, y), the longest run of
  // them that increases on both sides (patience sorting).
  std::vector<std::pair<int32_t, int32_t>> Anchors() const {
    std::vector<std::pair<int32_t, int32_t>> once;  // (x, y), x increasing
    const int32_t n = static_cast<int32_t>(a_.size()), m = static_cast<int32_t>(b_.size());
    // Sized once: growing by doubling would copy (and touch) it several times.
    once.reserve(static_cast<size_t>(std::min(n, m)));
    uint32_t maxVal = 0;
    for (T v : a_) maxVal = std::max<uint32_t>(maxVal, v);
    for (T v : b_) maxVal = std::max<uint32_t>(maxVal, v);
    if (maxVal <= 4u * static_cast<uint32_t>(n + m) + 1024u) {
      std::vector<uint8_t> ca(static_cast<size_t>(maxVal) + 1, 0), cb(ca.size(), 0);
      std::vector<int32_t> posB(ca.size(), 0);
      for (T v : a_) ca[v] = static_cast<uint8_t>(std::min(ca[v] + 1, 2));
      for (int32_t j = 0; j < m; ++j) {
        cb[b_[j]] = static_cast<uint8_t>(std::min(cb[b_[j]] + 1, 2));
        posB[b_[j]] = j;
      }
      for (int32_t i = 0; i < n; ++i)
        if (ca[a_[i]] == 1 && cb[a_[i]] == 1) once.push_back({i, posB[a_[i]]});
    } else {
      auto sorted = [](const std::vector<T>& v) {
        std::vector<std::pair<T, int32_t>> s(v.size());
        for (size_t i = 0; i < v.size(); ++i) s[i] = {v[i], static_cast<int32_t>(i)};
        std::sort(s.begin(), s.end());
        return s;
      };
      const auto sa = sorted(a_), sb = sorted(b_);
      auto single = [](const std::vector<std::pair<T, int32_t>>& s, size_t k) {
        return (k == 0 || s[k - 1].first != s[k].first) &&
               (k + 1 == s.size() || s[k + 1].first != s[k].first);
      };
      for (size_t ka = 0, kb = 0; ka < sa.size() && kb < sb.size();) {
        if (sa[ka].first < sb[kb].first) {
          ++ka;
        } else if (sb[kb].first < sa[ka].first) {
          ++kb;
        } else {
          if (single(sa, ka) && single(sb, kb)) once.push_back({sa[ka].second, sb[kb].second});
          ++ka, ++kb;
        }
      }
      std::sort(once.begin(), once.end());
    }
    // Longest subsequence of `once` with increasing y. tailY mirrors the y of
    // each tail, and a y above the last tail (the usual case: most anchors
    // are in order) is appended without a search.
    std::vector<int32_t> tails, tailY, prev(once.size(), -1);
    tails.reserve(once.size());
    tailY.reserve(once.size());
    for (int32_t k = 0; k < static_cast<int32_t>(once.size()); ++k) {
      const int32_t y = once[k].second;
      size_t pos = tailY.size();
      if (tailY.empty() || y > tailY.back())
        pos = tailY.size();
      else
        pos = static_cast<size_t>(std::lower_bound(tailY.begin(), tailY.end(), y) - tailY.begin());
      if (pos > 0) prev[k] = tails[pos - 1];
      if (pos == tails.size()) {
        tails.push_back(k);
        tailY.push_back(y);
      } else {
        tails[pos] = k;
        tailY[pos] = y;
      }
    }
    std::vector<std::pair<int32_t, int32_t>> out;
    out.reserve(tails.size());
    for (int32_t k = tails.empty() ? -1 : tails.back(); k >= 0; k = prev[k]) out.push_back(once[k]);
    std::reverse(out.begin(), out.end());
    return out;
  }

  void Release() {
    Codes_.Clear();
    std::vector<int32_t>().swap(IdxA_);
    std::vector<int32_t>().swap(IdxB_);
    std::vector<T>().swap(a_);
    std::vector<T>().swap(b_);
  }
  void Match(int32_t x, int32_t y) { (*Partner_)[IdxA_[x]] = IdxB_[y]; }
  int32_t& F(int32_t d) { return Fd_[d - FBase_]; }
  int32_t& Bk(int32_t d) { return Bd_[d - BBase_]; }

  void Process(Job j, std::vector<Job>& stack) {
    // The common end first, as the exact engine does: an element that could
    // match at either end is matched at the end.
    while (j.x0 < j.x1 && j.y0 < j.y1 && a_[j.x1 - 1] == b_[j.y1 - 1]) Match(--j.x1, --j.y1);
    while (j.x0 < j.x1 && j.y0 < j.y1 && a_[j.x0] == b_[j.y0]) Match(j.x0++, j.y0++);
    if (j.x0 == j.x1 || j.y0 == j.y1) return;
    int32_t xm = 0;
    int32_t ym = 0;
    if (EveryDiagonal_)
      Bytes_ ? Split<true>(j, xm, ym, Codes_.A(), Codes_.B())
             : Split<true>(j, xm, ym, a_.data(), b_.data());
    else
      Bytes_ ? Split<false>(j, xm, ym, Codes_.A(), Codes_.B())
             : Split<false>(j, xm, ym, a_.data(), b_.data());
    // A split at a corner would give the same job back: leave it unmatched.
    if ((xm == j.x0 && ym == j.y0) || (xm == j.x1 && ym == j.y1)) return;
    stack.push_back({xm, j.x1, ym, j.y1});
    stack.push_back({j.x0, xm, j.y0, ym});
  }

  // The middle snake of the job, at most kCostCap rounds. The arrays, the
  // sequences and the work count are held in locals: through the members the
  // compiler would reload and store them at every diagonal.
  template <bool EveryDiagonal, class E>
  void Split(const Job& j, int32_t& xm, int32_t& ym, const E* const a, const E* const b) {
    const int32_t dmin = j.x0 - j.y1, dmax = j.x1 - j.y0;
    const int32_t fmid = j.x0 - j.y0, bmid = j.x1 - j.y1;
    const bool odd = ((fmid - bmid) & 1) != 0;
    FBase_ = fmid - kCostCap - 3;
    BBase_ = bmid - kCostCap - 3;
    int32_t* const fv = Fd_.data() - FBase_;  // fv[d] is F(d)
    int32_t* const bv = Bd_.data() - BBase_;  // bv[d] is Bk(d)
    const int32_t x0 = j.x0, x1 = j.x1, y0 = j.y0, y1 = j.y1;
    uint64_t work = Work_;
    int32_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    fv[fmid] = x0;
    bv[bmid] = x1;
    // The diagonals hi, hi - 2, ... down to lo of one direction. The paths
    // can meet only on the diagonals both directions reach, and only in the
    // direction the parity gives: there alone `meet` is true and the test is
    // made; a meeting ends the pass with true and (xm, ym).
    auto forward = [&](auto meet, int32_t hi, int32_t lo) {
      for (int32_t d = hi; d >= lo; d -= 2) {
        // tlo >= thi ? tlo + 1 : thi, without a branch.
        int32_t x = std::max(fv[d - 1] + 1, fv[d + 1]);
        int32_t y = x - d;
        const int32_t room = std::min(x1 - x, y1 - y);
        const int32_t run = room > 0 ? ForwardRun(a + x, b + y, room) : 0;
        x += run, y += run;
        fv[d] = x;
        if constexpr (decltype(meet)::value) {
          if ((!EveryDiagonal || (bmin <= d && d <= bmax)) && bv[d] <= x) {
            xm = x, ym = y;
            work += static_cast<uint64_t>((fmax - d) / 2 + 1);
            return true;
          }
        }
      }
      return false;
    };
    auto backward = [&](auto meet, int32_t hi, int32_t lo) {
      for (int32_t d = hi; d >= lo; d -= 2) {
        // tlo < thi ? tlo : thi - 1, without a branch.
        int32_t x = std::min(bv[d - 1], bv[d + 1] - 1);
        int32_t y = x - d;
        const int32_t room = std::min(x - x0, y - y0);
        const int32_t run = room > 0 ? BackwardRun(a + x, b + y, room) : 0;
        x -= run, y -= run;
        bv[d] = x;
        if constexpr (decltype(meet)::value) {
          if ((!EveryDiagonal || (fmin <= d && d <= fmax)) && x <= fv[d]) {
            xm = x, ym = y;
            work += static_cast<uint64_t>((bmax - d) / 2 + 1);
            return true;
          }
        }
      }
      return false;
    };
    // One pass over hi..lo, testing for a meeting on the diagonals of the
    // other direction's otherLo..otherHi when test. (When it tests, the two
    // directions' diagonals are of one parity: the delta's parity decides.)
    auto pass = [](auto step, bool test, int32_t hi, int32_t lo, int32_t otherLo, int32_t otherHi) {
      constexpr std::false_type no;
      constexpr std::true_type yes;
      if constexpr (EveryDiagonal) return test ? step(yes, hi, lo) : step(no, hi, lo);
      const int32_t top = std::min(hi, otherHi), bottom = std::max(lo, otherLo);
      if (!test || top < bottom) return step(no, hi, lo);
      return step(no, hi, top + 2) || step(yes, top, bottom) || step(no, bottom - 2, lo);
    };
    auto count = [](int32_t hi, int32_t lo) {
      return hi < lo ? uint64_t{0} : static_cast<uint64_t>((hi - lo) / 2 + 1);
    };
    for (int32_t c = 1;; ++c) {
      if (fmin > dmin)
        fv[--fmin - 1] = -1;
      else
        ++fmin;
      if (fmax < dmax)
        fv[++fmax + 1] = -1;
      else
        --fmax;
      if (pass(forward, odd, fmax, fmin, bmin, bmax)) {
        Work_ = work;
        return;
      }
      work += count(fmax, fmin);
      if (bmin > dmin)
        bv[--bmin - 1] = INT32_MAX;
      else
        ++bmin;
      if (bmax < dmax)
        bv[++bmax + 1] = INT32_MAX;
      else
        --bmax;
      if (pass(backward, !odd, bmax, bmin, fmin, fmax)) {
        Work_ = work;
        return;
      }
      work += count(bmax, bmin);
      if (c >= kCostCap) {
        Work_ = work;
        BestPoint(j, fmin, fmax, bmin, bmax, xm, ym);
        return;
      }
    }
  }

  void BestPoint(const Job& j, int32_t fmin, int32_t fmax, int32_t bmin, int32_t bmax, int32_t& xm,
                 int32_t& ym) {
    int64_t fxy = -1, fx = j.x0;
    for (int32_t d = fmax; d >= fmin; d -= 2) {
      int32_t x = std::min(F(d), j.x1);
      int32_t y = x - d;
      if (y > j.y1) x = j.y1 + d, y = j.y1;
      if (fxy < int64_t{x} + y) fxy = int64_t{x} + y, fx = x;
    }
    int64_t bxy = INT64_MAX, bx = j.x1;
    for (int32_t d = bmax; d >= bmin; d -= 2) {
      int32_t x = std::max(Bk(d), j.x0);
      int32_t y = x - d;
      if (y < j.y0) x = j.y0 + d, y = j.y0;
      if (int64_t{x} + y < bxy) bxy = int64_t{x} + y, bx = x;
    }
    if ((int64_t{j.x1} + j.y1) - bxy < fxy - (int64_t{j.x0} + j.y0)) {
      xm = static_cast<int32_t>(fx);
      ym = static_cast<int32_t>(fxy - fx);
    } else {
      xm = static_cast<int32_t>(bx);
      ym = static_cast<int32_t>(bxy - bx);
    }
  }

  const T* A_;
  const T* B_;
  int32_t N_, M_;
  KeepGoing KeepGoing_;
  bool AllowBytes_;
  bool EveryDiagonal_;
  std::vector<int32_t> IdxA_, IdxB_;
  std::vector<T> a_, b_;
  ByteCodes<T> Codes_;  // a_ and b_ as bytes, when Bytes_
  bool Bytes_ = false;
  std::vector<int32_t> Fd_, Bd_;
  int32_t FBase_ = 0, BBase_ = 0;
  std::vector<int32_t>* Partner_ = nullptr;
  uint64_t Work_ = 0;
  int32_t Position_ = 0;
};

}  // namespace difffallback
