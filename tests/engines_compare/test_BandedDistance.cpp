// The two ways of computing the similarity's edit distance give the same
// result and spend the same cells of the matching's budget; the fallback
// diff's run counting finds the same runs as an element-by-element scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engines/compare/BandedDistance.h"
#include "engines/compare/DiffFallback.h"

namespace {

std::string RandomText(std::mt19937& rng, int maxLen, const std::string& alpha) {
  std::string s;
  for (int n = static_cast<int>(rng() % (maxLen + 1)); n > 0; --n) s += alpha[rng() % alpha.size()];
  return s;
}

// A variant of `a`: a few characters changed, dropped, added or swapped.
std::string Variant(std::mt19937& rng, std::string a, const std::string& alpha) {
  for (int n = static_cast<int>(rng() % 8); n > 0; --n) {
    const int op = static_cast<int>(rng() % 4);
    const size_t at = a.empty() ? 0 : rng() % a.size();
    if (op == 0 && !a.empty()) a[at] = alpha[rng() % alpha.size()];
    if (op == 1 && !a.empty()) a.erase(at, 1);
    if (op == 2) a.insert(a.begin() + static_cast<std::ptrdiff_t>(at), alpha[rng() % alpha.size()]);
    if (op == 3 && at + 1 < a.size()) std::swap(a[at], a[at + 1]);
  }
  return a;
}

// The banded table's distance of a and b under limit, and the cells it
// filled: what the bit rows are checked against.
int32_t TableDistance(const std::string& a, const std::string& b, int32_t limit, uint64_t& cells,
                      std::vector<int32_t>& row) {
  int32_t p = 0;
  return simdistance::BandedDistance(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), p,
                                     limit, cells, row);
}

TEST(BandedDistance, BitsAndTableAgreeOnResultAndCells) {
  std::mt19937 rng(7);
  simdistance::BitScratch scratch;
  std::vector<int32_t> row;
  int compared = 0, overLimit = 0;
  for (int i = 0; i < 60000; ++i) {
    const std::string alpha = i % 2 ? "ab" : "abcdefghij";
    const std::string a = RandomText(rng, 90, alpha);
    const std::string b = i % 3 ? Variant(rng, a, alpha) : RandomText(rng, 90, alpha);
    const int32_t limit = static_cast<int32_t>(rng() % 40);
    int32_t p1 = 0, p2 = 0;
    const simdistance::Stripped<char> x = simdistance::Strip(
        a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), p2);
    if (!simdistance::FitsBits(x)) continue;
    uint64_t tableCells = 0, bitCells = 0;
    const int32_t table =
        simdistance::BandedDistance(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                    static_cast<int32_t>(b.size()), p1, limit, tableCells, row);
    const int32_t bits = simdistance::BitDistance(x, limit, bitCells, scratch);
    ASSERT_EQ(bits, table) << a << " | " << b << " limit " << limit;
    ASSERT_EQ(bitCells, tableCells) << a << " | " << b << " limit " << limit;
    ASSERT_EQ(p1, p2);
    ++compared;
    if (table > limit) ++overLimit;
  }
  // Both outcomes were exercised.
  EXPECT_GT(compared, 40000);
  EXPECT_GT(overLimit, 5000);
  EXPECT_LT(overLimit, compared - 5000);
  // The scratch masks are clear again after every call.
  for (uint64_t m : scratch.Match) ASSERT_EQ(m, 0u);
}

