#include "foundation/view/ViewModel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

#include "foundation/text/Utf8Cells.h"
#include "platform/LargeBlock.h"

// A line costs its record plus a slot pointer, a selection byte and a row map
// place; the record must stay small for a million lines per side.
static_assert(sizeof(ViewEntry) <= 56, "ViewEntry grew");

// ---- Record pool ------------------------------------------------------------
//
// Records live in chunks owned by the pool; a freed record is reset and kept
// on a free list for the next NewViewEntry. When every record has been given
// back (both panes and the folder result cleared) the chunks are released, so
// a large compare does not keep its memory for the rest of the run.
namespace {

// One chunk of records: raw memory from the kernel in which records are
// constructed as they are first handed out.
class RecordChunk {
 public:
  static constexpr std::size_t kBytes = std::size_t{4} << 20;
  static constexpr std::size_t kRecords = kBytes / sizeof(ViewEntry);

  RecordChunk() : block_(kBytes, true) {
    if (block_.data() == nullptr) fallback_ = std::make_unique<RawRecord[]>(kRecords);
  }
  ~RecordChunk() {
    for (std::size_t i = 0; i < used_; ++i) std::destroy_at(At(i));
  }
  RecordChunk(const RecordChunk&) = delete;
  RecordChunk& operator=(const RecordChunk&) = delete;

  bool Full() const { return used_ == kRecords; }
  bool Unused() const { return used_ == 0; }
  ViewEntry* Construct() { return std::construct_at(At(used_++)); }
  // Hands the records out again from the start. Only when every record has
  // been given back: each was reset then, so none needs destroying.
  void Rewind() { used_ = 0; }

 private:
  struct alignas(ViewEntry) RawRecord {
    unsigned char bytes[sizeof(ViewEntry)];
  };

  ViewEntry* At(std::size_t i) {
    void* base = block_.data() != nullptr ? block_.data() : fallback_.get();
    return std::launder(reinterpret_cast<ViewEntry*>(static_cast<RawRecord*>(base) + i));
  }

  LargeBlock block_;
  std::unique_ptr<RawRecord[]> fallback_;  // when the kernel gave no block
  std::size_t used_ = 0;                   // records constructed, from the start
};

bool IsRealRecord(const ViewEntry* rec) { return rec != nullptr && rec->Filler == 0; }

class ViewEntryPool {
 public:
  ViewEntry* Take() {
    ++live_;
    if (!free_.empty()) {
      ViewEntry* rec = free_.back();
      free_.pop_back();
      return rec;
    }
    // Fresh records are handed out in order, chunk by chunk: a load touches
    // only the memory of the records it uses.
    while (current_ < chunks_.size() && chunks_[current_]->Full()) ++current_;
    if (current_ == chunks_.size()) chunks_.push_back(std::make_unique<RecordChunk>());
    return chunks_[current_]->Construct();
  }

  void Give(ViewEntry* rec) {
    if (rec->HasMarkup) ClearEntryMarkup(*rec);
    *rec = ViewEntry{};
    free_.push_back(rec);
    if (--live_ > 0) return;
    if (holds_ > 0)
      Rewind();
    else
      Release();
  }

  // Gives back the real records among the slots [first, last) and puts the
  // filler in their slots. When they are all the records handed out (a
  // reload empties both sides), no list of them is kept: the records only
  // let go of what they own, and the chunks serve again from the start.
  void GiveSlots(ViewEntry** first, ViewEntry** last) {
    // Counted by their slots alone: no record but the shared filler is one.
    std::size_t n = 0;
    for (ViewEntry** p = first; p != last; ++p) n += *p != nullptr && *p != FillerRec ? 1 : 0;
    if (n == 0) return;
    if (n < live_) {
      for (ViewEntry** p = first; p != last; ++p) {
        if (!IsRealRecord(*p)) continue;
        Give(*p);
        *p = FillerRec;
      }
      return;
    }
    for (ViewEntry** p = first; p != last; ++p) {
      ViewEntry* rec = *p;
      if (!IsRealRecord(rec)) continue;
      if (rec->HasMarkup) ClearEntryMarkup(*rec);
      if (rec->Text.owned()) rec->Text.clear();
      *p = FillerRec;
    }
    live_ = 0;
    if (holds_ > 0)
      Rewind();
    else
      Release();
  }

