// The settings the folder-compare window tests start from: a content compare
// of the folders `left` and `right` shown as a list, in a known font, with
// fresh view data and the dialog idle.
#pragma once

#include <QTest>
#include <string>

#include "foldercompare/FolderCompareRun.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"

inline void ResetFolderRunSettings(const std::string& left, const std::string& right) {
  Settings = ProgramSettings();
  Settings.PaneFont = FontSpec{"DejaVu Sans Mono", 10, 0};
  Settings.FolderContentLevel = 8;
  Settings.FolderTreeView = false;
  Settings.FolderSelectFirstDifference = false;
  Settings.LeftFolderHistory[0] = left;
  Settings.RightFolderHistory[0] = right;
  Settings.IncludeMaskHistory[0] = "*";
  InstallPaletteColorResolver();
  InitViewData();
  FolderCompareState = cfsIdle;
}

// The first row of the folder view whose text on a side ends with name, or -1.
inline int FolderRowOf(int side, const std::string& name) {
  for (int row = 0; row < FolderRowCount; ++row) {
    const std::string t = GetRowText(side, row);
    if (t.size() >= name.size() && t.compare(t.size() - name.size(), name.size(), name) == 0)
      return row;
  }
  return -1;
}

// Only the row of `name` on `side` selected.
inline void SelectOnly(int side, const std::string& name) {
  ClearSelection(1);
  ClearSelection(2);
  const int row = FolderRowOf(side, name);
  QVERIFY(row >= 0);
  SetRowSelected(side, row, true);
}