// Two pairs' rows computed side by side give each pair the result and the
// cells of its own table, whichever pair is longer.
TEST(BandedDistance, TwoPairsSideBySideGiveEachPairsResult) {
  std::mt19937 rng(9);
  simdistance::BitScratch w, v;
  std::vector<int32_t> row;
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string alpha = i % 2 ? "ab" : "abcdefghij";
    std::string t[4];
    for (int k = 0; k < 4; k += 2) {
      t[k] = RandomText(rng, 90, alpha);
      t[k + 1] = i % 3 ? Variant(rng, t[k], alpha) : RandomText(rng, 90, alpha);
    }
    int32_t px = 0, py = 0;
    const auto x = simdistance::Strip(t[0].data(), int32_t(t[0].size()), t[1].data(),
                                      int32_t(t[1].size()), px);
    const auto y = simdistance::Strip(t[2].data(), int32_t(t[2].size()), t[3].data(),
                                      int32_t(t[3].size()), py);
    if (!simdistance::FitsBits(x) || !simdistance::FitsBits(y)) continue;
    int32_t scoreX = 0, scoreY = 0;
    simdistance::BitRows2(x, w, scoreX, y, v, scoreY);
    const simdistance::Stripped<char>* pairs[2] = {&x, &y};
    const int32_t scores[2] = {scoreX, scoreY};
    const simdistance::BitScratch* rows[2] = {&w, &v};
    for (int k = 0; k < 2; ++k) {
      const int32_t limit = std::max(pairs[k]->ls - pairs[k]->lt, static_cast<int32_t>(rng() % 40));
      uint64_t tableCells = 0, bitCells = 0;
      const std::string& a = t[2 * k];
      const std::string& b = t[2 * k + 1];
      const int32_t table = TableDistance(a, b, limit, tableCells, row);
      ASSERT_EQ(simdistance::BitFinish(*pairs[k], scores[k], limit, bitCells, *rows[k]), table)
          << a << " | " << b << " limit " << limit;
      ASSERT_EQ(bitCells, tableCells) << a << " | " << b << " limit " << limit;
    }
    ++checked;
  }
  EXPECT_GT(checked, 10000);
  for (uint64_t m : w.Match) ASSERT_EQ(m, 0u);
  for (uint64_t m : v.Match) ASSERT_EQ(m, 0u);
}

// One to four pairs' rows computed in the lanes of vectors give each pair
// the result and the cells of its own table, whatever the other lanes hold:
// longer or shorter pairs, shorter parts from 1 to 64 characters, idle lanes,
// and buffers left from a larger call before.
TEST(BandedDistance, PairsInLanesGiveEachPairsResult) {
  std::mt19937 rng(23);
  simdistance::LaneRows lanes;
  std::vector<int32_t> row;
  int checked = 0, overLimit = 0, full = 0;
  for (int i = 0; i < 20000; ++i) {
    const int n = 1 + i % simdistance::kLanes;
    std::string t[2 * simdistance::kLanes];
    simdistance::Stripped<char> x[simdistance::kLanes];
    const simdistance::Stripped<char>* px[simdistance::kLanes];
    bool fits = true;
    for (int k = 0; k < n; ++k) {
      const std::string alpha = (i + k) % 2 ? "ab" : "abcdefghij";
      t[2 * k] = RandomText(rng, 90, alpha);
      t[2 * k + 1] = rng() % 3 ? Variant(rng, t[2 * k], alpha) : RandomText(rng, 90, alpha);
      // Now and then a pair whose shorter part fills the word exactly.
      if ((i + k) % 7 == 0)
        t[2 * k] = "#" + RandomText(rng, 90, alpha) + std::string(90, 'a'),
              t[2 * k + 1] = "=" + t[2 * k].substr(1, 62) + "=";
      int32_t p = 0;
      x[k] = simdistance::Strip(t[2 * k].data(), int32_t(t[2 * k].size()), t[2 * k + 1].data(),
                                int32_t(t[2 * k + 1].size()), p);
      px[k] = &x[k];
      fits = fits && simdistance::FitsBits(x[k]);
    }
    if (!fits) continue;
    int32_t score[simdistance::kLanes];
    simdistance::BitRowsLanes(px, n, lanes, score);
    for (int k = 0; k < n; ++k) {
      const int32_t limit = std::max(x[k].ls - x[k].lt, static_cast<int32_t>(rng() % 40));
      uint64_t tableCells = 0, bitCells = 0;
      const std::string& a = t[2 * k];
      const std::string& b = t[2 * k + 1];
      const int32_t table = TableDistance(a, b, limit, tableCells, row);
      ASSERT_EQ(simdistance::BitFinish(x[k], score[k], limit, bitCells, lanes.Lane(k)), table)
          << "lane " << k << " of " << n << ": " << a << " | " << b << " limit " << limit;
      ASSERT_EQ(bitCells, tableCells)
          << "lane " << k << " of " << n << ": " << a << " | " << b << " limit " << limit;
      overLimit += table > limit;
      full += x[k].lt == 64;
    }
    ++checked;
  }
  EXPECT_GT(checked, 5000);
  EXPECT_GT(overLimit, 1000);
  EXPECT_GT(full, 100);
  for (const auto& m : lanes.Match)
    for (uint64_t v : m) ASSERT_EQ(v, 0u);
}

