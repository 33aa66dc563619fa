// The edit distance of the line similarity (adjacent transpositions count as
// matches of their second character), computed only as far as a limit: a
// result above the limit comes back as limit + 1, and `cells` adds the table
// cells a banded table (|i - j| <= limit) computes until the result is known.
// Two ways give the same result and the same cell count: the banded table
// itself, and, for texts of bytes whose shorter part (past the common prefix
// and suffix) fits 64 characters, the same table column by column in the bits
// of a machine word. The cell count is what the moved-line matching spends
// of its budget, so both must count alike.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace simdistance {

// S is the longer text, T the shorter (A when both are as long); the common
// prefix (counted in `prefix`) and suffix are taken off both.
template <class C>
struct Stripped {
  const C* s;
  const C* t;
  int32_t ls, lt;
};

template <class C>
Stripped<C> Strip(const C* a, int32_t la, const C* b, int32_t lb, int32_t& prefix) {
  Stripped<C> x{a, b, la, lb};
  if (lb > la) std::swap(x.s, x.t), std::swap(x.ls, x.lt);
  prefix = 0;
  while (prefix < x.lt && x.s[prefix] == x.t[prefix]) ++prefix;
  x.s += prefix, x.t += prefix, x.ls -= prefix, x.lt -= prefix;
  while (x.lt > 0 && x.s[x.ls - 1] == x.t[x.lt - 1]) --x.ls, --x.lt;
  return x;
}

// The banded table, row by row of S.
template <class C>
int32_t BandedDistance(const C* a, int32_t la, const C* b, int32_t lb, int32_t& prefix,
                       int32_t limit, uint64_t& cells, std::vector<int32_t>& d) {
  const Stripped<C> x = Strip(a, la, b, lb, prefix);
  const C* s = x.s;
  const C* t = x.t;
  const int32_t ls = x.ls, lt = x.lt;
  if (lt == 0) return std::min(ls, limit + 1);
  if (ls - lt > limit) return limit + 1;
  limit = std::min(limit, ls);  // no distance is larger
  const int32_t big = limit + 1;
  d.resize(static_cast<size_t>(lt) + 1);
  for (int32_t j = 0; j <= lt; ++j) d[j] = j;
  int32_t prevHi = std::min(lt, limit);
  for (int32_t i = 1; i <= ls; ++i) {
    const int32_t lo = std::max(1, i - limit);
    const int32_t hi = std::min(lt, i + limit);
    if (lo > hi) return big;
    if (hi > prevHi) d[hi] = big;  // the cell that enters the band on the right
    prevHi = hi;
    int32_t diag = lo == 1 ? i - 1 : d[lo - 1];
    int32_t left = lo == 1 ? i : big;
    int32_t rowMin = big;
    const C si = s[i - 1];
    for (int32_t j = lo; j <= hi; ++j) {
      int32_t nv;
      if (si == t[j - 1] || (i > 1 && j > 1 && si == t[j - 2] && s[i - 2] == t[j - 1]))
        nv = diag;
      else
        nv = std::min({left, diag, d[j]}) + 1;
      diag = d[j];
      d[j] = nv;
      left = nv;
      rowMin = std::min(rowMin, nv);
    }
    if (lo > 1) d[lo - 1] = big;  // leaves the band on the left
    cells += static_cast<uint64_t>(hi - lo + 1);
    if (rowMin > limit) return big;
  }
  return std::min(d[lt], big);
}

// Cells of the band's rows 1..rows: row i spans columns max(1, i - limit) to
// min(lt, i + limit).
inline uint64_t BandCells(int64_t rows, int64_t lt, int64_t limit) {
  // Sum of min(lt, i + limit): rows up to lt - limit take i + limit.
  const int64_t k1 = std::clamp<int64_t>(lt - limit, 0, rows);
  const int64_t hiSum = k1 * (k1 + 1) / 2 + k1 * limit + (rows - k1) * lt;
  // Sum of max(1, i - limit): rows up to limit + 1 take 1.
  const int64_t k2 = std::clamp<int64_t>(limit + 1, 0, rows);
  const int64_t loSum = k2 + (rows * (rows + 1) / 2 - k2 * (k2 + 1) / 2) - (rows - k2) * limit;
  return static_cast<uint64_t>(hiSum - loSum + rows);
}

