/*
 * Builds the reference diffs the engine tests compare against. A recursive middle-snake search
 * over any element type serves OracleDiffInts and OracleDiffChars, and a job-stack search that
 * widens bands of diagonals serves OracleDiffBytesP. Both searches only locate differences. They
 * call OracleEmitter::Emit in increasing order of A, and Emit fills in the equal rows between
 * calls and pairs Deleted rows with Added ones into Modified rows. Work arrays are read through
 * at(), and a search whose fronts never meet throws std::logic_error.
 */
#include <stdexcept>

#include "engines_compare/DiffOracle.h"

namespace {

// kMinusInf is the negative of kPlusInf; the searches only add 1 to a minus value and subtract 1
// from a plus one, so neither sentinel overflows.
constexpr int32_t kMinusInf = static_cast<int32_t>(0x80000001u);
constexpr int32_t kPlusInf = 0x7FFFFFFF;

// Work array indexed by diagonal; every access is checked.
class DiagArray {
 public:
  // Holds the diagonals lo to hi inclusive; operator[] shifts by lo, and at() throws
  // std::out_of_range outside that band.
  explicit DiagArray(int32_t lo, int32_t hi) : Lo_(lo), V_(static_cast<size_t>(hi - lo + 1)) {}
  int32_t& operator[](int32_t k) { return V_.at(static_cast<size_t>(k - Lo_)); }

 private:
  int32_t Lo_;
  std::vector<int32_t> V_;
};

// The record list and emitter, with the walk back to the start of a run.
template <class T>
struct OracleEmitter {
  const std::vector<T>& A;
  const std::vector<T>& B;
  std::vector<EditRecord> List;
  DiffCounters C;
  // Cur mirrors the last row made: its indexes are the last element consumed on each side, and its
  // Kind decides whether the next Added or Deleted is paired.
  EditRecord Cur;

  uint32_t VA(int32_t i) const { return A.at(static_cast<size_t>(i)); }
  uint32_t VB(int32_t i) const { return B.at(static_cast<size_t>(i)); }

  // Finds the first row of the run of kind that ends the list; callers check Cur.Kind first, so
  // the last row is of that kind.
  size_t RunStart(EditKind kind) const {
    size_t r = List.size() - 1;
    while (r > 0 && List[r - 1].Kind == kind) --r;
    return r;
  }

  void Emit(int32_t X, int32_t Count, EditKind Kind) {
    // Elements skipped between the last row and X are equal, so they become Equal rows here; this
    // is how stripped prefixes, suffixes and snakes reach the output.
    while (X - 1 > Cur.IndexA) {
      Cur.Kind = ekEqual;
      ++Cur.IndexA;
      ++Cur.IndexB;
      Cur.ValueA = VA(Cur.IndexA);
      Cur.ValueB = VB(Cur.IndexB);
      List.push_back(Cur);
      ++C.Equal;
    }
    for (int32_t i = 0; i < Count; ++i) {
      if (Kind == ekEqual) {
        Cur.Kind = ekEqual;
        ++Cur.IndexA;
        ++Cur.IndexB;
        Cur.ValueA = VA(Cur.IndexA);
        Cur.ValueB = VB(Cur.IndexB);
        List.push_back(Cur);
        ++C.Equal;
      } else if (Kind == ekAdded) {
        // Pairs this B element with the oldest row still Deleted in the run. For D(a0) D(a1) and
        // then two Added: the first makes row 0 Modified(a0,b0) while Cur stays Deleted; the
        // second finds r as the last row, makes it Modified(a1,b1) and changes Cur.Kind, so a
        // third Added becomes a plain row.
        if (Cur.Kind == ekDeleted) {
          const size_t r = RunStart(ekDeleted);
          List[r].Kind = ekModified;
          --C.Deleted;
          ++C.Modified;
          ++Cur.IndexB;
          List[r].IndexB = Cur.IndexB;
          List[r].ValueB = VB(Cur.IndexB);
          if (r == List.size() - 1) Cur.Kind = ekModified;
        } else {
          Cur.Kind = ekAdded;
          Cur.ValueA = 0;
          ++Cur.IndexB;
          Cur.ValueB = VB(Cur.IndexB);
          List.push_back(Cur);
          ++C.Added;
        }
      } else {
        // Same pairing with A and B swapped, for deletions after a run of additions.
        if (Cur.Kind == ekAdded) {
          const size_t r = RunStart(ekAdded);
          List[r].Kind = ekModified;
          --C.Added;
          ++C.Modified;
          ++Cur.IndexA;
          List[r].IndexA = Cur.IndexA;
          List[r].ValueA = VA(Cur.IndexA);
          if (r == List.size() - 1) Cur.Kind = ekModified;
        } else {
          Cur.Kind = ekDeleted;
          Cur.ValueB = 0;
          ++Cur.IndexA;
          Cur.ValueA = VA(Cur.IndexA);
          List.push_back(Cur);
          ++C.Deleted;
        }
      }
    }
  }
};

template <class T>
struct MyersDiffOracle {
  const std::vector<T>& SA;
  const std::vector<T>& SB;
  OracleEmitter<T> E{SA, SB, {}, {}, {}};
  DiagArray Fwd;
  DiagArray Bwd;

