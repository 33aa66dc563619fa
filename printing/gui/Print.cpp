/*
 * Builds the print window: a page preview beside a strip of thumbnails, with a tool bar, a
 * grayscale panel that can be hidden, and a five-panel status bar stacked around them. The
 * constructor creates the preview and the strip first, because the tool bar, the menus and the
 * panels connect to both, and it sizes the strip from the stored thumbnail zoom. The strip's width
 * tracks its vertical scroll bar through FStripBar, which ResizeThumbnailStrip records and the
 * range handler compares. Closing is refused while pages are being made; otherwise the window's
 * placement, zooms and orientation go to the settings, and then the pages are cleared.
 */
#include "printing/gui/Print.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/Settings.h"
#include "printing/gui/Preview.h"
#include "printing/gui/PrintIcons.h"
#include "printing/gui/Thumbnails.h"

// Written when the window closes, from the preview's orientation.
bool PrintLandscape = true;

namespace {

// Adds a tool bar action with the glyph as its icon; the caption and the hint are read as UTF-8.
QAction* AddButton(QToolBar* bar, const char* caption, const char* hint, TPrintGlyph glyph) {
  QAction* a = bar->addAction(PrintGlyphIcon(glyph), QString::fromUtf8(caption));
  a->setToolTip(QString::fromUtf8(hint));
  return a;
}

}  // namespace

TF_Print::TF_Print(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Tarvik - PrintPreview & Print");
  setFont(QFont("Tahoma"));
  resize(805, 634);

  PrintPreview = new TPrintPreview(this);
  PrintPreview->setFrameShape(QFrame::NoFrame);
  PrintPreview->setFont(QFont("Courier New", 8));
  PrintPreview->SetCacheSize(100);
  PrintPreview->SetUnits(mmLoMetric);
  PrintPreview->SetOrientation(poLandscape);
  PrintPreview->PaperView().SetBorderColor(QColor(166, 202, 240));
  PrintPreview->PaperView().SetBorderWidth(3);
  PrintPreview->SetPrintableAreaColor(Qt::red);
  PrintPreview->PrintJobTitle = "Tarvik";
  PrintPreview->PDFDocumentInfo.Creator = "Tarvik";
  PrintPreview->SetPrinter(&Printer);

  ThumbnailPreview = new TThumbnailPreview(this);
  QPalette pal = ThumbnailPreview->palette();
  pal.setColor(QPalette::Base, QColor(192, 220, 192));
  ThumbnailPreview->setPalette(pal);
  ThumbnailPreview->MarkerColor = QColor(128, 0, 128);
  ThumbnailPreview->PaperView().SetBorderWidth(0);
  ThumbnailPreview->SetPrintPreview(PrintPreview);

  // Order matters: BuildMenus hangs the zoom menu on btnZoom and asks ToolBar for that button's
  // widget, so the tool bar must exist first, and the layout below needs all four parts.
  BuildToolBar();
  BuildMenus();
  BuildGrayscalePanel();
  BuildStatusBar();

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(ThumbnailPreview);
  body->addWidget(PrintPreview, 1);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(ToolBar);
  main->addWidget(GrayscaleOptionsPanel);
  main->addLayout(body, 1);
  main->addWidget(StatusBar);

  WirePreview();

  // Window creation.
  LineCount = 0;
  PrintPreview->SetGrayscale(0);
  PrintPreview->SyncPageSetup(PageSetupDialog);
  ThumbnailPreview->SetMultiSelect(true);
  // The room the strip sets aside for its vertical scroll bar when it has one.
  ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The strip is sized for one zoom step above the stored zoom before the thumbnails take the
  // stored zoom, just as the Enlarge item widens the strip before it zooms.
  ResizeThumbnailStrip(Settings.PRTPZoom + 1);
  ThumbnailPreview->SetZoom(Settings.PRTPZoom);
  // The strip makes room for its scroll bar when the bar comes (often only
  // once the window shows and the thumbnails are laid out) and gives it back
  // when the bar goes, so the thumbnails never scroll sideways.
  connect(ThumbnailPreview->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int, int max) {
            // Resizes only when the bar's presence disagrees with FStripBar; a range that only
            // grows, say from 40 to 300, leaves the width as it is.
            if ((max > 0) != FStripBar) ResizeThumbnailStrip(ThumbnailPreview->Zoom());
          });
}

TF_Print::~TF_Print() {
  // FBusyCursor marks an application-wide override cursor that is still in place; it is popped
  // here so it does not outlive the window.
  if (FBusyCursor) QApplication::restoreOverrideCursor();
}

