// Visible-row maps, view filters and the folder tree of the view data.
//
// The panes show visible rows: `LineRowMap` turns a row into a line slot,
// `FolderRowMap` into an entry index. The builders make the maps from the
// records under a view filter; the tree commands change the folder map in
// place as folders are expanded and collapsed. A folder's rows are inserted
// and removed as one block, and every whole-tree command rebuilds the map in
// one pass, so each costs time proportional to the rows involved.
//
// Entries are stored in walk order: a folder entry is followed by everything
// below it. The children of entry e are the entries after e whose Level is
// Level(e) + 1, up to the first entry whose Level is <= Level(e); the filler
// after the last entry (Level -1) ends every such scan.
//
// SiblingFollows (read by the tree-line painter) is set on a row of Level 1
// or deeper exactly when a later row of the same parent is visible, so the
// vertical line of a level runs past the expanded contents of a folder down
// to its next sibling.
//
// The folder compare creates entries through the adders below; they store
// nothing outside the entry arrays (the last slot stays the filler) and
// `LevelParent` grows with the deepest Level added.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/view/ViewModel.h"

// ---- Row maps and filters ---------------------------------------------------

void BuildLineRowMap(ViewFilter filter);
bool FolderFilterAccepts(int entry);
void BuildFolderRowMap();

// ---- Folder tree --------------------------------------------------------------

// Expands a collapsed folder row or collapses an expanded one; returns the
// change of FolderRowCount (0 for any other row).
int ToggleFolder(int row);
void CollapseAllFolders();
void ExpandAllFolders();
void ExpandDifferentFolders();
void CollapseFolderTree(int row);
void ExpandFolderTree(int row);
void SelectFolderContents(int side, int row);
bool RowHasDifference(int row);
void SetEntryDiffFlag(int entry, bool flag);

// ---- Entry adders (used by the folder compare) ----------------------------------

// Each stores a new record at array[index] (freeing one that was there) and
// returns false, storing nothing, when index is not a usable slot.
bool AddFolderEntry(int level, int index, std::uint32_t attr, EntryArray& array,
                    const std::string& name, std::int64_t time);
bool AddFileEntry(int index, std::uint32_t attr, const std::string& name, EntryArray& array,
                  std::int64_t size, std::int64_t time);
bool AddMissingEntry(int index, EntryStatus status, const std::string& name, EntryArray& array);
bool AddInfoEntry(int index, EntryStatus status, const std::string& text, EntryArray& array);
bool FolderNotListed(int level, const std::string& name, const EntryArray& array);

// The current parent folder entry of entries of a level (-1 when none).
int LevelParentOf(int level);

// ---- Entry queries and changes ----------------------------------------------------

std::string GetPrevFileName(int row);
std::string GetNextFileName(int row);
void RenameEntry(int side, int row, const std::string& newName);
std::int64_t SumFolderSize(int side, int entry);
// FolderBytes of both sides from their rows, after files were copied or
// deleted: the sizes of the files that are there.
void RecountFolderBytes();
std::int64_t GetRowSize(int side, int row);
int GetRowAttr(int side, int row);

// An entry name without its leading indentation pairs (U+00A0 followed by
// one character), and without the link target an entry of a symbolic link
// carries behind its name.
std::string DecodeEntryName(std::string_view s);

// The text of an entry for a symbolic link that is shown, not followed: its
// name, a NUL byte (which no name holds) and its target text. An empty
// target gives the name alone.
std::string EntryTextWithLink(const std::string& name, const std::string& target);
// An entry text up to its link target (the whole text when it has none).
std::string EntryNamePart(std::string_view text);
// The link target an entry text carries; empty when none.
std::string EntryLinkTarget(std::string_view text);
// The entry text after its file was renamed to newName in its folder (a
// link keeps its target).
std::string RenamedEntryText(std::string_view text, const std::string& newName);