  MyersDiffOracle(const std::vector<T>& a, const std::vector<T>& b, int32_t maxLen)
      : SA(a), SB(b), Fwd(-(maxLen + 2), maxLen + 2), Bwd(-(maxLen + 2), maxLen + 2) {}

  T A(int32_t off, int32_t i) const { return SA.at(static_cast<size_t>(off + i)); }
  T B(int32_t off, int32_t j) const { return SB.at(static_cast<size_t>(off + j)); }

  // Diffs A[OffA, OffA+N) against B[OffB, OffB+M); the first half is always recursed before the
  // second, which keeps the Emit calls in order.
  void Recurse(int32_t OffA, int32_t OffB, int32_t N, int32_t M) {
    if (N == 0) return E.Emit(OffA, M, ekAdded);
    if (M == 0) return E.Emit(OffA, N, ekDeleted);
    // Deleted then Added at the same spot, which Emit pairs into one Modified row.
    if (N == 1 && M == 1) {
      E.Emit(OffA, 1, ekDeleted);
      E.Emit(OffA, 1, ekAdded);
      return;
    }
    const int32_t MaxD = std::max(N, M);
    const int32_t Delta = N - M;
    for (int32_t k = -(MaxD + 1); k <= MaxD + 1; ++k) {
      Fwd[k] = kMinusInf;
      Bwd[k] = kPlusInf;
    }
    Fwd[0] = -1;
    Bwd[Delta] = N - 1;
    for (int32_t D = 1; D <= MaxD; ++D) {
      int32_t k = D;
      while (k > N) k -= 2;
      while (k >= std::max(-D, -M)) {
        // Here k = x - y and Fwd holds the last matched x; coming from k+1 keeps x (a step in B),
        // while coming from k-1 adds one to x (a step in A).
        int32_t x = Fwd[k + 1] > Fwd[k - 1] ? Fwd[k + 1] : Fwd[k - 1] + 1;
        int32_t y = x - k;
        while (x < N - 1 && y < M - 1 && A(OffA, x + 1) == B(OffB, y + 1)) ++x, ++y;
        Fwd[k] = x;
        // On a meet, the snake is walked back to its start, so the first half ends on a difference
        // and the snake is left to Emit's gap fill.
        if ((Delta & 1) != 0 && x >= Bwd[k]) {
          int32_t s = x + 1, t = y + 1;
          while (s > 0 && t > 0 && A(OffA, s - 1) == B(OffB, t - 1)) --s, --t;
          Recurse(OffA, OffB, s, t);
          Recurse(OffA + x + 1, OffB + y + 1, N - x - 1, M - y - 1);
          return;
        }
        k -= 2;
      }
      k = Delta + D;
      while (k > N) k -= 2;
      while (k >= std::max(Delta - D, -M)) {
        int32_t x = Bwd[k + 1] > Bwd[k - 1] ? Bwd[k - 1] : Bwd[k + 1] - 1;
        int32_t y = x - k;
        while (x > -1 && y > -1 && A(OffA, x) == B(OffB, y)) --x, --y;
        Bwd[k] = x;
        // The backward x lies just before its snake; the snake is extended forward from s, t so
        // that the second half starts after it.
        if (x <= Fwd[k]) {
          int32_t s = x + 1, t = y + 1;
          Recurse(OffA, OffB, s, t);
          while (s < N && t < M && A(OffA, s) == B(OffB, t)) ++s, ++t;
          Recurse(OffA + s, OffB + t, N - s, M - t);
          return;
        }
        k -= 2;
      }
    }
    throw std::logic_error("Error in RecursiveDiff()");
  }
};

template <class T>
OracleResult OracleNew(const std::vector<T>& A, const std::vector<T>& B) {
  int32_t LenA = static_cast<int32_t>(A.size());
  int32_t LenB = static_cast<int32_t>(B.size());
  // The arrays are sized for the whole input before stripping, so every sub-range fits.
  MyersDiffOracle<T> o(A, B, std::max(LenA, LenB));
  const int32_t LastA = LenA - 1;
  while (LenA > 0 && LenB > 0 && A[LenA - 1] == B[LenB - 1]) --LenA, --LenB;
  if (LenA != 0 || LenB != 0) {
    int32_t P = 0;
    while (LenA > 0 && LenB > 0 && A[P] == B[P]) ++P, --LenA, --LenB;
    o.Recurse(P, P, LenA, LenB);
  }
  // With Count 0 only the gap fill runs, emitting the equal tail up to the last index of A.
  o.E.Emit(LastA + 1, 0, ekEqual);
  return {true, o.E.List, o.E.C};
}

// The iterative engine, a job stack and the bidirectional O(NP) search.
struct ByteDiffOracle {
  const std::vector<uint8_t>& SA;
  const std::vector<uint8_t>& SB;
  OracleEmitter<uint8_t> E{SA, SB, {}, {}, {}};
  DiagArray Fwd;
  DiagArray Bwd;
  struct Job {
    int32_t X, Y, N, M;
  };
  std::vector<Job> Jobs;

