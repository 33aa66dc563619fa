// The print window: turns the compare view into preview pages (a header of its
// own, the body from the main window's page callback), shows them with page
// thumbnails, and offers page and printer setup, printing, zoom, grayscale,
// page deletion, copying a page and ".ppv" page files.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPrinter>
#include <array>
#include <functional>
#include <string>

#include "printing/PageSetup.h"
#include "printing/PrintPageFunc.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolBar;
class QToolButton;
class PagePreview;
class PageThumbnails;

// The orientation chosen in the last print window of this run.
extern bool PrintLandscape;

// The largest thumbnail zoom, as the settings keep it.
inline constexpr int kMaxThumbnailZoom = 100;

class PrintWindow : public QDialog {
  Q_OBJECT
 public:
  explicit PrintWindow(QWidget* parent = nullptr);
  ~PrintWindow() override;

  std::string TitleLeft, TitleRight;
  int LineCount = 0;
  QRect PageRect;  // body of a page in 0.1 mm
  PrintPageFunc OnPrintPage;
  int ScrollBarWidth = 0;

  PagePreview* PrintPreview = nullptr;
  PageThumbnails* ThumbnailPreview = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction *OpenButton, *SaveButton, *PageSetupButton, *PrinterSetupButton, *PrintableAreaButton,
      *PrintButton, *ZoomOutButton, *ZoomButton, *ZoomInButton, *GrayscaleButton, *FirstPageButton,
      *PriorPageButton, *NextPageButton, *LastPageButton;
  QWidget* GrayscaleOptionsPanel = nullptr;
  QSlider *Brightness, *Contrast;
  QPushButton* GrayscaleResetButton;
  QStatusBar* StatusBar = nullptr;
  std::array<QLabel*, 5> Panels{};
  QMenu *ZoomPopupMenu, *ThumbViewerPopupMenu, *PagePopupMenu;
  QAction *ZoomActualSize, *ZoomPageWidth, *ZoomPageHeight, *ZoomWholePage;
  QAction *ReduceThumbnailSizeMenuItem, *EnlargeThumbnailSizeMenuItem, *PrintSelectedPagesAction,
      *DeleteThisPageAction, *DeleteAllMenuItem, *PrintThisPageAction, *DeleteCurrent, *CopyCurrent;
  PageSetupData PageSetupDialog;
  QPrinter Printer{QPrinter::HighResolution};

  void SetupPage(bool Landscape);
  // Creates all pages and shows the window modally unless it is shown already.
  void PrintDocument(const std::string& titleLeft, const std::string& titleRight, int lineCount);
  // Draws one page (header and body) on the preview's page; the next row.
  int DrawPage(int FirstLine);
  QString PanelText(int index) const;

  // The commands behind the buttons, after their dialogs.
  void CreatePages();
  void PrintAllPages();
  bool LoadPagesFromFile(const std::string& path);
  bool SavePagesToFile(const std::string& path);
  void ResizeThumbnailStrip(int zoom);

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool FBusyCursor = false;
  bool FStripBar = false;  // the strip's width includes its scroll bar
  QElapsedTimer FPumpClock;
  // A close asked for while pages are made: the making stops at its next
  // page and closes the window once it has unwound.
  bool FCloseAsked = false;

  void BuildToolBar();
  void BuildMenus();
  void BuildGrayscalePanel();
  void BuildStatusBar();
  void WirePreview();
  void PreviewNewPage();
  void PreviewChange();
  void PreviewStateChange();
  void PreviewZoomChange();
  void PageSetupToPrinter();
  void PageSetupFromPrinter();
  void CmdZoomCycle();
  void CmdPageSetup();
  void CmdPrinterSetup();
  void CmdPrint();
  // What the print dialog is run for: setting the printer up (nothing is
  // printed: no Print button, no page range), printing the pages (a range of
  // them may be chosen), or printing pages picked in the window.
  enum class PrintDialogUse { Setup, Pages, PickedPages };
  // The print dialog; false when cancelled. The paper stays unless the user
  // chose another one there. askedFor receives the file the dialog itself
  // asked about replacing (left as it is when it asked about none).
  bool RunPrintDialog(PrintDialogUse use, QString* askedFor = nullptr);
  // A job into an existing file asks first, unless the dialog asked about
  // that file (askedFor); false when the user said no.
  bool MayReplaceTarget(const QString& askedFor);
  // The print dialog for a job, then MayReplaceTarget.
  bool ChooseJobTarget(PrintDialogUse use);
  // True when the printer may take a job at once: it is a printer, or the
  // file it writes was asked for (and its overwriting confirmed) just now
  // and the pages still fit the paper.
  bool PrintTargetChosen();
  // The printer's paper into the preview; false when the pages were made
  // anew for another paper.
  bool TakePrinterPaper();
  void PrintCurrentPage();
  void PrintSelectedPages();
  void CmdOpen();
  void CmdSave();
  void CmdGrayscale();
  void CmdGoTo(int page);
  void CmdDeleteSelected();
  void CmdDeleteCurrent();
  void CmdCopyCurrent();
  // Runs a job that may fail with an exception and shows the failure.
  void Guarded(const std::function<void()>& job);
};