void TF_Print::BuildToolBar() {
  ToolBar = new QToolBar(this);
  // Pictures, not captions: with captions the page buttons fall into the
  // bar's overflow at the window's usual width. The hints name each button.
  ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar->setIconSize(QSize(24, 24));
  btnOpen = AddButton(ToolBar, "Open", " Load pages from file ... ", TPrintGlyph::Open);
  btnSave = AddButton(ToolBar, "Save", " Save all pages to file ... ", TPrintGlyph::Save);
  ToolBar->addSeparator();
  btnPageSetup = AddButton(ToolBar, "Page Setup", " Page setup ... ", TPrintGlyph::PageSetup);
  btnPrinterSetup =
      AddButton(ToolBar, "Printer Setup", " Printer setup ... ", TPrintGlyph::PrinterSetup);
  btnPrintableArea = AddButton(ToolBar, "Printable Area", " Show printer's printable area ",
                               TPrintGlyph::PrintableArea);
  btnPrintableArea->setCheckable(true);
  btnPrint = AddButton(ToolBar, "Print", " Print all pages ... ", TPrintGlyph::Print);
  ToolBar->addSeparator();
  btnZoomOut = AddButton(ToolBar, "Zoom Out", " Decrease zoom ", TPrintGlyph::ZoomOut);
  btnZoom = AddButton(ToolBar, "Zoom", " Change zoom ", TPrintGlyph::Zoom);
  btnZoomIn = AddButton(ToolBar, "Zoom In", " Increase zoom ", TPrintGlyph::ZoomIn);
  btnGrayscale =
      AddButton(ToolBar, "Grayscale", " Toggle grayscale mode on/off ", TPrintGlyph::Grayscale);
  btnGrayscale->setCheckable(true);
  ToolBar->addSeparator();
  btnFirstPage = AddButton(ToolBar, "First Page", " Go to first page ", TPrintGlyph::FirstPage);
  btnPriorPage = AddButton(ToolBar, "Prior Page", " Go to previous page ", TPrintGlyph::PriorPage);
  btnNextPage = AddButton(ToolBar, "Next Page", " Go to next page ", TPrintGlyph::NextPage);
  btnLastPage = AddButton(ToolBar, "Last Page", " Go to last page ", TPrintGlyph::LastPage);

  connect(btnOpen, &QAction::triggered, this, [this] { CmdOpen(); });
  connect(btnSave, &QAction::triggered, this, [this] { CmdSave(); });
  connect(btnPageSetup, &QAction::triggered, this, [this] { CmdPageSetup(); });
  connect(btnPrinterSetup, &QAction::triggered, this, [this] { CmdPrinterSetup(); });
  // The action's check state is not read: the handler flips the preview's own flag.
  connect(btnPrintableArea, &QAction::triggered, this,
          [this] { PrintPreview->SetShowPrintableArea(!PrintPreview->ShowPrintableArea()); });
  connect(btnPrint, &QAction::triggered, this, [this] { CmdPrint(); });
  // Zoom Out and Zoom In move by the preview's ZoomStep from its current zoom.
  connect(btnZoomOut, &QAction::triggered, this,
          [this] { PrintPreview->SetZoom(PrintPreview->Zoom() - PrintPreview->ZoomStep); });
  connect(btnZoomIn, &QAction::triggered, this,
          [this] { PrintPreview->SetZoom(PrintPreview->Zoom() + PrintPreview->ZoomStep); });
  connect(btnZoom, &QAction::triggered, this, [this] { CmdZoomCycle(); });
  connect(btnGrayscale, &QAction::triggered, this, [this] { CmdGrayscale(); });
  connect(btnFirstPage, &QAction::triggered, this, [this] { CmdGoTo(1); });
  connect(btnPriorPage, &QAction::triggered, this,
          [this] { CmdGoTo(PrintPreview->CurrentPage() - 1); });
  connect(btnNextPage, &QAction::triggered, this,
          [this] { CmdGoTo(PrintPreview->CurrentPage() + 1); });
  connect(btnLastPage, &QAction::triggered, this, [this] { CmdGoTo(PrintPreview->TotalPages()); });
}

