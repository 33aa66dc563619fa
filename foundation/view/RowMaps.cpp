#include "foundation/view/RowMaps.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/view/RowTexts.h"

namespace {

// ---- Record access ---------------------------------------------------------

bool ValidSide(int side) { return side == 1 || side == 2; }

// The record at an index of an array; the filler outside it.
ViewEntry* At(const EntryArray& array, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return FillerRec;
  return array[index];
}

ViewEntry* Left(int entry) { return At(Entries[1], entry); }
ViewEntry* Right(int entry) { return At(Entries[2], entry); }

bool IsReal(const ViewEntry* rec) { return rec->Filler == 0; }

int EntryOfRow(int row) {
  if (row < 0 || row >= FolderRowCount) return -1;
  return FolderRowMap[row];
}

// Writes a fold state on both sides' entries (never on the filler).
void SetFolderState(int entry, FolderStateCode state) {
  for (ViewEntry* rec : {Left(entry), Right(entry)})
    if (IsReal(rec)) rec->FolderState = state;
}

void SetSiblingFollows(int entry, bool v) {
  for (ViewEntry* rec : {Left(entry), Right(entry)})
    if (IsReal(rec)) rec->SiblingFollows = v ? 1 : 0;
}

int LevelOf(int entry) { return Left(entry)->Level; }
FolderStateCode StateOf(int entry) { return Left(entry)->FolderState; }

// The first entry after e that is not below it.
int SubtreeEnd(int e) {
  const int level = LevelOf(e);
  int i = e + 1;
  while (i < EntryCount && LevelOf(i) > level) ++i;
  return i;
}

// ---- Tree walks -------------------------------------------------------------

// Appends to `out`, in walk order, the rows shown below folder e when e is
// expanded: its accepted children, and below each shown folder that is
// expanded (or that `open` decides to expand, which then becomes expanded)
// its shown children, and so on.
//
// A walk over e's subtree in one pass: `eligible` is the deepest level whose
// entries can be shown, i.e. whose parent is a shown, expanded folder.
void AppendShownChildren(int e, const std::function<bool(int)>& open, std::vector<int>& out) {
  const int end = SubtreeEnd(e);
  int eligible = LevelOf(e) + 1;
  for (int i = e + 1; i < end; ++i) {
    const int level = LevelOf(i);
    if (level > eligible) continue;
    eligible = level;
    if (!FolderFilterAccepts(i)) continue;
    out.push_back(i);
    const FolderStateCode state = StateOf(i);
    if (state == fsCollapsed && open && open(i)) SetFolderState(i, fsExpanded);
    if (StateOf(i) == fsExpanded) eligible = level + 1;
  }
}

// SiblingFollows of rows [first, last) of the folder map, all of which lie
// below one folder (or are top-level rows): set where a later row of the same
// parent is visible. One backward pass with a stack of the levels seen.
void SetSiblingFlags(int first, int last) {
  std::vector<int> levels;  // strictly increasing from bottom to top
  for (int row = last - 1; row >= first; --row) {
    const int e = FolderRowMap[row];
    const int level = LevelOf(e);
    while (!levels.empty() && levels.back() > level) levels.pop_back();
    const bool follows = !levels.empty() && levels.back() == level;
    if (!follows) levels.push_back(level);
    if (level >= 1) SetSiblingFollows(e, follows);
  }
}

// The map as a vector of exactly FolderRowCount rows.
std::vector<std::int32_t>& Rows() {
  FolderRowMap.resize(static_cast<std::size_t>(FolderRowCount));
  return FolderRowMap;
}

// Replaces the rows [first, last) of the folder map with `block`.
void ReplaceRows(int first, int last, const std::vector<int>& block) {
  std::vector<std::int32_t>& rows = Rows();
  const int kept = static_cast<int>(block.size());
  const int removed = last - first;
  if (kept > removed) {
    rows.insert(rows.begin() + last, static_cast<std::size_t>(kept - removed), 0);
  } else if (kept < removed) {
    rows.erase(rows.begin() + first + kept, rows.begin() + last);
  }
  std::copy(block.begin(), block.end(), rows.begin() + first);
  FolderRowCount = static_cast<int>(rows.size());
}

// The first row after `row` whose entry is not below the row's entry.
int RowsBelowEnd(int row) {
  const int level = LevelOf(FolderRowMap[row]);
  int r = row + 1;
  while (r < FolderRowCount && LevelOf(FolderRowMap[r]) > level) ++r;
  return r;
}

// Rows [first, last) walked again: every collapsed folder row for which
// `open` says yes is expanded with its shown children; rows of expanded
// folders stay where they are and are visited in turn. The rows from
// `flagsFrom` to the new end of the range lie below one folder (or are the
// whole map) and get their SiblingFollows anew.
void OpenRows(int first, int last, int flagsFrom, const std::function<bool(int)>& open) {
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(last - first));
  for (int row = first; row < last; ++row) {
    const int e = FolderRowMap[row];
    out.push_back(e);
    if (StateOf(e) != fsCollapsed || !open(e)) continue;
    SetFolderState(e, fsExpanded);
    AppendShownChildren(e, open, out);
  }
  ReplaceRows(first, last, out);
  SetSiblingFlags(flagsFrom, first + static_cast<int>(out.size()));
}

