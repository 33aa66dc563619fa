/*
 * Holds the preview's document state: the paper in FUnits, its 100 % screen extent, the pages kept
 * as QPictures in FPages, the screen overlays, and the registered thumbnail views, which are told
 * of every change. BeginDoc, NewPage and EndDoc run in that order. Each NewPage closes the
 * previous picture into FPages and opens a fresh one, and any failure returns to psReady through
 * AbortDoc. Changes in FPages come back through PagesChanged and PageChanged, which move the
 * current page, show or hide the sheet and refresh the thumbnails. Paper changes end in
 * PaperChanged, which recomputes the extent and the zoom.
 */
#include "printing/gui/PagePreview.h"

#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "printing/PreviewErrors.h"
#include "printing/gui/PageThumbnails.h"

namespace {

// Returns the preview to idle however the block is left.
class StateGuard {
 public:
  explicit StateGuard(std::function<void()> done) : done_(std::move(done)) {}
  ~StateGuard() { done_(); }
  // Copying is deleted so that one scope runs its callback exactly once.
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;

 private:
  std::function<void()> done_;
};

}  // namespace

PagePreview::PagePreview(QWidget* parent) : QScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // With resizing off, the sheet keeps the size the zoom gives it instead of being stretched to
  // the viewport.
  setWidgetResizable(false);
  setAlignment(Qt::AlignCenter);
  setFont(QFont("Arial", 8));
  FPaper = new PaperPreview;
  // The sheet delegates its page drawing back to PaintPage through this callback.
  FPaper->OnPaint = [this](QPainter& canvas, const QRect& r) { PaintPage(canvas, r); };
  FPaper->installEventFilter(this);
  setWidget(FPaper);
  // The sheet stays hidden while no page exists; PagesChanged shows it for the first page and
  // hides it again when the last one goes.
  FPaper->hide();
  // Every option change is copied onto the sheet; only kind 2 also recomputes the zoom and sheet
  // size.
  FPaperViewOptions.OnChange = [this](int kind) {
    FPaperViewOptions.AssignTo(*FPaper);
    if (kind == 2) UpdateZoomEx();
  };
  FPaperViewOptions.AssignTo(*FPaper);
  FPages.OnMultipleChange = [this](MetafileList&, int s, int e) { PagesChanged(s, e); };
  FPages.OnSingleChange = [this](MetafileList&, int i) { PageChanged(i); };
  // Fills the paper size from the table for the default paper type and orientation, before
  // UpdateExtends needs it.
  ApplyPaperTable();
  UpdateExtends();
}

PagePreview::~PagePreview() {
  if (FDirectPrinting) AbortDoc();  // the painter must end before the printer goes
  // Each live thumbnail view is detached. Entries whose view was already destroyed are null
  // through QPointer and are skipped.
  for (auto& t : FThumbnails)
    if (t) t->SetPrintPreview(nullptr);
}

void PagePreview::SetState(PreviewState s) {
  // OnStateChange fires only on a real change, so repeating the same state stays silent.
  if (s == FState) return;
  FState = s;
  if (OnStateChange) OnStateChange();
}

// Clamped to at least 1 because the MulDiv scalings divide by these values.
int PagePreview::ScreenDpiX() const { return std::max(1, FPaper->logicalDpiX()); }
int PagePreview::ScreenDpiY() const { return std::max(1, FPaper->logicalDpiY()); }
int PagePreview::ReferenceDpiX() const {
  // A positive reference DPI exists only when a printer's resolution was taken; 0 falls back to
  // the screen.
  return FReferenceDpiX > 0 ? FReferenceDpiX : ScreenDpiX();
}
int PagePreview::ReferenceDpiY() const {
  return FReferenceDpiY > 0 ? FReferenceDpiY : ScreenDpiY();
}

void PagePreview::SetDirectPrint(bool v) {
  if (v == FDirectPrint) return;
  FDirectPrint = v;
  // The printer's DPI becomes the reference only while direct printing is on. Otherwise both are
  // 0, meaning the screen.
  FReferenceDpiX = v && PrinterInstalled() ? Printer().logicalDpiX() : 0;
  FReferenceDpiY = v && PrinterInstalled() ? Printer().logicalDpiY() : 0;
  UpdateExtends();
}