  std::size_t Live() const { return live_; }

  void Hold() { ++holds_; }
  void Unhold() {
    if (--holds_ > 0) return;
    if (live_ == 0) {
      Release();
      return;
    }
    // Chunks past the one in use were rewound and not needed again.
    while (chunks_.size() > current_ + 1 && chunks_.back()->Unused()) chunks_.pop_back();
  }

 private:
  // Every record has been given back: the chunks serve again from the start,
  // their memory already mapped.
  void Rewind() {
    for (const auto& chunk : chunks_) chunk->Rewind();
    current_ = 0;
    std::vector<ViewEntry*>().swap(free_);  // a list as long as a side's lines
  }

  void Release() {
    Rewind();  // no record needs destroying: skip a pass over all of them
    chunks_.clear();
    chunks_.shrink_to_fit();
  }

  std::vector<std::unique_ptr<RecordChunk>> chunks_;
  std::vector<ViewEntry*> free_;  // records given back, reused first
  std::size_t current_ = 0;       // the chunk fresh records come from
  std::size_t live_ = 0;
  int holds_ = 0;  // ViewEntryMemoryHold objects alive
};

ViewEntryPool gPool;

// The marks of the records that have them, by record: a few lines in a
// million carry marks, and the others do not pay a pointer for them.
std::unordered_map<const ViewEntry*, std::vector<std::uint8_t>> gMarkup;

ViewEntryPool& Pool() { return gPool; }

ViewEntry gFiller;

void ResetFiller() {
  gFiller = ViewEntry{};
  gFiller.Number = -1;
  gFiller.Level = -1;
  gFiller.Parent = -1;
  gFiller.Filler = 1;
  gFiller.Differs = 1;
  gFiller.Mark = 2;
}

}  // namespace

ViewEntry* NewViewEntry() { return Pool().Take(); }

void FreeViewEntry(ViewEntry* rec) {
  if (IsRealRecord(rec)) Pool().Give(rec);
}

std::size_t LiveViewEntryCount() { return Pool().Live(); }

ViewEntryMemoryHold::ViewEntryMemoryHold() { Pool().Hold(); }
ViewEntryMemoryHold::~ViewEntryMemoryHold() { Pool().Unhold(); }

const std::vector<std::uint8_t>* EntryMarkup(const ViewEntry& rec) {
  if (!rec.HasMarkup) return nullptr;
  const auto it = gMarkup.find(&rec);
  return it == gMarkup.end() ? nullptr : &it->second;
}

std::vector<std::uint8_t>* EntryMarkup(ViewEntry& rec) {
  if (!rec.HasMarkup) return nullptr;
  const auto it = gMarkup.find(&rec);
  return it == gMarkup.end() ? nullptr : &it->second;
}

void SetEntryMarkup(ViewEntry& rec, std::vector<std::uint8_t> marks) {
  if (!IsRealRecord(&rec)) return;
  gMarkup.insert_or_assign(&rec, std::move(marks));
  rec.HasMarkup = 1;
}

void ClearEntryMarkup(ViewEntry& rec) {
  if (!rec.HasMarkup) return;
  gMarkup.erase(&rec);
  rec.HasMarkup = 0;
}

void ClearAllEntryMarkup() {
  for (auto& [rec, marks] : gMarkup) const_cast<ViewEntry*>(rec)->HasMarkup = 0;
  gMarkup.clear();
}

// ---- Module state -------------------------------------------------------------

