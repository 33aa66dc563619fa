// Swapping the two sides: folders, file pairs with their lines, or images.
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include "engines/compare/CompareText.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// The first memo's text and visibility are saved before being overwritten. Visibility is read
// relative to the parent, so a hidden window does not make both memos read as hidden.
void SwapMemos(QPlainTextEdit* a, QPlainTextEdit* b) {
  const QString text = a->toPlainText();
  const bool shown = a->isVisibleTo(a->parentWidget());
  a->setPlainText(b->toPlainText());
  a->setVisible(b->isVisibleTo(b->parentWidget()));
  b->setPlainText(text);
  b->setVisible(shown);
}

}  // namespace

void MainWindow::SwapPaneSides() {
  // Nothing happens while another command or load runs, or when no view is shown.
  if (CommandBusy || Busy) return;
  const DisplayMode mode = GetDisplayMode();
  if (mode == DisplayMode::Empty) return;
  CommandBusy = true;
  if (mode == DisplayMode::Folder) {
    SwapFolderSides();
  } else if (mode == DisplayMode::Picture) {
    // The busy flag is dropped only around the new comparison and raised again after it. The zoom
    // saved before the swap is set again afterwards.
    const int zoom = HorizontalScrollPos;
    SwapFileSides(false);
    CommandBusy = false;
    CompareFilePair(true);  // the pictures are loaded and compared the other way round
    CommandBusy = true;
    SetZoom(zoom);
  } else {
    // Every value kept per side (indexes 1 and 2) is exchanged together with the session, so each
    // stays with its file.
    SwapFileSides(true);
    Session().SwapSides();
    std::swap(FileType[1], FileType[2]);
    std::swap(MaxLineLen[1], MaxLineLen[2]);
    SwapMemos(LeftOpenError, RightOpenError);
    const bool leftPanel = LeftImagePanel->isVisibleTo(Client);
    LeftImagePanel->setVisible(RightImagePanel->isVisibleTo(Client));
    RightImagePanel->setVisible(leftPanel);
    DiffSelected = false;
    if (Session_->CurrentRowFile >= 0) ShowRowInEditors(Session_->CurrentRowFile);
  }
  // The contents changed sides, so the active index flips for the current view and stays on the
  // same content.
  int& active = FolderView ? ActiveSideFolder : ActiveSideFile;
  active = OtherSide(active);
  CommandBusy = false;
  RefreshAll();
}
