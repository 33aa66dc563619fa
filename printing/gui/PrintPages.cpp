// The print window's pages: setup, creating them with the header and the
// callback's body, and the preview's notifications.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include "foundation/desktop/Notifier.h"
#include "foundation/desktop/VersionInfo.h"
#include "foundation/settings/Settings.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PageThumbnails.h"
#include "printing/gui/PrintWindow.h"

void PrintWindow::WirePreview() {
  PrintPreview->OnNewPage = [this] { PreviewNewPage(); };
  PrintPreview->OnChange = [this] { PreviewChange(); };
  PrintPreview->OnStateChange = [this] { PreviewStateChange(); };
  PrintPreview->OnZoomChange = [this] { PreviewZoomChange(); };
  PreviewStateChange();
  PreviewZoomChange();
}

void PrintWindow::SetupPage(bool Landscape) {
  PrintPreview->SetOrientation(Landscape ? poLandscape : poPortrait);
  Printer.setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  SetupPageData(PageSetupDialog, Landscape, Settings.PrintMarginLeft, Settings.PrintMarginTop,
                Settings.PrintMarginRight, Settings.PrintMarginBottom);
  PrintPreview->SetZoomState(static_cast<ZoomMode>(std::clamp(Settings.PreviewZoomState, 0, 3)));
}

void PrintWindow::PrintDocument(const std::string& titleLeft, const std::string& titleRight,
                                int lineCount) {
  TitleLeft = titleLeft;
  TitleRight = titleRight;
  // The pages are made in the window, shown and modal already: they appear as
  // they come, and the rest of the program, which the page callback reads,
  // takes no input meanwhile.
  const bool shown = isVisible();
  if (!shown) {
    setWindowModality(Qt::ApplicationModal);
    show();
  }
  repaint();
  LineCount = lineCount;
  CreatePages();
  // Run again from inside the window, or closed while its pages were made.
  if (shown || !isVisible()) return;
  ResizeThumbnailStrip(Settings.PreviewThumbnailZoom);
  exec();
}

void PrintWindow::CreatePages() {
  // Pages made from inside the making of pages would draw on a page that is
  // gone when the outer run goes on.
  if (PrintPreview->State() != psReady) return;
  PrintPreview->ApplyPageSetup(PageSetupDialog, PageRect);
  FCloseAsked = false;
  try {
    PrintPreview->BeginDoc();
    int row = 0;
    // A close that came while the last page was made ends the making here.
    while (PrintPreview->Canvas() && !FCloseAsked) {
      const int next = DrawPage(row);
      // A callback that does not move on would make pages for ever.
      if (next >= LineCount || next <= row) break;
      row = next;
      PrintPreview->NewPage();
    }
    PrintPreview->EndDoc();
  } catch (const std::exception& e) {
    NotifyMessage(MessageKind::Error, "Tarvik", e.what());
  }
  // Closed now that no page draws any more; the pages made so far go.
  if (FCloseAsked) {
    FCloseAsked = false;
    reject();
  }
}

int PrintWindow::DrawPage(int FirstLine) {
  QPainter& c = *PrintPreview->Canvas();
  QFont body(QString::fromStdString(Settings.PrintFont.Name));
  body.setPixelSize(
      std::max(1, ConvertUnits(std::max(1, Settings.PrintFont.Size), 72, mmPoints, mmLoMetric)));
  QFont head = body;
  head.setPixelSize(ConvertUnits(8, 72, mmPoints, mmLoMetric));
  c.setFont(head);
  const QFontMetrics fm = c.fontMetrics();
  const int h = fm.height();
  const int left = PageRect.left();
  const int right = PageRect.left() + PageRect.width();
  const auto text = [&](int x, int y, const std::string& s) {
    c.drawText(x, y + fm.ascent(), QString::fromStdString(s));
  };
  const auto centred = [&](int mid, int y, const std::string& s) {
    text(mid - fm.horizontalAdvance(QString::fromStdString(s)) / 2, y, s);
  };
  int y = h;
  text(left, y, "Tarvik Version " + GetFileVersionString());
  const int m = left + (right - left) / 2;
  centred(m, y, "Page " + std::to_string(PrintPreview->TotalPages() + 1));
  y += h;
  c.drawLine(left, y, right, y);
  const int y2 = y + h / 3;
  // A title wider than its half of the page is cut in the middle, so that
  // two long paths do not run into each other.
  const auto title = [&](int from, int to, const std::string& s) {
    const int room = std::max(1, to - from - fm.averageCharWidth());
    const QString t = fm.elidedText(QString::fromStdString(s), Qt::ElideMiddle, room);
    c.drawText(from + (to - from) / 2 - fm.horizontalAdvance(t) / 2, y2 + fm.ascent(), t);
  };
  title(left, m, TitleLeft);
  title(m, right, TitleRight);
  c.setFont(body);
  return OnPrintPage ? OnPrintPage(c, PageRect, FirstLine) : kPrintNothingLeft;
}

