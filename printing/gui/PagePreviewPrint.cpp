// The printer side of the preview: print jobs, the paper exchange with the
// printer and the page-setup values, and the paper description.
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <cmath>

#include "printing/Grayscale.h"
#include "printing/JobPageOrder.h"
#include "printing/PreviewErrors.h"
#include "printing/gui/PagePainting.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PrintJob.h"

QPrinter& PagePreview::Printer() {
  // A printer given to SetPrinter wins. Otherwise one high-resolution printer is created on first
  // use and kept, so its settings persist between jobs.
  if (FPrinter) return *FPrinter;
  if (!FOwnPrinter) FOwnPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *FOwnPrinter;
}

// ---- printing while the pages are made ----

void PagePreview::BeginDirectDoc() {
  // Any recorded page is dropped; from here on Canvas() is the direct job's painter.
  FCanvas.reset();
  FPage.reset();
  SetState(psPrinting);
  FDirectPrinting = true;
  FDirectPages = 0;
  QPrinter& printer = Printer();
  // Either the preview takes its paper from the printer, or the printer takes the preview's paper.
  if (UsePrinterOptions)
    GetPrinterOptions();
  else
    SetPrinterOptions();
  printer.setDocName(QString::fromStdString(PrintJobTitle));
  printer.setCreator(QString::fromStdString(PDFDocumentInfo.Creator));
  printer.setFullPage(true);  // painter origin at the paper's corner
  // Pages are laid out in printer pixels from here on, so pixel-based units match the device.
  FReferenceDpiX = printer.logicalDpiX();
  FReferenceDpiY = printer.logicalDpiY();
  UpdateExtends();
  auto job = std::make_unique<PrintJob>(printer);
  if (!job->Begin()) {
    AbortDoc();  // no job: back to idle with no canvas
    return;
  }
  job->Painter().save();  // every page starts from this state
  FDirectJob = std::move(job);
  FPageCounter = 0;
  if (OnBeginDoc) OnBeginDoc();
  // With FDirectPrinting set, NewPage goes to NewDirectPage, which sets up the first sheet.
  NewPage();
}

void PagePreview::NewDirectPage() {
  if (!FDirectJob) return;
  QPainter& canvas = FDirectJob->Painter();
  // The first call only maps the first sheet. Later calls close the previous sheet and restore the
  // painter to the state saved in BeginDirectDoc, then save it again, so one page's transforms and
  // pens do not carry over.
  if (FPageCounter > 0) {
    if (OnEndPage) OnEndPage();
    ++FDirectPages;
    FDirectJob->NewPage();
    canvas.restore();
    canvas.save();
  }
  // Mapping and font are applied on every page because restore removed them.
  SetPageCanvasMapping(canvas, FDirectJob->Device());
  SetCanvasFont(canvas);
  ++FPageCounter;
  if (OnNewPage) OnNewPage();
}

void PagePreview::EndDirectDoc() {
  struct Idle {
    PagePreview* self;
    ~Idle() { self->AbortDoc(); }  // after a failure on the way the job is dropped
  } idle{this};
  // The Idle guard's AbortDoc runs on every exit, including success, where it only clears what is
  // left.
  if (!FDirectJob) return;
  if (OnEndPage) OnEndPage();
  FPageCounter = 0;
  // The last page is counted here, since NewDirectPage counts only the pages it closes.
  ++FDirectPages;
  // This balances the save made for the current page before the job finishes.
  FDirectJob->Painter().restore();
  const bool written = FDirectJob->Finish();
  const std::string reason = FDirectJob->Error();
  FDirectJob.reset();
  // Names the output file when printing to one, else the printer. This is read before the document
  // name is cleared.
  const std::string where = Printer().outputFileName().isEmpty()
                                ? Printer().printerName().toStdString()
                                : Printer().outputFileName().toStdString();
  Printer().setDocName(QString());
  FDirectPrinting = false;
  if (OnEndDoc) OnEndDoc();
  // The failure is thrown only after OnEndDoc, so the handler runs either way.
  if (!written)
    throw EPrintPreviewError("The pages cannot be printed: " + where +
                             (reason.empty() ? std::string() : "\n\n" + reason));
}