void PagePreview::SetPrinter(QPrinter* printer) {
  FPrinter = printer;
  // With DirectPrint on, a new printer brings its own resolution, so the screen extent is
  // recomputed.
  if (FDirectPrint) {
    FReferenceDpiX = Printer().logicalDpiX();
    FReferenceDpiY = Printer().logicalDpiY();
    UpdateExtends();
  }
}

int PagePreview::ConvertX(int value, MeasureUnit in, MeasureUnit out) const {
  return ConvertUnits(value, ReferenceDpiX(), in, out);
}
int PagePreview::ConvertY(int value, MeasureUnit in, MeasureUnit out) const {
  return ConvertUnits(value, ReferenceDpiY(), in, out);
}

QPoint PagePreview::ScreenToUnits(int cx, int cy) const {
  // Screen pixels are first rescaled to reference pixels, then converted to FUnits. Example: with
  // a 96-DPI screen and a 600-DPI reference, 96 screen pixels become 600 reference pixels, one
  // inch in FUnits.
  return QPoint(ConvertX(MulDiv(cx, ReferenceDpiX(), ScreenDpiX()), mmPixel, FUnits),
                ConvertY(MulDiv(cy, ReferenceDpiY(), ScreenDpiY()), mmPixel, FUnits));
}

void PagePreview::UpdateExtends() {
  // Paper in pixels of the reference device, then in screen pixels at 100 %.
  const int w = ConvertX(FPaperWidth, FUnits, mmPixel);
  const int h = ConvertY(FPaperHeight, FUnits, mmPixel);
  // Example: a 210 mm wide paper at a 600-DPI reference is about 4961 reference pixels, which on a
  // 96-DPI screen gives about 794. The max(1) keeps the extent non-empty for the zoom arithmetic.
  FLogicalExtent = QSize(std::max(1, MulDiv(w, ScreenDpiX(), ReferenceDpiX())),
                         std::max(1, MulDiv(h, ScreenDpiY(), ReferenceDpiY())));
}

// ---- paper ----

void PagePreview::ApplyPaperTable() {
  const PaperDimensions& row = PaperSizeOf(FPaperType);
  // The table row has its own units and portrait order, so it is converted into FUnits and swapped
  // for landscape.
  int w = ConvertX(row.Width, row.Units, FUnits);
  int h = ConvertY(row.Height, row.Units, FUnits);
  if (FOrientation == poLandscape) std::swap(w, h);
  FPaperWidth = std::max(1, w);
  FPaperHeight = std::max(1, h);
}

void PagePreview::PaperChanged() {
  // Both are cached descriptions built by GetPaperDescription; clearing them makes the next call
  // describe the new paper.
  FFormName.clear();
  FSizeText.clear();
  UpdateExtends();
  UpdateZoomEx();
  if (OnPaperChange) OnPaperChange();
}

void PagePreview::SetPaperType(PaperKind v) {
  // The call is ignored while pages are being made, printed, loaded or saved, and for out-of-range
  // kinds. For pCustom the current width and height stay.
  if (FState != psReady || v == FPaperType || v < 0 || v >= kPaperTypeCount) return;
  FPaperType = v;
  if (v != pCustom) ApplyPaperTable();
  PaperChanged();
}

void PagePreview::SetPaperSize(int width, int height) {
  if (FState != psReady) return;
  SetPaperSizeOrientation(width, height, FOrientation);
}

void PagePreview::SetPaperSizeOrientation(int width, int height, PrinterOrientation o) {
  // There is no state check here: BeginDoc reaches this through GetPrinterOptions after entering
  // psCreating.
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == FPaperWidth && height == FPaperHeight && o == FOrientation) return;
  FPaperWidth = width;
  FPaperHeight = height;
  FOrientation = o;
  // For landscape the height is passed first, so the lookup sees the sides in portrait order.
  FPaperType = o == poLandscape ? FindPaperType(height, width, FUnits, ReferenceDpiX())
                                : FindPaperType(width, height, FUnits, ReferenceDpiX());
  PaperChanged();
}

void PagePreview::SetOrientation(PrinterOrientation v) {
  if (FState != psReady || v == FOrientation) return;
  FOrientation = v;
  // Only the sides swap; the paper type is kept.
  std::swap(FPaperWidth, FPaperHeight);
  PaperChanged();
}