void TF_Print::BuildMenus() {
  ZoomPopupMenu = new QMenu(this);
  // The items are checkable but not grouped, so checking one unchecks none of the others.
  auto radio = [this](const char* text, TPrintGlyph glyph) {
    QAction* a = ZoomPopupMenu->addAction(PrintGlyphIcon(glyph), text);
    a->setCheckable(true);
    return a;
  };
  // Their pictures show on the zoom button too, for the state it goes to next.
  ZoomActualSize = radio("Actual Size", TPrintGlyph::ActualSize);
  ZoomPageWidth = radio("Page Width", TPrintGlyph::PageWidth);
  ZoomPageHeight = radio("Page Height", TPrintGlyph::PageHeight);
  ZoomWholePage = radio("Whole Page", TPrintGlyph::WholePage);
  // A click toggles the item's check; the checks are set again from the
  // preview, also when the state it picks is the one already on.
  const auto zoomItem = [this](QAction* item, std::function<void()> apply) {
    // PreviewZoomChange runs after the zoom is applied, so the checks it sets follow the new state
    // and not the toggle made by the click.
    connect(item, &QAction::triggered, this, [this, apply] {
      apply();
      PreviewZoomChange();
    });
  };
  zoomItem(ZoomActualSize, [this] { PrintPreview->SetZoom(100); });
  zoomItem(ZoomPageWidth, [this] { PrintPreview->SetZoomState(zsZoomToWidth); });
  zoomItem(ZoomPageHeight, [this] { PrintPreview->SetZoomState(zsZoomToHeight); });
  zoomItem(ZoomWholePage, [this] { PrintPreview->SetZoomState(zsZoomToFit); });
  btnZoom->setMenu(ZoomPopupMenu);
  // With MenuButtonPopup, a click on the button runs CmdZoomCycle and only the arrow opens the
  // menu; if the bar gives back no tool button, the mode stays as it is.
  if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(btnZoom)))
    b->setPopupMode(QToolButton::MenuButtonPopup);

  ThumbViewerPopupMenu = new QMenu(this);
  ReduceThumbnailSizeMenuItem = ThumbViewerPopupMenu->addAction("Reduce Thumbnail Size");
  EnlargeThumbnailSizeMenuItem = ThumbViewerPopupMenu->addAction("Enlarge Thumbnail Size");
  ThumbViewerPopupMenu->addSeparator();
  Printselectedpages1 = ThumbViewerPopupMenu->addAction("Print selected page(s)");
  ThumbViewerPopupMenu->addSeparator();
  Deletethispage1 = ThumbViewerPopupMenu->addAction("Delete the selected page(s)");
  DeleteAllMenuItem = ThumbViewerPopupMenu->addAction("Delete all pages");
  ThumbnailPreview->SetPopupMenu(ThumbViewerPopupMenu);

  PagePopupMenu = new QMenu(this);
  Printthispage1 = PagePopupMenu->addAction("Print this page");
  PagePopupMenu->addSeparator();
  DeleteCurrent = PagePopupMenu->addAction("Delete this page");
  PagePopupMenu->addSeparator();
  CopyCurrent = PagePopupMenu->addAction("Copy to clipboard");
  PrintPreview->PaperView().SetPopupMenu(PagePopupMenu);

  // Zoom() is read again after the change, so the strip's width matches whatever zoom the
  // thumbnails ended up with.
  connect(ReduceThumbnailSizeMenuItem, &QAction::triggered, this, [this] {
    ThumbnailPreview->SetZoom(ThumbnailPreview->Zoom() - 1);
    ResizeThumbnailStrip(ThumbnailPreview->Zoom());
  });
  connect(EnlargeThumbnailSizeMenuItem, &QAction::triggered, this, [this] {
    // The settings keep no larger thumbnail zoom: the next window would not
    // come back with it.
    if (ThumbnailPreview->Zoom() >= kMaxThumbnailZoom) return;
    // The strip widens before the thumbnails grow; the Reduce item does the reverse, shrinking the
    // thumbnails first and then narrowing the strip.
    ResizeThumbnailStrip(ThumbnailPreview->Zoom() + 1);
    ThumbnailPreview->SetZoom(ThumbnailPreview->Zoom() + 1);
  });
  connect(Printselectedpages1, &QAction::triggered, this, [this] { PrintSelectedPages(); });
  connect(Printthispage1, &QAction::triggered, this, [this] { PrintCurrentPage(); });
  connect(Deletethispage1, &QAction::triggered, this, [this] { CmdDeleteSelected(); });
  connect(DeleteCurrent, &QAction::triggered, this, [this] { CmdDeleteCurrent(); });
  connect(DeleteAllMenuItem, &QAction::triggered, this, [this] {
    // Not while pages are made: the document would lose its first pages.
    if (PrintPreview->State() == psReady) PrintPreview->Clear();
  });
  connect(CopyCurrent, &QAction::triggered, this, [this] { CmdCopyCurrent(); });
}

