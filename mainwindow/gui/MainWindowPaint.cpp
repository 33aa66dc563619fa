// What the pane widgets paint: the window gathers the scene (layout, grid,
// colours, options, scroll position) for the pane renderer and says when the
// view data is settled enough to be painted.
#include <algorithm>

#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/ViewDataRows.h"
#include "mainwindow/gui/MainWindow.h"

namespace {

// The screen and the print job paint the rows of the view data.
const ViewDataRows kViewDataRows{};

}  // namespace

PaneScene MainWindow::PaneSceneNow() const {
  PaneScene scene;
  scene.Rows = &kViewDataRows;
  scene.Layout = &Layout_;
  scene.Cells = &Cells_;
  scene.Colors = &ActiveColors();
  scene.Font = &PaneFont_;
  scene.Style = style();
  scene.Options.TabSize = Settings.TextTabSize;
  scene.Options.HexBytes = Settings.BinaryBytesPerLine;
  scene.Options.LineNumbers = Settings.ShowLineNumbers;
  scene.Options.TreeView = Settings.FolderTreeView;
  scene.Options.TextDiffDetect = Settings.TextInlineDetail;
  scene.Options.HexDetailed = Settings.BinaryDetailed;
  scene.Options.ShowSize = Settings.FolderShowSize;
  scene.Options.ShowTime = Settings.FolderShowTime;
  scene.Options.ShowAttr = Settings.FolderShowAttributes;
  scene.IconSize = IconSize_;
  scene.HorizontalScrollPos = HorizontalScrollPos;
  scene.FirstRow = std::max(TopRow() - 1, 0);
  scene.FolderView = FolderView;
  scene.TreeMode = TreeMode;
  scene.HexPair = HexPair;
  scene.FileViewMode = FileViewMode;
  scene.InfoColumnWidth = InfoColWidth;
  return scene;
}

bool MainWindow::RowsReadyToPaint() {
  if (Busy || Printing) {
    // The view data changes under a running compare, and a print job holds
    // the page's layout; paint again after either.
    PaintTimer.start();
    return false;
  }
  // Rows a folder compare is still filling have no names or times yet; the
  // compare repaints the window when it is done.
  return !FolderCompareRunning();
}

bool MainWindow::MidStripArrowsShown() const {
  if (Busy || Printing || FileViewMode || !Settings.ShowLineNumbers || !ShowsRows(GetDisplayMode()))
    return false;
  if (FolderCompareRunning()) return false;
  return FolderView || (!FileName[1].empty() && !FileName[2].empty());
}

PictureScene MainWindow::PictureSceneNow() const {
  return {&ActiveColors(), HorizontalScrollPos, ImageOffset, ImageXorSide};
}

int MainWindow::TextX(int side) const { return side == 1 ? Layout_.TextLeftX : Layout_.TextRightX; }