bool gCollapseSubfolders = false;

int Expand(int row) {
  const int e = FolderRowMap[row];
  SetFolderState(e, fsExpanded);
  std::vector<int> block;
  AppendShownChildren(e, nullptr, block);
  ReplaceRows(row + 1, row + 1, block);
  SetSiblingFlags(row + 1, row + 1 + static_cast<int>(block.size()));
  return static_cast<int>(block.size());
}

int Collapse(int row) {
  SetFolderState(FolderRowMap[row], fsCollapsed);
  const int end = RowsBelowEnd(row);
  if (gCollapseSubfolders)
    for (int r = row + 1; r < end; ++r)
      if (StateOf(FolderRowMap[r]) == fsExpanded) SetFolderState(FolderRowMap[r], fsCollapsed);
  ReplaceRows(row + 1, end, {});
  return -(end - row - 1);
}

}  // namespace

// ---- Row maps and filters ---------------------------------------------------

void BuildLineRowMap(ViewFilter filter) {
  LineRowMap.clear();
  const int slotCount = std::min<long long>(
      LineCount, static_cast<long long>(std::min(Lines[1].size(), Lines[2].size())));
  for (int s = 0; s < slotCount; ++s) {
    const ViewEntry* a = Lines[1][s];
    const ViewEntry* b = Lines[2][s];
    bool accept = true;
    switch (filter) {
      case vfDiff:
        accept = a->Differs || b->Differs;
        break;
      case vfEqual:
        accept = !a->Differs && !b->Differs;
        break;
      case vfOrphan:
        accept = a->Filler || b->Filler;
        break;
      case vfNoOrphan:
        accept = !a->Filler && !b->Filler;
        break;
      default:
        break;
    }
    if (accept) LineRowMap.push_back(s);
  }
  LineRowCount = static_cast<int>(LineRowMap.size());
  CalcLineNumberWidth();
}

bool FolderFilterAccepts(int entry) {
  const ViewEntry* a = Left(entry);
  const ViewEntry* b = Right(entry);
  const bool d = a->Differs || b->Differs;
  switch (FolderFilter) {
    case vfDiff:
      return d;
    case vfEqual:
      return !((a->FolderState == fsNotFolder && d) || a->Status == esPathNotFound ||
               b->Status == esPathNotFound);
    case vfOrphan:
      return d && (a->Status == esFolder || a->Status != b->Status);
    case vfNoOrphan:
      return a->Status == b->Status;
    default:
      return true;
  }
}

void BuildFolderRowMap() {
  TreeMode = Settings.FolderTreeView;
  FolderRowMap.clear();
  FolderCount = 0;
  const int count = std::min<long long>(
      EntryCount, static_cast<long long>(std::min(Entries[1].size(), Entries[2].size())));
  for (int i = 0; i < count; ++i) {
    SetSiblingFollows(i, false);
    const ViewEntry* a = Entries[1][i];
    const bool folder = a->FolderState != fsNotFolder;
    if (folder) {
      ++FolderCount;
      if (a->FolderState == fsExpanded) SetFolderState(i, fsCollapsed);
    }
    if (!FolderFilterAccepts(i)) continue;
    if (TreeMode ? a->Level == 0 : !folder) FolderRowMap.push_back(i);
  }
  FolderRowCount = static_cast<int>(FolderRowMap.size());
  CalcLineNumberWidth();
  if (ViewDataHooks.EnableFolderTreeItems) ViewDataHooks.EnableFolderTreeItems(TreeMode);
}