ViewEntry* const FillerRec = &gFiller;

PerSide<EntryArray> Lines;
PerSide<EntryArray> Entries;
PerSide<TextArena> LineTextArena;
PerSide<std::vector<std::uint8_t>> LineSel;
PerSide<std::vector<std::uint8_t>> EntrySel;
PerSide<int> SideLineCount{};
PerSide<std::string> FileName;
PerSide<std::string> FileFolder;
PerSide<std::string> RootFolder;
PerSide<std::vector<std::string>> ListRootFolders;
PerSide<std::int64_t> FileSize{0, -1, -1};
PerSide<std::int64_t> FileTime{};
PerSide<std::string> FileTimeText;
PerSide<bool> Modified{};
PerSide<std::int64_t> FolderBytes{0, -1, -1};
PerSide<int> MaxLineLen{};
PerSide<bool> ImageLoaded{};
PerSide<FileKind> FileType{};

int LineCount = 0;
int EntryCount = 0;
int FolderNotCompared = -1;
std::vector<std::int32_t> LineRowMap;
int LineRowCount = 0;
std::vector<std::int32_t> FolderRowMap;
int FolderRowCount = 0;
int FolderCount = 0;
std::vector<std::int32_t> FolderList;
int FolderListCount = 0;
std::vector<std::int32_t> LevelParent;
bool FolderView = false;
bool FileViewMode = false;
bool HexPair = false;
PerSide<bool> HexRows{};
bool EbcDone = false;
bool DiffSelected = false;
bool TreeMode = false;
bool RowMapDirty = false;
DisplayMode CurrentDisplayMode = DisplayMode::Empty;
ViewFilter FolderFilter = vfAll;
ViewFilter TextFilter = vfAll;
ViewFilter HexFilter = vfAll;
int LineNumWidth = 3;
int InfoLayout = 0;
int InfoColWidth = 2;
std::int64_t LoadTime = 0;

ViewModelHooks ViewDataHooks;

// ---- Set-up and clearing ------------------------------------------------------

namespace {

bool ValidSide(int side) { return side == 1 || side == 2; }

void ZeroBytes(std::vector<std::uint8_t>& v) { std::fill(v.begin(), v.end(), std::uint8_t{0}); }

// Frees every real record of an array and fills it with the filler.
void ResetArray(EntryArray& array, std::size_t slotCount) {
  for (ViewEntry*& rec : array) {
    FreeViewEntry(rec);
    rec = FillerRec;
  }
  array.assign(slotCount, FillerRec);
}

}  // namespace

void InitLineViewData(int slotCount) {
  ResetFiller();
  slotCount = std::clamp(slotCount, 0, MaxViewEntries);
  // A text compare may need a row for every line of both sides. The window
  // reserves that room, not touched: growing into it later copies no million
  // slots. A run that starts with no slots (the batch mode) grows as it loads,
  // so a small pair does not take the address space of the largest one.
  const std::size_t rowRoom =
      slotCount > 0 ? 2 * static_cast<std::size_t>(MaxViewEntries) + 1 : std::size_t{1};
  LineRowMap.reserve(rowRoom);
  for (int side = 1; side <= 2; ++side) {
    Lines[side].reserve(rowRoom);
    LineSel[side].reserve(rowRoom);
    LineSel[side].assign(slotCount, 0);
    ResetArray(Lines[side], slotCount);
    SideLineCount[side] = 0;
    ClearPane(side, true);
  }
  GrowLineSlots(0);  // the spare slot
  LineRowMap.assign(slotCount, 0);
  LineRowCount = 0;
  LineCount = 0;
}

