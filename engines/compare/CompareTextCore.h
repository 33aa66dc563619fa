// The parts of the text compare that need no view data: exact line
// equivalence numbers, the rows of an alignment, the moved-line matching and
// the line similarity. CompareText.cpp wires them to the view data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/compare/DiffRecords.h"
#include "engines/compare/HashUnit.h"

// The stored text of line `line` (0-based) of side 0 (left) or 1 (right).
using LineTextFunc = std::function<std::string_view(int side, int32_t line)>;

struct LineOptions {
  bool IgnoreCase = false;
  bool IgnoreLeadingBlanks = false;
  bool IgnoreAllBlanks = false;
};

// Numbers the lines of both sides so that two lines get the same number
// exactly when their normalised texts are equal: a hash table keyed by the
// line hash, with a full comparison of the texts on every hit. The common
// suffix and prefix (which the diff trims first) all get number 0.
void EquivalenceNumbers(const LineTextFunc& text, int32_t leftCount, int32_t rightCount,
                        const LineOptions& opt, std::vector<uint32_t>& a, std::vector<uint32_t>& b);

constexpr int32_t kNoLine = -1;  // a filler slot

struct RowPair {
  int32_t Line[2] = {kNoLine, kNoLine};  // [0] left, [1] right: line index or kNoLine
};

// The rows of a compare and the Differs / Mark bytes of every line.
struct AlignedRows {
  std::vector<RowPair> Rows;
  std::vector<uint8_t> Differs[2];  // per line of each side
  std::vector<uint8_t> Mark[2];
  void SetMark(int side, int32_t line) {
    if (line != kNoLine) Mark[side][line] = 2;
  }
  // A modified row: Differs on the left line, Mark 2 on both.
  void MarkModified(const RowPair& r) {
    if (r.Line[0] != kNoLine) Differs[0][r.Line[0]] = 1;
    SetMark(0, r.Line[0]);
    SetMark(1, r.Line[1]);
  }
};

// Lays the records out as rows: record r is row r; an added row has a filler
// on the left, a deleted row on the right, and the line opposite a filler gets
// Mark 2; a modified row is marked on both lines. With no records (an aborted
// run) every line stays in its own row.
AlignedRows BuildRows(const std::vector<EditRecord>& records, int32_t leftCount,
                      int32_t rightCount);

// Line similarity of the moved-line matching: 1 - distance / longer length
// after removing spaces (scaled by 1.5 when the texts share a prefix of more
// than 15 characters). Counts characters (code points).
double LineSimilarity(std::string_view A, std::string_view B, bool IgnoreCase);
// Edit distance with adjacent transpositions; CommonPrefix receives the length
// of the common prefix (in characters).
int32_t EditDistance(std::string_view A, std::string_view B, int32_t& CommonPrefix);

// Bounds of the moved-line matching (none changes anything below it):
// - a changed line is compared with at most kMaxCandidateRows rows below it;
// - similarity looks at the first kMaxSimilarityChars characters of a line;
// - the whole matching computes at most kMatchCellBudget cells of edit
//   distance tables; past that no further line is moved.
constexpr int32_t kMaxCandidateRows = 64;
constexpr size_t kMaxSimilarityChars = 1024;
constexpr uint64_t kMatchCellBudget = 1'000'000'000ULL;

// Moves a changed line next to the added (or deleted) line it resembles more
// than its partner, inserting rows as needed, and recounts.
struct MatchCounts {
  int32_t Added = 0, Deleted = 0, Modified = 0;
};
// Poll, when given, runs at most once per 50 ms while the matching works and
// returns true to stop it early (the rows stay a valid alignment).
MatchCounts MatchChangedLines(AlignedRows& rows, const LineTextFunc& text, bool IgnoreCase,
                              const std::function<bool()>& Poll = {});
// A row whose two lines are equivalent under the options is an equal row,
// whichever step paired them (a diff past its work budget, the moved-line
// matching): clears the Differs and Mark bytes of such rows. text reads a
// side's line (the compare's own source, or a LineTextFunc), called
// directly, not through std::function, per line.
template <class TextFn>
void ClearEquivalentPairs(AlignedRows& rows, const TextFn& text, const LineOptions& opt) {
  for (const RowPair& r : rows.Rows) {
    const int32_t l = r.Line[0], rt = r.Line[1];
    if (l == kNoLine || rt == kNoLine || (!rows.Differs[0][l] && !rows.Differs[1][rt])) continue;
    if (!LinesEquivalent(text(0, l), text(1, rt), opt.IgnoreCase, opt.IgnoreLeadingBlanks,
                         opt.IgnoreAllBlanks))
      continue;
    rows.Differs[0][l] = rows.Differs[1][rt] = 0;
    rows.Mark[0][l] = rows.Mark[1][rt] = 0;
  }
}
// The recount alone: left filler = added, right filler = deleted, left
// Differs = modified.
MatchCounts CountRows(const AlignedRows& rows);
