// The menus of the selection, navigation and pane commands, the context
// menus of the panes, and the timer and hover window of the mouse.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "foundation/FCData.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/HoverText.h"

namespace {

// The shortcut is set only when a key is given, so plain items keep none.
QAction* Item(QMenu* menu, const char* caption, QKeySequence key = {}) {
  QAction* a = menu->addAction(caption);
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

}  // namespace

// View1 must already exist, since the pane commands are appended to it; the hover window is
// created last.
void TF_Main::BuildInteractionMenus() {
  Edit1 = menuBar()->addMenu("&Edit");
  Copy1 = Item(Edit1, "Copy selected text to Clipboard", QKeySequence(Qt::CTRL | Qt::Key_C));
  Edit1->addSeparator();
  Find1 = Item(Edit1, "Find ...", QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNext1 = Item(Edit1, "Find next", QKeySequence(Qt::Key_F3));
  Edit1->addSeparator();
  QMenu* selectAll = Edit1->addMenu("Select all");
  SelectDiff1 = Edit1->addMenu("Select all different lines");
  SelectOrphans1 = Edit1->addMenu("Select all additional lines");
  // Each submenu gets one item per side; side 1 is the left pane.
  for (int side = 1; side <= 2; ++side) {
    const char* caption = side == 1 ? "in left pane" : "in right pane";
    connect(selectAll->addAction(caption), &QAction::triggered, this,
            [this, side] { SelectRowsCmd(side, 0); });
    // Newer files in the folder view, different lines in the file views.
    connect(SelectDiff1->addAction(caption), &QAction::triggered, this,
            [this, side] { SelectRowsCmd(side, FolderView ? 2 : 3); });
    // Code 4 selects the lines that only one side has, as the menu caption says.
    connect(SelectOrphans1->addAction(caption), &QAction::triggered, this,
            [this, side] { SelectRowsCmd(side, 4); });
  }
  InvertSelection = Item(Edit1, "Invert selection");
  connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
  connect(Find1, &QAction::triggered, this, [this] { Find1Click(); });
  connect(FindNext1, &QAction::triggered, this, [this] { FindNext1Click(); });
  // Inverting works on whichever side is active when the item is chosen.
  connect(InvertSelection, &QAction::triggered, this,
          [this] { SelectRowsCmd(GetActiveSide(), 5); });
  // The enabled states are refreshed each time the menu opens, rather than kept current at all
  // times.
  connect(Edit1, &QMenu::aboutToShow, this, [this] { UpdateUIState(); });

  Navigation1 = menuBar()->addMenu("&Navigation");
  NextDifference1 = Item(Navigation1, "Goto Next Difference", QKeySequence(Qt::Key_F5));
  PrevDifference1 = Item(Navigation1, "Goto Previous Difference", QKeySequence(Qt::Key_F6));
  GotoLine1 = Item(Navigation1, "Goto Line", QKeySequence(Qt::CTRL | Qt::Key_G));
  // Passing true here differs from FinishFolderView, which calls BB_DIFNEXTClick with false.
  connect(NextDifference1, &QAction::triggered, this, [this] { BB_DIFNEXTClick(true); });
  connect(PrevDifference1, &QAction::triggered, this, [this] { BB_DIFPREVClick(); });
  connect(GotoLine1, &QAction::triggered, this, [this] { GotoLine1Click(); });
  connect(Navigation1, &QMenu::aboutToShow, this, [this] { UpdateUIState(); });

  // The pane commands of the tool bar.
  View1->addSeparator();
  TB_FILTER = Item(View1, "Switch filter");
  TB_HEX = Item(View1, "Switch HEX-Mode ON");
  // The HEX item is checkable, so the menu shows the current mode.
  TB_HEX->setCheckable(true);
  TB_COPYTO = Item(View1, "Copy selected line(s) ...");
  TB_DELETE = Item(View1, "Close view");
  TB_NEXTFILE = Item(View1, "Next file");
  TB_PREVFILE = Item(View1, "Previous file");
  TB_XOR_L = Item(View1, "Image difference in the left pane");
  TB_XOR_R = Item(View1, "Image difference in the right pane");
  TB_1to1 = Item(View1, "Images at 1:1");
  connect(TB_XOR_L, &QAction::triggered, this, [this] { ImageXor(1); });
  connect(TB_XOR_R, &QAction::triggered, this, [this] { ImageXor(2); });
  connect(TB_1to1, &QAction::triggered, this, [this] { TB_1to1Click(); });
  connect(TB_NEXTFILE, &QAction::triggered, this, [this] { NextPrevFile(true); });
  connect(TB_PREVFILE, &QAction::triggered, this, [this] { NextPrevFile(false); });
  connect(TB_FILTER, &QAction::triggered, this, [this] { TB_FILTERClick(-1); });
  connect(TB_HEX, &QAction::triggered, this, [this] { BB_HEXClick(); });
  connect(TB_COPYTO, &QAction::triggered, this, [this] { BB_COPYTOClick(); });
  connect(TB_DELETE, &QAction::triggered, this, [this] { TB_DELETEClick(); });

  Options1 = menuBar()->addMenu("&Options");
  Font1 = Item(Options1, "Screen Font ...");
  PrinterFont1 = Item(Options1, "Printer Font ...");
  SwapFiles1 = Item(Options1, "Swap files");
  connect(SwapFiles1, &QAction::triggered, this, [this] { SwapFiles1Click(); });
  // The swap item's text and state are checked on each opening with the same two-sides test as
  // UpdateHeadButtons, but without its commands-on check.
  connect(Options1, &QMenu::aboutToShow, this, [this] {
    SwapFiles1->setText(FolderView ? "Swap folders" : "Swap files");
    const bool both = FolderView ? !RootFolder[1].empty() && !RootFolder[2].empty()
                                 : !FileName[1].empty() && !FileName[2].empty();
    SwapFiles1->setEnabled(both);
  });
  connect(Font1, &QAction::triggered, this, [this] { Font1Click(); });
  connect(PrinterFont1, &QAction::triggered, this, [this] { PrinterFont1Click(); });

  BuildPopupMenus();
  // The wheel timer ticks every 50 ms once started; this sets only the interval and handler.
  T_WHEEL.setInterval(50);
  connect(&T_WHEEL, &QTimer::timeout, this, [this] { T_WHEELTimer(); });
  // ApplyPaneFont checks F_HoverText for null, so it may run before this point.
  F_HoverText = new TF_HoverText(this);
}

// pmLine offers the line commands and pmFile the file commands, both running the same handlers as
// the tool bar items. Their "Select all" entries pass different codes: 0 for lines and 1 for
// files.
void TF_Main::BuildPopupMenus() {
  pmLine = new QMenu(this);
  pmCopyLines = pmLine->addAction("Copy line to right pane ...");
  connect(pmCopyLines, &QAction::triggered, this, [this] { BB_COPYTOClick(); });
  pmDeleteLines = pmLine->addAction("Close \"file compare\" view");
  connect(pmDeleteLines, &QAction::triggered, this, [this] { TB_DELETEClick(); });
  connect(pmLine->addAction("Copy selected text to Clipboard"), &QAction::triggered, this,
          [this] { Copy1Click(); });
  connect(pmLine->addAction("Select all"), &QAction::triggered, this,
          [this] { SelectRowsCmd(GetActiveSide(), 0); });
  pmFile = new QMenu(this);
  pmCopy = pmFile->addAction("Copy selected file to right ...");
  connect(pmCopy, &QAction::triggered, this, [this] { BB_COPYTOClick(); });
  pmDelete = pmFile->addAction("Delete selected file ...");
  connect(pmDelete, &QAction::triggered, this, [this] { TB_DELETEClick(); });
  connect(pmFile->addAction("Copy selected text to Clipboard"), &QAction::triggered, this,
          [this] { Copy1Click(); });
  connect(pmFile->addAction("Select all"), &QAction::triggered, this,
          [this] { SelectRowsCmd(GetActiveSide(), 1); });
  BuildFolderMenus();
}
