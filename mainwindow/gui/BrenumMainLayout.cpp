// Placing the panes, the headers, the scroll bars, the line editors and the
// status line from the client size, the pane font and the settings.
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

#include "foundation/FCData.h"
#include "foundation/Settings.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/HoverText.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// The gap between the two panes is twice kMidHalfWidth wide.
constexpr int kMidWidth = 2 * kMidHalfWidth;
// This caps how large a zoomed picture may be drawn; see SetZoom.
constexpr int kMaxZoomPixels = 8000;
constexpr int kOpenButtonWidth = 40;  // the "a" and "n" buttons below it

// The pane font of the settings; a family that is not installed becomes
// "Courier New", and where that is missing too, the system's fixed font.
QFont PaneFontFromSettings(const TFontData& data) {
  QString family = QString::fromStdString(data.Name);
  QFont font;
  if (!QFontDatabase::hasFamily(family)) family = "Courier New";
  if (QFontDatabase::hasFamily(family))
    font = QFont(family);
  else
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A size of 0 or less in the settings falls back to 9 points.
  font.setPointSize(data.Size > 0 ? data.Size : 9);
  font.setBold(data.Style & fsBold);
  font.setItalic(data.Style & fsItalic);
  font.setUnderline(data.Style & fsUnderline);
  font.setStrikeOut(data.Style & fsStrikeOut);
  // With kerning off, character pairs keep their plain advances, so the text stays on the cell
  // grid.
  font.setKerning(false);
  return font;
}

}  // namespace

// SetFontMetrics gets the space width and the line height before CharWidth is handed to
// TCellMetrics::Of, and the panes are laid out last with the new sizes.
void TF_Main::ApplyPaneFont() {
  PaneFont_ = PaneFontFromSettings(Settings.AFFont);
  const QFontMetrics fm(PaneFont_);
  SetFontMetrics(fm.horizontalAdvance(QChar(' ')), fm.height());
  Cells_ = TCellMetrics::Of(PaneFont_, nullptr, CharWidth);
  // The header lines (names, sizes, times, line counts) are in the window's
  // own font: in the pane font the information line did not fit its half.
  for (QWidget* w : {static_cast<QWidget*>(P_Feet), static_cast<QWidget*>(P_StatusBar),
                     static_cast<QWidget*>(HC1)})
    w->setFont(PaneFont_);
  QFont bold = PaneFont_;
  bold.setBold(true);
  // The open-error boxes show their text in the pane font, bold and red.
  for (QPlainTextEdit* memo : {M_LOpenErr, M_ROpenErr}) {
    memo->setFont(bold);
    QPalette pal = memo->palette();
    pal.setColor(QPalette::Text, QColor(0xFF, 0, 0));
    memo->setPalette(pal);
  }
  // The hover window shows cut-off row texts: in the panes' font.
  if (F_HoverText) F_HoverText->SetHoverFont(PaneFont_);
  LayoutPanes(GetDisplayMode());
}

void TF_Main::LayoutVertical(DisplayMode mode) {
  // The edit lines are never shown under pictures, and the horizontal bar always is, because in
  // the picture mode it serves as the zoom control.
  const bool feet = Settings.GSEditLines && mode != DisplayMode::Picture;
  const bool hscroll = HScrollNeeded || mode == DisplayMode::Picture;
  const bool header = mode == DisplayMode::Folder && Settings.FCTreeView;
  TVerticalInput in;
  in.ClientHeight = Client->height();
  // High enough for the header's text whichever font is the larger.
  in.HeadRowHeight = std::max(RowHeight, P_Head->fontMetrics().height()) + 6;
  in.HeaderControlHeight = header ? RowHeight : 0;
  in.StatusBarHeight = Settings.GSStaDisp ? RowHeight + 6 - 1 : 0;
  in.FeetHeight = feet ? 2 * (RowHeight + 6) : 0;
  in.HScrollHeight = hscroll ? hScrollBar->sizeHint().height() : 0;
  // A hidden strip is passed with height 0, so it takes no room; its visibility is set only after
  // the heights are computed.
  TPaneLayout::LayoutVertical(in);
  HC1->setVisible(header);
  hScrollBar->setVisible(hscroll);
  P_Feet->setVisible(feet);
  P_StatusBar->setVisible(Settings.GSStaDisp);
}