void PagePreview::SetUnits(MeasureUnit v) {
  if (v == FUnits) return;
  const MeasureUnit old = FUnits;
  FUnits = v;
  // A table paper is taken afresh from the table in the new units. A custom one is converted from
  // the old units at the current reference DPI.
  if (FPaperType != pCustom) {
    ApplyPaperTable();
  } else {
    FPaperWidth = std::max(1, ConvertX(FPaperWidth, old, v));
    FPaperHeight = std::max(1, ConvertY(FPaperHeight, old, v));
  }
  UpdateExtends();
}

void PagePreview::SetGrayscale(GrayscaleOptions v) {
  // FGrayscale is a bit set of gsPreview and gsPrint. Any change repaints the page and the
  // thumbnails.
  if (v == FGrayscale) return;
  FGrayscale = v;
  FPaper->InvalidatePage();
  ThumbnailsGrayscale();
}

void PagePreview::SetGrayBrightness(int v) {
  // Clamped to -100..100; for example, 150 becomes 100. The repaint follows only while the screen
  // view is gray.
  v = std::clamp(v, -100, 100);
  if (v == FGrayBrightness) return;
  FGrayBrightness = v;
  if (FGrayscale & gsPreview) {
    FPaper->InvalidatePage();
    ThumbnailsGrayscale();
  }
}

void PagePreview::SetGrayContrast(int v) {
  v = std::clamp(v, -100, 100);
  if (v == FGrayContrast) return;
  FGrayContrast = v;
  if (FGrayscale & gsPreview) {
    FPaper->InvalidatePage();
    ThumbnailsGrayscale();
  }
}

void PagePreview::SetShowPrintableArea(bool v) {
  if (v == FShowPrintableArea) return;
  FShowPrintableArea = v;
  // FCurrentPage is 0 while no pages are kept. The sheet is then hidden, so there is nothing to
  // repaint.
  if (FCurrentPage > 0) FPaper->InvalidatePage();
}

void PagePreview::SetPrintableAreaColor(QColor c) {
  if (c == FPrintableAreaColor) return;
  FPrintableAreaColor = c;
  if (FShowPrintableArea && FCurrentPage > 0) FPaper->InvalidatePage();
}

// ---- overlays ----

std::unique_ptr<QPicture> PagePreview::RecordOverlay(
    int pageNo, const std::function<void(int, QPainter&)>& draw) {
  // Records the handler's drawing for one page into a fresh picture, using the page font. If the
  // painter cannot start on the picture, EPreviewOutOfMemory is thrown.
  auto pic = std::make_unique<QPicture>();
  QPainter p;
  if (!p.begin(pic.get())) throw EPreviewOutOfMemory();
  QFont f = font();
  // The widget font's point size, or 8 when it is set in pixels, is converted to a pixel size in
  // page units. Example: 8 pt in mmHiMetric is 8/72 inch, about 282 units.
  f.setPixelSize(
      std::max(1, ConvertUnits(f.pointSize() > 0 ? f.pointSize() : 8, 72, mmPoints, FUnits)));
  p.setFont(f);
  draw(pageNo, p);
  p.end();
  return pic;
}

void PagePreview::UpdateAnnotation(int pageNo) {
  // The old picture goes first, so the overlay is absent when the option is off, there is no
  // handler, or there is no page (0).
  FAnnotationPage.reset();
  if (FAnnotation && pageNo > 0 && OnAnnotation)
    FAnnotationPage = RecordOverlay(pageNo, OnAnnotation);
}

void PagePreview::UpdateBackground(int pageNo) {
  FBackgroundPage.reset();
  if (FBackground && pageNo > 0 && OnBackground)
    FBackgroundPage = RecordOverlay(pageNo, OnBackground);
}

// Called whenever the current page changes or its pages change, so both overlays always belong to
// FCurrentPage.
void PagePreview::UpdateOverlays() {
  UpdateBackground(FCurrentPage);
  UpdateAnnotation(FCurrentPage);
}

void PagePreview::SetAnnotation(bool v) {
  if (v == FAnnotation) return;
  FAnnotation = v;
  UpdateAnnotation(FCurrentPage);
  FPaper->InvalidatePage();
}

