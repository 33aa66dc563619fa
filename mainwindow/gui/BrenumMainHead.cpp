// The buttons of the pane headers (select all, select newer or different,
// swap the sides) and the title picture of the tool bar. The buttons run the
// commands of their menu items.
#include <QAction>
#include <QLayout>
#include <QToolButton>
#include <algorithm>

#include "foundation/FCData.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/TitleImage.h"

namespace {

// Each selection button is 20 pixels wide, and two stand side by side per pane, so the left pair
// sits at x 0 and x 20.
constexpr int kSelButtonWidth = 20;
// The right pane's buttons start this far past ColumnX[5]; PlaceHeader and PlaceImagePanels in the
// layout code use the same 37 as a literal.
constexpr int kSwapWidth = 37;  // the gap between the panes
constexpr int kTitleMinWidth = 270;

// NoFocus lets a click on a header button leave the keyboard focus in the pane that had it.
QToolButton* HeadButton(QWidget* parent, const QString& text, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

// The captions and tool tips set here are the folder view's; UpdateHeadButtons rewrites them for
// the current display mode, so it must run after this.
void TF_Main::BuildHeadButtons() {
  B_LSelAll = HeadButton(P_Head, "a", " Select all files in left pane ");
  B_RSelAll = HeadButton(P_Head, "a", " Select all files in right pane ");
  B_LSelNew = HeadButton(P_Head, "n", " Select all newer files in left pane ");
  B_RSelNew = HeadButton(P_Head, "n", " Select all newer files in right pane ");
  BB_SWAP = HeadButton(P_Head, QString::fromUtf8("\u21C4"), " Swap folders ");
  // Side 1 is the left pane and side 2 the right; the lambdas capture side by value, so each
  // connection keeps its own side.
  for (int side = 1; side <= 2; ++side) {
    connect(side == 1 ? B_LSelAll : B_RSelAll, &QToolButton::clicked, this,
            [this, side] { SelectRowsCmd(side, 0); });
    // Newer files in the folder view, different lines in the file views.
    connect(side == 1 ? B_LSelNew : B_RSelNew, &QToolButton::clicked, this,
            [this, side] { SelectRowsCmd(side, FolderView ? 2 : 3); });
  }
  connect(BB_SWAP, &QToolButton::clicked, this, [this] { SwapFiles1Click(); });
  // The title picture lives on the tool bar, and its OnPlace hook calls rePosImgTitle to place it
  // again.
  auto* title = new TTitleImage(ToolBar1);
  title->OnClick = [this] { AboutTarvik1Click(); };
  title->OnPlace = [this] { rePosImgTitle(); };
  imgTitle = title;
}

// All four selection buttons sit in the second header row (y = h). With ColumnX[5] = 400, the
// right pair lands at 437 and 457, and the swap button covers both rows plus one pixel across the
// gap.
void TF_Main::PlaceHeadButtons() {
  const int h = HeadRowHeight;
  const int right = ColumnX[5] + kSwapWidth;
  B_LSelAll->setGeometry(0, h, kSelButtonWidth, h);
  B_LSelNew->setGeometry(kSelButtonWidth, h, kSelButtonWidth, h);
  B_RSelAll->setGeometry(right, h, kSelButtonWidth, h);
  B_RSelNew->setGeometry(right + kSelButtonWidth, h, kSelButtonWidth, h);
  BB_SWAP->setGeometry(ColumnX[5], 0, kSwapWidth, 2 * h + 1);
  // In file view mode only the left pane exists, so the right-hand buttons and the swap button are
  // hidden.
  for (QToolButton* b : {B_RSelAll, B_RSelNew, BB_SWAP}) b->setVisible(!FileViewMode);
}

void TF_Main::UpdateHeadButtons() {
  // This returns at once until BuildHeadButtons has created the buttons.
  if (!B_LSelNew) return;
  // While the commands are off (a compare runs) the buttons stay off too.
  const bool on = ToolBar1->isEnabled();
  const bool folder = GetDisplayMode() == DisplayMode::Folder;
  // The selection buttons work only when the commands are on and the current mode shows rows.
  const bool rows = on && ShowsRows(GetDisplayMode());
  B_LSelNew->setText(folder ? "n" : "d");
  B_RSelNew->setText(folder ? "n" : "d");
  B_LSelNew->setToolTip(folder ? " Select all newer files in left pane "
                               : " Select all different lines in left pane ");
  B_RSelNew->setToolTip(folder ? " Select all newer files in right pane "
                               : " Select all different lines in right pane ");
  B_LSelAll->setToolTip(folder ? " Select all files in left pane "
                               : " Select all lines in left pane ");
  B_RSelAll->setToolTip(folder ? " Select all files in right pane "
                               : " Select all lines in right pane ");
  for (QToolButton* b : {B_LSelAll, B_RSelAll, B_LSelNew, B_RSelNew}) b->setEnabled(rows);
  BB_SWAP->setToolTip(folder ? " Swap folders " : " Swap files ");
  // Swapping needs both sides filled: two root folders in the folder view, two file names
  // otherwise.
  const bool both = folder ? !RootFolder[1].empty() && !RootFolder[2].empty()
                           : !FileName[1].empty() && !FileName[2].empty();
  BB_SWAP->setEnabled(on && both && GetDisplayMode() != DisplayMode::Empty);
  BB_SWAP->setVisible(!FileViewMode);
}

// The title picture takes the free right end of the tool bar, past the last button that the
// current mode uses.
void TF_Main::rePosImgTitle() {
  if (!imgTitle || !ToolBar1) return;
  // Activating the layout first makes the buttons' geometries current before their right edge is
  // read.
  if (ToolBar1->layout()) ToolBar1->layout()->activate();
  const DisplayMode mode = GetDisplayMode();
  QAction* last = mode == DisplayMode::Folder    ? TB_DELETE
                  : mode == DisplayMode::Picture ? TB_1to1
                                                 : TB_PREVFILE;
  const QWidget* button = ToolBar1->widgetForAction(last);
  // r is 0 when that button is missing or hidden, so the picture may then reach the bar's left
  // side.
  const int r = button && button->isVisibleTo(ToolBar1) ? button->geometry().right() : 0;
  const int client = ToolBar1->width();
  // For example, with client 1000 and r 600, 2*(1000-600-140) gives 520, which stays above 270;
  // the next line caps it at 399, so the picture is placed at x 601.
  int width = mode == DisplayMode::Empty ? kTitleMinWidth
                                         : std::max(kTitleMinWidth, 2 * (client - r - 140));
  // The picture never covers a button: it takes what the bar leaves free.
  width = std::min(width, client - r - 1);
  // When the bar is narrower than r+1, the width goes negative; it is then clamped to 0 and the
  // picture hidden.
  imgTitle->setGeometry(client - width, 0, std::max(width, 0), ToolBar1->height());
  imgTitle->setVisible(width > 0);
  // Raising the picture keeps it drawn above the tool bar's own children.
  imgTitle->raise();
}