// Scratch of the bit-parallel distance: a match mask per byte value (all
// zero between calls) and the column deltas of every row.
struct BitScratch {
  uint64_t Match[256] = {};
  std::vector<uint64_t> Plus, Minus;
};

// For four columns' deltas (plus bits, minus bits): their sum and the
// smallest of their running sums.
struct NibbleSteps {
  int8_t Sum[256];
  int8_t Lowest[256];
  constexpr NibbleSteps() : Sum(), Lowest() {
    for (int i = 0; i < 256; ++i) {
      int v = 0, lowest = 4;
      for (int k = 0; k < 4; ++k) {
        v += ((i >> k) & 1) - ((i >> (4 + k)) & 1);
        lowest = std::min(lowest, v);
      }
      Sum[i] = static_cast<int8_t>(v);
      Lowest[i] = static_cast<int8_t>(lowest);
    }
  }
};
inline constexpr NibbleSteps kNibbleSteps{};

// The smallest cell of row `row` over columns 1..lt, from the row's deltas
// between neighbouring columns (bit j-1: column j against column j-1; the
// bits past lt are not read). Four columns at a time, the last group filled
// with columns of no change, which move neither the value nor its smallest.
inline int32_t RowMinimum(int32_t row, uint64_t plus, uint64_t minus, int32_t lt) {
  const uint64_t mask = lt >= 64 ? ~uint64_t{0} : (uint64_t{1} << lt) - 1;
  plus &= mask, minus &= mask;
  int32_t v = row, lowest = INT32_MAX;
  for (int32_t k = 0; k < lt; k += 4, plus >>= 4, minus >>= 4) {
    const unsigned i = static_cast<unsigned>((plus & 15) | ((minus & 15) << 4));
    lowest = std::min(lowest, v + kNibbleSteps.Lowest[i]);
    v += kNibbleSteps.Sum[i];
  }
  return lowest;
}

// The shorter stripped text fits a machine word (and is not empty).
inline bool FitsBits(const Stripped<char>& x) { return x.lt > 0 && x.lt <= 64; }

// The same result and cell count as BandedDistance, for a stripped pair that
// FitsBits, the rows of S computed 64 columns at a time (Myers' bit-vector
// method; a transposition is one more way for a cell to match). Past the
// limit, the row where the band's smallest cell first exceeds the limit (the
// row where the table stops; the smallest cell never falls from one row to
// the next) is found among the rows' deltas.
// The rows of one pair: the state carried from row to row. Rows leaves every
// row's deltas in w and returns the distance (the cell of the last row and
// column); it does not depend on any limit.
class BitRun {
 public:
  BitRun(const Stripped<char>& x, BitScratch& w)
      : X_(x),
        W_(w),
        Last_(uint64_t{1} << (x.lt - 1)),
        Mask_(x.lt == 64 ? ~uint64_t{0} : (Last_ << 1) - 1),
        Vp_(Mask_),
        Score_(x.lt) {
    for (int32_t j = 0; j < x.lt; ++j) w.Match[Code(x.t[j])] |= uint64_t{1} << j;
    if (w.Plus.size() < static_cast<size_t>(x.ls)) w.Plus.resize(x.ls), w.Minus.resize(x.ls);
  }
  BitRun(const BitRun&) = delete;
  BitRun& operator=(const BitRun&) = delete;
  ~BitRun() {
    for (int32_t j = 0; j < X_.lt; ++j) W_.Match[Code(X_.t[j])] = 0;
  }

  [[gnu::always_inline]] void Row(int32_t i) {
    const uint64_t eqChar = W_.Match[Code(X_.s[i])];
    // Transposition: S[i] = T[j-1] and S[i-1] = T[j]. (PrevEq_ is clear
    // before the first row.)
    const uint64_t eq = eqChar | ((eqChar << 1) & PrevEq_);
    PrevEq_ = eqChar;
    const uint64_t xv = eq | Vn_;
    const uint64_t xh = (((eq & Vp_) + Vp_) ^ Vp_) | eq;
    uint64_t hp = Vn_ | ~(xh | Vp_);
    uint64_t hn = Vp_ & xh;
    // hp and hn never share a bit; no branch: the steps follow no pattern.
    Score_ += static_cast<int32_t>((hp & Last_) != 0) - static_cast<int32_t>((hn & Last_) != 0);
    hp = (hp << 1) | 1;  // row i's cell in column 0 is one more than row i-1's
    hn <<= 1;
    Vp_ = (hn | ~(xv | hp)) & Mask_;
    Vn_ = hp & xv & Mask_;
    W_.Plus[i] = Vp_;
    W_.Minus[i] = Vn_;
  }
  int32_t Score() const { return Score_; }