TLayoutInput TF_Main::ViewLayoutInput(const QFontMetrics& font, DisplayMode mode) const {
  TLayoutInput in;
  in.CharWidth = CharWidth;
  // Numbers are drawn on the cells: the column holds them whatever the
  // font's own advance.
  const int digits = std::max(LineNumWidth, 1);
  in.NumberTextWidth =
      Settings.GSLineNr ? std::max(font.horizontalAdvance(QString(digits, '8')), digits * CharWidth)
                        : 0;
  in.Mode = mode;
  in.LineNr = Settings.GSLineNr;
  in.FileViewMode = FileViewMode;
  in.TreeMode = FolderView && Settings.FCTreeView;
  in.ShowSize = Settings.FCShowSize;
  in.ShowDT = Settings.FCShowDT;
  in.ShowAttr = Settings.FCShowAttr;
  in.HexPair = HexPair;
  in.HexBytes = Settings.BCHEXBytes;
  return in;
}

void TF_Main::LayoutPanes(DisplayMode mode) {
  // The vertical layout runs first because PaneTop and PaneBottom, which it yields, place every
  // widget below.
  LayoutVertical(mode);
  TLayoutInput in = ViewLayoutInput(QFontMetrics(PaneFont_), mode);
  in.ClientWidth = Client->width();
  in.DiffBarPanelWidth = P_DiffBar->width();
  // A hidden vertical scroll bar takes no width from the panes.
  in.VScrollWidth = vScrollBar->isHidden() ? 0 : vScrollBar->sizeHint().width();
  in.ShowDiffBar = Settings.GSShowDiffBar;
  LayoutColumns(in);

  const int paneHeight = PaneBottom - PaneTop;
  const bool rows = mode != DisplayMode::Picture;
  P_DiffBar->setVisible(DiffBarWidth > 0);
  P_DiffBar->setGeometry(0, PaneTop, DiffBarWidth, paneHeight);
  // The left pane runs from the diff bar to one pixel past ColumnX[5], capped at PaneRight: with
  // ColumnX[5] 400 and a 10-pixel diff bar it is 391 wide.
  const int leftEnd = std::min(ColumnX[5] + 1, PaneRight);
  PaneL->setGeometry(DiffBarWidth, PaneTop, std::max(leftEnd - DiffBarWidth, 0), paneHeight);
  PaneL->setVisible(rows);
  P_MID->setGeometry(ColumnX[5], PaneTop, kMidWidth, paneHeight);
  P_MID->setVisible(!FileViewMode);
  const int rightX = ColumnX[5] + kMidWidth;
  PaneR->setGeometry(rightX, PaneTop, std::max(PaneRight - rightX, 0), paneHeight);
  PaneR->setVisible(rows && !FileViewMode);
  vScrollBar->setGeometry(PaneRight, PaneTop, VScrollWidth, paneHeight);
  hScrollBar->setGeometry(1, PaneBottom, Client->width() - 2, hScrollBar->sizeHint().height());
  HC1->setGeometry(0, 2 * HeadRowHeight + 1, Client->width(), RowHeight);
  PlaceHeader();
  PlaceFeetAndStatus();
  // Picture panels are placed in every mode but the folder view, which hides them.
  if (mode != DisplayMode::Folder)
    PlaceImagePanels(false);
  else {
    P_LImage->hide();
    P_RImage->hide();
  }
  Client->update();
  RepaintPanes();
}

