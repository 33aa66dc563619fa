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

#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// The middle strip between the panes is this wide; the right pane starts at the divider column
// ColumnX[5] plus this.
constexpr int kMidWidth = 2 * kMidHalfWidth;
// SetZoom keeps percent at or below 8000*100/largest side: a 4000 px image allows at most 200%,
// and an image larger than 800000 px still gets 1%.
constexpr int kMaxZoomPixels = 8000;
// The open buttons are this wide, or as wide as the head row is high when that is larger.
constexpr int kOpenButtonWidth = 40;  // the "a" and "n" buttons below it

// The pane font of the settings; a family that is not installed becomes
// "Courier New", and where that is missing too, the system's fixed font.
QFont PaneFontFromSettings(const FontSpec& data) {
  QString family = QString::fromStdString(data.Name);
  QFont font;
  if (!QFontDatabase::hasFamily(family)) family = "Courier New";
  if (QFontDatabase::hasFamily(family))
    font = QFont(family);
  else
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A size of zero or less becomes 9 points.
  font.setPointSize(data.Size > 0 ? data.Size : 9);
  font.setBold(data.Style & fsBold);
  font.setItalic(data.Style & fsItalic);
  font.setUnderline(data.Style & fsUnderline);
  font.setStrikeOut(data.Style & fsStrikeOut);
  // Without kerning, a character's advance does not depend on its neighbour, so column positions
  // can be taken from one character width.
  font.setKerning(false);
  return font;
}

}  // namespace

// The order matters: the font comes first, then Layout_ takes the space advance as CharWidth and
// the line height, then the cell metrics use that CharWidth, and LayoutPanes runs last because it
// reads the new metrics.
void MainWindow::ApplyPaneFont() {
  PaneFont_ = PaneFontFromSettings(Settings.PaneFont);
  const QFontMetrics fm(PaneFont_);
  Layout_.SetFontMetrics(fm.horizontalAdvance(QChar(' ')), fm.height());
  Cells_ = CellMetrics::Of(PaneFont_, nullptr, Layout_.CharWidth);
  // The header lines (names, sizes, times, line counts) are in the window's
  // own font: in the pane font the information line did not fit its half.
  for (QWidget* w : {static_cast<QWidget*>(FooterPanel), static_cast<QWidget*>(StatusBarLabel),
                     static_cast<QWidget*>(ColumnHeader)})
    w->setFont(PaneFont_);
  QFont bold = PaneFont_;
  bold.setBold(true);
  // The open-error boxes show their message in bold red.
  for (QPlainTextEdit* memo : {LeftOpenError, RightOpenError}) {
    memo->setFont(bold);
    QPalette pal = memo->palette();
    pal.setColor(QPalette::Text, QColor(0xFF, 0, 0));
    memo->setPalette(pal);
  }
  // The hover window shows cut-off row texts: in the panes' font.
  if (HoverWindow) HoverWindow->SetHoverFont(PaneFont_);
  LayoutPanes(GetDisplayMode());
}

void MainWindow::LayoutVertical(DisplayMode mode) {
  const bool feet = Settings.ShowLineEditors && mode != DisplayMode::Picture;
  // In picture mode the horizontal bar is always shown, because SetZoom uses it as the zoom
  // slider.
  const bool hscroll = HorizontalScrollNeeded || mode == DisplayMode::Picture;
  // The column header exists only in the folder tree view.
  const bool header = mode == DisplayMode::Folder && Settings.FolderTreeView;
  VerticalInput in;
  in.ClientHeight = Client->height();
  // High enough for the header's text whichever font is the larger.
  in.HeadRowHeight = std::max(Layout_.RowHeight, HeaderPanel->fontMetrics().height()) + 6;
  in.HeaderControlHeight = header ? Layout_.RowHeight : 0;
  in.StatusBarHeight = Settings.ShowStatusBar ? Layout_.RowHeight + 6 - 1 : 0;
  in.FeetHeight = feet ? 2 * (Layout_.RowHeight + 6) : 0;
  in.HScrollHeight = hscroll ? HorizontalScrollBar->sizeHint().height() : 0;
  Layout_.LayoutVertical(in);
  ColumnHeader->setVisible(header);
  HorizontalScrollBar->setVisible(hscroll);
  FooterPanel->setVisible(feet);
  StatusBarLabel->setVisible(Settings.ShowStatusBar);
}