void InitViewData(int lineSlots, int entrySlots) {
  InitLineViewData(lineSlots);
  entrySlots = std::clamp(entrySlots, 1, MaxViewEntries);
  for (int side = 1; side <= 2; ++side) {
    EntrySel[side].assign(entrySlots, 0);
    ResetArray(Entries[side], entrySlots);
    FolderBytes[side] = -1;
    ListRootFolders[side].clear();
  }
  LevelParent.assign(MinLevelParents, -1);
  // A run that starts small grows the folder list as it adds folders.
  FolderList.assign(entrySlots == MaxViewEntries ? MaxFolderListItems : 0, 0);
  FolderRowMap.assign(entrySlots, 0);
  FolderRowCount = 0;
  EntryCount = 0;
  FolderNotCompared = -1;
  FolderListCount = 0;
}

void InitWindowViewData() { InitViewData(MaxViewEntries, 1); }

bool GrowEntrySlots(int slotCount) {
  if (slotCount < 0 || slotCount >= MaxViewEntries) return false;
  const std::size_t want = static_cast<std::size_t>(slotCount) + 1;  // + spare slot
  // Doubling keeps the cost of growing one slot at a time linear.
  auto grow = [want](auto& array, auto fill) {
    if (array.size() >= want) return;
    if (array.capacity() < want)
      array.reserve(std::min<std::size_t>(std::max(want, 2 * array.capacity()),
                                          static_cast<std::size_t>(MaxViewEntries)));
    array.resize(want, fill);
  };
  for (int side = 1; side <= 2; ++side) {
    grow(Entries[side], FillerRec);
    grow(EntrySel[side], std::uint8_t{0});
  }
  return true;
}

void GrowLineSlots(int slotCount) {
  const std::size_t want = static_cast<std::size_t>(std::max(slotCount, 0)) + 1;  // + spare slot
  for (int side = 1; side <= 2; ++side) {
    if (Lines[side].size() < want) Lines[side].resize(want, FillerRec);
    if (LineSel[side].size() < want) LineSel[side].resize(want, 0);
  }
  if (LineRowMap.size() < want) LineRowMap.resize(want, 0);
}

void FreeEntryRange(int lo, int hi, EntryArray& array) {
  lo = std::max(lo, 0);
  hi = std::min<long long>(hi, static_cast<long long>(array.size()) - 1);
  if (lo > hi) return;
  Pool().GiveSlots(array.data() + lo, array.data() + hi + 1);
}

void ClearFolderData() {
  // A compare that stopped before it set EntryCount leaves entries behind it;
  // they are numbered without gaps, so they end at the first empty slot.
  int end = std::max(EntryCount, 0);
  const int slotCount = static_cast<int>(std::min(Entries[1].size(), Entries[2].size()));
  while (end < slotCount && (IsRealRecord(Entries[1][end]) || IsRealRecord(Entries[2][end]))) ++end;
  for (int side = 1; side <= 2; ++side) {
    FreeEntryRange(0, end - 1, Entries[side]);
    ZeroBytes(EntrySel[side]);
    FolderBytes[side] = 0;
  }
  EntryCount = 0;
  FolderNotCompared = -1;
}

namespace {

void ClearFileInfo(int side) {
  FileSize[side] = -1;
  FileTime[side] = 0;
  FileTimeText[side].clear();
  FileName[side].clear();
  FileFolder[side].clear();
}

}  // namespace

void ClearPane(int side, bool clearInfo) {
  if (!ValidSide(side)) return;
  ZeroBytes(LineSel[side]);
  // A compare may have moved this side's records past its own count (fillers
  // inserted above them); they belong to the side all the same.
  FreeEntryRange(0, std::max(SideLineCount[side], LineCount) - 1, Lines[side]);
  LineTextArena[side].Clear();
  SideLineCount[side] = 0;
  HexRows[side] = false;
  Modified[side] = false;
  if (clearInfo) ClearFileInfo(side);
}

void ClearImagePane(int side, bool clearInfo) {
  if (!ValidSide(side)) return;
  PaneImage.Clear(side);
  if (ViewDataHooks.HideImagePanel) ViewDataHooks.HideImagePanel(side);
  if (clearInfo) ClearFileInfo(side);
  ImageLoaded[side] = false;
}

