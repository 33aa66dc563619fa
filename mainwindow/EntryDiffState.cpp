#include "mainwindow/EntryDiffState.h"

#include "foundation/shared/SharedHelpers.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/Navigation.h"

namespace {

// Both sides' records of the entry, and the left one's parents when it turns different.
void SetDiffers(int entry, bool flag) {
  SetEntryDiffFlag(entry, flag);
  for (int side = 1; side <= 2; ++side) {
    ViewEntry* rec =
        entry < static_cast<int>(Entries[side].size()) ? Entries[side][entry] : nullptr;
    if (rec && !rec->Filler) rec->Differs = flag ? 1 : 0;
  }
}

}  // namespace

int UpdateEntryDiffState(std::uint8_t mark, int row, bool differs, bool countIt, int count) {
  const int entry = RowToEntry(row);
  if (entry < 0) return count;
  const bool rowDiffers = FolderRowDiffers(row);
  if (differs && countIt && !rowDiffers) {
    SetDiffers(entry, true);
    SetEntryMark(entry, mark);
    return count + 1;
  }
  if (!differs && rowDiffers && GetEntryMark(entry) == mark) {
    SetDiffers(entry, false);
    SetEntryMark(entry, 0);
    return count > 0 ? count - 1 : 0;
  }
  return count;
}

bool EntryNamesDiffer(const std::string& left, const std::string& right) {
  return !SameTextAZ(left, right);
}

bool EntryAttrsDiffer(std::uint32_t left, std::uint32_t right) {
  return ((left ^ right) & 7u) != 0;
}

namespace {

// The row's entries are the two files the file views show.
bool RowHoldsShownPair(int row, int entry) {
  const PairPaths p = PairFromRow(row);
  for (int side = 1; side <= 2; ++side) {
    const ViewEntry* rec =
        entry < static_cast<int>(Entries[side].size()) ? Entries[side][entry] : nullptr;
    if (!rec || rec->Filler || rec->FolderState != fsNotFolder || rec->Status == esInfo ||
        p.Folder[side] != FileFolder[side] || p.Name[side] != FileName[side])
      return false;
  }
  return true;
}

}  // namespace

int ShowSavedSideInRow(int row, int side, std::int64_t size, std::int64_t time, PairVerdict verdict,
                       int count) {
  const int entry = RowToEntry(row);
  if (entry < 0 || (side != 1 && side != 2) || !RowHoldsShownPair(row, entry)) return count;
  ViewEntry* rec = Entries[side][entry];
  rec->Size = size;
  rec->Time = time;
  rec->Status = esOK;
  if (verdict == PairVerdict::Unknown) return count;
  const bool differs = verdict == PairVerdict::Different;
  // A pair a cancel left not compared is flagged but was never counted.
  const bool counted = FolderRowDiffers(row) && GetEntryMark(entry) != kMarkNotCompared;
  // The contents now decide the row, as the file views compared them.
  SetEntryMark(entry, differs ? 2 : 0);
  SetDiffers(entry, differs);
  if (differs == counted) return count;
  if (differs) return count + 1;
  return count > 0 ? count - 1 : 0;
}