// Example: LineNumWidth 4, "8888" 28 px wide, CharWidth 8 gives max(28, 32) = 32 px for the
// numbers; a width of 0 still reserves one digit.
LayoutInput MainWindow::ViewLayoutInput(const QFontMetrics& font, DisplayMode mode) const {
  LayoutInput in;
  in.CharWidth = Layout_.CharWidth;
  // Numbers are drawn on the cells: the column holds them whatever the
  // font's own advance.
  const int digits = std::max(LineNumWidth, 1);
  in.NumberTextWidth =
      Settings.ShowLineNumbers
          ? std::max(font.horizontalAdvance(QString(digits, '8')), digits * Layout_.CharWidth)
          : 0;
  in.Mode = mode;
  in.LineNr = Settings.ShowLineNumbers;
  in.FileViewMode = FileViewMode;
  in.TreeMode = FolderView && Settings.FolderTreeView;
  in.ShowSize = Settings.FolderShowSize;
  in.ShowDT = Settings.FolderShowTime;
  in.ShowAttr = Settings.FolderShowAttributes;
  in.HexPair = HexPair;
  in.HexBytes = Settings.BinaryBytesPerLine;
  return in;
}

// LayoutVertical runs first and sets PaneTop and PaneBottom, which all the pane geometries below
// read.
void MainWindow::LayoutPanes(DisplayMode mode) {
  LayoutVertical(mode);
  LayoutInput in = ViewLayoutInput(QFontMetrics(PaneFont_), mode);
  in.ClientWidth = Client->width();
  in.DiffBarPanelWidth = DiffBarWidget->width();
  // A hidden vertical scroll bar takes no width from the panes.
  in.VScrollWidth = VerticalScrollBar->isHidden() ? 0 : VerticalScrollBar->sizeHint().width();
  in.ShowDiffBar = Settings.ShowThumbnailBar;
  Layout_.LayoutColumns(in);

  const int paneHeight = Layout_.PaneBottom - Layout_.PaneTop;
  const bool rows = mode != DisplayMode::Picture;
  DiffBarWidget->setVisible(Layout_.DiffBarWidth > 0);
  DiffBarWidget->setGeometry(0, Layout_.PaneTop, Layout_.DiffBarWidth, paneHeight);
  // The left pane ends one pixel past the divider column, but never past PaneRight; widths are
  // clamped at 0 so a narrow window gives empty widgets, not negative sizes.
  const int leftEnd = std::min(Layout_.ColumnX[5] + 1, Layout_.PaneRight);
  LeftPane->setGeometry(Layout_.DiffBarWidth, Layout_.PaneTop,
                        std::max(leftEnd - Layout_.DiffBarWidth, 0), paneHeight);
  LeftPane->setVisible(rows);
  MiddleStrip->setGeometry(Layout_.ColumnX[5], Layout_.PaneTop, kMidWidth, paneHeight);
  MiddleStrip->setVisible(!FileViewMode);
  const int rightX = Layout_.ColumnX[5] + kMidWidth;
  RightPane->setGeometry(rightX, Layout_.PaneTop, std::max(Layout_.PaneRight - rightX, 0),
                         paneHeight);
  // The right pane shows neither in single-file view nor in picture mode, where the image panels
  // take its place.
  RightPane->setVisible(rows && !FileViewMode);
  VerticalScrollBar->setGeometry(Layout_.PaneRight, Layout_.PaneTop, Layout_.VScrollWidth,
                                 paneHeight);
  // The horizontal bar is inset by one pixel at each side of the client.
  HorizontalScrollBar->setGeometry(1, Layout_.PaneBottom, Client->width() - 2,
                                   HorizontalScrollBar->sizeHint().height());
  // The column header sits just below the two head rows and their 1 px line, at y = 2h+1.
  ColumnHeader->setGeometry(0, 2 * Layout_.HeadRowHeight + 1, Client->width(), Layout_.RowHeight);
  PlaceHeader();
  PlaceFeetAndStatus();
  // The image panels are positioned in every non-folder mode; PlaceImagePanels changes their
  // visibility only in picture mode.
  if (mode != DisplayMode::Folder)
    PlaceImagePanels(false);
  else {
    LeftImagePanel->hide();
    RightImagePanel->hide();
  }
  Client->update();
  RepaintPanes();
}