void SwapFileSides(bool swapLines) {
  std::swap(Modified[1], Modified[2]);
  std::swap(FileFolder[1], FileFolder[2]);
  std::swap(FileName[1], FileName[2]);
  std::swap(FileTimeText[1], FileTimeText[2]);
  std::swap(FileSize[1], FileSize[2]);
  std::swap(FileTime[1], FileTime[2]);
  if (!swapLines) return;
  std::swap(Lines[1], Lines[2]);
  std::swap(LineTextArena[1], LineTextArena[2]);
  std::swap(LineSel[1], LineSel[2]);
  std::swap(SideLineCount[1], SideLineCount[2]);
  std::swap(HexRows[1], HexRows[2]);
}

void SwapFolderSides() {
  std::swap(RootFolder[1], RootFolder[2]);
  std::swap(ListRootFolders[1], ListRootFolders[2]);
  std::swap(FolderBytes[1], FolderBytes[2]);
  std::swap(Entries[1], Entries[2]);
  std::swap(EntrySel[1], EntrySel[2]);
  // A row's difference, and what it propagated to its folders, is kept on
  // the left entry, where SetEntryDiffFlag reads and clears it. It belongs to
  // the row, not to a side: left on the right, a folder would stay marked
  // different after its last difference was resolved.
  const int count = static_cast<int>(
      std::min<long long>(EntryCount, std::min(Entries[1].size(), Entries[2].size())));
  for (int i = 0; i < count; ++i) {
    ViewEntry* left = Entries[1][i];
    ViewEntry* right = Entries[2][i];
    if (IsRealRecord(left) && IsRealRecord(right)) std::swap(left->Differs, right->Differs);
  }
}

// ---- Per-row and per-record accessors -----------------------------------------

namespace {

// The item (line slot or entry index) of a visible row of the current view;
// -1 for a row outside the map.
int RowItem(int row) {
  if (FolderView) {
    if (row < 0 || row >= FolderRowCount) return -1;
    return FolderRowMap[row];
  }
  if (row < 0 || row >= LineRowCount) return -1;
  return LineRowMap[row];
}

EntryArray& ViewArray(int side) { return FolderView ? Entries[side] : Lines[side]; }
std::vector<std::uint8_t>& ViewSel(int side) { return FolderView ? EntrySel[side] : LineSel[side]; }

// The record at an index of an array; the filler for an index outside it.
ViewEntry* At(const EntryArray& array, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return FillerRec;
  return array[index];
}

// The side's record of a visible row; the filler for a row outside the map.
ViewEntry* RowRec(int side, int row) {
  if (!ValidSide(side)) return FillerRec;
  return At(ViewArray(side), RowItem(row));
}

ViewEntry* LineRec(int side, int row) {
  if (!ValidSide(side) || row < 0 || row >= LineRowCount) return FillerRec;
  return At(Lines[side], LineRowMap[row]);
}

ViewEntry* FolderRec(int side, int row) {
  if (!ValidSide(side) || row < 0 || row >= FolderRowCount) return FillerRec;
  return At(Entries[side], FolderRowMap[row]);
}

bool ProblemStatus(EntryStatus s) { return s != esOK && s != esFolder; }

}  // namespace

int GetRowCount() { return FolderView ? FolderRowCount : LineRowCount; }
int GetItemCount() { return FolderView ? EntryCount : LineCount; }
int GetFileItemCount() { return GetItemCount() - FolderCount; }
int OtherSide(int side) { return side == 1 ? 2 : 1; }
int GetRowLevel(int row) { return RowRec(1, row)->Level; }

FolderStateCode GetRowFolderStateRaw(int row) { return FolderRec(1, row)->FolderState; }
FolderStateCode GetRowFolderState(int row) { return FolderView ? GetRowFolderStateRaw(row) : 0; }
EntryStatus GetRowStatus(int side, int row) { return RowRec(side, row)->Status; }

