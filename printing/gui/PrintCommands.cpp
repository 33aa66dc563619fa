// The print window's commands.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>

#include "foundation/desktop/Notifier.h"
#include "printing/PreviewErrors.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PageThumbnails.h"
#include "printing/gui/PrintWindow.h"

namespace {
const char kFilter[] = "Print Preview Files (*.ppv);;All Files (*)";
}

void PrintWindow::CmdZoomCycle() {
  switch (ZoomCycleFor(PrintPreview->ZoomState(), PrintPreview->Zoom()).Next) {
    case ziActualSize:
      PrintPreview->SetZoom(100);
      break;
    case ziPageWidth:
      PrintPreview->SetZoomState(zsZoomToWidth);
      break;
    case ziPageHeight:
      PrintPreview->SetZoomState(zsZoomToHeight);
      break;
    case ziWholePage:
      PrintPreview->SetZoomState(zsZoomToFit);
      break;
    case ziNone:
      break;
  }
}

void PrintWindow::PageSetupToPrinter() {
  const PageSetupData& d = PageSetupDialog;
  const bool landscape = d.PageWidth > d.PageHeight;
  const double w = std::min(d.PageWidth, d.PageHeight) / 100.0;
  const double h = std::max(d.PageWidth, d.PageHeight) / 100.0;
  const QPageLayout layout(
      QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
      QMarginsF(d.MarginLeft / 100.0, d.MarginTop / 100.0, d.MarginRight / 100.0,
                d.MarginBottom / 100.0),
      QPageLayout::Millimeter);
  Printer.setPageLayout(layout);
}

void PrintWindow::PageSetupFromPrinter() {
  const QPageLayout layout = Printer.pageLayout();
  const QRectF full = layout.fullRect(QPageLayout::Millimeter);
  const QMarginsF m = layout.margins(QPageLayout::Millimeter);
  PageSetupDialog.PageWidth = static_cast<int>(std::lround(full.width() * 100));
  PageSetupDialog.PageHeight = static_cast<int>(std::lround(full.height() * 100));
  PageSetupDialog.MarginLeft = static_cast<int>(std::lround(m.left() * 100));
  PageSetupDialog.MarginTop = static_cast<int>(std::lround(m.top() * 100));
  PageSetupDialog.MarginRight = static_cast<int>(std::lround(m.right() * 100));
  PageSetupDialog.MarginBottom = static_cast<int>(std::lround(m.bottom() * 100));
}

void PrintWindow::CmdPageSetup() {
  RaiseToMinimumMargins(PageSetupDialog);
  PageSetupToPrinter();
  QPageSetupDialog dlg(&Printer, this);
  if (dlg.exec() != QDialog::Accepted) return;
  PageSetupFromPrinter();
  RaiseToMinimumMargins(PageSetupDialog);
  CreatePages();
  ResizeThumbnailStrip(ThumbnailPreview->Zoom());
}

namespace {

// Qt's dialog shows its page range whatever its options say, opening on
// "Pages from 1 to 1": the range is offered, opening on all pages, only
// where the job prints it; elsewhere it is hidden when the dialog shows.
void SetUpPageRange(QPrintDialog& dlg, bool offered, int pages) {
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, offered);
  dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
  const int last = std::max(1, pages);
  dlg.setMinMax(1, last);
  dlg.setFromTo(1, last);
  dlg.setPrintRange(QAbstractPrintDialog::AllPages);
}

// Setting the printer up prints nothing: its button says so.
void NoPrintButton(QPrintDialog& dlg) {
  if (auto* box = dlg.findChild<QDialogButtonBox*>())
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText("OK");
}

// The paper in whole millimetres, as paper sizes are matched.
QSize PaperMillimetres(const PagePreview& p) {
  return {WholeMillimetres(p.PaperWidth(), p.Units(), 96),
          WholeMillimetres(p.PaperHeight(), p.Units(), 96)};
}

