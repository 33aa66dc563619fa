#include "engines/compare/CompareTextCore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engines/compare/BandedDistance.h"
#include "engines/compare/CompareTextNumbering.h"
#include "engines/compare/HashUnit.h"
#include "foundation/text/Utf8Cells.h"

// ---- Equivalence numbers ------------------------------------------------------

void EquivalenceNumbers(const LineTextFunc& text, int32_t leftCount, int32_t rightCount,
                        const LineOptions& opt, std::vector<uint32_t>& a,
                        std::vector<uint32_t>& b) {
  textnumbering::Numbers(text, leftCount, rightCount, opt, a, b);
}

// ---- Rows ---------------------------------------------------------------------

AlignedRows BuildRows(const std::vector<EditRecord>& records, int32_t leftCount,
                      int32_t rightCount) {
  AlignedRows out;
  out.Differs[0].assign(leftCount, 0);
  out.Differs[1].assign(rightCount, 0);
  out.Mark[0].assign(leftCount, 0);
  out.Mark[1].assign(rightCount, 0);
  if (records.empty()) {
    out.Rows.resize(std::max(leftCount, rightCount));
    for (int32_t i = 0; i < leftCount; ++i) out.Rows[i].Line[0] = i;
    for (int32_t i = 0; i < rightCount; ++i) out.Rows[i].Line[1] = i;
    return out;
  }
  out.Rows.resize(records.size());
  for (size_t r = 0; r < records.size(); ++r) {
    const EditRecord& e = records[r];
    RowPair& row = out.Rows[r];
    switch (e.Kind) {
      case ekEqual:
        row.Line[0] = e.IndexA, row.Line[1] = e.IndexB;
        break;
      case ekModified:
        row.Line[0] = e.IndexA, row.Line[1] = e.IndexB;
        out.MarkModified(row);
        break;
      case ekAdded:
        row.Line[1] = e.IndexB;
        out.SetMark(1, e.IndexB);
        break;
      case ekDeleted:
        row.Line[0] = e.IndexA;
        out.SetMark(0, e.IndexA);
        break;
    }
  }
  return out;
}

MatchCounts CountRows(const AlignedRows& rows) {
  MatchCounts c;
  for (const RowPair& r : rows.Rows) {
    if (r.Line[0] == kNoLine)
      ++c.Added;
    else if (r.Line[1] == kNoLine)
      ++c.Deleted;
    else if (rows.Differs[0][r.Line[0]])
      ++c.Modified;
  }
  return c;
}

// ---- Similarity ---------------------------------------------------------------