std::uint8_t GetRowMark(int row) {
  if (RowItem(row) < 0) return 0;
  return RowRec(1, row)->Mark;
}

std::uint8_t GetEntryMark(int entry) { return At(Entries[1], entry)->Mark; }

void SetEntryMark(int entry, std::uint8_t m) {
  for (int side = 1; side <= 2; ++side) {
    ViewEntry* rec = At(Entries[side], entry);
    if (IsRealRecord(rec)) rec->Mark = m;
  }
}

void SetLineMark(int slot, std::uint8_t m) {
  for (int side = 1; side <= 2; ++side) {
    ViewEntry* rec = At(Lines[side], slot);
    if (IsRealRecord(rec)) rec->Mark = m;
  }
}

bool FolderRowDiffers(int row) { return FolderRec(1, row)->Differs || FolderRec(2, row)->Differs; }
bool LineRowDiffers(int row) { return LineRec(1, row)->Differs || LineRec(2, row)->Differs; }

void SetLineRowDiffFlag(int row, bool v) {
  for (int side = 1; side <= 2; ++side) {
    ViewEntry* rec = LineRec(side, row);
    if (IsRealRecord(rec)) rec->Differs = v ? 1 : 0;
  }
}

bool LineIsFiller(int side, int row) { return LineRec(side, row)->Filler != 0; }

bool RowHasProblem(int side, int row) {
  if (FolderView) return ProblemStatus(FolderRec(side, row)->Status);
  return LineIsFiller(side, row);
}

bool RowBothPresent(int row) {
  if (FolderView)
    return !ProblemStatus(FolderRec(1, row)->Status) && !ProblemStatus(FolderRec(2, row)->Status);
  return !LineIsFiller(1, row) && !LineIsFiller(2, row);
}

std::int64_t GetRowTime(int side, int row) {
  if (FolderView) return FolderRec(side, row)->Time;
  return ValidSide(side) ? FileTime[side] : 0;
}

int NewerSide(int row) { return GetRowTime(2, row) > GetRowTime(1, row) ? 2 : 1; }

int GetParentEntry(int side, int entry) {
  if (!FolderView || !ValidSide(side)) return -1;
  return At(Entries[side], entry)->Parent;
}

int RowToEntry(int row) {
  if (row < 0 || row >= FolderRowCount) return -1;
  return FolderRowMap[row];
}

std::string_view GetLineRowText(int side, int row) { return LineRec(side, row)->Text; }

bool LineRowHasMarkup(int row) { return LineRec(1, row)->HasMarkup != 0; }

void AllocLineMarkup(int row) {
  for (int side = 1; side <= 2; ++side) {
    ViewEntry* rec = LineRec(side, row);
    if (!IsRealRecord(rec)) continue;  // the shared filler never carries marks
    SetEntryMarkup(*rec, std::vector<std::uint8_t>(Utf8CellCount(rec->Text) + 1, 0));
  }
}

const std::vector<std::uint8_t>& GetLineMarkup(int side, int row) {
  static const std::vector<std::uint8_t> kNone;
  const std::vector<std::uint8_t>* marks = EntryMarkup(*LineRec(side, row));
  return marks ? *marks : kNone;
}

void FreeLineMarkup() {
  // Only lines carry marks.
  ClearAllEntryMarkup();
}

std::vector<std::string> SideTreeRoots(int side) {
  if (!ValidSide(side)) return {};
  // The root folder last: the deepest root that holds a path is its tree.
  std::vector<std::string> roots = ListRootFolders[side];
  roots.push_back(RootFolder[side]);
  return roots;
}

std::string GetSideFolder(int side) {
  if (!ValidSide(side)) return {};
  return FolderView ? RootFolder[side] : FileFolder[side];
}