// Notes, while the print dialog runs, whether the printer's properties (where
// the paper is chosen) were opened and what the dialog's own boxes said.
class PrintDialogWatch : public QObject {
 public:
  explicit PrintDialogWatch(bool hideRange) : HideRange_(hideRange) {
    qApp->installEventFilter(this);
  }
  ~PrintDialogWatch() override { qApp->removeEventFilter(this); }
  PrintDialogWatch(const PrintDialogWatch&) = delete;
  PrintDialogWatch& operator=(const PrintDialogWatch&) = delete;
  bool PaperChoiceOpened = false;
  QStringList BoxTexts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (watched->inherits("QPrintPropertiesDialog")) PaperChoiceOpened = true;
    if (auto* box = qobject_cast<QMessageBox*>(watched)) BoxTexts << box->text();
    if (auto* dlg = qobject_cast<QPrintDialog*>(watched); dlg && HideRange_)
      if (auto* range = dlg->findChild<QWidget*>("gbPrintRange")) range->hide();
    return false;
  }

 private:
  bool HideRange_;
};

}  // namespace

bool PrintWindow::RunPrintDialog(PrintDialogUse use, QString* askedFor) {
  const QPageLayout before = Printer.pageLayout();
  QPrintDialog dlg(&Printer, this);
  SetUpPageRange(dlg, use == PrintDialogUse::Pages, PrintPreview->TotalPages());
  if (use == PrintDialogUse::Setup) {
    dlg.setWindowTitle("Printer Setup");
    NoPrintButton(dlg);
  }
  PrintDialogWatch watch(use != PrintDialogUse::Pages);
  if (dlg.exec() != QDialog::Accepted) return false;
  // Qt's dialog hands the printer its own default paper unless the user
  // opened the properties where the paper is chosen: a custom paper would
  // otherwise print as that default.
  if (!watch.PaperChoiceOpened) Printer.setPageLayout(before);
  // Its Print button asks before an existing file is replaced; the answer
  // was yes, as the dialog was accepted.
  const QString file = Printer.outputFileName();
  if (askedFor && !file.isEmpty())
    for (const QString& text : watch.BoxTexts)
      if (text.contains(file)) *askedFor = file;
  return true;
}