void PrintWindow::PreviewNewPage() {
  QPainter* c = PrintPreview->Canvas();
  if (!c) return;
  c->setPen(QPen(Qt::black, ConvertUnits(3, 96, mmLoMetric, PrintPreview->Units())));
  c->setBrush(Qt::NoBrush);
}

void PrintWindow::PreviewChange() {
  const int cur = PrintPreview->CurrentPage();
  const int total = PrintPreview->TotalPages();
  Panels[0]->setText(QString::asprintf("Page %d of %d", cur, total));
  FirstPageButton->setEnabled(cur > 1);
  PriorPageButton->setEnabled(cur > 1);
  NextPageButton->setEnabled(total > cur);
  LastPageButton->setEnabled(total > cur);
  if (PrintPreview->State() == psReady) {
    SaveButton->setEnabled(total > 0);
    PrintButton->setEnabled(PrintPreview->PrinterInstalled() && total > 0);
  }
  // Keeps the window alive and shows pages as they come, at most every 50 ms
  // so that long documents are not made at the pace of repaints.
  if (PrintPreview->State() == psCreating && (!FPumpClock.isValid() || FPumpClock.hasExpired(50))) {
    QApplication::processEvents();
    FPumpClock.start();
  }
}

void PrintWindow::PreviewStateChange() {
  const PreviewState s = PrintPreview->State();
  const bool idle = s == psReady;
  if (idle) {
    if (FBusyCursor) QApplication::restoreOverrideCursor();
    FBusyCursor = false;
    const bool pages = PrintPreview->TotalPages() > 0;
    OpenButton->setEnabled(true);
    PageSetupButton->setEnabled(true);
    PrinterSetupButton->setEnabled(true);
    SaveButton->setEnabled(pages);
    PrintButton->setEnabled(PrintPreview->PrinterInstalled() && pages);
    Panels[0]->setText(QString::asprintf("Page %d of %d", PrintPreview->CurrentPage(),
                                         PrintPreview->TotalPages()));
    Panels[4]->clear();
  } else {
    const Qt::CursorShape busy = s == psCreating ? Qt::BusyCursor : Qt::WaitCursor;
    if (FBusyCursor)
      QApplication::changeOverrideCursor(busy);
    else
      QApplication::setOverrideCursor(busy);
    FBusyCursor = true;
    // Printer setup makes the pages again: not while they are being made.
    for (QAction* a : {OpenButton, SaveButton, PrintButton, PageSetupButton, PrinterSetupButton})
      a->setEnabled(false);
    if (s == psCreating) {
      Panels[2]->setText(QString::fromStdString(PrintPreview->GetPaperDescription()));
      Panels[3]->setText(PrintPreview->Orientation() == poLandscape ? "Landscape" : "Portrait");
    }
    const char* what = s == psCreating   ? "Creating pages..."
                       : s == psPrinting ? "Printing pages..."
                       : s == psLoading  ? "Loading pages from file..."
                                         : "Saving pages to file...";
    Panels[4]->setText(what);
  }
  repaint();
}

void PrintWindow::PreviewZoomChange() {
  const int zoom = PrintPreview->Zoom();
  Panels[1]->setText(QString("%%1").arg(zoom));
  ZoomOutButton->setEnabled(zoom > PrintPreview->ZoomMin());
  ZoomInButton->setEnabled(zoom < PrintPreview->ZoomMax());
  const ZoomCycle cycle = ZoomCycleFor(PrintPreview->ZoomState(), zoom);
  const std::array<QAction*, 5> items{nullptr, ZoomActualSize, ZoomPageWidth, ZoomPageHeight,
                                      ZoomWholePage};
  for (int i = 1; i < 5; ++i) items[i]->setChecked(i == cycle.Checked);
  ZoomButton->setIcon(items[cycle.Next]->icon());
  ZoomButton->setToolTip(cycle.Hint);
}
