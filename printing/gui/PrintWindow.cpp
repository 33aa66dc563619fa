/*
 * Builds the print preview dialog: a PagePreview in the middle, a PageThumbnails strip on the
 * left, an icon toolbar, zoom and right-click menus, a hidden grayscale slider panel and a
 * five-panel status bar. The constructor creates the widgets, lays them out, wires the preview's
 * callbacks and sizes the strip from the saved settings. Toolbar and menu actions forward to the
 * Cmd methods or to PagePreview setters. A close requested while pages are being created is only
 * recorded in FCloseAsked; otherwise reject stores the window geometry, zoom and orientation in
 * Settings and clears the preview.
 */
#include "printing/gui/PrintWindow.h"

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

#include "foundation/settings/Settings.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PageThumbnails.h"
#include "printing/gui/PrintIcons.h"

// Set on every completed reject from the preview's orientation at that moment.
bool PrintLandscape = true;

namespace {

// The caption becomes the action's text and the hint its tooltip; with the icon-only style the
// tooltip is what names the button.
QAction* AddButton(QToolBar* bar, const char* caption, const char* hint, PrintGlyph glyph) {
  QAction* a = bar->addAction(PrintGlyphIcon(glyph), QString::fromUtf8(caption));
  a->setToolTip(QString::fromUtf8(hint));
  return a;
}

}  // namespace

PrintWindow::PrintWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Tarvik - PrintPreview & Print");
  setFont(QFont("Tahoma"));
  resize(805, 634);

  // Parented to the dialog, so Qt deletes it with the window; the same holds for every widget and
  // menu made below.
  PrintPreview = new PagePreview(this);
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
  // Points at the window's own Printer member, which lives exactly as long as the preview's
  // parent.
  PrintPreview->SetPrinter(&Printer);

  ThumbnailPreview = new PageThumbnails(this);
  QPalette pal = ThumbnailPreview->palette();
  pal.setColor(QPalette::Base, QColor(192, 220, 192));
  ThumbnailPreview->setPalette(pal);
  ThumbnailPreview->MarkerColor = QColor(128, 0, 128);
  ThumbnailPreview->PaperView().SetBorderWidth(0);
  ThumbnailPreview->SetPrintPreview(PrintPreview);

  // BuildMenus attaches the zoom menu to ZoomButton and asks the toolbar for its button, so the
  // toolbar must be built first.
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

  // Must follow the Build calls: WirePreview ends by running PreviewStateChange and
  // PreviewZoomChange, which touch the buttons, zoom items and panels.
  WirePreview();

  // Window creation.
  LineCount = 0;
  PrintPreview->SetGrayscale(0);
  PrintPreview->SyncPageSetup(PageSetupDialog);
  ThumbnailPreview->SetMultiSelect(true);
  // The width the strip adds for its vertical scroll bar when one appears.
  ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  ResizeThumbnailStrip(Settings.PreviewThumbnailZoom + 1);
  ThumbnailPreview->SetZoom(Settings.PreviewThumbnailZoom);
  // The strip makes room for its scroll bar when the bar comes (often only
  // once the window shows and the thumbnails are laid out) and gives it back
  // when the bar goes, so the thumbnails never scroll sideways.
  connect(ThumbnailPreview->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int, int max) {
            // Resizes only when the bar's presence flips compared with the last sizing; a maximum
            // going from 0 to 120 widens the strip, while 120 to 200 changes nothing.
            if ((max > 0) != FStripBar) ResizeThumbnailStrip(ThumbnailPreview->Zoom());
          });
}

PrintWindow::~PrintWindow() {
  // PreviewStateChange pushes an override cursor while busy; popping it here keeps a window
  // destroyed mid-job from leaving the whole application with a busy cursor.
  if (FBusyCursor) QApplication::restoreOverrideCursor();
}

