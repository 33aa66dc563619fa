#include "mainwindow/ViewBinaryRows.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/view/ViewModel.h"

namespace {

// A row's record for one side (s: 0 left, 1 right); the text moves out of
// the row.
ViewEntry* RowRecord(EnhancedBinaryRow& row, int s) {
  ViewEntry* rec = NewViewEntry();
  rec->Text = std::move(row.Text[s]);
  if (row.Kind == BinaryRowKind::Bytes) {
    rec->Number = row.Number[s];
    rec->Differs = row.Differs ? 1 : 0;
    rec->Mark = row.Differs ? 2 : 0;
  } else {
    // The row-limit notice is an info row; the abort line is a plain one.
    rec->Status = row.Kind == BinaryRowKind::LimitNotice ? esInfo : esOK;
  }
  return rec;
}

// Puts the rows into both sides from slot 0; the slots were emptied before.
void WriteRows(std::vector<EnhancedBinaryRow>& rows, int lineLength) {
  const int count = static_cast<int>(rows.size());
  GrowLineSlots(count);
  for (int r = 0; r < count; ++r)
    for (int s = 0; s < 2; ++s) Lines[s + 1][r] = RowRecord(rows[r], s);
  for (int side = 1; side <= 2; ++side) {
    MaxLineLen[side] = lineLength;
    SideLineCount[side] = count;
    HexRows[side] = true;
  }
  LineCount = count;
}

// Moves every line of the side to its final row and fills the filler rows,
// in one pass from the end (lines only move down).
void ApplySide(int side, const HexSideAlignment& plan) {
  if (plan.Fillers.empty()) return;
  GrowLineSlots(plan.Rows);
  EntryArray& lines = Lines[side];
  int src = plan.Lines - 1;
  auto run = plan.Fillers.rbegin();
  for (int dst = plan.Rows - 1; dst >= 0; --dst) {
    while (run != plan.Fillers.rend() && dst < run->At) ++run;
    if (run != plan.Fillers.rend() && dst < run->At + run->Count)
      lines[dst] = FillerRec;
    else
      lines[dst] = lines[src--];
  }
}

}  // namespace

EnhancedBinaryResult CompareViewBinaryFiles(ByteDiff& engine, const std::string& fileA,
                                            const std::string& fileB,
                                            const EnhancedBinaryOptions& options,
                                            const CompareStatusCallbacks& status,
                                            const CompareCancel& cancel) {
  for (int side = 1; side <= 2; ++side) ClearPane(side, false);
  EnhancedBinaryResult result =
      EnhancedBinaryCompare(engine, fileA, fileB, options, status, cancel);
  WriteRows(result.Rows, result.LineLength);
  result.Rows = {};
  return result;
}

void AlignViewHexLines(const StandardBinaryOptions& options, const CompareStatusCallbacks& status,
                       const CompareCancel& cancel) {
  LineSource source;
  source.Records[0] = &Lines[1];
  source.Records[1] = &Lines[2];
  const HexAlignment alignment =
      StandardBinaryCompare(source, SideLineCount[1], SideLineCount[2], options, status, cancel);
  for (int side = 1; side <= 2; ++side) {
    ApplySide(side, alignment.Side[side - 1]);
    SideLineCount[side] = alignment.Side[side - 1].Rows;
  }
  LineCount = alignment.RowCount();
}