 private:
  static unsigned Code(char c) { return static_cast<unsigned char>(c); }
  const Stripped<char>& X_;
  BitScratch& W_;
  const uint64_t Last_, Mask_;
  uint64_t Vp_, Vn_ = 0, PrevEq_ = 0;
  int32_t Score_;
};

// Every row of x (which FitsBits) into w; returns the distance.
inline int32_t BitRows(const Stripped<char>& x, BitScratch& w) {
  BitRun run(x, w);
  for (int32_t i = 0; i < x.ls; ++i) run.Row(i);
  return run.Score();
}

// The rows of two pairs at once: each row waits on the one before it, so
// the two chains of work fill each other's waits.
inline void BitRows2(const Stripped<char>& x, BitScratch& w, int32_t& scoreX,
                     const Stripped<char>& y, BitScratch& v, int32_t& scoreY) {
  BitRun a(x, w), b(y, v);
  const int32_t both = std::min(x.ls, y.ls);
  for (int32_t i = 0; i < both; ++i) a.Row(i), b.Row(i);
  for (int32_t i = both; i < x.ls; ++i) a.Row(i);
  for (int32_t i = both; i < y.ls; ++i) b.Row(i);
  scoreX = a.Score();
  scoreY = b.Score();
}

// Where the rows of a pair are: row i's deltas at Plus[i * Stride] and
// Minus[i * Stride].
struct RowDeltas {
  const uint64_t* Plus;
  const uint64_t* Minus;
  size_t Stride;
  int32_t Min(int32_t row, int32_t lt) const {
    const size_t at = static_cast<size_t>(row - 1) * Stride;
    return RowMinimum(row, Plus[at], Minus[at], lt);
  }
};

// BitDistance's result and cells from the pair's rows (for a limit of at
// least ls - lt).
inline int32_t BitFinish(const Stripped<char>& x, int32_t score, int32_t limit, uint64_t& cells,
                         const RowDeltas& r) {
  const int32_t ls = x.ls, lt = x.lt;
  limit = std::min(limit, ls);
  int32_t rows = ls;
  // The first row whose smallest cell exceeds the limit, if any. The
  // smallest cell never falls from one row to the next, so there is none
  // when the last row's does not (the usual case), and it is not one of the
  // first `limit` rows, whose cell in column 1 is at most the row.
  if (score > limit && r.Min(ls, lt) > limit) {
    int32_t lo = limit + 1, hi = ls;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (r.Min(mid, lt) > limit)
        hi = mid;
      else
        lo = mid + 1;
    }
    rows = lo;
  }
  cells += BandCells(rows, lt, limit);
  return std::min(score, limit + 1);
}

// The same from the rows BitRows left in w.
inline int32_t BitFinish(const Stripped<char>& x, int32_t score, int32_t limit, uint64_t& cells,
                         const BitScratch& w) {
  return BitFinish(x, score, limit, cells, RowDeltas{w.Plus.data(), w.Minus.data(), 1});
}

inline int32_t BitDistance(const Stripped<char>& x, int32_t limit, uint64_t& cells, BitScratch& w) {
  if (x.ls - x.lt > limit) return limit + 1;
  const int32_t score = BitRows(x, w);
  return BitFinish(x, score, limit, cells, w);
}

// The rows of up to kLanes pairs at once, two pairs to a 128-bit register
// (which every x86-64 has), the two registers' steps interleaved: the same
// steps as BitRun, with the rows of the lanes kept interleaved. The bits past
// a pair's shorter length are never cleared: carries and shifts only move
// upwards, so they never reach the bits that count, and nothing reads them.
constexpr int kLanes = 4;
using LanePair = uint64_t __attribute__((vector_size(16)));