// ---- Folder tree --------------------------------------------------------------

int ToggleFolder(int row) {
  const int e = EntryOfRow(row);
  if (e < 0) return 0;
  switch (StateOf(e)) {
    case fsCollapsed:
      return Expand(row);
    case fsExpanded:
      return Collapse(row);
    default:
      return 0;
  }
}

void CollapseAllFolders() {
  // Every visible expanded folder is collapsed and the rows below it leave.
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(FolderRowCount));
  int cutLevel = -1;  // rows deeper than this are inside a collapsed folder
  bool cutting = false;
  for (int row = 0; row < FolderRowCount; ++row) {
    const int e = FolderRowMap[row];
    const int level = LevelOf(e);
    const bool expanded = StateOf(e) == fsExpanded;
    if (cutting && level > cutLevel) {
      if (expanded) SetFolderState(e, fsCollapsed);
      continue;
    }
    cutting = expanded;
    cutLevel = level;
    if (expanded) SetFolderState(e, fsCollapsed);
    out.push_back(e);
  }
  ReplaceRows(0, FolderRowCount, out);
}

void ExpandAllFolders() {
  OpenRows(0, FolderRowCount, 0, [](int) { return true; });
}

void ExpandDifferentFolders() {
  if (FolderFilter == vfEqual) return;  // no row has a difference then
  OpenRows(0, FolderRowCount, 0, [](int e) { return Left(e)->Differs || Right(e)->Differs; });
}

void CollapseFolderTree(int row) {
  const int e = EntryOfRow(row);
  if (e < 0 || StateOf(e) != fsExpanded) return;
  gCollapseSubfolders = true;
  ToggleFolder(row);
  gCollapseSubfolders = false;
}

void ExpandFolderTree(int row) {
  const int e = EntryOfRow(row);
  if (e < 0) return;
  OpenRows(row, RowsBelowEnd(row), row + 1, [](int) { return true; });
}

void SelectFolderContents(int side, int row) {
  if (!ValidSide(side) || EntryOfRow(row) < 0) return;
  ExpandFolderTree(row);
  const int end = RowsBelowEnd(row);
  for (int r = row; r < end; ++r) {
    const int e = FolderRowMap[r];
    if (static_cast<std::size_t>(e) >= EntrySel[side].size()) continue;
    EntrySel[side][e] = StateOf(e) == fsNotFolder ? 1 : 0;
  }
}

bool RowHasDifference(int row) {
  if (FolderView) {
    if (FolderFilter == vfEqual) return false;
    const int e = EntryOfRow(row);
    return e >= 0 && (Left(e)->Differs || Right(e)->Differs);
  }
  return LineRowDiffers(row);
}

namespace {

// Whether a direct child of folder p differs. The search starts at `from`
// (an entry below p) and goes both ways at once, so clearing the flags of
// many siblings one after the other stays linear: the nearest differing
// sibling is found after as many steps as it is away.
bool ChildDiffers(int p, int from) {
  const int level = LevelOf(p) + 1;
  auto differs = [&](int i) { return LevelOf(i) == level && Left(i)->Differs; };
  int back = from - 1;
  int ahead = from + 1;
  bool aheadOpen = true;
  while (back > p || aheadOpen) {
    if (back > p && differs(back--)) return true;
    if (aheadOpen) {
      if (ahead >= EntryCount || LevelOf(ahead) < level)
        aheadOpen = false;
      else if (differs(ahead++))
        return true;
    }
  }
  return false;
}

}  // namespace