void PrintWindow::BuildToolBar() {
  ToolBar = new QToolBar(this);
  // Pictures, not captions: with captions the page buttons fall into the
  // bar's overflow at the window's usual width. The hints name each button.
  ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Matches the icons' 24-unit drawing square, so the 1× pixmap is shown unscaled.
  ToolBar->setIconSize(QSize(24, 24));
  OpenButton = AddButton(ToolBar, "Open", " Load pages from file ... ", PrintGlyph::Open);
  SaveButton = AddButton(ToolBar, "Save", " Save all pages to file ... ", PrintGlyph::Save);
  ToolBar->addSeparator();
  PageSetupButton = AddButton(ToolBar, "Page Setup", " Page setup ... ", PrintGlyph::PageSetup);
  PrinterSetupButton =
      AddButton(ToolBar, "Printer Setup", " Printer setup ... ", PrintGlyph::PrinterSetup);
  PrintableAreaButton = AddButton(ToolBar, "Printable Area", " Show printer's printable area ",
                                  PrintGlyph::PrintableArea);
  // The handler toggles the preview from the preview's own state, not from this check.
  PrintableAreaButton->setCheckable(true);
  PrintButton = AddButton(ToolBar, "Print", " Print all pages ... ", PrintGlyph::Print);
  ToolBar->addSeparator();
  ZoomOutButton = AddButton(ToolBar, "Zoom Out", " Decrease zoom ", PrintGlyph::ZoomOut);
  ZoomButton = AddButton(ToolBar, "Zoom", " Change zoom ", PrintGlyph::Zoom);
  ZoomInButton = AddButton(ToolBar, "Zoom In", " Increase zoom ", PrintGlyph::ZoomIn);
  GrayscaleButton =
      AddButton(ToolBar, "Grayscale", " Toggle grayscale mode on/off ", PrintGlyph::Grayscale);
  GrayscaleButton->setCheckable(true);
  ToolBar->addSeparator();
  FirstPageButton = AddButton(ToolBar, "First Page", " Go to first page ", PrintGlyph::FirstPage);
  PriorPageButton =
      AddButton(ToolBar, "Prior Page", " Go to previous page ", PrintGlyph::PriorPage);
  NextPageButton = AddButton(ToolBar, "Next Page", " Go to next page ", PrintGlyph::NextPage);
  LastPageButton = AddButton(ToolBar, "Last Page", " Go to last page ", PrintGlyph::LastPage);

  connect(OpenButton, &QAction::triggered, this, [this] { CmdOpen(); });
  connect(SaveButton, &QAction::triggered, this, [this] { CmdSave(); });
  connect(PageSetupButton, &QAction::triggered, this, [this] { CmdPageSetup(); });
  connect(PrinterSetupButton, &QAction::triggered, this, [this] { CmdPrinterSetup(); });
  connect(PrintableAreaButton, &QAction::triggered, this,
          [this] { PrintPreview->SetShowPrintableArea(!PrintPreview->ShowPrintableArea()); });
  connect(PrintButton, &QAction::triggered, this, [this] { CmdPrint(); });
  // PreviewZoomChange disables Zoom Out at ZoomMin and Zoom In at ZoomMax.
  connect(ZoomOutButton, &QAction::triggered, this,
          [this] { PrintPreview->SetZoom(PrintPreview->Zoom() - PrintPreview->ZoomStep); });
  connect(ZoomInButton, &QAction::triggered, this,
          [this] { PrintPreview->SetZoom(PrintPreview->Zoom() + PrintPreview->ZoomStep); });
  connect(ZoomButton, &QAction::triggered, this, [this] { CmdZoomCycle(); });
  connect(GrayscaleButton, &QAction::triggered, this, [this] { CmdGrayscale(); });
  connect(FirstPageButton, &QAction::triggered, this, [this] { CmdGoTo(1); });
  // PreviewChange enables First and Prior only when the current page is above 1, and Next and Last
  // only when pages follow, so these buttons pass CmdGoTo a page from 1 to TotalPages.
  connect(PriorPageButton, &QAction::triggered, this,
          [this] { CmdGoTo(PrintPreview->CurrentPage() - 1); });
  connect(NextPageButton, &QAction::triggered, this,
          [this] { CmdGoTo(PrintPreview->CurrentPage() + 1); });
  connect(LastPageButton, &QAction::triggered, this,
          [this] { CmdGoTo(PrintPreview->TotalPages()); });
}