void PagePreview::SetPageCanvasMapping(QPainter& canvas, const QPaintDevice& device) {
  // Page units with (0, 0) at the paper's corner.
  canvas.setWindow(0, 0, FPaperWidth, FPaperHeight);
  canvas.setViewport(0, 0, ConvertUnits(FPaperWidth, device.logicalDpiX(), FUnits, mmPixel),
                     ConvertUnits(FPaperHeight, device.logicalDpiY(), FUnits, mmPixel));
}

// ---- printing kept pages ----

namespace {

// Said when the printer (or the file it writes) does not take the job.
std::string PrintFailureText(const QPrinter& printer, const std::string& reason) {
  const QString where =
      printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
  std::string text = "The pages cannot be printed";
  if (!where.isEmpty()) text += ": " + where.toStdString();
  if (!reason.empty()) text += "\n\n" + reason;
  return text;
}

}  // namespace

void PagePreview::PrintAll() { PrintPages(1, TotalPages()); }

void PagePreview::PrintPages(int fromPage, int toPage) {
  // The range is clipped to 1..TotalPages; for example, 0..99 of 5 pages prints 1..5, and an empty
  // result prints nothing.
  fromPage = std::max(1, fromPage);
  toPage = std::min(TotalPages(), toPage);
  if (fromPage > toPage) return;
  IntegerList list;
  for (int p = fromPage; p <= toPage; ++p) list.Add(p);
  PrintPageList(list);
}

void PagePreview::PrintPageList(const IntegerList& pages) {
  // Ignored unless the preview is idle. The guard below returns to psReady on every exit,
  // including a throw.
  if (FState != psReady || !PrinterInstalled() || pages.Count() == 0) return;
  SetState(psPrinting);
  struct Idle {
    PagePreview* self;
    ~Idle() { self->SetState(psReady); }
  } idle{this};
  QPrinter& printer = Printer();
  if (OnBeforePrint) OnBeforePrint();
  // With UsePrinterOptions the printer keeps its own paper; otherwise it is given the preview's
  // paper.
  if (!UsePrinterOptions) SetPrinterOptions();
  printer.setDocName(QString::fromStdString(PrintJobTitle));
  printer.setCreator(QString::fromStdString(PDFDocumentInfo.Creator));
  printer.setFullPage(true);  // painter origin at the paper's corner
  // The copies and the order asked for in the print dialog.
  const std::vector<int> order =
      JobPageOrder(pages.Items, printer.copyCount(), printer.collateCopies(),
                   printer.pageOrder() == QPrinter::LastPageFirst);
  // A job that cannot begin does not return early: the handlers still run, and the failure is
  // thrown at the end.
  PrintJob job(printer);
  const bool started = job.Begin();
  bool completed = started;
  bool failed = !started;
  if (started) {
    QPaintDevice& device = job.Device();
    // With printer options the page fills the job's paper rectangle. Otherwise it gets the
    // preview's paper size at the device's DPI.
    const QRect target =
        UsePrinterOptions
            ? job.PaperRect()
            : QRect(0, 0, ConvertUnits(FPaperWidth, device.logicalDpiX(), FUnits, mmPixel),
                    ConvertUnits(FPaperHeight, device.logicalDpiY(), FUnits, mmPixel));
    const int n = static_cast<int>(order.size());
    bool first = true;
    // OnProgress reports the count done before each page. pcIgnore and numbers outside the kept
    // pages are skipped. pcCancellAll aborts the job, and an aborted job is not treated as a
    // failure.
    for (int i = 0; i < n && completed; ++i) {
      const int page = order[static_cast<std::size_t>(i)];
      if (OnProgress) OnProgress(i, n);
      PageProcessingChoice choice = pcAccept;
      if (OnPageProcessing) OnPageProcessing(page, choice);
      if (choice == pcIgnore || page < 1 || page > StoredPages()) continue;
      if (choice == pcCancellAll) {
        job.Abort();
        completed = false;
        break;
      }
      // A new sheet starts only between printed pages, so skipped pages leave no blank sheets.
      if (!first) job.NewPage();
      first = false;
      PrintPage(page, job.Painter(), target);
    }
    if (completed && OnProgress) OnProgress(n, n);
    // A job that could not be written out (a full disk under a PDF file) failed.
    if (completed && !job.Finish()) failed = true;
  }
  // The document name is cleared and OnAfterPrint runs before any failure is thrown.
  printer.setDocName(QString());
  if (OnAfterPrint) OnAfterPrint();
  if (failed) throw EPrintPreviewError(PrintFailureText(printer, job.Error()));
}

