/*
 * Answers the pane renderer's row queries, mostly by passing each one straight to the shared
 * view-model functions for the current rows; it holds no state of its own. Rows and sides go
 * through unchanged, so their valid ranges are whatever those functions accept.
 */
#include "mainwindow/ViewDataRows.h"

#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"

int ViewDataRows::RowCount() const { return GetRowCount(); }

std::string ViewDataRows::Text(int side, int row) const { return GetRowText(side, row); }

std::string ViewDataRows::NumberText(int side, int row) const {
  return GetLineNumberText(side, row);
}

const std::vector<std::uint8_t>& ViewDataRows::Marks(int side, int row) const {
  // A row carries marks when its left line does; a side without a block of
  // its own shows none.
  static const std::vector<std::uint8_t> kNone;
  // kNone is static, so the returned reference stays valid after the call; every row without
  // markup shares it.
  return LineRowHasMarkup(row) ? GetLineMarkup(side, row) : kNone;
}

bool ViewDataRows::Selected(int side, int row) const { return IsRowSelected(side, row); }

int ViewDataRows::SelectionKind(int side, int row) const { return GetRowSelectionKind(side, row); }

bool ViewDataRows::Differs(int row) const { return RowHasDifference(row); }

bool ViewDataRows::BothPresent(int row) const { return RowBothPresent(row); }

bool ViewDataRows::Problem(int side, int row) const { return RowHasProblem(side, row); }

std::uint8_t ViewDataRows::Mark(int row) const { return GetRowMark(row); }

FolderStateCode ViewDataRows::FolderState(int row) const { return GetRowFolderState(row); }

int ViewDataRows::Level(int row) const { return GetRowLevel(row); }

std::int64_t ViewDataRows::Time(int side, int row) const { return GetRowTime(side, row); }

std::string ViewDataRows::SizeText(int side, int row) const { return GetRowSizeText(side, row); }

int ViewDataRows::Attributes(int side, int row) const { return GetRowAttr(side, row); }

void ViewDataRows::TreeLevels(int side, int row, std::vector<TreeLevel>& levels) const {
  levels.clear();
  // From the row's entry up through its parents, while they sit below the top.
  for (int entry = RowToEntry(row); entry >= 0; entry = GetParentEntry(side, entry)) {
    const ViewEntry* rec = Entries[side][entry];
    if (rec->Level < 1) break;
    levels.push_back({rec->Level, rec->SiblingFollows != 0});
  }
}
