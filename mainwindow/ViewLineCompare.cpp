#include "mainwindow/ViewLineCompare.h"

#include <cstdint>
#include <unordered_map>

#include "foundation/view/ViewModel.h"

namespace {

// Puts the rows into the view data in place; the line arrays grow when the
// rows need it. A line never moves up (rows only gain fillers, and a moved
// line moves down), so writing from the last row up reads every line before
// its slot is overwritten. Flags are only ever set, never cleared, so only
// the lines that get one are touched.
void WriteRows(const AlignedRows& rows, const int32_t count[2]) {
  const int32_t rowCount = static_cast<int32_t>(rows.Rows.size());
  GrowLineSlots(rowCount);
  for (int s = 0; s < 2; ++s) {
    EntryArray& lines = Lines[s + 1];
    for (int32_t i = 0; i < count[s]; ++i) {
      if (!rows.Differs[s][i] && !rows.Mark[s][i]) continue;
      ViewEntry* rec = lines[i];
      if (rec->Filler) continue;
      if (rows.Differs[s][i]) rec->Differs = rows.Differs[s][i];
      if (rows.Mark[s][i]) rec->Mark = rows.Mark[s][i];
    }
    for (int32_t r = rowCount - 1; r >= 0; --r) {
      const int32_t line = rows.Rows[r].Line[s];
      lines[r] = line == kNoLine ? FillerRec : lines[line];
    }
  }
  LineCount = rowCount;
  RowMapDirty = true;
}

// Makes the records of a staged side: row r holds line LineOf(r) (kNoLine:
// the filler) with the flags `rows` gives it (none without rows). The side's
// slots hold only the filler before, as a compare's load leaves them.
template <class LineOf>
void PlaceLines(int side, const StagedSide& staged, int32_t rowCount, LineOf lineOf,
                const AlignedRows* rows) {
  if (staged.Lines.Count() == 0) return;  // nothing was loaded
  const int s = side - 1;
  GrowLineSlots(rowCount);
  EntryArray& placed = Lines[side];
  const CompactLines& packed = staged.Lines;
  // Lines with stray bytes are few, mostly none.
  std::unordered_map<int32_t, std::string*> kept;
  for (auto& [line, bytes] : staged.Kept) kept.emplace(line, &bytes);
  for (int32_t r = 0; r < rowCount; ++r) {
    const int32_t line = lineOf(r);
    if (line == kNoLine) {
      placed[r] = FillerRec;
      continue;
    }
    ViewEntry* rec = NewViewEntry();
    rec->Number = line + 1;
    rec->Text = LineText::Borrowed(packed[line]);
    if (rows != nullptr) {
      rec->Differs = rows->Differs[s][line];
      rec->Mark = rows->Mark[s][line];
    }
    placed[r] = rec;
    if (kept.empty()) continue;
    if (const auto it = kept.find(line); it != kept.end()) {
      rec->KeptBytes = 1;
      staged.KeptOut[rec] = std::move(*it->second);
    }
  }
  LineTextArena[side] = staged.Lines.TakeText();
  StagedKeptBytes().swap(staged.Kept);
}

void PlaceRows(int side, const StagedSide& staged, const AlignedRows& rows) {
  const int s = side - 1;
  PlaceLines(
      side, staged, static_cast<int32_t>(rows.Rows.size()),
      [&rows, s](int32_t r) { return rows.Rows[r].Line[s]; }, &rows);
}

// The rows with both lines there and a difference flag on either.
std::vector<int32_t> ChangedRows(const AlignedRows& rows) {
  std::vector<int32_t> out;
  const int32_t rowCount = static_cast<int32_t>(rows.Rows.size());
  for (int32_t r = 0; r < rowCount; ++r) {
    const int32_t l = rows.Rows[r].Line[0], rt = rows.Rows[r].Line[1];
    if (l != kNoLine && rt != kNoLine && (rows.Differs[0][l] || rows.Differs[1][rt]))
      out.push_back(r);
  }
  return out;
}

}  // namespace

void PlaceStagedSide(int side, const StagedSide& staged) {
  PlaceLines(
      side, staged, staged.Lines.Count(), [](int32_t r) { return r; }, nullptr);
}

TextCompareResult CompareStagedLines(TextComparer& comparer, const StagedSide& left,
                                     const StagedSide& right, const LineOptions& options,
                                     ICompareProgress* progress, TextCompareStats& stats,
                                     std::vector<int32_t>* changedRows) {
  if (changedRows) changedRows->clear();
  const int32_t count[2] = {left.Lines.Count(), right.Lines.Count()};
  LineSource source;
  source.Compact[0] = &left.Lines;
  source.Compact[1] = &right.Lines;
  AlignedRows rows;
  const TextCompareResult result =
      comparer.Compare(source, count[0], count[1], options, progress, rows, stats);
  if (result == TextCompareResult::Failed && rows.Rows.empty() && count[0] + count[1] > 0) {
    // Refused: the lines show as loaded.
    PlaceStagedSide(1, left);
    PlaceStagedSide(2, right);
    return result;
  }
  PlaceRows(1, left, rows);
  PlaceRows(2, right, rows);
  if (changedRows) *changedRows = ChangedRows(rows);
  LineCount = static_cast<int32_t>(rows.Rows.size());
  RowMapDirty = true;
  if (result == TextCompareResult::Done) SideLineCount[1] = SideLineCount[2] = LineCount;
  return result;
}

TextCompareResult CompareViewLines(TextComparer& comparer, const LineOptions& options,
                                   ICompareProgress* progress, TextCompareStats& stats,
                                   std::vector<int32_t>* changedRows) {
  if (changedRows) changedRows->clear();
  const int32_t count[2] = {SideLineCount[1], SideLineCount[2]};
  LineSource source;
  source.Records[0] = &Lines[1];
  source.Records[1] = &Lines[2];
  AlignedRows rows;
  const TextCompareResult result =
      comparer.Compare(source, count[0], count[1], options, progress, rows, stats);
  // A refused run leaves the view data as it was.
  if (result == TextCompareResult::Failed && rows.Rows.empty() && count[0] + count[1] > 0)
    return result;
  WriteRows(rows, count);
  if (changedRows) *changedRows = ChangedRows(rows);
  if (result == TextCompareResult::Done) SideLineCount[1] = SideLineCount[2] = LineCount;
  return result;
}