void PagePreview::PrintPage(int pageNo, QPainter& canvas, const QRect& rect) {
  // Background, page and annotation are drawn in that order into the same rect.
  DrawInPageUnits(canvas, rect, pageNo, OnPrintBackground);
  DrawPageOnPrinter(pageNo, canvas, rect);
  DrawInPageUnits(canvas, rect, pageNo, OnPrintAnnotation);
}

void PagePreview::DrawPageOnPrinter(int pageNo, QPainter& canvas, const QRect& rect) {
  if (!(FGrayscale & gsPrint)) {
    // Without gray printing, the picture is played directly into rect at the device's resolution.
    PlayPage(canvas, FPages.Metafiles(pageNo - 1), rect, QSize(FPaperWidth, FPaperHeight));
    return;
  }
  // For gray printing, the page is rendered at its 100 % screen extent into a white image,
  // converted, and stretched into rect, so the printed page has screen resolution.
  QImage img(FLogicalExtent, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    // The inner scope ends the painter before the image is converted.
    QPainter p(&img);
    PlayPage(p, FPages.Metafiles(pageNo - 1), img.rect(), QSize(FPaperWidth, FPaperHeight));
  }
  ConvertToGrayscale(img, FGrayBrightness, FGrayContrast);
  canvas.drawImage(rect, img);
}

namespace {

double Millimetres(int value, MeasureUnit units, int dpi) {
  // Example: a width of 21000 in mmHiMetric gives 210.0 mm.
  return ConvertUnits(value, dpi, units, mmHiMetric) / 100.0;
}

}  // namespace

