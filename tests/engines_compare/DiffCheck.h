// Checks shared by the diff engine tests: records that rebuild both
// sequences, counters that add up, the length of a longest common subsequence.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engines/compare/DiffRecords.h"

// The records walk both sequences exactly once, in order, with the right values.
template <class T>
::testing::AssertionResult RecordsRebuild(const std::vector<EditRecord>& R, const DiffCounters& C,
                                          const std::vector<T>& A, const std::vector<T>& B) {
  int32_t ia = -1, ib = -1;
  DiffCounters n;
  for (size_t r = 0; r < R.size(); ++r) {
    const EditRecord& e = R[r];
    const bool advA = e.Kind != ekAdded, advB = e.Kind != ekDeleted;
    if (advA) ++ia;
    if (advB) ++ib;
    // The side a row does not advance keeps the index it had when the row was
    // made; pairing later rows of a run can move the running index past it.
    if ((advA ? e.IndexA != ia : e.IndexA > ia) || (advB ? e.IndexB != ib : e.IndexB > ib))
      return ::testing::AssertionFailure() << "row " << r << " has wrong indexes";
    if (advA && (ia >= static_cast<int32_t>(A.size()) || e.ValueA != A[ia]))
      return ::testing::AssertionFailure() << "row " << r << " has a wrong A value";
    if (advB && (ib >= static_cast<int32_t>(B.size()) || e.ValueB != B[ib]))
      return ::testing::AssertionFailure() << "row " << r << " has a wrong B value";
    if ((!advA && e.ValueA != 0) || (!advB && e.ValueB != 0))
      return ::testing::AssertionFailure() << "row " << r << " has a value for a missing element";
    if (e.Kind == ekEqual && A[ia] != B[ib])
      return ::testing::AssertionFailure() << "row " << r << " is equal but differs";
    switch (e.Kind) {
      case ekEqual:
        ++n.Equal;
        break;
      case ekAdded:
        ++n.Added;
        break;
      case ekDeleted:
        ++n.Deleted;
        break;
      case ekModified:
        ++n.Modified;
        break;
    }
  }
  if (ia != static_cast<int32_t>(A.size()) - 1 || ib != static_cast<int32_t>(B.size()) - 1)
    return ::testing::AssertionFailure() << "records do not cover both sequences";
  if (!(n == C)) return ::testing::AssertionFailure() << "counters do not match the records";
  return ::testing::AssertionSuccess();
}

template <class T>
int32_t LcsLength(const std::vector<T>& A, const std::vector<T>& B) {
  std::vector<int32_t> prev(B.size() + 1, 0), cur(B.size() + 1, 0);
  for (size_t i = 1; i <= A.size(); ++i) {
    for (size_t j = 1; j <= B.size(); ++j)
      cur[j] = A[i - 1] == B[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
    std::swap(prev, cur);
  }
  return prev[B.size()];
}

// A random sequence over a small alphabet, sometimes an edited copy of Base.
template <class T>
std::vector<T> RandomSeq(std::mt19937& rng, int maxLen, int alphabet) {
  std::vector<T> v(std::uniform_int_distribution<int>(0, maxLen)(rng));
  for (T& x : v) x = static_cast<T>(std::uniform_int_distribution<int>(0, alphabet - 1)(rng));
  return v;
}

template <class T>
std::vector<T> EditedCopy(std::mt19937& rng, const std::vector<T>& base, int alphabet) {
  std::vector<T> v;
  std::uniform_int_distribution<int> op(0, 9);
  for (T x : base) {
    const int o = op(rng);
    if (o == 0) continue;  // drop
    if (o == 1) v.push_back(static_cast<T>(rng() % alphabet));
    if (o == 2) {
      v.push_back(static_cast<T>(rng() % alphabet));
      continue;
    }
    v.push_back(x);
  }
  return v;
}