// A row's smallest cell from its deltas is the smallest of the running sums
// over its columns, whatever the bits past its last column hold.
TEST(BandedDistance, RowMinimumWalksTheColumnsOfTheRowOnly) {
  std::mt19937_64 rng(29);
  for (int i = 0; i < 100000; ++i) {
    const int32_t lt = 1 + static_cast<int32_t>(rng() % 64);
    const int32_t row = static_cast<int32_t>(rng() % 100);
    // A column rises, falls or stays: plus and minus never share a bit.
    const uint64_t plus = rng(), minus = rng() & ~plus;
    int32_t v = row, lowest = INT32_MAX;
    for (int32_t j = 0; j < lt; ++j) {
      v += static_cast<int32_t>((plus >> j) & 1) - static_cast<int32_t>((minus >> j) & 1);
      lowest = std::min(lowest, v);
    }
    ASSERT_EQ(simdistance::RowMinimum(row, plus, minus, lt), lowest) << "lt " << lt;
  }
}

TEST(BandedDistance, BandCellsSumsTheRowsOfTheBand) {
  for (int64_t lt = 1; lt <= 70; lt += 3)
    for (int64_t limit = 0; limit <= 80; limit += 5)
      for (int64_t rows = 0; rows <= lt + limit; ++rows) {
        uint64_t sum = 0;
        for (int64_t i = 1; i <= rows; ++i)
          sum +=
              static_cast<uint64_t>(std::min(lt, i + limit) - std::max<int64_t>(1, i - limit) + 1);
        ASSERT_EQ(simdistance::BandCells(rows, lt, limit), sum)
            << "rows " << rows << " lt " << lt << " limit " << limit;
      }
}

TEST(DiffFallbackRuns, RunsMatchAnElementByElementScan) {
  std::mt19937 rng(11);
  std::vector<uint32_t> a(200), b(200);
  for (int round = 0; round < 400; ++round) {
    // Two values, mostly equal, so that runs of every length occur.
    for (size_t k = 0; k < a.size(); ++k) {
      a[k] = rng() % 2;
      b[k] = rng() % 8 ? a[k] : 1 - a[k];
    }
    for (int32_t start = 0; start < 200; start += 7)
      for (int32_t room = 0; start + room <= 200; room += 3) {
        int32_t fwd = 0;
        while (fwd < room && a[start + fwd] == b[start + fwd]) ++fwd;
        ASSERT_EQ(difffallback::ForwardRun(a.data() + start, b.data() + start, room), fwd);
        const int32_t end = start + room;
        int32_t bwd = 0;
        while (bwd < room && a[end - 1 - bwd] == b[end - 1 - bwd]) ++bwd;
        ASSERT_EQ(difffallback::BackwardRun(a.data() + end, b.data() + end, room), bwd);
      }
  }
}

// The byte overloads read eight elements at a time, up to eight bytes past
// the ones they compare: the padding around the sequences (random here) must
// never count, and every run length up to the room must come out.
TEST(DiffFallbackRuns, ByteRunsMatchAnElementByElementScan) {
  std::mt19937 rng(13);
  constexpr int32_t kLen = 200, kPad = 8;
  std::vector<uint8_t> pa(kLen + 2 * kPad), pb(pa.size());
  for (int round = 0; round < 400; ++round) {
    for (size_t k = 0; k < pa.size(); ++k) {
      pa[k] = static_cast<uint8_t>(rng() % 3);
      pb[k] = rng() % (2 + round % 30) ? pa[k] : static_cast<uint8_t>(rng() % 3);
    }
    const uint8_t* a = pa.data() + kPad;
    const uint8_t* b = pb.data() + kPad;
    for (int32_t start = 0; start < kLen; start += 5)
      for (int32_t room = 0; start + room <= kLen; room += 1 + room / 8) {
        int32_t fwd = 0;
        while (fwd < room && a[start + fwd] == b[start + fwd]) ++fwd;
        ASSERT_EQ(difffallback::ForwardRun(a + start, b + start, room), fwd)
            << "start " << start << " room " << room;
        const int32_t end = start + room;
        int32_t bwd = 0;
        while (bwd < room && a[end - 1 - bwd] == b[end - 1 - bwd]) ++bwd;
        ASSERT_EQ(difffallback::BackwardRun(a + end, b + end, room), bwd)
            << "end " << end << " room " << room;
      }
  }
}

