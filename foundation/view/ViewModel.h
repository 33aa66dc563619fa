// The view data: the one model behind the main window's two panes.
//
// Per side it keeps an array of text or hex lines (`Lines`) and an array of
// folder-result entries (`Entries`), both made of `ViewEntry` records, one
// selection byte per slot, the data of the loaded file and the state that
// tells which view is shown. Sides are numbered 1 (left) and 2 (right); every
// per-side array below has three places and place 0 is unused.
//
// Records and the filler
//   Empty slots do not hold records: they point at the one shared `FillerRec`,
//   so inserting filler lines costs no allocation. Real records come from
//   NewViewEntry() and go back through FreeEntryRange() (or FreeViewEntry());
//   the view data owns their memory, callers only move the pointers around.
//   A record whose Filler byte is set is never freed, and no routine here
//   ever writes into the shared filler. Test a slot with
//   `Lines[side][i] == FillerRec` (or `->Filler`).
//
// Text and marks: see foundation/view/ViewEntry.h.
//
// Growing the line arrays
//   The line arrays start with `MaxViewEntries` slots. A compare that needs
//   more rows (fillers inserted opposite added and deleted lines) calls
//   GrowLineSlots(n) before writing slot n - 1; the new slots hold the filler
//   and are unselected, and one spare slot always stays behind the last
//   usable one. The entry arrays start with `MaxViewEntries` slots too, or
//   with fewer for a run that shows no window (the folder batch mode); the
//   adders of entries grow them (both sides and their selection bytes) up
//   to `MaxViewEntries`, so their size is always above EntryCount. The folder
//   compare stops at `MaxFolderEntries` entries.
//
// Threads: GUI thread only.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/FileKind.h"
#include "foundation/view/DisplayMode.h"
#include "foundation/view/FolderState.h"
#include "foundation/view/TextArena.h"
#include "foundation/view/ViewEntry.h"

// ---- Constants ------------------------------------------------------------

inline constexpr int MaxViewEntries = 1000020;   // slots per side at start
inline constexpr int MaxTextLines = 999999;      // lines a loader reads per side
inline constexpr int MaxFolderEntries = 999999;  // entries of one folder compare
inline constexpr int MaxFolderListItems = 100020;
inline constexpr int MinLevelParents = 41;  // places of LevelParent at start

// ViewFilter: the row filter of a view (the Tag of the view popup items).
using ViewFilter = std::uint8_t;
inline constexpr ViewFilter vfAll = 0;
inline constexpr ViewFilter vfDiff = 1;
inline constexpr ViewFilter vfEqual = 2;
inline constexpr ViewFilter vfOrphan = 3;
inline constexpr ViewFilter vfNoOrphan = 4;

// ---- Module state (GUI thread only) -----------------------------------------

template <typename T>
using PerSide = std::array<T, 3>;  // [1] left, [2] right; [0] unused

extern ViewEntry* const FillerRec;

extern PerSide<EntryArray> Lines;
extern PerSide<EntryArray> Entries;
// Where the loaded lines of a side keep their texts (their records borrow
// them). Emptied with the side's lines (ClearPane, InitLineViewData) and
// swapped with them, so no record outlives the text it borrows.
extern PerSide<TextArena> LineTextArena;
extern PerSide<std::vector<std::uint8_t>> LineSel;
extern PerSide<std::vector<std::uint8_t>> EntrySel;
extern PerSide<int> SideLineCount;
extern PerSide<std::string> FileName;
extern PerSide<std::string> FileFolder;  // with trailing "/"
extern PerSide<std::string> RootFolder;
// A folder pair list's folders on each side (empty outside a list): each
// row lies in the tree of one of them rather than below RootFolder.
extern PerSide<std::vector<std::string>> ListRootFolders;
extern PerSide<std::int64_t> FileSize;  // -1 = none
extern PerSide<std::int64_t> FileTime;  // 0 = none
extern PerSide<std::string> FileTimeText;
extern PerSide<bool> Modified;
extern PerSide<std::int64_t> FolderBytes;
extern PerSide<int> MaxLineLen;
extern PerSide<bool> ImageLoaded;
extern PerSide<FileKind> FileType;
// The sides' pictures ([1] left, [2] right); the window shows them. Made on
// first use, so a run that never shows a picture (the batch mode) needs no
// image library.
class PaneImages {
 public:
  QImage& operator[](int side) const;  // ViewModelPictures.cpp
  // Empties a side's picture; nothing to do while none was ever made.
  void Clear(int side) const {
    if (Clear_) Clear_(side);
  }

 private:
  friend struct PaneImageStore;
  static inline void (*Clear_)(int side) = nullptr;  // set with the first picture
};
inline constexpr PaneImages PaneImage{};