namespace {

// A line prepared for the similarity: spaces removed, optionally lower-cased,
// as bytes when it is ASCII, else as code points; at most kMaxSimilarityChars.
struct SimText {
  bool Wide = false;
  std::string Narrow;
  std::u32string Chars;
  int32_t Size() const { return static_cast<int32_t>(Wide ? Chars.size() : Narrow.size()); }
};

char32_t LowerAsciiCp(char32_t c) { return (c >= 'A' && c <= 'Z') ? (c | 0x20) : c; }

// What the similarity makes of each byte: Map the byte it keeps (lower-cased
// or not), Keep 0 for the spaces it drops (a TAB is a character like any
// other here, as it is to the compare).
struct PrepTable {
  unsigned char Map[256];
  unsigned char Keep[256];
  constexpr explicit PrepTable(bool lower) : Map(), Keep() {
    for (int c = 0; c < 256; ++c) {
      Map[c] = static_cast<unsigned char>(lower && c >= 'A' && c <= 'Z' ? c | 0x20 : c);
      Keep[c] = c != ' ';
    }
  }
};
constexpr PrepTable kPrepAsIs{false}, kPrepLower{true};

// The ASCII text of s without spaces (optionally lower-cased), at most
// kMaxSimilarityChars of it, in t.Narrow; false (t.Narrow undefined) when s
// holds a byte past ASCII anywhere. One pass: every byte is stored and the
// end moves on past the kept ones only.
bool PrepareAscii(std::string_view s, bool ignoreCase, SimText& t) {
  const PrepTable& table = ignoreCase ? kPrepLower : kPrepAsIs;
  const size_t size = s.size();
  const unsigned char* const in = reinterpret_cast<const unsigned char*>(s.data());
  const size_t room = std::min(size, kMaxSimilarityChars);
  t.Narrow.resize(room + 1);
  char* const out = t.Narrow.data();
  unsigned high = 0;
  size_t n = 0, i = 0;
  for (; i < size && n < room; ++i) {
    const unsigned char c = in[i];
    high |= c;
    out[n] = static_cast<char>(table.Map[c]);
    n += table.Keep[c];
  }
  t.Narrow.resize(n);
  return !(high & 0x80) && IsAscii(s.substr(i));
}

// Fills t (whose buffers are reused: the matching prepares a line for every
// candidate).
void PrepareInto(std::string_view s, bool ignoreCase, SimText& t) {
  t.Chars.clear();
  t.Wide = !PrepareAscii(s, ignoreCase, t);
  if (!t.Wide) return;
  t.Narrow.clear();
  for (size_t pos = 0; pos < s.size() && t.Chars.size() < kMaxSimilarityChars;) {
    size_t len = 0;
    const char32_t c = Utf8DecodeCell(s, pos, &len);
    pos += std::max<size_t>(len, 1);
    if (c == U' ') continue;
    t.Chars.push_back(ignoreCase ? LowerAsciiCp(c) : c);
  }
}

SimText Prepare(std::string_view s, bool ignoreCase) {
  SimText t;
  PrepareInto(s, ignoreCase, t);
  return t;
}

// The similarity for a distance D over a longer length L.
double SimFromDistance(int32_t D, int32_t L, int32_t prefix) {
  double sim = 1.0 - static_cast<double>(D) / static_cast<double>(L);
  if (prefix > 15) sim *= 1.5;
  return sim;
}

// What the distances reuse from one call to the next.
struct DistanceScratch {
  simdistance::BitScratch Bits;
  std::vector<int32_t> Row;
};

// Edit distance with adjacent transpositions, computed only as far as limit:
// a result above limit comes back as limit + 1. Cells adds the table cells
// computed.
int32_t Distance(const SimText& a, const SimText& b, int32_t& prefix, int32_t limit,
                 uint64_t& cells, DistanceScratch& scratch) {
  if (!a.Wide && !b.Wide) {
    const simdistance::Stripped<char> x =
        simdistance::Strip(a.Narrow.data(), a.Size(), b.Narrow.data(), b.Size(), prefix);
    if (simdistance::FitsBits(x)) return simdistance::BitDistance(x, limit, cells, scratch.Bits);
    return simdistance::BandedDistance(a.Narrow.data(), a.Size(), b.Narrow.data(), b.Size(), prefix,
                                       limit, cells, scratch.Row);
  }
  auto wide = [](const SimText& x) {
    return x.Wide ? x.Chars : std::u32string(x.Narrow.begin(), x.Narrow.end());
  };
  const std::u32string wa = wide(a), wb = wide(b);
  return simdistance::BandedDistance(wa.data(), a.Size(), wb.data(), b.Size(), prefix, limit, cells,
                                     scratch.Row);
}

int32_t CommonPrefix(const SimText& a, const SimText& b) {
  const int32_t n = std::min(a.Size(), b.Size());
  int32_t p = 0;
  if (!a.Wide && !b.Wide) {
    while (p < n && a.Narrow[p] == b.Narrow[p]) ++p;
  } else {
    auto at = [](const SimText& x, int32_t i) -> char32_t {
      return x.Wide ? x.Chars[i] : static_cast<unsigned char>(x.Narrow[i]);
    };
    while (p < n && at(a, p) == at(b, p)) ++p;
  }
  return p;
}

// The largest distance whose similarity (longer length L, common prefix
// `prefix`) is still above the bar, in lo; false when not even distance 0 is.
// The similarity falls as the distance grows, so the answer is where the test
// turns false: from the real-valued crossing, the test itself moves the
// estimate onto it.
bool DistanceLimit(int32_t L, int32_t prefix, double above, int32_t& lo) {
  auto above_at = [&](int32_t d) { return SimFromDistance(d, L, prefix) > above; };
  if (!above_at(0)) return false;
  const double crossing = L * (1.0 - above / (prefix > 15 ? 1.5 : 1.0));
  lo = !(crossing < L) ? L : crossing < 1 ? 0 : static_cast<int32_t>(std::ceil(crossing)) - 1;
  while (lo < L && above_at(lo + 1)) ++lo;
  while (lo > 0 && !above_at(lo)) --lo;
  return true;
}

// The similarity of two prepared texts when it is above `above`; false when
// it is not (then only part of the table is computed).
bool SimilarityAbove(const SimText& a, const SimText& b, double above, double& sim, uint64_t& cells,
                     DistanceScratch& scratch) {
  const int32_t L = std::max(a.Size(), b.Size());
  if (L == 0) {
    sim = 1.0;
    return sim > above;
  }
  int32_t lo = 0;
  if (!DistanceLimit(L, CommonPrefix(a, b), above, lo)) return false;
  // Past the limit by length alone: the distance would say so without a
  // table (no cell spent).
  if (std::abs(a.Size() - b.Size()) > lo) return false;
  int32_t p = 0;
  const int32_t D = Distance(a, b, p, lo, cells, scratch);
  if (D > lo) return false;
  sim = SimFromDistance(D, L, p);
  return true;
}

// A line held against the line that may move, prepared before the bar it
// must pass is known. Where the pair fits a machine word its distance rows
// do not depend on the bar, so several candidates' rows can be computed side
// by side; the bar then decides only the result and the cells counted,
// exactly as SimilarityAbove would.
struct Candidate {
  SimText Text;
  simdistance::Stripped<char> X{};
  int32_t Prefix = 0;
  bool Bits = false;  // X fits the word-parallel rows
  int32_t Score = 0;
  uint64_t Group = 0;  // the lane group holding its rows; 0: none
  int Lane = 0;
  // The last bar its limit was found for (none yet: NaN equals no bar), the
  // limit and whether it can pass at all.
  double LimitBar = std::numeric_limits<double>::quiet_NaN();
  int32_t Limit = 0;
  bool CanPass = false;
};

void LoadCandidate(const SimText& f, std::string_view line, bool ignoreCase, Candidate& c) {
  PrepareInto(line, ignoreCase, c.Text);
  c.Group = 0;
  c.LimitBar = std::numeric_limits<double>::quiet_NaN();
  c.Bits = false;
  if (f.Wide || c.Text.Wide) return;
  c.X =
      simdistance::Strip(f.Narrow.data(), f.Size(), c.Text.Narrow.data(), c.Text.Size(), c.Prefix);
  c.Bits = simdistance::FitsBits(c.X);
}

// The bar's distance limit for c, when c can pass it at all. (A candidate
// is asked twice under one bar: when its rows are computed with an earlier
// one's, and when it is weighed.)
bool CandidateLimit(const SimText& f, Candidate& c, double above, int32_t& lo) {
  if (c.LimitBar != above) {
    const int32_t L = std::max(f.Size(), c.Text.Size());
    c.CanPass = DistanceLimit(L, c.Bits ? c.Prefix : CommonPrefix(f, c.Text), above, c.Limit) &&
                std::abs(f.Size() - c.Text.Size()) <= c.Limit;
    c.LimitBar = above;
  }
  lo = c.Limit;
  return c.CanPass;
}

// The rows of the candidates computed together, one lane each; they stay
// until the next group is computed.
class RowGroups {
 public:
  // Computes the rows of c and of those of `later` (in order, as many as
  // lanes remain) that are still without rows and can pass the present bar
  // (a later bar is only higher, so the others never need theirs).
  void Compute(const SimText& f, Candidate& c, Candidate* const* later, int count, double above) {
    Candidate* group[simdistance::kLanes] = {&c};
    int n = 1;
    for (int k = 0; k < count && n < simdistance::kLanes; ++k) {
      Candidate* d = later[k];
      int32_t lo = 0;
      if (d->Bits && !Holds(*d) && CandidateLimit(f, *d, above, lo)) group[n++] = d;
    }
    const simdistance::Stripped<char>* x[simdistance::kLanes];
    for (int k = 0; k < n; ++k) x[k] = &group[k]->X;
    int32_t score[simdistance::kLanes];
    simdistance::BitRowsLanes(x, n, Rows_, score);
    ++Id_;
    for (int k = 0; k < n; ++k)
      group[k]->Score = score[k], group[k]->Group = Id_, group[k]->Lane = k;
  }
  bool Holds(const Candidate& c) const { return c.Group != 0 && c.Group == Id_; }
  simdistance::RowDeltas Rows(const Candidate& c) const { return Rows_.Lane(c.Lane); }