void SetEntryDiffFlag(int entry, bool flag) {
  ViewEntry* rec = Left(entry);
  if (!IsReal(rec)) return;
  rec->Differs = flag ? 1 : 0;
  if (flag) {
    for (int p = rec->Parent; p >= 0 && p < entry;) {
      ViewEntry* parent = Left(p);
      if (!IsReal(parent) || parent->Differs) break;
      parent->Differs = 1;
      p = parent->Parent >= p ? -1 : parent->Parent;
    }
    return;
  }
  for (int p = rec->Parent; p >= 0 && p < entry;) {
    if (ChildDiffers(p, entry)) return;
    ViewEntry* parent = Left(p);
    if (!IsReal(parent)) return;
    parent->Differs = 0;
    entry = p;
    p = parent->Parent;
  }
}

// ---- Selection helpers that walk the tree and the filters ---------------------------

void SelectAllRows(int side) {
  if (!ValidSide(side)) return;
  if (!FolderView) {
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(LineCount, 0)),
                                         LineSel[side].size());
    std::fill_n(LineSel[side].begin(), n, std::uint8_t{1});
    return;
  }
  if (TreeMode) ExpandAllFolders();
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(EntryCount, 0)),
                                       EntrySel[side].size());
  std::fill_n(EntrySel[side].begin(), n, std::uint8_t{1});
}

void UnselectByDifference(int side, bool v) {
  if (!ValidSide(side)) return;
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row)
    if (IsRowSelected(side, row) && RowHasDifference(row) == v) SetRowSelected(side, row, false);
}

// ---- Entry adders ---------------------------------------------------------------

namespace {

// A fresh record at array[index], or null when index is not a usable slot
// (the last slot stays the filler that ends every scan).
ViewEntry* NewEntryAt(int index, EntryArray& array) {
  if (index < 0) return nullptr;
  // The view's own arrays grow as entries come; the last slot of the
  // largest stays the filler.
  if (static_cast<std::size_t>(index) + 1 >= array.size() &&
      (&array == &Entries[1] || &array == &Entries[2]))
    GrowEntrySlots(index + 1);
  if (static_cast<std::size_t>(index) + 1 >= array.size()) return nullptr;
  FreeEntryRange(index, index, array);
  ViewEntry* rec = NewViewEntry();
  rec->Number = index + 1;
  array[index] = rec;
  return rec;
}

int LevelOfName(const std::string& text) {
  const std::string name = EntryNamePart(text);
  if (name.size() < 2) return 0;
  return static_cast<int>(std::count(name.begin() + 1, name.end(), '/'));
}

}  // namespace

int LevelParentOf(int level) {
  if (level < 0 || static_cast<std::size_t>(level) >= LevelParent.size()) return -1;
  return LevelParent[level];
}

bool AddFolderEntry(int level, int index, std::uint32_t attr, EntryArray& array,
                    const std::string& name, std::int64_t time) {
  // No tree can be deeper than it has entries.
  if (level >= MaxViewEntries) return false;
  level = std::max(level, 0);
  ViewEntry* rec = NewEntryAt(index, array);
  if (rec == nullptr) return false;
  rec->Level = level;
  rec->Parent = LevelParentOf(level);
  rec->FolderState = fsCollapsed;
  rec->Status = esFolder;
  rec->Attr = attr;
  rec->Time = time;
  rec->Text = name;
  const std::size_t child = static_cast<std::size_t>(level) + 1;
  if (LevelParent.size() <= child) LevelParent.resize(child + 1, -1);
  LevelParent[child] = index;
  return true;
}

bool AddFileEntry(int index, std::uint32_t attr, const std::string& name, EntryArray& array,
                  std::int64_t size, std::int64_t time) {
  ViewEntry* rec = NewEntryAt(index, array);
  if (rec == nullptr) return false;
  rec->Level = LevelOfName(name);
  rec->Parent = LevelParentOf(rec->Level);
  rec->Attr = attr;
  rec->Size = size;
  rec->Time = time;
  rec->Text = name;
  return true;
}

bool AddMissingEntry(int index, EntryStatus status, const std::string& name, EntryArray& array) {
  if (!AddFileEntry(index, 0, name, array, 0, 0)) return false;
  ViewEntry* rec = array[index];
  rec->Status = status;
  rec->Mark = 2;
  if (status == esPathNotFound && rec->Parent >= 0 && rec->Parent < index) {
    ViewEntry* parent = array[rec->Parent];
    if (IsReal(parent)) parent->Status = esPathNotFound;
  }
  return true;
}