void PrintWindow::BuildMenus() {
  ZoomPopupMenu = new QMenu(this);
  // Checkable but not in an action group: only the loop in PreviewZoomChange keeps exactly one
  // item checked.
  auto radio = [this](const char* text, PrintGlyph glyph) {
    QAction* a = ZoomPopupMenu->addAction(PrintGlyphIcon(glyph), text);
    a->setCheckable(true);
    return a;
  };
  // Their pictures show on the zoom button too, for the state it goes to next.
  ZoomActualSize = radio("Actual Size", PrintGlyph::ActualSize);
  ZoomPageWidth = radio("Page Width", PrintGlyph::PageWidth);
  ZoomPageHeight = radio("Page Height", PrintGlyph::PageHeight);
  ZoomWholePage = radio("Whole Page", PrintGlyph::WholePage);
  // A click toggles the item's check; the checks are set again from the
  // preview, also when the state it picks is the one already on.
  const auto zoomItem = [this](QAction* item, std::function<void()> apply) {
    connect(item, &QAction::triggered, this, [this, apply] {
      apply();
      PreviewZoomChange();
    });
  };
  // Actual size is a plain 100 % zoom rather than a zoom state; the other three pick a fitting
  // state.
  zoomItem(ZoomActualSize, [this] { PrintPreview->SetZoom(100); });
  zoomItem(ZoomPageWidth, [this] { PrintPreview->SetZoomState(zsZoomToWidth); });
  zoomItem(ZoomPageHeight, [this] { PrintPreview->SetZoomState(zsZoomToHeight); });
  zoomItem(ZoomWholePage, [this] { PrintPreview->SetZoomState(zsZoomToFit); });
  ZoomButton->setMenu(ZoomPopupMenu);
  // widgetForAction yields the tool button made for ZoomButton; MenuButtonPopup makes its main
  // part run CmdZoomCycle and its arrow open the menu.
  if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(ZoomButton)))
    b->setPopupMode(QToolButton::MenuButtonPopup);

  ThumbViewerPopupMenu = new QMenu(this);
  ReduceThumbnailSizeMenuItem = ThumbViewerPopupMenu->addAction("Reduce Thumbnail Size");
  EnlargeThumbnailSizeMenuItem = ThumbViewerPopupMenu->addAction("Enlarge Thumbnail Size");
  ThumbViewerPopupMenu->addSeparator();
  PrintSelectedPagesAction = ThumbViewerPopupMenu->addAction("Print selected page(s)");
  ThumbViewerPopupMenu->addSeparator();
  DeleteThisPageAction = ThumbViewerPopupMenu->addAction("Delete the selected page(s)");
  DeleteAllMenuItem = ThumbViewerPopupMenu->addAction("Delete all pages");
  ThumbnailPreview->SetPopupMenu(ThumbViewerPopupMenu);

  PagePopupMenu = new QMenu(this);
  PrintThisPageAction = PagePopupMenu->addAction("Print this page");
  PagePopupMenu->addSeparator();
  DeleteCurrent = PagePopupMenu->addAction("Delete this page");
  PagePopupMenu->addSeparator();
  CopyCurrent = PagePopupMenu->addAction("Copy to clipboard");
  PrintPreview->PaperView().SetPopupMenu(PagePopupMenu);

  connect(ReduceThumbnailSizeMenuItem, &QAction::triggered, this, [this] {
    ThumbnailPreview->SetZoom(ThumbnailPreview->Zoom() - 1);
    ResizeThumbnailStrip(ThumbnailPreview->Zoom());
  });
  connect(EnlargeThumbnailSizeMenuItem, &QAction::triggered, this, [this] {
    // The settings keep no larger thumbnail zoom: the next window would not
    // come back with it.
    if (ThumbnailPreview->Zoom() >= kMaxThumbnailZoom) return;
    // Widened before the thumbnails grow, and on Reduce narrowed only after they shrink, so the
    // thumbnails are never wider than the strip.
    ResizeThumbnailStrip(ThumbnailPreview->Zoom() + 1);
    ThumbnailPreview->SetZoom(ThumbnailPreview->Zoom() + 1);
  });
  connect(PrintSelectedPagesAction, &QAction::triggered, this, [this] { PrintSelectedPages(); });
  connect(PrintThisPageAction, &QAction::triggered, this, [this] { PrintCurrentPage(); });
  connect(DeleteThisPageAction, &QAction::triggered, this, [this] { CmdDeleteSelected(); });
  connect(DeleteCurrent, &QAction::triggered, this, [this] { CmdDeleteCurrent(); });
  connect(DeleteAllMenuItem, &QAction::triggered, this, [this] {
    // Not while pages are made: the document would lose its first pages.
    if (PrintPreview->State() == psReady) PrintPreview->Clear();
  });
  connect(CopyCurrent, &QAction::triggered, this, [this] { CmdCopyCurrent(); });
}

