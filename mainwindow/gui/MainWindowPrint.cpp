// Printing the compare view: the print command opens a print window on the
// current view, and its pages are painted here by the pane painter in the
// print font, on a column layout made for the page.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneRenderer.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "printing/PreviewUnits.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PageThumbnails.h"
#include "printing/gui/PrintWindow.h"

namespace {

constexpr int kScreenIconSize = 16;  // pixels of a tree icon on the screen

// r made to fit into area: shrunk with its proportions kept where it is
// larger, then moved in where it passes the right or bottom edge.
QRect KeepInside(QRect r, const QRect& area) {
  if (r.isEmpty() || area.isEmpty()) return r;
  if (r.width() > area.width() || r.height() > area.height()) {
    const bool byWidth = static_cast<long long>(area.width()) * r.height() <=
                         static_cast<long long>(area.height()) * r.width();
    const int w = byWidth ? area.width() : MulDiv(r.width(), area.height(), r.height());
    const int h = byWidth ? MulDiv(r.height(), area.width(), r.width()) : area.height();
    r.setSize(QSize(std::max(w, 1), std::max(h, 1)));
  }
  r.moveLeft(std::min(r.left(), area.left() + area.width() - r.width()));
  r.moveTop(std::min(r.top(), area.top() + area.height() - r.height()));
  return r;
}

}  // namespace

void MainWindow::BuildPrintMenu() {
  PrintAction = new QAction("PrintPreview && Print ...", this);
  // Beside the save items, in its own group.
  const QList<QAction*> items = FileMenu->actions();
  const qsizetype at = items.indexOf(SaveRightAction);
  QAction* next = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
  FileMenu->insertSeparator(next);
  FileMenu->insertAction(next, PrintAction);
  connect(PrintAction, &QAction::triggered, this, [this] { PrintView(); });
}

// Cells the widest size text of the folder tree takes, plus one of margin.
int MainWindow::WidestSizeCells() const {
  if (!FolderView || !TreeMode || !Settings.FolderShowSize) return 0;
  int widest = 0;
  const int rows = GetRowCount();
  for (int row = 0; row < rows; ++row)
    for (int side = 1; side <= 2; ++side) {
      const std::string text = GetRowSizeText(side, row);
      const std::size_t first = text.find_first_not_of(' ');
      if (first != std::string::npos) widest = std::max(widest, TextCells(text.substr(first)));
    }
  return widest + 1;
}

void MainWindow::LayoutPrintColumns(QPainter& Canvas, const QRect& PageRect) {
  LayoutInput in = ViewLayoutInput(Canvas.fontMetrics(), GetDisplayMode());
  in.PrintSizeChars = PrintSizeChars_;
  Layout_.LayoutPrintColumns(in, PageRect.left(), PageRect.left() + PageRect.width());
}

void MainWindow::SetPrintMetrics(QPainter& canvas, const QRect& pageRect) {
  // Characters sit on a grid of whole page units: every advance is
  // stretched to the rounded width of a space, so that a run drawn in one go
  // ends where its cells do.
  QFont font = canvas.font();
  font.setKerning(false);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  const qreal space = QFontMetricsF(font, canvas.device()).horizontalAdvance(QChar(' '));
  font.setLetterSpacing(QFont::AbsoluteSpacing, std::max(qRound(space), 1) - space);
  canvas.setFont(font);
  const QFontMetrics fm = canvas.fontMetrics();
  // Rows are as high as the font's lines, as on the screen, so that no row
  // paints over the descenders of the one above it.
  Layout_.SetFontMetrics(fm.horizontalAdvance(QChar(' ')), fm.height());
  Cells_ = CellMetrics::Of(canvas.font(), canvas.device(), Layout_.CharWidth);
  Layout_.PaneTop = pageRect.top();
  // A page always takes at least one row, however small its body: a job
  // must come to an end.
  Layout_.PaneBottom =
      std::max(pageRect.top() + pageRect.height(), Layout_.PaneTop + Layout_.RowHeight + 1);
  IconSize_ = PrintPreview_ ? PrintPreview_->ScreenToUnits(kScreenIconSize, kScreenIconSize).x()
                            : ConvertUnits(kScreenIconSize, logicalDpiX(), mmPixel, mmLoMetric);
  LayoutPrintColumns(canvas, pageRect);
}