 private:
  simdistance::LaneRows Rows_;
  uint64_t Id_ = 0;
};

// SimilarityAbove (f, c.Text, above, ...). When c needs its rows, those of
// the candidates after it (`later`) are computed with them.
bool CandidateAbove(const SimText& f, Candidate& c, double above, double& sim, uint64_t& cells,
                    DistanceScratch& scratch, RowGroups& groups, Candidate* const* later,
                    int count) {
  if (std::max(f.Size(), c.Text.Size()) == 0 || !c.Bits)
    return SimilarityAbove(f, c.Text, above, sim, cells, scratch);
  int32_t lo = 0;
  if (!CandidateLimit(f, c, above, lo)) return false;
  if (!groups.Holds(c)) groups.Compute(f, c, later, count, above);
  const int32_t D = simdistance::BitFinish(c.X, c.Score, lo, cells, groups.Rows(c));
  if (D > lo) return false;
  sim = SimFromDistance(D, std::max(f.Size(), c.Text.Size()), c.Prefix);
  return true;
}

}  // namespace

int32_t EditDistance(std::string_view A, std::string_view B, int32_t& CommonPrefixOut) {
  SimText a, b;
  a.Wide = b.Wide = !IsAscii(A) || !IsAscii(B);
  auto fill = [](std::string_view s, SimText& t) {
    if (!t.Wide) {
      t.Narrow = s;
      return;
    }
    for (size_t pos = 0; pos < s.size();) {
      size_t len = 0;
      t.Chars.push_back(Utf8DecodeCell(s, pos, &len));
      pos += std::max<size_t>(len, 1);
    }
  };
  fill(A, a);
  fill(B, b);
  uint64_t cells = 0;
  DistanceScratch scratch;
  return Distance(a, b, CommonPrefixOut, std::numeric_limits<int32_t>::max() - 1, cells, scratch);
}

