// The print preview: records a document as pages (QPicture in `Units`, origin
// at the paper's corner), shows one page on a paper sheet with zoom, feeds the
// thumbnail views, prints pages through a QPrinter and keeps them in ".ppv"
// page files.
#pragma once

#include <QImage>
#include <QPicture>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printing/IntegerList.h"
#include "printing/MetafileList.h"
#include "printing/PageFile.h"
#include "printing/PageSetup.h"
#include "printing/PaperTable.h"
#include "printing/PreviewUnits.h"
#include "printing/ZoomMath.h"
#include "printing/gui/PaperPreview.h"
#include "printing/gui/PrintJob.h"

class QPainter;
class PageThumbnails;

enum PreviewState : int {
  psReady = 0,
  psCreating = 1,
  psPrinting = 2,
  psLoading = 6,
  psSaving = 7
};
enum GrayscaleOption : unsigned { gsPreview = 1, gsPrint = 2 };
using GrayscaleOptions = unsigned;
enum PageProcessingChoice : int { pcAccept, pcIgnore, pcCancellAll };

// Document properties that are only held (no writer reads them).
struct PdfDocumentInfo {
  std::string Producer, Creator, Author, Subject, Title, Keywords;
};

class PagePreview : public QScrollArea {
  Q_OBJECT
 public:
  explicit PagePreview(QWidget* parent = nullptr);
  ~PagePreview() override;

  // Events.
  std::function<void()> OnBeginDoc, OnEndDoc, OnNewPage, OnEndPage, OnChange, OnStateChange,
      OnZoomChange, OnPaperChange, OnBeforePrint, OnAfterPrint;
  std::function<void(int done, int total)> OnProgress;
  std::function<void(int pageNo, PageProcessingChoice& choice)> OnPageProcessing;
  // Overlays in page units: on screen over and under the current page
  // (with Annotation / Background on), and on every printed page.
  std::function<void(int pageNo, QPainter&canvas)> OnAnnotation, OnBackground, OnPrintAnnotation,
      OnPrintBackground;

  // Properties.
  void SetAnnotation(bool v);
  bool Background() const { return FBackground; }
  void SetBackground(bool v);
  PdfDocumentInfo PDFDocumentInfo;
  // BeginDoc prints each page straight away instead of keeping it.
  void SetDirectPrint(bool v);
  int CacheSize() const { return FPages.CacheSize(); }
  void SetCacheSize(int v) { FPages.SetCacheSize(v); }
  GrayscaleOptions Grayscale() const { return FGrayscale; }
  void SetGrayscale(GrayscaleOptions v);
  void SetGrayBrightness(int v);
  void SetGrayContrast(int v);
  MeasureUnit Units() const { return FUnits; }
  void SetUnits(MeasureUnit v);
  PrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(PrinterOrientation v);
  PaperKind PaperType() const { return FPaperType; }
  void SetPaperType(PaperKind v);
  int PaperWidth() const { return FPaperWidth; }
  int PaperHeight() const { return FPaperHeight; }
  void SetPaperSize(int width, int height);
  void SetPaperSizeOrientation(int width, int height, PrinterOrientation orientation);
  PaperPreviewOptions& PaperView() { return FPaperViewOptions; }
  void SetPrintableAreaColor(QColor c);
  bool ShowPrintableArea() const { return FShowPrintableArea; }
  void SetShowPrintableArea(bool v);
  std::string PrintJobTitle;
  bool UsePrinterOptions = false;
  ZoomMode ZoomState() const { return FZoomState; }
  void SetZoomState(ZoomMode v);
  int Zoom() const { return FZoom; }
  void SetZoom(int v);
  int ZoomMin() const { return FZoomMin; }
  int ZoomMax() const { return FZoomMax; }
  int ZoomStep = 10;
  bool ZoomSavePos = true;

  // Creating pages.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  // The page being made: recorded, or on the printer while printing
  // directly; null outside them (and when the printer could not start).
  QPainter* Canvas() { return FDirectJob ? &FDirectJob->Painter() : FCanvas.get(); }

  // Pages (numbers from 1).
  PreviewState State() const { return FState; }
  // While printing directly the pages printed so far, else the kept pages.
  int TotalPages() const { return FDirectPrinting ? FDirectPages : FPages.Count(); }
  int StoredPages() const { return FPages.Count(); }
  int CurrentPage() const { return FCurrentPage; }
  void GotoPage(int pageNo);
  const QPicture* Pages(int pageNo);
  bool DeletePage(int pageNo);
  bool MovePage(int curPage, int newPage);
  void Clear();

  // Printing, on the printer set with SetPrinter (or one of the preview's own);
  // a job the printer does not take throws EPrintPreviewError.
  void SetPrinter(QPrinter* printer);
  QPrinter& Printer();
  bool PrinterInstalled() const { return true; }  // PDF output is always there
  void PrintAll();
  void PrintPages(int fromPage, int toPage);
  void PrintPageList(const IntegerList& pages);
  void SetPrinterOptions();
  void GetPrinterOptions();
  void SyncPageSetup(PageSetupData& dialog);
  void ApplyPageSetup(const PageSetupData& dialog, QRect& pageRect);
  std::string GetPaperDescription();