void PagePreview::SetPrinterOptions() {
  QPrinter& printer = Printer();
  double w = Millimetres(FPaperWidth, FUnits, ReferenceDpiX());
  double h = Millimetres(FPaperHeight, FUnits, ReferenceDpiY());
  // The preview keeps landscape paper with its sides swapped, so they go back to portrait order
  // for the page size, and the orientation is set separately. FuzzyMatch lets a size close to a
  // standard one take its id.
  if (FOrientation == poLandscape) std::swap(w, h);
  printer.setPageSize(
      QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
  printer.setPageOrientation(FOrientation == poLandscape ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
}

void PagePreview::GetPrinterOptions() {
  const QPageLayout layout = Printer().pageLayout();
  const PrinterOrientation o =
      layout.orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
  // The page size comes in portrait order and is swapped for landscape, the reverse of
  // SetPrinterOptions.
  const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);  // portrait order
  int w = ConvertX(static_cast<int>(std::lround(mm.width() * 100)), mmHiMetric, FUnits);
  int h = ConvertY(static_cast<int>(std::lround(mm.height() * 100)), mmHiMetric, FUnits);
  if (o == poLandscape) std::swap(w, h);
  SetPaperSizeOrientation(w, h, o);
  // The form name is set after SetPaperSizeOrientation because PaperChanged clears it.
  if (layout.pageSize().id() != QPageSize::Custom)
    FFormName = layout.pageSize().name().toStdString();
}

void PagePreview::SyncPageSetup(PageSetupData& dialog) {
  QPrinter& printer = Printer();
  const auto want = FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  // Only the orientation goes to the printer; the dialog gets the paper in mmHiMetric.
  if (printer.pageLayout().orientation() != want) printer.setPageOrientation(want);
  dialog.PageWidth = ConvertX(FPaperWidth, FUnits, mmHiMetric);
  dialog.PageHeight = ConvertY(FPaperHeight, FUnits, mmHiMetric);
}

void PagePreview::ApplyPageSetup(const PageSetupData& dialog, QRect& pageRect) {
  // The orientation comes from the printer's layout and the sizes from the dialog. pageRect
  // receives PageBodyRect's result for the new paper in FUnits.
  const PrinterOrientation o =
      Printer().pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
  SetPaperSizeOrientation(ConvertX(dialog.PageWidth, mmHiMetric, FUnits),
                          ConvertY(dialog.PageHeight, mmHiMetric, FUnits), o);
  pageRect = PageBodyRect(FPaperWidth, FPaperHeight, dialog, FUnits);
}

QRect PagePreview::PrintableAreaRect() {
  QPageLayout layout = Printer().pageLayout();
  // An empty layout gives no printer page to measure, so the whole paper counts as printable.
  if (layout.fullRect().isEmpty()) return PageBounds();
  // What the printer cannot reach: its minimum margins (the layout's own
  // margins are the page setup's, and a full-page job has none), laid on the
  // preview's paper.
  layout.setUnits(QPageLayout::Millimeter);
  const QMarginsF m = layout.minimumMargins();
  const auto u = [this](double mm) {
    return ConvertX(static_cast<int>(std::lround(mm * 100)), mmHiMetric, FUnits);
  };
  const int left = u(m.left());
  const int top = u(m.top());
  const int right = FPaperWidth - u(m.right());
  const int bottom = FPaperHeight - u(m.bottom());
  // Width and height clamp at 0 when the margins exceed the paper.
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

std::string PagePreview::GetPaperDescription() {
  // The cached texts come first; PaperChanged clears both.
  if (!FFormName.empty()) return FFormName;
  if (!FSizeText.empty()) return FSizeText;
  const double wmm = WholeMillimetres(FPaperWidth, FUnits, ReferenceDpiX());
  const double hmm = WholeMillimetres(FPaperHeight, FUnits, ReferenceDpiY());
  bool rotated = FOrientation == poLandscape;
  // A size matching a standard page as it stands gives that name alone. Matching only when swapped
  // flips rotated. Example: a landscape A4 stored as 297 x 210 mm matches only swapped, so rotated
  // goes from true to false and the text is plain "A4".
  const QPageSize::PageSizeId direct = QPageSize::id(QSizeF(wmm, hmm), QPageSize::Millimeter);
  if (direct != QPageSize::Custom) {
    FFormName = QPageSize::name(direct).toStdString();
    return FFormName;
  }
  const QPageSize::PageSizeId swapped = QPageSize::id(QSizeF(hmm, wmm), QPageSize::Millimeter);
  if (swapped != QPageSize::Custom) {
    FSizeText = QPageSize::name(swapped).toStdString();
    rotated = !rotated;
  } else {
    // The metric units give millimetres and the English units give inches; any other unit follows
    // the locale's measurement system.
    const bool metric = FUnits == mmLoMetric || FUnits == mmHiMetric ||
                        ((FUnits != mmLoEnglish && FUnits != mmHiEnglish) &&
                         QLocale().measurementSystem() == QLocale::MetricSystem);
    if (metric) {
      FSizeText =
          QString::asprintf("%umm x %umm", static_cast<unsigned>(wmm), static_cast<unsigned>(hmm))
              .toStdString();
    } else {
      // mmLoEnglish counts hundredths of an inch, so 850 becomes 85 and then 8.5, giving one
      // decimal.
      const double win = std::round(ConvertX(FPaperWidth, FUnits, mmLoEnglish) / 10.0) / 10.0;
      const double hin = std::round(ConvertY(FPaperHeight, FUnits, mmLoEnglish) / 10.0) / 10.0;
      FSizeText = QString::asprintf("%g\" x %g\"", win, hin).toStdString();
    }
  }
  if (rotated) FSizeText += " Rotated";
  return FSizeText;
}