double LineSimilarity(std::string_view A, std::string_view B, bool IgnoreCase) {
  double sim = 0;
  uint64_t cells = 0;
  DistanceScratch scratch;
  SimilarityAbove(Prepare(A, IgnoreCase), Prepare(B, IgnoreCase),
                  -std::numeric_limits<double>::infinity(), sim, cells, scratch);
  return sim;
}

// ---- Moved-line matching --------------------------------------------------------

namespace {

// Rows with cheap insertion near a moving position: the rows before the gap
// in Front, the rest reversed in Back. The matching inserts at positions that
// only move up while it walks up a run, and down from one block to the next,
// so the gap travels each row a bounded number of times.
class RowBuffer {
 public:
  explicit RowBuffer(std::vector<RowPair>&& rows) : Front_(std::move(rows)) {}
  int32_t Size() const { return static_cast<int32_t>(Front_.size() + Back_.size()); }
  RowPair& At(int32_t r) {
    const size_t f = Front_.size();
    return static_cast<size_t>(r) < f ? Front_[r] : Back_[Back_.size() - 1 - (r - f)];
  }
  void Insert(int32_t pos, const RowPair& row) {
    MoveGap(pos);
    // Grow by a little: the rows already take most of the memory of a compare.
    if (Front_.size() == Front_.capacity()) Front_.reserve(Front_.size() + Front_.size() / 8 + 64);
    Front_.push_back(row);
  }
  std::vector<RowPair> Take() {
    MoveGap(Size());
    return std::move(Front_);
  }

