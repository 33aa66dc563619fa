// The menus of the selection, navigation and pane commands, the context
// menus of the panes, and the timer and hover window of the mouse.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "foundation/view/ViewModel.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"

namespace {

// Adds an action to menu; an empty key sequence leaves it without a shortcut.
QAction* Item(QMenu* menu, const char* caption, QKeySequence key = {}) {
  QAction* a = menu->addAction(caption);
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

}  // namespace

// Menus are appended to the menu bar in call order: Edit, Navigation, Options. ViewMenu is only
// extended here, so it must already exist when this runs.
void MainWindow::BuildInteractionMenus() {
  EditMenu = menuBar()->addMenu("&Edit");
  CopyAction =
      Item(EditMenu, "Copy selected text to Clipboard", QKeySequence(Qt::CTRL | Qt::Key_C));
  EditMenu->addSeparator();
  FindAction = Item(EditMenu, "Find ...", QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNextAction = Item(EditMenu, "Find next", QKeySequence(Qt::Key_F3));
  EditMenu->addSeparator();
  // Select kinds for SelectRowsCmd: 0 all rows, 2 newer files or 3 different lines, 4 additional
  // lines, 5 invert; kinds 2 to 5 become the codes -1 to -4.
  QMenu* selectAll = EditMenu->addMenu("Select all");
  SelectDifferentMenu = EditMenu->addMenu("Select all different lines");
  SelectOrphansMenu = EditMenu->addMenu("Select all additional lines");
  for (int side = 1; side <= 2; ++side) {
    const char* caption = side == 1 ? "in left pane" : "in right pane";
    connect(selectAll->addAction(caption), &QAction::triggered, this,
            [this, side] { SelectRowsCmd(side, 0); });
    // Newer files in the folder view, different lines in the file views.
    connect(SelectDifferentMenu->addAction(caption), &QAction::triggered, this,
            [this, side] { SelectRowsCmd(side, FolderView ? 2 : 3); });
    connect(SelectOrphansMenu->addAction(caption), &QAction::triggered, this,
            [this, side] { SelectRowsCmd(side, 4); });
  }
  // Invert works on the active side, not a fixed one.
  InvertSelectionAction = Item(EditMenu, "Invert selection");
  connect(CopyAction, &QAction::triggered, this, [this] { CopySelectionToClipboard(); });
  connect(FindAction, &QAction::triggered, this, [this] { OpenFindDialog(); });
  connect(FindNextAction, &QAction::triggered, this, [this] { FindNext(); });
  connect(InvertSelectionAction, &QAction::triggered, this,
          [this] { SelectRowsCmd(GetActiveSide(), 5); });
  // The enabled states are refreshed each time the menu is about to open.
  connect(EditMenu, &QMenu::aboutToShow, this, [this] { UpdateUIState(); });

  NavigationMenu = menuBar()->addMenu("&Navigation");
  NextDifferenceAction = Item(NavigationMenu, "Goto Next Difference", QKeySequence(Qt::Key_F5));
  PreviousDifferenceAction =
      Item(NavigationMenu, "Goto Previous Difference", QKeySequence(Qt::Key_F6));
  GoToLineAction = Item(NavigationMenu, "Goto Line", QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(NextDifferenceAction, &QAction::triggered, this, [this] { GoToNextDifference(true); });
  connect(PreviousDifferenceAction, &QAction::triggered, this,
          [this] { GoToPreviousDifference(); });
  connect(GoToLineAction, &QAction::triggered, this, [this] { OpenGoToLineDialog(); });
  connect(NavigationMenu, &QMenu::aboutToShow, this, [this] { UpdateUIState(); });

  // The pane commands of the tool bar.
  ViewMenu->addSeparator();
  // These actions also serve as the tool bar's commands; DeleteTool, OneToOneTool and
  // PreviousFileTool are the last tools per mode that PlaceTitlePicture places the title after.
  FilterTool = Item(ViewMenu, "Switch filter");
  HexTool = Item(ViewMenu, "Switch HEX-Mode ON");
  HexTool->setCheckable(true);
  CopyToTool = Item(ViewMenu, "Copy selected line(s) ...");
  DeleteTool = Item(ViewMenu, "Close view");
  NextFileTool = Item(ViewMenu, "Next file");
  PreviousFileTool = Item(ViewMenu, "Previous file");
  XorLeftTool = Item(ViewMenu, "Image difference in the left pane");
  XorRightTool = Item(ViewMenu, "Image difference in the right pane");
  // Down while its pane shows the difference.
  XorLeftTool->setCheckable(true);
  XorRightTool->setCheckable(true);
  OneToOneTool = Item(ViewMenu, "Images at 1:1");
  connect(XorLeftTool, &QAction::triggered, this, [this] { ImageXor(1); });
  connect(XorRightTool, &QAction::triggered, this, [this] { ImageXor(2); });
  connect(OneToOneTool, &QAction::triggered, this, [this] { ZoomOneToOne(); });
  connect(NextFileTool, &QAction::triggered, this, [this] { NextPrevFile(true); });
  connect(PreviousFileTool, &QAction::triggered, this, [this] { NextPrevFile(false); });
  connect(FilterTool, &QAction::triggered, this, [this] { SwitchFilter(-1); });
  connect(HexTool, &QAction::triggered, this, [this] { ToggleHexView(); });
  connect(CopyToTool, &QAction::triggered, this, [this] { CopyToOtherSide(); });
  connect(DeleteTool, &QAction::triggered, this, [this] { DeleteFilesOrClosePair(); });

  OptionsMenu = menuBar()->addMenu("&Options");
  FontAction = Item(OptionsMenu, "Screen Font ...");
  PrinterFontAction = Item(OptionsMenu, "Printer Font ...");
  SwapSidesAction = Item(OptionsMenu, "Swap files");
  connect(SwapSidesAction, &QAction::triggered, this, [this] { SwapPaneSides(); });
  // The caption and enabled state of the swap item are set each time the menu opens: folder mode
  // needs both root folders, the file views both file names.
  connect(OptionsMenu, &QMenu::aboutToShow, this, [this] {
    SwapSidesAction->setText(FolderView ? "Swap folders" : "Swap files");
    const bool both = FolderView ? !RootFolder[1].empty() && !RootFolder[2].empty()
                                 : !FileName[1].empty() && !FileName[2].empty();
    SwapSidesAction->setEnabled(both);
  });
  connect(FontAction, &QAction::triggered, this, [this] { ChoosePaneFont(); });
  connect(PrinterFontAction, &QAction::triggered, this, [this] { ChoosePrinterFont(); });

  // The popup menus are built before the timer; its 50 ms interval drives the drag auto-scroll and
  // the middle-button panning through WheelTimerTick.
  BuildPopupMenus();
  WheelTimer.setInterval(50);
  connect(&WheelTimer, &QTimer::timeout, this, [this] { WheelTimerTick(); });
  // Created last; ApplyPaneFont and HideHoverText check it for null, so they still work before
  // this runs.
  HoverWindow = new HoverTextWindow(this, this);
}

// LineMenu serves the text and hex views, FileContextMenu the folder view; ShowRowPopup rewrites
// the copy and delete captions and enabled states before each popup.
void MainWindow::BuildPopupMenus() {
  LineMenu = new QMenu(this);
  CopyLinesAction = LineMenu->addAction("Copy line to right pane ...");
  connect(CopyLinesAction, &QAction::triggered, this, [this] { CopyToOtherSide(); });
  DeleteLinesAction = LineMenu->addAction("Close \"file compare\" view");
  connect(DeleteLinesAction, &QAction::triggered, this, [this] { DeleteFilesOrClosePair(); });
  connect(LineMenu->addAction("Copy selected text to Clipboard"), &QAction::triggered, this,
          [this] { CopySelectionToClipboard(); });
  connect(LineMenu->addAction("Select all"), &QAction::triggered, this,
          [this] { SelectRowsCmd(GetActiveSide(), 0); });
  FileContextMenu = new QMenu(this);
  CopyFilesAction = FileContextMenu->addAction("Copy selected file to right ...");
  connect(CopyFilesAction, &QAction::triggered, this, [this] { CopyToOtherSide(); });
  DeleteFilesAction = FileContextMenu->addAction("Delete selected file ...");
  connect(DeleteFilesAction, &QAction::triggered, this, [this] { DeleteFilesOrClosePair(); });
  connect(FileContextMenu->addAction("Copy selected text to Clipboard"), &QAction::triggered, this,
          [this] { CopySelectionToClipboard(); });
  // Kind 1 selects all rows of the side and then unselects the folders.
  connect(FileContextMenu->addAction("Select all"), &QAction::triggered, this,
          [this] { SelectRowsCmd(GetActiveSide(), 1); });
  // The folder-specific menus are built after the context menus.
  BuildFolderMenus();
}