void PrintWindow::BuildGrayscalePanel() {
  GrayscaleOptionsPanel = new QWidget(this);
  GrayscaleOptionsPanel->setAutoFillBackground(true);
  auto* l = new QHBoxLayout(GrayscaleOptionsPanel);
  auto slider = [this] {
    auto* s = new QSlider(Qt::Horizontal, GrayscaleOptionsPanel);
    // Both sliders span -100 to 100, with 0 as the neutral value that Reset restores.
    s->setRange(-100, 100);
    s->setPageStep(10);
    s->setTickInterval(10);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
  };
  Brightness = slider();
  Contrast = slider();
  GrayscaleResetButton = new QPushButton("Reset", GrayscaleOptionsPanel);
  l->addWidget(new QLabel("Brightness:", GrayscaleOptionsPanel));
  l->addWidget(Brightness, 1);
  l->addWidget(new QLabel("Contrast:", GrayscaleOptionsPanel));
  l->addWidget(Contrast, 1);
  l->addWidget(GrayscaleResetButton);
  GrayscaleOptionsPanel->hide();
  connect(Brightness, &QSlider::valueChanged, this,
          [this](int v) { PrintPreview->SetGrayBrightness(v); });
  connect(Contrast, &QSlider::valueChanged, this,
          [this](int v) { PrintPreview->SetGrayContrast(v); });
  connect(GrayscaleResetButton, &QPushButton::clicked, this, [this] {
    // setValue emits valueChanged only for a changed value, so resetting goes through the same
    // slots and reaches the preview once per slider.
    Brightness->setValue(0);
    Contrast->setValue(0);
  });
}

void PrintWindow::BuildStatusBar() {
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  // Panels 0 to 3 are fixed widths for the page count, zoom, paper and orientation; panel 4, the
  // activity text, stretches and keeps at least 50 pixels.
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

QString PrintWindow::PanelText(int index) const { return Panels.at(index)->text(); }

void PrintWindow::ResizeThumbnailStrip(int zoom) {
  // From the range, not the bar's visibility: the window may not be shown yet.
  const bool vbar = ThumbnailPreview->verticalScrollBar()->maximum() > 0;
  // Records the bar presence this width was computed for; the rangeChanged handler compares
  // against it.
  FStripBar = vbar;
  ThumbnailPreview->setFixedWidth(
      ThumbnailStripWidth(PrintPreview->LogicalExtent().width(), zoom, vbar, ScrollBarWidth));
}

void PrintWindow::reject() {
  // Esc and window closing both arrive here; while pages are being created, CreatePages calls
  // reject again once its loop stops.
  if (PrintPreview->State() == psCreating) {
    FCloseAsked = true;  // the page under way still draws on this window
    return;
  }
  // The settings are read before Clear, while the preview still holds the window's last zoom state
  // and orientation.
  const QRect g = geometry();
  Settings.PrintWindowLeft = g.left();
  Settings.PrintWindowTop = g.top();
  Settings.PrintWindowWidth = g.width();
  Settings.PrintWindowHeight = g.height();
  Settings.PreviewThumbnailZoom = ThumbnailPreview->Zoom();
  Settings.PreviewZoomState = PrintPreview->ZoomState();
  PrintLandscape = PrintPreview->Orientation() == poLandscape;
  PrintPreview->Clear();
  QDialog::reject();
}

void PrintWindow::closeEvent(QCloseEvent* event) {
  if (PrintPreview->State() == psCreating) {
    FCloseAsked = true;  // closed by the making once its page is done
    // The window stays open until CreatePages finishes its current page and then rejects it.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