 private:
  void MoveGap(int32_t pos) {
    const size_t moving = Front_.size() - std::min<size_t>(static_cast<size_t>(pos), Front_.size());
    const size_t need = Back_.size() + moving;
    if (need > Back_.capacity()) Back_.reserve(std::max(need, Back_.capacity() * 3 / 2 + 64));
    while (static_cast<int32_t>(Front_.size()) > pos) {
      Back_.push_back(Front_.back());
      Front_.pop_back();
    }
    while (static_cast<int32_t>(Front_.size()) < pos && !Back_.empty()) {
      Front_.push_back(Back_.back());
      Back_.pop_back();
    }
  }
  std::vector<RowPair> Front_;
  std::vector<RowPair> Back_;
};

class Matcher {
 public:
  Matcher(AlignedRows& rows, const LineTextFunc& text, bool ignoreCase)
      : R_(rows), Buf_(std::move(rows.Rows)), Text_(text), IgnCase_(ignoreCase) {}

  void Run() {
    int32_t row = 0;
    while (row < Buf_.Size()) {
      if (Stopped()) break;
      const RowPair& r = Buf_.At(row);
      if (r.Line[0] == kNoLine)
        row = Block(row, 0);
      else if (r.Line[1] == kNoLine)
        row = Block(row, 1);
      else
        ++row;
    }
    R_.Rows = Buf_.Take();
  }

 private:
  bool IsModifiedLeft(int32_t row) {
    const int32_t l = Buf_.At(row).Line[0];
    return l != kNoLine && R_.Differs[0][l];
  }

  // A block of rows whose F side holds fillers.
  int32_t Block(int32_t row, int f) {
    int32_t end = row;
    while (end < Buf_.Size() && Buf_.At(end).Line[f] == kNoLine) ++end;
    if (row > 0 && IsModifiedLeft(row - 1)) {
      Limit_ = -1;
      return end + ChangedLine(f, row - 1, end - 1);
    }
    return end;
  }

  std::string_view Text(int side, int32_t line) const {
    return line == kNoLine ? std::string_view() : Text_(side, line);
  }