void TF_Print::BuildGrayscalePanel() {
  GrayscaleOptionsPanel = new QWidget(this);
  GrayscaleOptionsPanel->setAutoFillBackground(true);
  auto* l = new QHBoxLayout(GrayscaleOptionsPanel);
  // Both sliders run from -100 to 100 with a tick every 10; 0 is the value Reset returns them to.
  auto slider = [this] {
    auto* s = new QSlider(Qt::Horizontal, GrayscaleOptionsPanel);
    s->setRange(-100, 100);
    s->setPageStep(10);
    s->setTickInterval(10);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
  };
  Brightness = slider();
  Contrast = slider();
  btnGrayReset = new QPushButton("Reset", GrayscaleOptionsPanel);
  l->addWidget(new QLabel("Brightness:", GrayscaleOptionsPanel));
  l->addWidget(Brightness, 1);
  l->addWidget(new QLabel("Contrast:", GrayscaleOptionsPanel));
  l->addWidget(Contrast, 1);
  l->addWidget(btnGrayReset);
  // Starts hidden, so it takes no room in the layout.
  GrayscaleOptionsPanel->hide();
  connect(Brightness, &QSlider::valueChanged, this,
          [this](int v) { PrintPreview->SetGrayBrightness(v); });
  connect(Contrast, &QSlider::valueChanged, this,
          [this](int v) { PrintPreview->SetGrayContrast(v); });
  connect(btnGrayReset, &QPushButton::clicked, this, [this] {
    // setValue emits valueChanged only on a real change, so a slider already at 0 sends nothing to
    // the preview.
    Brightness->setValue(0);
    Contrast->setValue(0);
  });
}

void TF_Print::BuildStatusBar() {
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  // The first four panels get fixed widths and centred text; the fifth takes the rest of the bar
  // with a stretch of 1, and is never narrower than 50.
  const int widths[5] = {150, 80, 200, 120, 50};
  for (int i = 0; i < 5; ++i) {
    Panels[i] = new QLabel(StatusBar);
    if (i < 4) {
      Panels[i]->setFixedWidth(widths[i]);
      Panels[i]->setAlignment(Qt::AlignCenter);
      StatusBar->addWidget(Panels[i]);
    } else {
      Panels[i]->setMinimumWidth(widths[i]);
      StatusBar->addWidget(Panels[i], 1);
    }
  }
}

// Reads through at(), so the index is checked; 0 to 4 are the panels built in BuildStatusBar.
QString TF_Print::PanelText(int index) const { return Panels.at(index)->text(); }

void TF_Print::ResizeThumbnailStrip(int zoom) {
  // From the range, not the bar's visibility: the window may not be shown yet.
  const bool vbar = ThumbnailPreview->verticalScrollBar()->maximum() > 0;
  // Kept for the range handler in the constructor, which resizes the strip again only when this
  // value changes.
  FStripBar = vbar;
  // The width comes from the page's logical width, the zoom and, when vbar is set, ScrollBarWidth;
  // setFixedWidth keeps the layout from stretching the strip.
  ThumbnailPreview->setFixedWidth(
      ThumbnailStripWidth(PrintPreview->LogicalExtent().width(), zoom, vbar, ScrollBarWidth));
}

void TF_Print::reject() {
  if (PrintPreview->State() == psCreating) return;  // no closing while pages are made
  // The placement and both zooms are kept for the next window; the orientation goes to
  // PrintLandscape, outside the settings.
  const QRect g = geometry();
  Settings.APL = g.left();
  Settings.APT = g.top();
  Settings.APW = g.width();
  Settings.APH = g.height();
  Settings.PRTPZoom = ThumbnailPreview->Zoom();
  Settings.PRPPZoomState = PrintPreview->ZoomState();
  PrintLandscape = PrintPreview->Orientation() == poLandscape;
  // The pages are cleared before the dialog goes, so the preview holds none once it is closed.
  PrintPreview->Clear();
  QDialog::reject();
}

void TF_Print::closeEvent(QCloseEvent* event) {
  // Refused here while pages are being made; in any other case QDialog's handler calls reject(),
  // so closing from the window frame also saves the settings.
  if (PrintPreview->State() == psCreating) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