// The header is two rows plus one pixel: the open buttons and file names sit in the top row, and
// the information lines sit below the names at the same width.
void TF_Main::PlaceHeader() {
  const int h = HeadRowHeight;
  // Each open button stands over its side's two selection buttons.
  const int open = std::max(h, kOpenButtonWidth);
  P_Head->setGeometry(0, 0, Client->width() + 1, 2 * h + 1);
  B_OpenFolderL->setGeometry(0, 0, open, h);
  P_FN1->setGeometry(open + 1, 0, std::max(ColumnX[5] - open - 1, 0), h);
  P_AI1->setGeometry(open + 1, h, P_FN1->width(), h);
  B_OpenFolderR->setGeometry(ColumnX[5] + 37, 0, open, h);
  B_OpenFolderR->setVisible(!FileViewMode);
  PlaceHeadButtons();
  // The right file name begins two pixels past the right open button, after PlaceHeadButtons has
  // placed the row.
  const int right = B_OpenFolderR->geometry().right() + 2;
  P_FN2->setGeometry(right, 0, std::max(Client->width() - right, 0), h);
  P_AI2->setGeometry(right, h, P_FN2->width(), h);
  P_FN2->setVisible(!FileViewMode);
  P_AI2->setVisible(!FileViewMode);
}

// Items stack upward from the bottom: the two edit lines take the lowest 2h, and the status bar
// sits right above them.
void TF_Main::PlaceFeetAndStatus() {
  const int h = HeadRowHeight;
  const int w = Client->width();
  int bottom = Client->height();
  if (P_Feet->isVisibleTo(Client)) {
    P_Feet->setGeometry(0, bottom - 2 * h, w, 2 * h);
    // The title column is wide enough for "L-File:" in the pane font, plus 4 pixels.
    const int titleWidth = QFontMetrics(PaneFont_).horizontalAdvance("L-File:") + 4;
    P_ETit1->setGeometry(0, 0, titleWidth, h);
    P_ETit2->setGeometry(0, h, titleWidth, h);
    E_Line1->setGeometry(titleWidth, 0, w - titleWidth, h);
    E_Line2->setGeometry(titleWidth, h, w - titleWidth, h);
    bottom -= 2 * h;
  }
  if (Settings.GSStaDisp) P_StatusBar->setGeometry(0, bottom - (h - 1), w + 1, h - 1);
}

void TF_Main::PlaceImagePanels(bool force) {
  const int height = std::max(PaneBottom - PaneTop - 1, 0);
  const DisplayMode mode = GetDisplayMode();
  if (FileViewMode) {
    P_LImage->setGeometry(0, PaneTop, Client->width(), height);
  } else {
    // With force set, or in the picture mode, the left panel starts at x 0; otherwise it leaves
    // the configured diff bar width when the bar is shown.
    const int leftX = mode == DisplayMode::Picture || force ? 0
                      : Settings.GSShowDiffBar              ? Settings.GSTNBarWidth
                                                            : 0;
    P_LImage->setGeometry(leftX, PaneTop, std::max(ColumnX[5] - leftX, 0), height);
    const int rightX = ColumnX[5] + 37;
    P_RImage->setGeometry(rightX, PaneTop, std::max(PaneRight - rightX, 0), height);
  }
  // Each error box takes its panel's own rect, with its origin at 0,0.
  M_LOpenErr->setGeometry(P_LImage->rect());
  M_ROpenErr->setGeometry(P_RImage->rect());
  // Visibility is decided only in the picture mode: a panel shows when its picture is loaded or
  // its error text is showing.
  if (mode == DisplayMode::Picture) {
    P_LImage->setVisible(ImageLoaded[1] || !M_LOpenErr->isHidden());
    P_RImage->setVisible(!FileViewMode && (ImageLoaded[2] || !M_ROpenErr->isHidden()));
  }
}