std::string GetSidePathName(int side) {
  if (!ValidSide(side)) return {};
  return FileFolder[side] + FileName[side];
}

std::string GetSideDisplayPath(int side) {
  if (!ValidSide(side)) return {};
  return FolderView ? RootFolder[side] : GetSidePathName(side);
}

bool LineNumberShown(int side, int number) {
  if (FolderView) return true;
  for (int row = 0; row < LineRowCount; ++row)
    if (LineRec(side, row)->Number == number) return true;
  return false;
}

// ---- Selection ----------------------------------------------------------------

namespace {

// The selection byte of a visible row's item, or null outside the map.
std::uint8_t* RowSelByte(int side, int row) {
  if (!ValidSide(side)) return nullptr;
  const int item = RowItem(row);
  std::vector<std::uint8_t>& sel = ViewSel(side);
  if (item < 0 || static_cast<std::size_t>(item) >= sel.size()) return nullptr;
  return &sel[item];
}

}  // namespace

void SetRowSelected(int side, int row, bool v) {
  if (std::uint8_t* b = RowSelByte(side, row)) *b = v ? 1 : 0;
}

void SetFolderRowSelected(int side, int row, bool v) {
  const int entry = RowToEntry(row);
  if (!ValidSide(side) || entry < 0 || static_cast<std::size_t>(entry) >= EntrySel[side].size())
    return;
  EntrySel[side][entry] = v ? 1 : 0;
}

bool IsRowSelected(int side, int row) {
  const std::uint8_t* b = RowSelByte(side, row);
  return b != nullptr && *b != 0;
}

int GetRowSelectionKind(int side, int row) {
  if (!IsRowSelected(side, row)) return 0;
  return FolderView && RowRec(side, row)->FolderState != fsNotFolder ? 2 : 1;
}

int CountSelected(bool excludeFolders) {
  int count = 0;
  if (!FolderView) {
    const std::size_t n = static_cast<std::size_t>(std::clamp<long long>(
        LineCount, 0, static_cast<long long>(std::min(LineSel[1].size(), LineSel[2].size()))));
    const std::uint8_t* a = LineSel[1].data();
    const std::uint8_t* b = LineSel[2].data();
    // The window asks after every change, over a million rows mostly
    // unselected: eight rows at a time while none is selected.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t wa, wb;
      std::memcpy(&wa, a + i, 8);
      std::memcpy(&wb, b + i, 8);
      if ((wa | wb) == 0) continue;
      for (std::size_t k = i; k < i + 8; ++k) count += (a[k] | b[k]) != 0 ? 1 : 0;
    }
    for (; i < n; ++i) count += (a[i] | b[i]) != 0 ? 1 : 0;
    return count;
  }
  const int n = std::min<long long>(EntryCount, static_cast<long long>(EntrySel[1].size()));
  for (int i = 0; i < n; ++i) {
    if (!EntrySel[1][i] && !EntrySel[2][i]) continue;
    if (excludeFolders && Entries[1][i]->FolderState != fsNotFolder) continue;
    ++count;
  }
  return count;
}

int FirstSelectedRow() {
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row)
    if (IsRowSelected(1, row) || IsRowSelected(2, row)) return row;
  return -10;
}

void UnselectFolders(int side) {
  if (!ValidSide(side)) return;
  const int n = std::min<long long>(EntryCount, static_cast<long long>(EntrySel[side].size()));
  for (int i = 0; i < n; ++i)
    if (Entries[side][i]->FolderState != fsNotFolder) EntrySel[side][i] = 0;
}

void ClearSelection(int code) {
  if (code == 1 || code == 2) {
    ZeroBytes(ViewSel(code));
    return;
  }
  if (code != 3) return;
  ZeroBytes(ViewSel(1));
  ZeroBytes(ViewSel(2));
  if (ViewDataHooks.ClearEditLines) ViewDataHooks.ClearEditLines();
  if (!FolderView) DiffSelected = false;
}
