// Plain versions of the two diff engines with no shortcut: the reference the
// program's engines are checked against. Slow on purpose (walk-back pairing,
// recursion, bounds-checked arrays); use them on small inputs only.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/DiffRecords.h"

struct TOracleResult {
  bool Ok = false;
  std::vector<TEditRecord> Records;
  TDiffCounters Counters;
};

TOracleResult OracleDiffInts(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B);
TOracleResult OracleDiffChars(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B);
TOracleResult OracleDiffBytesP(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B);