  ByteDiffOracle(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
      : SA(a),
        SB(b),
        Fwd(-static_cast<int32_t>(a.size() + 2), static_cast<int32_t>(b.size() + 2)),
        Bwd(-static_cast<int32_t>(a.size() + 2), static_cast<int32_t>(b.size() + 2)) {}

  uint8_t A(int32_t i) const { return SA.at(static_cast<size_t>(i)); }
  uint8_t B(int32_t j) const { return SB.at(static_cast<size_t>(j)); }

  // Returns true when the job split (both parts pushed).
  bool Forward(const Job& j, int32_t k) {
    int32_t y = std::max(Fwd[k - 1] + 1, Fwd[k + 1]);
    int32_t x = y - k;
    while (x < j.N - 1 && y < j.M - 1 && A(j.X + x + 1) == B(j.Y + y + 1)) ++x, ++y;
    Fwd[k] = y;
    if (y >= Bwd[k]) return Split(j, x, y);
    return false;
  }
  bool Backward(const Job& j, int32_t k) {
    int32_t y = std::min(Bwd[k - 1], Bwd[k + 1] - 1);
    int32_t x = y - k;
    while (x >= 0 && y >= 0 && A(j.X + x) == B(j.Y + y)) --x, --y;
    Bwd[k] = y;
    if (y <= Fwd[k]) return Split(j, x, y);
    return false;
  }
  bool Split(const Job& j, int32_t x, int32_t y) {
    // The second half is pushed first, so the first half is popped and emitted first.
    Jobs.push_back({j.X + x + 1, j.Y + y + 1, j.N - x - 1, j.M - y - 1});
    Jobs.push_back({j.X, j.Y, x + 1, y + 1});
    return true;
  }

  void Process(Job j) {
    while (j.N > 0 && j.M > 0 && A(j.X) == B(j.Y)) ++j.X, ++j.Y, --j.N, --j.M;
    while (j.N > 0 && j.M > 0 && A(j.X + j.N - 1) == B(j.Y + j.M - 1)) --j.N, --j.M;
    if (j.N == 0) return E.Emit(j.X, j.M, ekAdded);
    if (j.M == 0) return E.Emit(j.X, j.N, ekDeleted);
    if (j.N == 1 && j.M == 1) {
      E.Emit(j.X, 1, ekDeleted);
      E.Emit(j.X, 1, ekAdded);
      return;
    }
    const int32_t Delta = j.M - j.N;
    for (int32_t k = -(j.N + 1); k <= j.M + 1; ++k) {
      Fwd[k] = kMinusInf;
      Bwd[k] = kPlusInf;
    }
    // The start point (-1,-1) on diagonal 0 and the end point (N-1, M-1) on diagonal Delta are
    // seeded through neighbours. Forward(0) gets y = max(kMinusInf + 1, -1) = -1, and
    // Backward(Delta) gets y = min(kPlusInf, M - 1) = M - 1.
    Fwd[1] = -1;
    Bwd[Delta + 1] = j.M;
    // Each round p widens both searches by one diagonal on each side of the band from 0 to Delta.
    // The loops move toward Delta (forward) or 0 (backward), and those two diagonals are tried
    // last.
    for (int32_t p = 0;; ++p) {
      // After 4(N + M) + 8 rounds without a meet, the search throws instead of looping forever.
      if (p > 4 * (j.N + j.M) + 8) throw std::logic_error("ByteDiff oracle does not meet");
      if (Delta >= 0) {
        for (int32_t k = -p; k <= Delta - 1; ++k)
          if (Forward(j, k)) return;
        for (int32_t k = Delta + p; k >= Delta + 1; --k)
          if (Forward(j, k)) return;
        for (int32_t k = Delta + p; k >= 1; --k)
          if (Backward(j, k)) return;
        for (int32_t k = -p; k <= -1; ++k)
          if (Backward(j, k)) return;
      } else {
        for (int32_t k = p; k >= Delta + 1; --k)
          if (Forward(j, k)) return;
        for (int32_t k = Delta - p; k <= Delta - 1; ++k)
          if (Forward(j, k)) return;
        for (int32_t k = Delta - p; k <= -1; ++k)
          if (Backward(j, k)) return;
        for (int32_t k = p; k >= 1; --k)
          if (Backward(j, k)) return;
      }
      if (Forward(j, Delta)) return;
      if (Backward(j, 0)) return;
    }
  }
};

}  // namespace

OracleResult OracleDiffInts(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B) {
  return OracleNew(A, B);
}

OracleResult OracleDiffChars(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  return OracleNew(A, B);
}

OracleResult OracleDiffBytesP(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  ByteDiffOracle o(A, B);
  o.Jobs.push_back({0, 0, static_cast<int32_t>(A.size()), static_cast<int32_t>(B.size())});
  while (!o.Jobs.empty()) {
    const ByteDiffOracle::Job j = o.Jobs.back();
    o.Jobs.pop_back();
    o.Process(j);
  }
  // Pairing can set a Deleted byte against an Added byte of the same value, such as Modified(7,
  // 7); such rows are turned back into Equal and the counters are moved.
  for (EditRecord& r : o.E.List) {
    if (r.Kind == ekModified && r.ValueA == r.ValueB) {
      r.Kind = ekEqual;
      --o.E.C.Modified;
      ++o.E.C.Equal;
    }
  }
  const int32_t LenA = static_cast<int32_t>(A.size());
  // Cur is untouched by the pass above, so X = Cur.IndexA leaves no gap, and Count emits the Equal
  // rows from Cur.IndexA + 1 to the last index of A.
  o.E.Emit(o.E.Cur.IndexA, LenA - 1 - o.E.Cur.IndexA, ekEqual);
  return {true, o.E.List, o.E.C};
}