// Sequences of few distinct values are searched through byte codes: the
// alignment is the one the values themselves give, for value sets up to the
// 256 codes and past them (where the values are used).
TEST(DiffFallbackRuns, ByteCodesGiveTheSameAlignment) {
  std::mt19937 rng(17);
  int coded = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    // Mostly few values; every third round about as many as there are codes.
    const uint32_t values = round % 3 == 0 ? 250 + rng() % 30 : 2 + rng() % 6;
    // Mostly short; a few long enough for splits that stop at the cost cap.
    const uint32_t len = round % 25 == 0 ? 6000 : round % 3 == 0 ? 2000 : 800;
    const int32_t n = 1 + static_cast<int32_t>(rng() % len);
    const int32_t m = 1 + static_cast<int32_t>(rng() % len);
    std::vector<uint32_t> a(n), b(m);
    // Spread values, so that codes and values differ.
    for (auto& x : a) x = 1000003u * (rng() % values);
    for (auto& x : b) x = 1000003u * (rng() % values);
    // Some shared stretches, so that long runs occur too.
    for (int32_t k = 0; k < std::min(n, m); ++k)
      if ((k / 64) % 3 == 0) b[k] = a[k];
    std::vector<int32_t> withBytes, withValues;
    auto keep = [](uint64_t) { return true; };
    ASSERT_TRUE(
        difffallback::HeuristicDiff<uint32_t>(a.data(), n, b.data(), m, keep).Run(withBytes));
    ASSERT_TRUE(difffallback::HeuristicDiff<uint32_t>(a.data(), n, b.data(), m, keep, false)
                    .Run(withValues));
    ASSERT_EQ(withBytes, withValues);
    if (values <= 256) ++coded;
  }
  EXPECT_GT(coded, 70);
}

// The search tests for a meeting of its two directions only on the diagonals
// both reach and in the direction their parity allows: the alignment and the
// work count are those of a search that asks on every diagonal, on values
// and on byte codes, for jobs of either parity, and where splits stop at the
// cost cap.
TEST(DiffFallbackRuns, MeetingTestedWhereItCanHappenGivesTheSameRun) {
  std::mt19937 rng(19);
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const uint32_t values = 2 + rng() % (round % 4 == 0 ? 300 : 4);
    const uint32_t len = round % 20 == 0 ? 8000 : 1500;
    const int32_t n = 1 + static_cast<int32_t>(rng() % len);
    const int32_t m = 1 + static_cast<int32_t>(rng() % len);
    std::vector<uint32_t> a(n), b(m);
    for (auto& x : a) x = rng() % values;
    for (auto& x : b) x = rng() % values;
    for (int32_t k = 0; k < std::min(n, m); ++k)
      if ((k / 50) % 4 == 0) b[k] = a[k];
    auto keep = [](uint64_t) { return true; };
    for (const bool bytes : {true, false}) {
      std::vector<int32_t> where, every;
      difffallback::HeuristicDiff<uint32_t> h(a.data(), n, b.data(), m, keep, bytes);
      difffallback::HeuristicDiff<uint32_t> plain(a.data(), n, b.data(), m, keep, bytes, true);
      ASSERT_TRUE(h.Run(where));
      ASSERT_TRUE(plain.Run(every));
      ASSERT_EQ(where, every) << "bytes " << bytes;
      ASSERT_EQ(h.Work(), plain.Work()) << "bytes " << bytes;
    }
  }
}

}  // namespace
