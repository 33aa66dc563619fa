#include "engines/compare/ByteAnchors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kGram = 8;
// A stretch shorter than this is taken for chance: in data of few distinct
// bytes a gram unique on both sides need not mean the same place.
constexpr int32_t kMinRun = 12;

uint64_t GramAt(const uint8_t* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The grams of the second sequence with how often each occurs on either side
// (counts stop at 2: only "once" matters).
class GramTable {
 public:
  struct TableSlot {
    uint64_t Key = 0;
    int32_t PosB = -1;
    uint8_t CountA = 0;
    uint8_t CountB = 0;
    bool Used = false;
  };

  explicit GramTable(int32_t grams) {
    size_t cap = 16;
    int bits = 4;
    while (cap < 2 * static_cast<size_t>(grams)) cap <<= 1, ++bits;
    Slots_.resize(cap);
    Shift_ = 64 - bits;
  }

  void AddB(uint64_t key, int32_t pos) {
    TableSlot& s = Find(key);
    if (!s.Used) s = {key, pos, 0, 0, true};
    if (s.CountB < 2) ++s.CountB;
  }
  void AddA(uint64_t key) {
    TableSlot& s = Find(key);
    if (s.Used && s.CountA < 2) ++s.CountA;
  }
  // The position in B of a gram that occurs once on each side, else -1.
  int32_t UniquePair(uint64_t key) {
    const TableSlot& s = Find(key);
    return (s.Used && s.CountA == 1 && s.CountB == 1) ? s.PosB : -1;
  }

 private:
  TableSlot& Find(uint64_t key) {
    const size_t mask = Slots_.size() - 1;
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> Shift_);
    while (Slots_[i].Used && Slots_[i].Key != key) i = (i + 1) & mask;
    return Slots_[i];
  }

  std::vector<TableSlot> Slots_;
  int Shift_ = 0;
};

struct AnchorPair {
  int32_t A, B;
};

// Pairs of grams unique on both sides, in order of A.
std::vector<AnchorPair> UniquePairs(const uint8_t* a, int32_t n, const uint8_t* b, int32_t m) {
  GramTable table(m - kGram + 1);
  for (int32_t j = 0; j + kGram <= m; ++j) table.AddB(GramAt(b + j), j);
  for (int32_t i = 0; i + kGram <= n; ++i) table.AddA(GramAt(a + i));
  std::vector<AnchorPair> pairs;
  for (int32_t i = 0; i + kGram <= n; ++i) {
    const int32_t j = table.UniquePair(GramAt(a + i));
    if (j >= 0) pairs.push_back({i, j});
  }
  return pairs;
}

// The longest chain of pairs increasing in B (they already increase in A).
std::vector<AnchorPair> LongestChain(const std::vector<AnchorPair>& pairs) {
  std::vector<int32_t> tails;  // index of the pair ending the best chain of each length
  std::vector<int32_t> before(pairs.size(), -1);
  for (int32_t p = 0; p < static_cast<int32_t>(pairs.size()); ++p) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[p].B,
                                     [&](int32_t t, int32_t b) { return pairs[t].B < b; });
    if (at != tails.begin()) before[p] = *(at - 1);
    if (at == tails.end())
      tails.push_back(p);
    else
      *at = p;
  }
  std::vector<AnchorPair> chain;
  for (int32_t p = tails.empty() ? -1 : tails.back(); p >= 0; p = before[p])
    chain.push_back(pairs[p]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

std::vector<ByteRun> FindByteAnchors(const uint8_t* a, int32_t n, const uint8_t* b, int32_t m) {
  std::vector<ByteRun> runs;
  if (n < kGram || m < kGram) return runs;
  for (const AnchorPair& p : LongestChain(UniquePairs(a, n, b, m))) {
    if (!runs.empty()) {
      ByteRun& last = runs.back();
      const int32_t endA = last.A + last.Len, endB = last.B + last.Len;
      if (p.A - p.B == last.A - last.B && p.A <= endA) {
        last.Len = std::max(endA, p.A + kGram) - last.A;  // the same stretch goes on
        continue;
      }
      if (p.A < endA || p.B < endB) continue;  // overlaps the stretch before
    }
    runs.push_back({p.A, p.B, kGram});
  }
  std::erase_if(runs, [](const ByteRun& r) { return r.Len < kMinRun; });
  return runs;
}