// Example with h = 22: open = 40, the left labels start at x 41, the right open button at
// ColumnX[5]+37, and since geometry().right() is x+width-1, the right labels start at
// ColumnX[5]+37+39+2.
void MainWindow::PlaceHeader() {
  const int h = Layout_.HeadRowHeight;
  // Each open button stands over its side's two selection buttons.
  const int open = std::max(h, kOpenButtonWidth);
  HeaderPanel->setGeometry(0, 0, Client->width() + 1, 2 * h + 1);
  OpenLeftFolderButton->setGeometry(0, 0, open, h);
  LeftFileNameLabel->setGeometry(open + 1, 0, std::max(Layout_.ColumnX[5] - open - 1, 0), h);
  LeftInfoLabel->setGeometry(open + 1, h, LeftFileNameLabel->width(), h);
  OpenRightFolderButton->setGeometry(Layout_.ColumnX[5] + 37, 0, open, h);
  OpenRightFolderButton->setVisible(!FileViewMode);
  PlaceHeadButtons();
  const int right = OpenRightFolderButton->geometry().right() + 2;
  RightFileNameLabel->setGeometry(right, 0, std::max(Client->width() - right, 0), h);
  RightInfoLabel->setGeometry(right, h, RightFileNameLabel->width(), h);
  RightFileNameLabel->setVisible(!FileViewMode);
  RightInfoLabel->setVisible(!FileViewMode);
}

// Stacks the bands from the bottom: the two editor rows, then the status line (h-1 high) above
// them, or at the very bottom when the feet are hidden. isVisibleTo depends on LayoutVertical
// having set the footer's visibility before.
void MainWindow::PlaceFeetAndStatus() {
  const int h = Layout_.HeadRowHeight;
  const int w = Client->width();
  int bottom = Client->height();
  if (FooterPanel->isVisibleTo(Client)) {
    FooterPanel->setGeometry(0, bottom - 2 * h, w, 2 * h);
    // The title column is as wide as the text "L-File:" plus 4 px.
    const int titleWidth = QFontMetrics(PaneFont_).horizontalAdvance("L-File:") + 4;
    LeftEditorTitle->setGeometry(0, 0, titleWidth, h);
    RightEditorTitle->setGeometry(0, h, titleWidth, h);
    LeftLineEditor->setGeometry(titleWidth, 0, w - titleWidth, h);
    RightLineEditor->setGeometry(titleWidth, h, w - titleWidth, h);
    bottom -= 2 * h;
  }
  if (Settings.ShowStatusBar) StatusBarLabel->setGeometry(0, bottom - (h - 1), w + 1, h - 1);
}

// With force, or in picture mode, the left panel starts at x 0 even when the thumbnail bar is
// shown; otherwise it leaves the bar's width free.
void MainWindow::PlaceImagePanels(bool force) {
  const int height = std::max(Layout_.PaneBottom - Layout_.PaneTop - 1, 0);
  const DisplayMode mode = GetDisplayMode();
  if (FileViewMode) {
    LeftImagePanel->setGeometry(0, Layout_.PaneTop, Client->width(), height);
  } else {
    const int leftX = mode == DisplayMode::Picture || force ? 0
                      : Settings.ShowThumbnailBar           ? Settings.ThumbnailBarWidth
                                                            : 0;
    LeftImagePanel->setGeometry(leftX, Layout_.PaneTop, std::max(Layout_.ColumnX[5] - leftX, 0),
                                height);
    const int rightX = Layout_.ColumnX[5] + 37;
    RightImagePanel->setGeometry(rightX, Layout_.PaneTop, std::max(Layout_.PaneRight - rightX, 0),
                                 height);
  }
  // Each error box is given its panel's full size at the origin.
  LeftOpenError->setGeometry(LeftImagePanel->rect());
  RightOpenError->setGeometry(RightImagePanel->rect());
  // In picture mode a panel shows while its image is loaded or its error box is visible.
  if (mode == DisplayMode::Picture) {
    LeftImagePanel->setVisible(ImageLoaded[1] || !LeftOpenError->isHidden());
    RightImagePanel->setVisible(!FileViewMode && (ImageLoaded[2] || !RightOpenError->isHidden()));
  }
}

