// The rows of the view data as the panes show them now: what the window
// hands the pane renderer for the screen and for a print job.
#pragma once

#include "mainwindow/PaneRows.h"

class ViewDataRows final : public IPaneRows {
 public:
  int RowCount() const override;
  std::string Text(int side, int row) const override;
  std::string NumberText(int side, int row) const override;
  const std::vector<std::uint8_t>& Marks(int side, int row) const override;
  bool Selected(int side, int row) const override;
  int SelectionKind(int side, int row) const override;
  bool Differs(int row) const override;
  bool BothPresent(int row) const override;
  bool Problem(int side, int row) const override;
  std::uint8_t Mark(int row) const override;
  FolderStateCode FolderState(int row) const override;
  int Level(int row) const override;
  std::int64_t Time(int side, int row) const override;
  std::string SizeText(int side, int row) const override;
  int Attributes(int side, int row) const override;
  void TreeLevels(int side, int row, std::vector<TreeLevel>& levels) const override;
};