extern int LineCount;
extern int EntryCount;
// The files a cancelled folder compare left uncompared; -1 when the last
// folder compare was not cancelled.
extern int FolderNotCompared;
extern std::vector<std::int32_t> LineRowMap;  // size() >= LineRowCount
extern int LineRowCount;
extern std::vector<std::int32_t> FolderRowMap;  // size() >= FolderRowCount
extern int FolderRowCount;
extern int FolderCount;
extern std::vector<std::int32_t> FolderList;  // MaxFolderListItems places
extern int FolderListCount;
extern std::vector<std::int32_t> LevelParent;  // grows with the deepest Level added
extern bool FolderView;
extern bool FileViewMode;
extern bool HexPair;
// The side's lines are hex rows of its bytes (read as hex lines, or rows of
// the binary compare); beside a text side only this side is numbered and
// counted by them. Cleared with the side's lines.
extern PerSide<bool> HexRows;
extern bool EbcDone;
extern bool DiffSelected;
extern bool TreeMode;
extern bool RowMapDirty;
extern DisplayMode CurrentDisplayMode;  // what the panes show now
extern ViewFilter FolderFilter;
extern ViewFilter TextFilter;
extern ViewFilter HexFilter;
extern int LineNumWidth;
extern int InfoLayout;
extern int InfoColWidth;
extern std::int64_t LoadTime;

// What the main window does when the view data changes widgets it owns. Core
// code never touches a widget; the window sets these at creation.
struct ViewModelHooks {
  // The side's image panel is hidden unless its open-error memo is visible.
  std::function<void(int side)> HideImagePanel;
  // The two edit lines under the panes are emptied.
  std::function<void()> ClearEditLines;
  // The popup items for opening and closing all folders are enabled or not.
  std::function<void(bool treeView)> EnableFolderTreeItems;
};
extern ViewModelHooks ViewDataHooks;

// ---- Set-up and clearing ------------------------------------------------------

// `lineSlots` as for InitLineViewData: a run that shows no file pair (the
// folder batch mode) starts with none. `entrySlots` usable entry slots per
// side to start with (at least one); a run that starts with fewer than
// `MaxViewEntries` also starts with an empty folder list, both grown as
// entries are added.
void InitViewData(int lineSlots = MaxViewEntries, int entrySlots = MaxViewEntries);
// The main window's start: every line slot for a file compare, and entry
// arrays that grow as a folder compare adds entries, so a file compare does
// not keep a million unused entry slots.
void InitWindowViewData();
// Only the line side of the view data (lines, their selection and row map):
// enough for a file compare without a window, which never shows a folder
// result. InitViewData does this and the folder part.
// `slotCount` usable slots per side to start with (MaxViewEntries by default);
// a run that starts with fewer grows them through GrowLineSlots as it loads.
void InitLineViewData(int slotCount = MaxViewEntries);
// Makes both sides' line arrays (and selection bytes) hold at least `slotCount`
// usable slots plus the spare one; new slots hold the filler.
void GrowLineSlots(int slotCount);
// Makes both sides' entry arrays (and selection bytes) hold at least
// `slotCount` usable slots plus the spare one; false (nothing grown) past
// `MaxViewEntries` - 1.
bool GrowEntrySlots(int slotCount);
void FreeEntryRange(int lo, int hi, EntryArray& array);
void ClearFolderData();
void ClearPane(int side, bool clearInfo);
void ClearImagePane(int side, bool clearInfo);
void SwapFileSides(bool swapLines);
// Exchanges the folder results of the sides; the rows that differ stay the
// same (the difference flags stay on the left entries).
void SwapFolderSides();

// ---- Per-row and per-record accessors -----------------------------------------

int GetRowCount();
int GetItemCount();
int GetFileItemCount();
int OtherSide(int side);
int GetRowLevel(int row);
FolderStateCode GetRowFolderStateRaw(int row);
FolderStateCode GetRowFolderState(int row);
EntryStatus GetRowStatus(int side, int row);
std::uint8_t GetRowMark(int row);
std::uint8_t GetEntryMark(int entry);
void SetEntryMark(int entry, std::uint8_t m);
void SetLineMark(int slot, std::uint8_t m);
bool FolderRowDiffers(int row);
bool LineRowDiffers(int row);
void SetLineRowDiffFlag(int row, bool v);
bool LineIsFiller(int side, int row);
bool RowHasProblem(int side, int row);
bool RowBothPresent(int row);
std::int64_t GetRowTime(int side, int row);
int NewerSide(int row);
int GetParentEntry(int side, int entry);
int RowToEntry(int row);
// Valid until the row's record changes or its side is cleared.
std::string_view GetLineRowText(int side, int row);
bool LineRowHasMarkup(int row);
void AllocLineMarkup(int row);
// The side's marks of a line row; an empty block when it has none.
const std::vector<std::uint8_t>& GetLineMarkup(int side, int row);
void FreeLineMarkup();
// The roots of the folder trees a side's rows lie in: its list folders in
// a folder pair list, else its root folder.
std::vector<std::string> SideTreeRoots(int side);
std::string GetSideFolder(int side);
std::string GetSidePathName(int side);
std::string GetSideDisplayPath(int side);
bool LineNumberShown(int side, int number);

// ---- Selection ----------------------------------------------------------------

void SetRowSelected(int side, int row, bool v);
void SetFolderRowSelected(int side, int row, bool v);
bool IsRowSelected(int side, int row);
int GetRowSelectionKind(int side, int row);
int CountSelected(bool excludeFolders);
int FirstSelectedRow();
// These two walk the folder tree and the filters; they are defined with the
// row maps (RowMaps.cpp).
void SelectAllRows(int side);
void UnselectByDifference(int side, bool v);
void UnselectFolders(int side);
void ClearSelection(int code);
