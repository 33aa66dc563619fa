// A plain version of the text compare's row building and moved-line
// matching over plain vectors (lines shifted one by one, recursion, full
// edit distance tables): the reference for the program's version. ASCII lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/compare/DiffRecords.h"

struct OracleRows {
  std::vector<int32_t> Line[2];  // per row: line index or -1 (filler)
  std::vector<uint8_t> Differs[2];
  std::vector<uint8_t> Mark[2];
  int32_t Added = 0, Deleted = 0, Modified = 0;
};

OracleRows OracleTextRows(const std::vector<EditRecord>& records,
                          const std::vector<std::string>& left,
                          const std::vector<std::string>& right, bool ignoreCase);

double OracleLineSimilarity(const std::string& a, const std::string& b, bool ignoreCase);
int32_t OracleEditDistance(const std::string& a, const std::string& b, int32_t& prefix);
