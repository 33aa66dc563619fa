// What the pane widgets paint: the window gathers the scene (layout, grid,
// colours, options, scroll position) for the pane renderer and says when the
// view data is settled enough to be painted.
#include <algorithm>

#include "foundation/FCData.h"
#include "foundation/Settings.h"
#include "mainwindow/gui/BrenumMain.h"

PaneScene TF_Main::PaneSceneNow() const {
  PaneScene scene;
  scene.Layout = this;
  scene.Cells = &Cells_;
  scene.Colors = &ActiveColors();
  scene.Font = &PaneFont_;
  scene.Style = style();
  scene.Options.TabSize = Settings.TCTabSize;
  scene.Options.HexBytes = Settings.BCHEXBytes;
  scene.Options.LineNumbers = Settings.GSLineNr;
  scene.Options.TreeView = Settings.FCTreeView;
  scene.Options.TextDiffDetect = Settings.TCDiffDetect;
  scene.Options.HexDetailed = Settings.BCDetailed;
  scene.Options.ShowSize = Settings.FCShowSize;
  scene.Options.ShowTime = Settings.FCShowDT;
  scene.Options.ShowAttr = Settings.FCShowAttr;
  scene.IconSize = IconSize_;
  scene.HScrollPos = HScrollPos;
  scene.FirstRow = std::max(TopRow() - 1, 0);
  return scene;
}

bool TF_Main::RowsReadyToPaint() {
  if (Busy || Printing) {
    // The view data changes under a running compare, and a print job holds
    // the page's layout; paint again after either.
    paintTimer.start();
    return false;
  }
  // Rows a folder compare is still filling have no names or times yet; the
  // compare repaints the window when it is done.
  return !FolderCompareRunning();
}

bool TF_Main::MidStripArrowsShown() const {
  if (Busy || Printing || FileViewMode || !Settings.GSLineNr || !ShowsRows(GetDisplayMode()))
    return false;
  if (FolderCompareRunning()) return false;
  return FolderView || (!FileName[1].empty() && !FileName[2].empty());
}

PictureScene TF_Main::PictureSceneNow() const {
  return {&ActiveColors(), HScrollPos, ImageOffset, ImageXorSide};
}

int TF_Main::TextX(int side) const { return side == 1 ? TextLeftX : TextRightX; }