struct LaneRows {
  uint64_t Match[kLanes][256] = {};   // per lane, all zero between calls
  std::vector<unsigned char> S;       // each lane's longer text, at a stride of the longest
  std::vector<uint64_t> Plus, Minus;  // row i of lane k at [i * kLanes + k]
  RowDeltas Lane(int k) const { return {Plus.data() + k, Minus.data() + k, kLanes}; }
};

// The number of bits set, without a library call where the processor's own
// instruction is not assumed.
constexpr int BitCount(uint64_t v) {
  v -= (v >> 1) & 0x5555555555555555ULL;
  v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((v * 0x0101010101010101ULL) >> 56);
}

// The state of two lanes from one row to the next.
struct LaneStep {
  LanePair Vp = ~LanePair{}, Vn{}, PrevEq{};
  [[gnu::always_inline]] void Row(LanePair eqChar, uint64_t* plus, uint64_t* minus) {
    const LanePair one = {1, 1};
    const LanePair eq = eqChar | ((eqChar << 1) & PrevEq);
    PrevEq = eqChar;
    const LanePair xv = eq | Vn;
    const LanePair xh = (((eq & Vp) + Vp) ^ Vp) | eq;
    LanePair hp = Vn | ~(xh | Vp);
    const LanePair hn = (Vp & xh) << 1;
    hp = (hp << 1) | one;
    Vp = hn | ~(xv | hp);
    Vn = hp & xv;
    std::memcpy(plus, &Vp, sizeof Vp);
    std::memcpy(minus, &Vn, sizeof Vn);
  }
};

// Computes every row of the pairs x[0..n-1] (each FitsBits; 1 <= n <=
// kLanes) into w, lane k for x[k], and their distances into score[k]. A lane
// runs on past its own last row until the longest pair's end.
inline void BitRowsLanes(const Stripped<char>* const* x, int n, LaneRows& w, int32_t* score) {
  auto code = [](char c) { return static_cast<unsigned char>(c); };
  int32_t rows = 0;
  for (int k = 0; k < n; ++k) rows = std::max(rows, x[k]->ls);
  const size_t need = static_cast<size_t>(rows) * kLanes;
  if (w.Plus.size() < need) w.Plus.resize(need), w.Minus.resize(need), w.S.resize(need);
  const unsigned char* lane[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    // Past a lane's own end it reads what the buffer holds (an idle lane
    // through a clear table): the rows it gives there are never read.
    const Stripped<char> p = k < n ? *x[k] : Stripped<char>{nullptr, nullptr, 0, 0};
    unsigned char* const S = w.S.data() + static_cast<size_t>(k) * rows;
    if (p.ls > 0) std::memcpy(S, p.s, static_cast<size_t>(p.ls));
    lane[k] = S;
    uint64_t* const match = w.Match[k];
    for (int32_t j = 0; j < p.lt; ++j) match[code(p.t[j])] |= uint64_t{1} << j;
  }
  LaneStep a, b;
  for (int32_t i = 0; i < rows; ++i) {
    uint64_t* plus = w.Plus.data() + static_cast<size_t>(i) * kLanes;
    uint64_t* minus = w.Minus.data() + static_cast<size_t>(i) * kLanes;
    a.Row(LanePair{w.Match[0][lane[0][i]], w.Match[1][lane[1][i]]}, plus, minus);
    b.Row(LanePair{w.Match[2][lane[2][i]], w.Match[3][lane[3][i]]}, plus + 2, minus + 2);
  }
  for (int k = 0; k < n; ++k) {
    const Stripped<char> p = *x[k];
    uint64_t* const match = w.Match[k];
    // The last row's cell in column lt: the row number plus its deltas.
    const uint64_t mask = p.lt == 64 ? ~uint64_t{0} : (uint64_t{1} << p.lt) - 1;
    const size_t at = static_cast<size_t>(p.ls - 1) * kLanes + k;
    score[k] = p.ls + BitCount(w.Plus[at] & mask) - BitCount(w.Minus[at] & mask);
    for (int32_t j = 0; j < p.lt; ++j) match[code(p.t[j])] = 0;
  }
}

}  // namespace simdistance
