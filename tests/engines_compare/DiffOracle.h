// Plain versions of the two diff engines with no shortcut: the reference the
// program's engines are checked against. Slow on purpose (walk-back pairing,
// recursion, bounds-checked arrays); use them on small inputs only.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/compare/DiffRecords.h"

struct OracleResult {
  bool Ok = false;
  std::vector<EditRecord> Records;
  DiffCounters Counters;
};

OracleResult OracleDiffInts(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B);
OracleResult OracleDiffChars(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B);
OracleResult OracleDiffBytesP(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B);