void PagePreview::SetBackground(bool v) {
  if (v == FBackground) return;
  FBackground = v;
  UpdateBackground(FCurrentPage);
  FPaper->InvalidatePage();
}

void PagePreview::DrawInPageUnits(QPainter& canvas, const QRect& rect, int pageNo,
                                  const std::function<void(int, QPainter&)>& draw) {
  // Scales page units onto rect, so a handler drawing to (FPaperWidth, FPaperHeight) reaches
  // rect's bottom-right corner. save/restore keeps the scaling from leaking into later drawing.
  if (!draw) return;
  canvas.save();
  canvas.translate(rect.topLeft());
  canvas.scale(double(rect.width()) / FPaperWidth, double(rect.height()) / FPaperHeight);
  draw(pageNo, canvas);
  canvas.restore();
}

// ---- recording ----

void PagePreview::StartPage() {
  FPage = std::make_unique<QPicture>();
  FCanvas = std::make_unique<QPainter>();
  // If the painter cannot start, both objects are dropped before the throw, so Canvas() returns
  // null.
  if (!FCanvas->begin(FPage.get())) {
    FCanvas.reset();
    FPage.reset();
    throw EPreviewOutOfMemory();
  }
  SetCanvasFont(*FCanvas);
  FCanvas->setBackground(Qt::white);
  // Transparent mode keeps text and patterns from filling their background white.
  FCanvas->setBackgroundMode(Qt::TransparentMode);
}

void PagePreview::SetCanvasFont(QPainter& canvas) {
  QFont f = font();
  const int points = f.pointSize() > 0 ? f.pointSize() : 8;
  // The same point-to-page-unit sizing as the overlays, so recorded text has its point size on
  // paper.
  f.setPixelSize(std::max(1, ConvertUnits(points, 72, mmPoints, FUnits)));
  canvas.setFont(f);
}

void PagePreview::ClosePage() {
  if (!FCanvas) return;
  FCanvas->end();
  FCanvas.reset();
  // The move empties FPage, and the picture is freed on return after being passed to FPages.Add.
  std::unique_ptr<QPicture> page = std::move(FPage);
  FPages.Add(*page);
}

void PagePreview::BeginDoc() {
  // Ignored outside psReady, so a document cannot start while another is being made, printed,
  // loaded or saved. With DirectPrint the pages go straight to the printer instead of being kept.
  if (FState != psReady) return;
  if (FDirectPrint) return BeginDirectDoc();
  Clear();
  SetState(psCreating);
  // This takes the paper from the printer before the extent is computed for the new pages.
  if (UsePrinterOptions) GetPrinterOptions();
  UpdateExtends();
  FPageCounter = 0;
  if (OnBeginDoc) OnBeginDoc();
  // The first page opens right after OnBeginDoc, so Canvas() is usable once BeginDoc returns.
  NewPage();
}

void PagePreview::NewPage() {
  if (FDirectPrinting) return NewDirectPage();
  if (FState != psCreating) return;
  try {
    // OnEndPage runs while the previous page's canvas is still open, so the handler can still draw
    // on it.
    if (FCanvas) {
      if (OnEndPage) OnEndPage();
      ClosePage();
    }
    StartPage();
  } catch (...) {
    AbortDoc();
    throw;
  }
  ++FPageCounter;
  if (OnNewPage) OnNewPage();
}

void PagePreview::AbortDoc() {
  // Each step tolerates an already reset member, so AbortDoc can run at any point of a failed or
  // finished document.
  FDirectJob.reset();  // an unfinished job is dropped
  if (FCanvas && FCanvas->isActive()) FCanvas->end();
  if (FDirectPrinting) Printer().setDocName(QString());
  FDirectPrinting = false;
  FCanvas.reset();
  FPage.reset();
  FPageCounter = 0;
  SetState(psReady);
}

void PagePreview::EndDoc() {
  if (FDirectPrinting) return EndDirectDoc();
  if (FState != psCreating) return;
  // AbortDoc runs on every exit. After ClosePage has stored the last page, it only resets the page
  // objects and returns to psReady. After a thrown handler, it also drops the unfinished page.
  StateGuard idle([this] { AbortDoc(); });
  if (OnEndPage) OnEndPage();
  FPageCounter = 0;
  ClosePage();
  if (OnEndDoc) OnEndDoc();
}

