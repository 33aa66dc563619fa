// One record of the view data: a text or hex line, or a folder-result entry,
// and the calls that hand records out and take them back. The compares that
// read or mark records need this and nothing else of the view data
// (foundation/view/ViewModel.h holds the arrays the records sit in).
//
// Text and marks
//   Text is UTF-8 of any length. A loaded line borrows its text from its
//   side's text arena (LineTextArena in foundation/view/ViewModel.h). A record's
//   marks, when it has any (HasMarkup), are kept beside it (EntryMarkup):
//   one mark per character (code point) of Text plus one trailing byte that
//   stays 0, marks[c] the mark of character c (0-based), size
//   Utf8CellCount(Text) + 1. Only the few lines with marks pay for them,
//   which keeps the record small.
//
// Threads: GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/view/FolderState.h"
#include "foundation/view/LineText.h"

// EntryStatus: the status of a folder-result entry (0 for lines).
using EntryStatus = std::uint8_t;
inline constexpr EntryStatus esOK = 0;
inline constexpr EntryStatus esDeleted = 1;
inline constexpr EntryStatus esFileNotFound = 2;
inline constexpr EntryStatus esPathNotFound = 3;
inline constexpr EntryStatus esReadError = 4;
inline constexpr EntryStatus esOpenError = 5;
inline constexpr EntryStatus esFolder = 6;
inline constexpr EntryStatus esInfo = 7;
// Something of the name is there, but neither a file nor a folder (a FIFO,
// a socket, a device): nothing to compare.
inline constexpr EntryStatus esNotRegular = 8;

// The Mark of a file pair whose content compare was cut short by a cancel:
// its row says that it was not compared, flagged as no identical pair is,
// and it is counted neither as identical nor as a difference.
inline constexpr std::uint8_t kMarkNotCompared = 5;

// One line or folder-result entry. A fresh record is zero-filled.
struct ViewEntry {
  std::int32_t Number = 0;  // line number from 1 / hex offset / entry index + 1; filler -1
  std::int32_t Level = 0;   // tree depth of an entry (0 at the top); filler -1
  std::int32_t Parent = 0;  // entry index of the parent folder, -1 at the top
  std::uint32_t Attr = 0;   // file attributes of an entry
  std::int64_t Time = 0;    // last-write FILETIME of an entry
  std::int64_t Size = 0;    // file size in bytes (0 for folders)
  std::uint8_t Filler = 0;  // 1 only in the shared filler
  std::uint8_t Differs = 0;
  std::uint8_t SiblingFollows = 0;  // a row of the same Level follows (tree lines)
  FolderStateCode FolderState = 0;
  std::uint8_t Mark = 0;  // difference class
  EntryStatus Status = 0;
  std::uint8_t KeptBytes = 0;  // 1: the line was read from bytes that are not valid UTF-8, and
                               // its side keeps them to write the line back unedited
  std::uint8_t HasMarkup = 0;  // 1: EntryMarkup holds its marks (see above)
  LineText Text;               // line text or relative entry name (UTF-8)
};

using EntryArray = std::vector<ViewEntry*>;

// A zero-filled record owned by the view data; put it into a slot of Lines or
// Entries and give it back through FreeEntryRange/FreeViewEntry.
ViewEntry* NewViewEntry();
// Gives one record back (nothing for null or a filler). The caller must drop
// every pointer to it.
void FreeViewEntry(ViewEntry* rec);
// Records handed out and not given back yet (for tests and leak checks).
std::size_t LiveViewEntryCount();

// While one is alive, the memory of records that are all given back at once
// serves the records taken next (a reload empties both sides, then fills them
// again) instead of going back to the system and being mapped anew. When the
// last one ends, the memory no record uses goes back.
class ViewEntryMemoryHold {
 public:
  ViewEntryMemoryHold();
  ~ViewEntryMemoryHold();
  ViewEntryMemoryHold(const ViewEntryMemoryHold&) = delete;
  ViewEntryMemoryHold& operator=(const ViewEntryMemoryHold&) = delete;
};

// A record's marks (see above); null when it has none.
const std::vector<std::uint8_t>* EntryMarkup(const ViewEntry& rec);
std::vector<std::uint8_t>* EntryMarkup(ViewEntry& rec);
// Gives a record these marks in place of any it had (none to the shared filler).
void SetEntryMarkup(ViewEntry& rec, std::vector<std::uint8_t> marks);
// Drops a record's marks.
void ClearEntryMarkup(ViewEntry& rec);
// Drops the marks of every record.
void ClearAllEntryMarkup();
