// The rows one paint of the panes reads: their texts and numbers, the
// in-line marks of a line, and the state that picks a row's colours. The
// pane renderer asks for nothing else of the view, so the screen, the print
// job and a test hand it their rows the same way. Sides are 1 (left) and 2
// (right); rows count from 0, and a row past the end reads as an empty one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/view/FolderState.h"

// One level of the tree lines left of a folder row's name.
struct TreeLevel {
  int Level = 0;                // 1 for a row one level below the top
  bool SiblingFollows = false;  // a later row of the same parent is shown
};

class IPaneRows {
 public:
  virtual ~IPaneRows() = default;

  virtual int RowCount() const = 0;
  // What a pane draws for the row, and its number column.
  virtual std::string Text(int side, int row) const = 0;
  virtual std::string NumberText(int side, int row) const = 0;
  // The marks of a line row's characters, one per character of Text plus a
  // closing 0 (0: the character differs); empty when the row has none.
  virtual const std::vector<std::uint8_t>& Marks(int side, int row) const = 0;

  // ---- State ----
  virtual bool Selected(int side, int row) const = 0;
  // 0 not selected, 1 a selected line or file, 2 a selected folder.
  virtual int SelectionKind(int side, int row) const = 0;
  virtual bool Differs(int row) const = 0;
  // Both sides hold the row (no filler, no missing entry).
  virtual bool BothPresent(int row) const = 0;
  // The side's entry is missing or could not be read.
  virtual bool Problem(int side, int row) const = 0;
  // The difference class of a row: 2 for a changed line.
  virtual std::uint8_t Mark(int row) const = 0;
  virtual FolderStateCode FolderState(int row) const = 0;

  // ---- Folder rows ----
  virtual int Level(int row) const = 0;
  virtual std::int64_t Time(int side, int row) const = 0;
  virtual std::string SizeText(int side, int row) const = 0;
  virtual int Attributes(int side, int row) const = 0;
  // The side's tree lines of the row, from the row's own level up to level
  // 1, into `levels` (emptied first).
  virtual void TreeLevels(int side, int row, std::vector<TreeLevel>& levels) const = 0;
};