int MainWindow::PrintPage(QPainter& Canvas, const QRect& PageRect, int FirstLine) {
  if (!Printing) {
    ScreenPaint_ = {Layout_, Cells_};
    PrintSizeChars_ = WidestSizeCells();
    Printing = true;
  }
  // Laid out for every page: the window may have run its own layout while
  // the print window was showing the pages made so far.
  SetPrintMetrics(Canvas, PageRect);
  int next = kPrintNothingLeft;
  if (GetDisplayMode() == DisplayMode::Picture) {
    PrintImages(Canvas, PageRect);
  } else {
    PaneRenderer renderer(PaneSceneNow());
    for (int side = 1; side <= (FileViewMode ? 1 : 2); ++side) {
      int row = std::max(FirstLine, 0);
      int y = Layout_.PaneTop;
      renderer.PaintRows(Canvas, side, row, y);
      next = row;
    }
  }
  if (GetRowCount() <= next) EndPrinting();
  return next;
}

void MainWindow::PrintImages(QPainter& canvas, const QRect& pageRect) {
  for (int side = 1; side <= (FileViewMode ? 1 : 2); ++side) {
    const QImage& image = PaneImage[side];
    if (!ImageLoaded[side] || image.isNull()) continue;
    const ImagePanel* panel = side == 1 ? LeftImagePanel : RightImagePanel;
    const int left = side == 1 ? Layout_.ColumnX[0] : Layout_.ColumnX[6];
    // The picture as big as on the screen, one pixel to one page unit,
    // starting inside the page.
    QRect r = panel->ImageRect().translated(left, Layout_.PaneTop);
    r.moveTo(std::max(r.left(), pageRect.left()), std::max(r.top(), pageRect.top()));
    // A large or zoomed picture stays on its own half of the page.
    const int right = side == 1 ? Layout_.ColumnX[5] : Layout_.PaneRight;
    r = KeepInside(
        r, QRect(left, Layout_.PaneTop, right - left, Layout_.PaneBottom - Layout_.PaneTop));
    const QImage shown = ImageXorSide == side ? XorImage(side) : image;
    if (PrintPreview_ && PrintPreview_->Canvas() == &canvas)
      PrintPreview_->DrawGraphicFitted(r, shown, side == 2, true, false);
    else
      canvas.drawImage(r, shown);
  }
}

void MainWindow::EndPrinting() {
  Printing = false;
  Layout_ = ScreenPaint_.Layout;
  Cells_ = ScreenPaint_.Cells;
  IconSize_ = kScreenIconSize;
  LayoutPanes(GetDisplayMode());
}

void MainWindow::PrintView() {
  auto print = std::make_unique<PrintWindow>(this);
  print->setGeometry(Settings.PrintWindowLeft, Settings.PrintWindowTop, Settings.PrintWindowWidth,
                     Settings.PrintWindowHeight);
  print->OnPrintPage = [this](QPainter& canvas, const QRect& pageRect, int firstLine) {
    return PrintPage(canvas, pageRect, firstLine);
  };
  // The default orientation holds until the user picks another one in a
  // print window; changed defaults make it hold again.
  if (FirstPrintPage) PrintLandscape = Settings.PrintLandscapeDefault;
  QPalette pal = print->ThumbnailPreview->palette();
  pal.setColor(QPalette::Base, DiffBarWidget->palette().color(QPalette::Window));
  print->ThumbnailPreview->setPalette(pal);
  print->SetupPage(PrintLandscape);
  FirstPrintPage = false;
  PrintPreview_ = print->PrintPreview;
  if (PrintWindowHook) print->show();  // a shown window makes its pages without a modal loop
  print->PrintDocument(LeftFileNameLabel->text().toStdString(),
                       RightFileNameLabel->text().toStdString(), GetRowCount());
  if (PrintWindowHook) {
    PrintWindowHook(*print);
    print->close();
  }
  PrintPreview_ = nullptr;
  // A job that stopped before its last page leaves the page's layout behind.
  if (Printing) EndPrinting();
}
