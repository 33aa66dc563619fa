// The buttons of the pane headers (select all, select newer or different,
// swap the sides) and the title picture of the tool bar. The buttons run the
// commands of their menu items.
#include <QAction>
#include <QLayout>
#include <QToolButton>
#include <algorithm>

#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/TitleImage.h"

namespace {

// Each selection button is this wide: the left pair sits at x 0 and 20, and the right pair starts
// at the divider column plus kSwapWidth.
constexpr int kSelButtonWidth = 20;
// The swap button fills this gap over both head rows, and the right selection buttons start right
// after it.
constexpr int kSwapWidth = 37;  // the gap between the panes
// The title picture is never given less than this while it fits, and in the Empty mode it asks for
// exactly this width.
constexpr int kTitleMinWidth = 270;

// A flat auto-raise button owned by parent; with Qt::NoFocus a click on it does not take the
// keyboard focus away from where it was.
QToolButton* HeadButton(QWidget* parent, const QString& text, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

// Creates the five head buttons on HeaderPanel and connects each to the same command its menu item
// runs; the lambdas read FolderView at click time, so kind 2 (newer files) or 3 (different lines)
// follows the current view, not the one at build time.
void MainWindow::BuildHeadButtons() {
  SelectAllLeftButton = HeadButton(HeaderPanel, "a", " Select all files in left pane ");
  SelectAllRightButton = HeadButton(HeaderPanel, "a", " Select all files in right pane ");
  SelectNewerLeftButton = HeadButton(HeaderPanel, "n", " Select all newer files in left pane ");
  SelectNewerRightButton = HeadButton(HeaderPanel, "n", " Select all newer files in right pane ");
  SwapButton = HeadButton(HeaderPanel, QString::fromUtf8("\u21C4"), " Swap folders ");
  // Side 1 is the left pane and side 2 the right; side is captured by value, so each lambda keeps
  // its own side.
  for (int side = 1; side <= 2; ++side) {
    connect(side == 1 ? SelectAllLeftButton : SelectAllRightButton, &QToolButton::clicked, this,
            [this, side] { SelectRowsCmd(side, 0); });
    // Newer files in the folder view, different lines in the file views.
    connect(side == 1 ? SelectNewerLeftButton : SelectNewerRightButton, &QToolButton::clicked, this,
            [this, side] { SelectRowsCmd(side, FolderView ? 2 : 3); });
  }
  connect(SwapButton, &QToolButton::clicked, this, [this] { SwapPaneSides(); });
  // The title picture lives on the tool bar; OnPlace lets the picture call PlaceTitlePicture again
  // to re-place itself.
  auto* title = new TitleImage(MainToolBar);
  title->OnClick = [this] { ShowAbout(); };
  title->OnPlace = [this] { PlaceTitlePicture(); };
  TitlePicture = title;
}

// Example with HeadRowHeight 22 and divider column 400: the left buttons sit at (0,22) and
// (20,22), the right ones at 437 and 457, and the swap button covers x 400 to 436 over both rows,
// 45 px high including the separating pixel.
void MainWindow::PlaceHeadButtons() {
  const int h = Layout_.HeadRowHeight;
  const int right = Layout_.ColumnX[5] + kSwapWidth;
  SelectAllLeftButton->setGeometry(0, h, kSelButtonWidth, h);
  SelectNewerLeftButton->setGeometry(kSelButtonWidth, h, kSelButtonWidth, h);
  SelectAllRightButton->setGeometry(right, h, kSelButtonWidth, h);
  SelectNewerRightButton->setGeometry(right + kSelButtonWidth, h, kSelButtonWidth, h);
  SwapButton->setGeometry(Layout_.ColumnX[5], 0, kSwapWidth, 2 * h + 1);
  // In single-file view there is no right pane, so only the left pair shows.
  for (QToolButton* b : {SelectAllRightButton, SelectNewerRightButton, SwapButton})
    b->setVisible(!FileViewMode);
}

void MainWindow::UpdateHeadButtons() {
  // Returns while the buttons do not exist yet, that is before BuildHeadButtons has run.
  if (!SelectNewerLeftButton) return;
  // While the commands are off (a compare runs) the buttons stay off too.
  const bool on = MainToolBar->isEnabled();
  const bool folder = GetDisplayMode() == DisplayMode::Folder;
  // The selection buttons work only when the tool bar is enabled and the mode shows rows, so they
  // are off in picture and empty views.
  const bool rows = on && ShowsRows(GetDisplayMode());
  // The same button changes its letter with the mode: "n" for newer files in folders, "d" for
  // different lines elsewhere.
  SelectNewerLeftButton->setText(folder ? "n" : "d");
  SelectNewerRightButton->setText(folder ? "n" : "d");
  SelectNewerLeftButton->setToolTip(folder ? " Select all newer files in left pane "
                                           : " Select all different lines in left pane ");
  SelectNewerRightButton->setToolTip(folder ? " Select all newer files in right pane "
                                            : " Select all different lines in right pane ");
  SelectAllLeftButton->setToolTip(folder ? " Select all files in left pane "
                                         : " Select all lines in left pane ");
  SelectAllRightButton->setToolTip(folder ? " Select all files in right pane "
                                          : " Select all lines in right pane ");
  for (QToolButton* b :
       {SelectAllLeftButton, SelectAllRightButton, SelectNewerLeftButton, SelectNewerRightButton})
    b->setEnabled(rows);
  SwapButton->setToolTip(folder ? " Swap folders " : " Swap files ");
  // Swapping needs both sides filled, indexes 1 and 2: root folders in folder mode, file names
  // otherwise.
  const bool both = folder ? !RootFolder[1].empty() && !RootFolder[2].empty()
                           : !FileName[1].empty() && !FileName[2].empty();
  SwapButton->setEnabled(on && both && GetDisplayMode() != DisplayMode::Empty);
  SwapButton->setVisible(!FileViewMode);
}

// Right-aligns the title picture in the tool bar, in the room right of the last tool button of the
// current mode. Example: bar 900 wide, button edge r = 500 gives max(270, 2*(900-500-140)) = 520,
// capped to 900-500-1 = 399, so it is placed at x 501; a width of 0 or less hides it.
void MainWindow::PlaceTitlePicture() {
  if (!TitlePicture || !MainToolBar) return;
  // Activating the layout first makes the button geometries current before the right edge is read.
  if (MainToolBar->layout()) MainToolBar->layout()->activate();
  const DisplayMode mode = GetDisplayMode();
  // Folder, picture and the other modes each end their tool row with a different action.
  QAction* last = mode == DisplayMode::Folder    ? DeleteTool
                  : mode == DisplayMode::Picture ? OneToOneTool
                                                 : PreviousFileTool;
  const QWidget* button = MainToolBar->widgetForAction(last);
  // With no such button, or a hidden one, r is 0 and the picture may use the whole bar.
  const int r = button && button->isVisibleTo(MainToolBar) ? button->geometry().right() : 0;
  const int client = MainToolBar->width();
  int width = mode == DisplayMode::Empty ? kTitleMinWidth
                                         : std::max(kTitleMinWidth, 2 * (client - r - 140));
  // The picture never covers a button: it takes what the bar leaves free.
  width = std::min(width, client - r - 1);
  TitlePicture->setGeometry(client - width, 0, std::max(width, 0), MainToolBar->height());
  TitlePicture->setVisible(width > 0);
  // Raised so that it is drawn above the tool bar's own widgets.
  TitlePicture->raise();
}