bool AddInfoEntry(int index, EntryStatus status, const std::string& text, EntryArray& array) {
  ViewEntry* rec = NewEntryAt(index, array);
  if (rec == nullptr) return false;
  rec->Parent = -1;
  rec->Status = status;
  rec->Differs = status == esInfo ? 1 : 0;
  rec->Text = text;
  return true;
}

bool FolderNotListed(int level, const std::string& name, const EntryArray& array) {
  const int last = std::min<long long>(FolderListCount, static_cast<long long>(FolderList.size()));
  for (int k = last - 1; k >= 0; --k) {
    const ViewEntry* f = At(array, FolderList[k]);
    if (f->Level == level && f->Text == name) return false;
    if (f->Level <= level || k == 0) return true;
  }
  return true;
}

// ---- Entry queries and changes ----------------------------------------------------

namespace {

std::string FileNameFrom(int row, int step) {
  const int e = EntryOfRow(row);
  if (e < 0) return {};
  for (int i = e + step; i >= 0 && i < EntryCount; i += step)
    if (Left(i)->FolderState == fsNotFolder) return EntryNamePart(Left(i)->Text);
  return {};
}

}  // namespace

std::string GetPrevFileName(int row) { return FileNameFrom(row, -1); }
std::string GetNextFileName(int row) { return FileNameFrom(row, +1); }

void RenameEntry(int side, int row, const std::string& newName) {
  if (!ValidSide(side)) return;
  ViewEntry* rec = At(Entries[side], EntryOfRow(row));
  if (!IsReal(rec)) return;
  rec->Text = RenamedEntryText(rec->Text, newName);
}

std::string EntryTextWithLink(const std::string& name, const std::string& target) {
  if (target.empty()) return name;
  return name + '\0' + target;
}

std::string EntryNamePart(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

std::string EntryLinkTarget(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? std::string() : std::string(text.substr(nul + 1));
}

std::string RenamedEntryText(std::string_view text, const std::string& newName) {
  const std::string name = EntryNamePart(text);
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  return EntryTextWithLink(folder + newName, EntryLinkTarget(text));
}

std::int64_t SumFolderSize(int side, int entry) {
  if (!ValidSide(side)) return 0;
  const EntryArray& array = Entries[side];
  const int level = At(array, entry)->Level;
  std::int64_t sum = 0;
  for (int i = entry + 1; i < EntryCount; ++i) {
    const ViewEntry* rec = At(array, i);
    if (rec->Level <= level) break;
    if (rec->Status == esOK && rec->FolderState == fsNotFolder) sum += rec->Size;
  }
  return sum;
}

void RecountFolderBytes() {
  for (int side = 1; side <= 2; ++side) {
    std::int64_t sum = 0;
    for (int i = 0; i < EntryCount; ++i) {
      const ViewEntry* rec = At(Entries[side], i);
      if (rec->Status == esOK && rec->FolderState == fsNotFolder) sum += rec->Size;
    }
    FolderBytes[side] = sum;
  }
}

std::int64_t GetRowSize(int side, int row) {
  if (!FolderView || !ValidSide(side)) return -1;
  const int e = EntryOfRow(row);
  const ViewEntry* rec = At(Entries[side], e);
  if (e < 0 || !IsReal(rec)) return -1;
  return rec->FolderState != fsNotFolder ? SumFolderSize(side, e) : rec->Size;
}

int GetRowAttr(int side, int row) {
  if (!FolderView || !ValidSide(side)) return -1;
  const ViewEntry* rec = At(Entries[side], EntryOfRow(row));
  if (!IsReal(rec) || (rec->Status != esOK && rec->Status != esFolder)) return -1;
  return static_cast<int>(rec->Attr);
}

std::string DecodeEntryName(std::string_view text) {
  static const std::string kNbsp = "\xC2\xA0";
  const std::string s = EntryNamePart(text);
  std::size_t pos = 0;
  while (s.compare(pos, kNbsp.size(), kNbsp) == 0 && pos + kNbsp.size() < s.size())
    pos += kNbsp.size() + Utf8CellLen(s, pos + kNbsp.size());
  return s.substr(pos);
}