void TF_Main::Relayout() {
  if (Printing) {
    // The layout belongs to the print page until the job ends; try again then.
    resizeTimer.start();
    return;
  }
  const DisplayMode mode = GetDisplayMode();
  if (height() != LastHeight_) LastHeight_ = height();
  LayoutPanes(mode);
  // Only the row modes check the horizontal scroll; the picture mode refits the zoom when scaling
  // is on, before the scroll ranges are updated.
  if (ShowsRows(mode)) CheckHorzScroll();
  if (mode == DisplayMode::Picture && Settings.ICDoScale) FitZoom();
  UpdateScrollRange();
  UpdatePaneHeaders();
  UpdateStatusBar();
  RepaintPanes();
}

void TF_Main::Center1Click() {
  SplitOffset = 0;
  Relayout();
}

// -1 means no position is known yet, so the first BorderDragTo always moves the border.
void TF_Main::BorderDragStart() { DragX_ = -1; }

void TF_Main::BorderDragTo(int formX) {
  // A repeated x is skipped, to avoid laying out the panes again for nothing.
  if (formX == DragX_) return;
  DragX_ = formX;
  DragBorderTo(formX);
  // During the drag only the panes are laid out; BorderDragEnd's Relayout updates the scroll
  // ranges, headers and status line.
  LayoutPanes(GetDisplayMode());
}

void TF_Main::BorderDragEnd() {
  DragX_ = -1;
  Relayout();
}

// ---- Images --------------------------------------------------------------------

void TF_Main::PlaceImage(int side) {
  if (!ImageLoaded[side]) return;
  if (Settings.ICDoScale)
    FitZoom();
  else
    SetZoom(100);
}

// The search starts at the 1000 cap and takes the smallest height and width ratio over the loaded
// pictures. A 400x300 panel with an 800x400 picture gives 75 by height and 50 by width, so 50.
// With no picture loaded it stays 1000.
void TF_Main::FitZoom() {
  int best = 1000;
  for (int side = 1; side <= 2; ++side) {
    // The right picture is left out in file view mode.
    if (!ImageLoaded[side] || PaneImage[side].isNull() || (side == 2 && FileViewMode)) continue;
    const TImagePanel* panel = side == 1 ? P_LImage : P_RImage;
    const QImage& image = PaneImage[side];
    const int byHeight = static_cast<int>(panel->height() * 100.0 / image.height());
    const int byWidth = static_cast<int>(panel->width() * 100.0 / image.width());
    best = std::min({best, byHeight, byWidth});
  }
  // With down-scaling only, a small picture is not enlarged past 100%.
  if (Settings.ICDownScale) best = std::min(best, 100);
  SetZoom(best);
}

void TF_Main::SetZoom(int percent) {
  percent = std::clamp(percent, 1, 1000);
  // A picture is never drawn larger than kMaxZoomPixels in either direction.
  MaxZoomReached = false;
  for (int side = 1; side <= 2; ++side) {
    const QImage& image = PaneImage[side];
    if (!ImageLoaded[side] || image.isNull()) continue;
    const int largest = std::max(image.width(), image.height());
    // For example, a largest side of 4000 gives a limit of 8000*100/4000 = 200%. The 100LL keeps
    // the product from overflowing, and sides above 800000 still allow 1%.
    const int limit = std::max(static_cast<int>(kMaxZoomPixels * 100LL / largest), 1);
    if (percent > limit) {
      percent = limit;
      MaxZoomReached = true;
    }
  }
  // The zoom is kept in HScrollPos. In the picture mode the horizontal bar shows it on a 1 to 1000
  // range, and the blocker keeps setValue from firing the bar's scroll handling.
  HScrollPos = percent;
  if (GetDisplayMode() == DisplayMode::Picture) {
    const QSignalBlocker block(hScrollBar);
    hScrollBar->setRange(1, 1000);
    hScrollBar->setValue(percent);
  }
  UpdateStatusBar();
  P_LImage->update();
  P_RImage->update();
}
