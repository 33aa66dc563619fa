#include "mainwindow/ViewLineCompare.h"

#include <cstdint>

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

}  // namespace

TextCompareResult CompareViewLines(TextComparer& comparer, const LineOptions& options,
                                   ICompareProgress* progress, TextCompareStats& stats) {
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
  if (result == TextCompareResult::Done) SideLineCount[1] = SideLineCount[2] = LineCount;
  return result;
}