QRect PagePreview::DrawGraphicFitted(const QRect& rect, const QImage& graphic, bool proportional,
                                     bool shrinkOnly, bool center) {
  // The image's pixels are taken as screen pixels and converted to page units as its natural size.
  // With shrinkOnly, an image that already fits keeps that size.
  const QPoint natural = ScreenToUnits(graphic.width(), graphic.height());
  int w = natural.x(), h = natural.y();
  if (!(shrinkOnly && w <= rect.width() && h <= rect.height())) {
    if (proportional && w > 0 && h > 0) {
      // The 64-bit products compare the two aspect ratios without overflow. Example: a 1000x500
      // rect and a 400x400 image give 400000 <= 200000, false, so the height binds and the result
      // is 500x500.
      const bool byWidth =
          static_cast<long long>(rect.width()) * h <= static_cast<long long>(rect.height()) * w;
      const int nw = byWidth ? rect.width() : MulDiv(w, rect.height(), h);
      const int nh = byWidth ? MulDiv(h, rect.width(), w) : rect.height();
      w = nw;
      h = nh;
    } else {
      w = rect.width();
      h = rect.height();
    }
  }
  QRect dest(rect.left(), rect.top(), w, h);
  // Centring shifts by half the space left over on each axis.
  if (center) dest.translate((rect.width() - w) / 2, (rect.height() - h) / 2);
  // Without an open canvas nothing is drawn, but the fitted rectangle is still returned.
  if (QPainter* canvas = Canvas()) canvas->drawImage(dest, graphic);
  return dest;
}

// ---- pages ----

const QPicture* PagePreview::Pages(int pageNo) {
  // Numbers outside 1..StoredPages give null.
  if (pageNo < 1 || pageNo > StoredPages()) return nullptr;
  return &FPages.Metafiles(pageNo - 1);
}

void PagePreview::GotoPage(int pageNo) {
  if (StoredPages() == 0) return;
  // Clamped; for example, 0 goes to page 1, and 99 of 5 pages goes to page 5. A page that is
  // already current triggers no repaint or event.
  pageNo = std::clamp(pageNo, 1, StoredPages());
  if (pageNo == FCurrentPage) return;
  FCurrentPage = pageNo;
  UpdateOverlays();
  FPaper->InvalidatePage();
  ThumbnailsCurrent();
  if (OnChange) OnChange();
}

bool PagePreview::DeletePage(int pageNo) {
  if (FState != psReady || pageNo < 1 || pageNo > StoredPages()) return false;
  // Deleting a page before the current one shifts it down by one. Example: current 3, delete 2,
  // current becomes 2. Deleting the current last page moves to the new last page, which is 0 when
  // it was the only page.
  if (pageNo < FCurrentPage || (pageNo == FCurrentPage && pageNo == StoredPages())) --FCurrentPage;
  FPages.Delete(pageNo - 1);
  return true;
}

bool PagePreview::MovePage(int curPage, int newPage) {
  const int n = StoredPages();
  if (FState != psReady || curPage < 1 || curPage > n || newPage < 1 || newPage > n ||
      curPage == newPage)
    return false;
  // When the moved page is current, the view follows it to its new number.
  if (FCurrentPage == curPage) FCurrentPage = newPage;
  FPages.Move(curPage - 1, newPage - 1);
  return true;
}

void PagePreview::Clear() { FPages.Clear(); }

void PagePreview::PagesChanged(int start, int end) {
  // end < 0 with no pages left marks a clear: current page 0, sheet hidden, thumbnails emptied.
  if (end < 0 && StoredPages() == 0) {
    FCurrentPage = 0;
    UpdateOverlays();
    FPaper->hide();
    ThumbnailsRebuild();
    if (OnChange) OnChange();
    return;
  }
  // The first pages to arrive select page 1, show the sheet and size it by the zoom.
  if (FCurrentPage == 0) {
    FCurrentPage = 1;
    FPaper->show();
    UpdateZoomEx();
  }
  FCurrentPage = std::clamp(FCurrentPage, 1, StoredPages());
  // start and end are 0-based, hence FCurrentPage - 1. The overlays are rebuilt only when the
  // current page lies in the changed range.
  if (FCurrentPage - 1 >= start && FCurrentPage - 1 <= end) {
    UpdateOverlays();
    FPaper->InvalidatePage();
  }
  // A change starting at the first page rebuilds every thumbnail; later changes pass the 1-based
  // range.
  if (start == 0)
    ThumbnailsRebuild();
  else
    ThumbnailsRange(start, end);
  if (OnChange) OnChange();
}