// Recomputes everything that depends on the size: the panes first, then the horizontal scroll
// need, then the fitted zoom (which reads the new panel sizes), then the scroll range, headers and
// status.
void MainWindow::Relayout() {
  if (Printing) {
    // The layout belongs to the print page until the job ends; try again then.
    ResizeTimer.start();
    return;
  }
  const DisplayMode mode = GetDisplayMode();
  if (height() != LastHeight_) LastHeight_ = height();
  LayoutPanes(mode);
  if (ShowsRows(mode)) CheckHorzScroll();
  if (mode == DisplayMode::Picture && Settings.ImageScaleToFit) FitZoom();
  UpdateScrollRange();
  UpdatePaneHeaders();
  UpdateStatusBar();
  RepaintPanes();
}

void MainWindow::CenterDivider() {
  // An offset of 0 puts the divider back in the middle.
  Layout_.SplitOffset = 0;
  Relayout();
}

// With -1 as the last position, the first move of a drag always lays out again.
void MainWindow::BorderDragStart() { DragX_ = -1; }

// During a drag only the panes are moved; the full Relayout waits for BorderDragEnd. A move to the
// same x is skipped.
void MainWindow::BorderDragTo(int formX) {
  if (formX == DragX_) return;
  DragX_ = formX;
  Layout_.DragBorderTo(formX);
  LayoutPanes(GetDisplayMode());
}

void MainWindow::BorderDragEnd() {
  DragX_ = -1;
  Relayout();
}

// ---- Images --------------------------------------------------------------------

void MainWindow::PlaceImage(int side) {
  // Does nothing until this side's image is loaded.
  if (!ImageLoaded[side]) return;
  if (Settings.ImageScaleToFit)
    FitZoom();
  else
    SetZoom(100);
}

// Finds the largest percent at which each shown image fits its panel in both directions. Example:
// panel 600x400, image 1200x500 gives byHeight 80 and byWidth 50, so 50%. With no image the start
// value 1000 remains, or 100 with ImageScaleDownOnly.
void MainWindow::FitZoom() {
  int best = 1000;
  for (int side = 1; side <= 2; ++side) {
    // The right image is left out in single-file view.
    if (!ImageLoaded[side] || PaneImage[side].isNull() || (side == 2 && FileViewMode)) continue;
    const ImagePanel* panel = side == 1 ? LeftImagePanel : RightImagePanel;
    const QImage& image = PaneImage[side];
    const int byHeight = static_cast<int>(panel->height() * 100.0 / image.height());
    const int byWidth = static_cast<int>(panel->width() * 100.0 / image.width());
    best = std::min({best, byHeight, byWidth});
  }
  if (Settings.ImageScaleDownOnly) best = std::min(best, 100);
  SetZoom(best);
}

// Clamps to 1..1000, then lowers the percent for each loaded image that would exceed
// kMaxZoomPixels and marks that in MaxZoomReached.
void MainWindow::SetZoom(int percent) {
  percent = std::clamp(percent, 1, 1000);
  // A picture is never drawn larger than kMaxZoomPixels in either direction.
  MaxZoomReached = false;
  for (int side = 1; side <= 2; ++side) {
    const QImage& image = PaneImage[side];
    if (!ImageLoaded[side] || image.isNull()) continue;
    const int largest = std::max(image.width(), image.height());
    const int limit = std::max(static_cast<int>(kMaxZoomPixels * 100LL / largest), 1);
    if (percent > limit) {
      percent = limit;
      MaxZoomReached = true;
    }
  }
  // The zoom percent is kept in HorizontalScrollPos; in picture mode the horizontal bar shows it.
  HorizontalScrollPos = percent;
  if (GetDisplayMode() == DisplayMode::Picture) {
    // The blocker keeps setRange and setValue from firing the bar's change signals back into the
    // scroll handling.
    const QSignalBlocker block(HorizontalScrollBar);
    HorizontalScrollBar->setRange(1, 1000);
    HorizontalScrollBar->setValue(percent);
  }
  UpdateStatusBar();
  LeftImagePanel->update();
  RightImagePanel->update();
}