  // Paper.
  QRect PageBounds() const { return QRect(0, 0, FPaperWidth, FPaperHeight); }
  QRect PrintableAreaRect();

  // Files; loading throws EPreviewLoadError, both EPrintPreviewError.
  void LoadFromStream(QIODevice& stream);
  void SaveToStream(QIODevice& stream);
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  // Units.
  int ConvertX(int value, MeasureUnit in, MeasureUnit out) const;
  int ConvertY(int value, MeasureUnit in, MeasureUnit out) const;
  QPoint ScreenToUnits(int cx, int cy) const;
  // Draws the image into rect (page units) on the page being recorded; the
  // rectangle it took.
  QRect DrawGraphicFitted(const QRect& rect, const QImage& graphic, bool proportional,
                          bool shrinkOnly, bool center);

  // Drawing a page into rect of any painter (screen, image, printer).
  void DrawPageImage(int pageNo, QPainter& canvas, const QRect& rect, bool grayscale);

  // The paper at 100 % in screen pixels.
  QSize LogicalExtent() const { return FLogicalExtent; }
  PaperPreview* PaperViewControl() { return FPaper; }
  void UpdateZoomEx(int x = -1, int y = -1);
  void ZoomToRect(const QRect& rect);  // page pixels at 100 %
  // Part of the page in view, in page pixels at 100 % (for the thumbnails).
  QRect VisiblePageRect() const;
  bool CanScroll() const;

  void RegisterThumbnailView(PageThumbnails* view);
  void UnregisterThumbnailView(PageThumbnails* view);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  MetafileList FPages;
  PaperPreview* FPaper = nullptr;
  PaperPreviewOptions FPaperViewOptions;
  PreviewState FState = psReady;
  int FCurrentPage = 0;
  std::unique_ptr<QPicture> FPage;
  std::unique_ptr<QPainter> FCanvas;
  std::unique_ptr<PrintJob> FDirectJob;  // the job while printing directly
  int FPageCounter = 0;
  bool FDirectPrint = false;
  bool FDirectPrinting = false;
  int FDirectPages = 0;
  int FReferenceDpiX = 0, FReferenceDpiY = 0;  // the printer's with DirectPrint, else 0
  QSize FLogicalExtent;
  GrayscaleOptions FGrayscale = 0;
  int FGrayBrightness = 0, FGrayContrast = 0;
  MeasureUnit FUnits = mmHiMetric;
  PrinterOrientation FOrientation = poPortrait;
  PaperKind FPaperType = pA4;
  int FPaperWidth = 0, FPaperHeight = 0;
  QColor FPrintableAreaColor = Qt::gray;
  bool FShowPrintableArea = false;
  ZoomMode FZoomState = zsZoomToFit;
  int FZoom = 100, FZoomMin = 10, FZoomMax = 1000, FLastZoom = 0;
  std::unique_ptr<QPrinter> FOwnPrinter;
  QPrinter* FPrinter = nullptr;
  std::string FFormName, FSizeText;
  std::vector<QPointer<PageThumbnails>> FThumbnails;
  QPoint FGrabStart;
  bool FGrabbing = false;
  int FWheelDelta = 0;
  bool FAnnotation = false, FBackground = false;
  std::unique_ptr<QPicture> FAnnotationPage, FBackgroundPage;

  void SetState(PreviewState s);
  // Drops the page being recorded and returns to idle (after a failure).
  void AbortDoc();
  void UpdateAnnotation(int pageNo);
  void UpdateBackground(int pageNo);
  void UpdateOverlays();
  std::unique_ptr<QPicture> RecordOverlay(int pageNo,
                                          const std::function<void(int, QPainter&)>& draw);
  void DrawInPageUnits(QPainter& canvas, const QRect& rect, int pageNo,
                       const std::function<void(int, QPainter&)>& draw);
  int ReferenceDpiX() const;
  int ReferenceDpiY() const;
  void UpdateExtends();
  void PaperChanged();
  void ApplyPaperTable();
  void StartPage();
  void ClosePage();
  void BeginDirectDoc();
  void NewDirectPage();
  void EndDirectDoc();
  void SetPageCanvasMapping(QPainter& canvas, const QPaintDevice& device);
  void SetCanvasFont(QPainter& canvas);
  int ScreenDpiX() const;
  int ScreenDpiY() const;
  void PagesChanged(int start, int end);
  void PageChanged(int index);
  void PaintPage(QPainter& canvas, const QRect& pageRect);
  void DrawPrintableArea(QPainter& canvas, const QRect& pageRect);
  void PrintPage(int pageNo, QPainter& canvas, const QRect& rect);
  void DrawPageOnPrinter(int pageNo, QPainter& canvas, const QRect& rect);
  SheetGeometry SheetFrame() const;
  void ZoomChanged();
  void ThumbnailsRebuild();
  void ThumbnailsRange(int start, int end);
  void ThumbnailsCurrent();
  void ThumbnailsGrayscale();
  void ScrollLines(QScrollBar* bar, int lines);
};