void PagePreview::PageChanged(int index) {
  // index is 0-based; the sheet and the thumbnails work with the 1-based page.
  if (index + 1 == FCurrentPage) FPaper->InvalidatePage();
  for (auto& t : FThumbnails)
    if (t) t->PagesChanged(index + 1, index + 1);
  if (OnChange) OnChange();
}

// ---- page files ----

void PagePreview::SaveToStream(QIODevice& stream) {
  SetState(psSaving);
  // The guard restores psReady even when writing throws.
  StateGuard idle([this] { SetState(psReady); });
  // The paper is stored in mmHiMetric whatever FUnits is, so a file reads back correctly under
  // other units.
  const PaperHeader h{FOrientation, FPaperType, ConvertX(FPaperWidth, FUnits, mmHiMetric),
                      ConvertY(FPaperHeight, FUnits, mmHiMetric)};
  SavePageFile(stream, h, FPages);
}

void PagePreview::LoadFromStream(QIODevice& stream) {
  {
    SetState(psLoading);
    // The guard lives only in this inner block, so psReady is back before the zoom and thumbnails
    // are refreshed.
    StateGuard idle([this] { SetState(psReady); });
    PaperHeader h;
    if (!LoadPageFile(stream, h, FPages)) throw EPreviewLoadError();
    // The paper is taken only from a file that loaded whole.
    FOrientation = static_cast<PrinterOrientation>(h.Orientation);
    FPaperType = static_cast<PaperKind>(h.PaperType);
    // The max(1) keeps a zero or negative size in the file from producing an empty paper.
    FPaperWidth = std::max(1, ConvertX(h.Width, mmHiMetric, FUnits));
    FPaperHeight = std::max(1, ConvertY(h.Height, mmHiMetric, FUnits));
    FFormName.clear();
    FSizeText.clear();
    UpdateExtends();
  }
  UpdateZoomEx();
  ThumbnailsRebuild();
}

void PagePreview::LoadFromFile(const std::string& fileName) {
  QFile f(QString::fromStdString(fileName));
  // An unopenable file throws with Qt's reason appended.
  if (!f.open(QIODevice::ReadOnly))
    throw EPrintPreviewError("The file cannot be opened: " + f.errorString().toStdString());
  LoadFromStream(f);
}

void PagePreview::SaveToFile(const std::string& fileName) {
  SetState(psSaving);
  StateGuard idle([this] { SetState(psReady); });
  const PaperHeader h{FOrientation, FPaperType, ConvertX(FPaperWidth, FUnits, mmHiMetric),
                      ConvertY(FPaperHeight, FUnits, mmHiMetric)};
  SavePageFileAs(fileName, h, FPages);
}

// ---- thumbnail views ----

void PagePreview::RegisterThumbnailView(PageThumbnails* view) {
  // Duplicate registrations are ignored.
  if (std::find(FThumbnails.begin(), FThumbnails.end(), view) == FThumbnails.end())
    FThumbnails.emplace_back(view);
}

void PagePreview::UnregisterThumbnailView(PageThumbnails* view) {
  // Also drops every entry whose view has been destroyed, which QPointer turns null.
  std::erase_if(FThumbnails, [view](const QPointer<PageThumbnails>& p) { return !p || p == view; });
}

void PagePreview::ThumbnailsRebuild() {
  for (auto& t : FThumbnails)
    if (t) t->RebuildThumbnails();
}
void PagePreview::ThumbnailsRange(int start, int end) {
  for (auto& t : FThumbnails)
    if (t) t->PagesInsertedOrRemoved(start + 1, end + 1);
}
void PagePreview::ThumbnailsCurrent() {
  for (auto& t : FThumbnails)
    if (t) t->CurrentChanged();
}
void PagePreview::ThumbnailsGrayscale() {
  for (auto& t : FThumbnails)
    if (t) t->GrayscaleChanged();
}