bool PrintWindow::MayReplaceTarget(const QString& askedFor) {
  // Qt's dialog asks only when its own button accepts it: the question is
  // asked here unless the dialog asked it for this very file.
  const QString file = Printer.outputFileName();
  if (Printer.outputFormat() != QPrinter::PdfFormat || !QFileInfo::exists(file)) return true;
  if (file == askedFor) return true;
  return QMessageBox::question(
             this, "Tarvik", file + " already exists.\nDo you want to replace it?",
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool PrintWindow::PrintTargetChosen() {
  // A file (no printer is installed, or one was chosen before) is asked for
  // anew, so no job writes over a file without a question. Pages made anew
  // for another paper chosen there are other pages than the ones picked:
  // nothing is printed then.
  if (Printer.outputFormat() != QPrinter::PdfFormat) return true;
  return ChooseJobTarget(PrintDialogUse::PickedPages) && TakePrinterPaper();
}

bool PrintWindow::ChooseJobTarget(PrintDialogUse use) {
  QString askedFor;
  return RunPrintDialog(use, &askedFor) && MayReplaceTarget(askedFor);
}

bool PrintWindow::TakePrinterPaper() {
  const PrinterOrientation before = PrintPreview->Orientation();
  const QSize paperBefore = PaperMillimetres(*PrintPreview);
  PrintPreview->GetPrinterOptions();
  PrintPreview->SyncPageSetup(PageSetupDialog);
  // Pages made for another paper would print stretched onto the new one; the
  // printer's sizes may round the same paper by a millimetre.
  const QSize d = PaperMillimetres(*PrintPreview) - paperBefore;
  const bool otherPaper = std::abs(d.width()) > 1 || std::abs(d.height()) > 1;
  if (PrintPreview->Orientation() == before && !otherPaper) return true;
  CreatePages();
  ResizeThumbnailStrip(ThumbnailPreview->Zoom());
  return false;
}

void PrintWindow::CmdPrinterSetup() {
  if (!RunPrintDialog(PrintDialogUse::Setup)) return;
  PrintPreview->GetPrinterOptions();
  PrintPreview->SyncPageSetup(PageSetupDialog);
  CreatePages();
  ResizeThumbnailStrip(ThumbnailPreview->Zoom());
}

void PrintWindow::CmdPrint() {
  PrintPreview->SetPrinterOptions();
  if (!ChooseJobTarget(PrintDialogUse::Pages)) return;
  TakePrinterPaper();
  if (Printer.printRange() != QPrinter::PageRange) {
    PrintAllPages();
    return;
  }
  const int from = Printer.fromPage();
  const int to = Printer.toPage();
  Guarded([this, from, to] { PrintPreview->PrintPages(from, to); });
}

void PrintWindow::PrintCurrentPage() {
  if (PrintPreview->State() != psReady) return;
  PrintPreview->SetPrinterOptions();
  if (!PrintTargetChosen()) return;
  Guarded([this] {
    PrintPreview->PrintPages(PrintPreview->CurrentPage(), PrintPreview->CurrentPage());
  });
}

void PrintWindow::PrintSelectedPages() {
  if (PrintPreview->State() != psReady) return;
  PrintPreview->SetPrinterOptions();
  if (!PrintTargetChosen()) return;
  Guarded([this] { ThumbnailPreview->PrintSelected(); });
}

void PrintWindow::Guarded(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    NotifyMessage(MessageKind::Error, "Tarvik", e.what());
  }
}

void PrintWindow::PrintAllPages() {
  Guarded([this] { PrintPreview->PrintAll(); });
}

void PrintWindow::CmdOpen() {
  QFileDialog dlg(this, "Load From File", QString(), kFilter);
  dlg.setDefaultSuffix("ppv");
  dlg.setFileMode(QFileDialog::ExistingFile);
  if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
    LoadPagesFromFile(dlg.selectedFiles().first().toStdString());
}

void PrintWindow::CmdSave() {
  QFileDialog dlg(this, "Save To File", QString(), kFilter);
  dlg.setDefaultSuffix("ppv");
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
    SavePagesToFile(dlg.selectedFiles().first().toStdString());
}

bool PrintWindow::LoadPagesFromFile(const std::string& path) {
  try {
    PrintPreview->LoadFromFile(path);
  } catch (const EPrintPreviewError& e) {
    NotifyMessage(MessageKind::Error, "Tarvik", e.what());
    return false;
  }
  Panels[2]->setText(QString::fromStdString(PrintPreview->GetPaperDescription()));
  Panels[3]->setText(PrintPreview->Orientation() == poLandscape ? "Landscape" : "Portrait");
  ResizeThumbnailStrip(ThumbnailPreview->Zoom());
  return true;
}

bool PrintWindow::SavePagesToFile(const std::string& path) {
  try {
    PrintPreview->SaveToFile(path);
  } catch (const EPrintPreviewError& e) {
    NotifyMessage(MessageKind::Error, "Tarvik", e.what());
    return false;
  }
  return true;
}

void PrintWindow::CmdGrayscale() {
  setUpdatesEnabled(false);
  if (PrintPreview->Grayscale() != 0) {
    PrintPreview->SetGrayscale(0);
    GrayscaleButton->setChecked(false);
    GrayscaleOptionsPanel->hide();
  } else {
    GrayscaleButton->setChecked(true);
    GrayscaleOptionsPanel->setPalette(ThumbnailPreview->palette());
    GrayscaleOptionsPanel->setBackgroundRole(QPalette::Base);
    GrayscaleOptionsPanel->show();
    PrintPreview->SetGrayscale(gsPreview | gsPrint);
  }
  setUpdatesEnabled(true);
  update();
}

void PrintWindow::CmdGoTo(int page) {
  ThumbnailPreview->clearSelection();
  PrintPreview->GotoPage(page);
}

void PrintWindow::CmdDeleteSelected() {
  ThumbnailPreview->DeleteSelected();
  PrintPreview->SetShowPrintableArea(!PrintPreview->ShowPrintableArea());
  PrintPreview->SetShowPrintableArea(!PrintPreview->ShowPrintableArea());
}

void PrintWindow::CmdDeleteCurrent() {
  // "Delete this page" deletes the page shown, selected in the strip or not.
  ThumbnailPreview->clearSelection();
  PrintPreview->DeletePage(PrintPreview->CurrentPage());
  PrintPreview->PaperViewControl()->InvalidateAll();
}

void PrintWindow::CmdCopyCurrent() {
  const int page = PrintPreview->CurrentPage();
  if (page < 1) return;
  QImage img(PrintPreview->LogicalExtent(), QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    PrintPreview->DrawPageImage(page, p, img.rect(), false);
  }
  QGuiApplication::clipboard()->setImage(img);
}