  // The upward walk: the F line of row p may move down to the O line it
  // resembles most; then the row above, as long as lines keep moving.
  int32_t ChangedLine(int f, int32_t p, int32_t last) {
    const int o = 1 - f;
    int32_t inserted = 0;
    for (;;) {
      PrepareInto(Text(f, Buf_.At(p).Line[f]), IgnCase_, FText_);
      const SimText& fText = FText_;
      int32_t best = p;
      double bestSim = 0;
      int32_t prevBest = -1;
      double prevSim = 0;
      // The present partner, then the O lines below in row order; the ones
      // after the line weighed are loaded ahead, so that their rows can be
      // computed together with its own.
      const int32_t scanEnd = std::min(last, p + kMaxCandidateRows);
      int32_t nextRow = p;  // the next row to load
      int32_t loaded = 0;   // candidates loaded so far
      auto load = [&](int32_t upTo) {
        for (; loaded <= upTo && nextRow <= scanEnd; ++loaded) {
          Candidate& c = Cand_[loaded % kWindow];
          LoadCandidate(fText, Text(o, Buf_.At(nextRow).Line[o]), IgnCase_, c);
          CandRow_[loaded % kWindow] = nextRow;
          while (++nextRow <= scanEnd && Buf_.At(nextRow).Line[o] == kNoLine) {
          }
        }
      };
      double bar = -std::numeric_limits<double>::infinity();
      for (int32_t q = 0;; ++q) {
        load(q + kWindow - 1);
        if (q >= loaded) break;
        Candidate* later[kWindow - 1];
        int count = 0;
        for (int32_t k = q + 1; k < loaded; ++k) later[count++] = &Cand_[k % kWindow];
        const int32_t r = CandRow_[q % kWindow];
        double sim = 0;
        const bool passed = CandidateAbove(fText, Cand_[q % kWindow], bar, sim, Cells_, Scratch_,
                                           Groups_, later, count);
        if (q == 0) {  // the present partner: the bar for the lines below
          bestSim = bar = passed ? sim : 0;
          continue;
        }
        if (!passed) continue;
        prevSim = bestSim, prevBest = best;
        bestSim = bar = sim, best = r;
        if (Limit_ >= 0 && r >= Limit_) break;
      }
      if (best == p || bestSim < 0.25) return inserted;
      int32_t target = best;
      if (Limit_ >= 0 && best >= Limit_) {
        if (prevBest > p && prevSim + 0.1 > bestSim) {
          if (prevBest >= Limit_) return inserted;
          target = prevBest;
        } else {
          target = Limit_;
          R_.SetMark(o, Buf_.At(Limit_).Line[o]);
          Buf_.Insert(Limit_, RowPair{});
          ++inserted;
        }
      }
      Buf_.At(target).Line[f] = Buf_.At(p).Line[f];
      R_.MarkModified(Buf_.At(target));
      Buf_.At(p).Line[f] = kNoLine;
      Limit_ = target;
      if (p == 0) return inserted;
      const RowPair& above = Buf_.At(p - 1);
      if (above.Line[0] == kNoLine || above.Line[1] == kNoLine || !R_.Differs[0][above.Line[0]])
        return inserted;
      --p;
      if (Stopped()) return inserted;
    }
  }

  AlignedRows& R_;
  RowBuffer Buf_;
  const LineTextFunc& Text_;
  bool IgnCase_;
  int32_t Limit_ = -1;
  uint64_t Cells_ = 0;
  DistanceScratch Scratch_;
  SimText FText_;  // the line that may move, prepared
  // The line weighed and the ones loaded after it.
  static constexpr int32_t kWindow = simdistance::kLanes;
  Candidate Cand_[kWindow];
  int32_t CandRow_[kWindow] = {};
  RowGroups Groups_;
  const std::function<bool()>* Poll_ = nullptr;
  bool StopAsked_ = false;
  uint64_t NextClock_ = 0;
  std::chrono::steady_clock::time_point LastPoll_ = std::chrono::steady_clock::now();

 public:
  void SetPoll(const std::function<bool()>& poll) { Poll_ = poll ? &poll : nullptr; }

 private:
  // Past the cell budget, or asked to stop by the poll (run at most every
  // 50 ms; the clock is read every million cells).
  bool Stopped() {
    if (Cells_ > kMatchCellBudget || StopAsked_) return true;
    if (Poll_ == nullptr || Cells_ < NextClock_) return false;
    NextClock_ = Cells_ + (1u << 20);
    const auto now = std::chrono::steady_clock::now();
    if (now - LastPoll_ < std::chrono::milliseconds(50)) return false;
    LastPoll_ = now;
    StopAsked_ = (*Poll_)();
    return StopAsked_;
  }
};

}  // namespace

MatchCounts MatchChangedLines(AlignedRows& rows, const LineTextFunc& text, bool IgnoreCase,
                              const std::function<bool()>& Poll) {
  Matcher m(rows, text, IgnoreCase);
  m.SetPoll(Poll);
  m.Run();
  return CountRows(rows);
}
