/*
 * Runs one job on a QPrinter: either on the printer itself or, when PDF output is chosen, on a
 * QPdfWriter that writes into a QSaveFile. The constructor records the printer's copy count and
 * page order. Begin sets one copy, first page first, on the printer route, and the destructor
 * aborts anything unfinished and restores both values. Callers call Begin, draw with Painter on
 * Device, call NewPage between pages, then Finish or Abort. Pdf_ being set selects the file route
 * in Device, PaperRect and NewPage.
 */
#include "printing/gui/PrintJob.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>

PrintJob::PrintJob(QPrinter& printer)
    : Printer_(printer), Copies_(printer.copyCount()), Order_(printer.pageOrder()) {}

PrintJob::~PrintJob() {
  Abort();
  Printer_.setCopyCount(Copies_);
  Printer_.setPageOrder(Order_);
}

bool PrintJob::Begin() {
  if (ToFile()) return BeginFile();
  Printer_.setCopyCount(1);
  Printer_.setPageOrder(QPrinter::FirstPageFirst);
  return Painter_.begin(&Printer_);
}

bool PrintJob::BeginFile() {
  const QString name = Printer_.outputFileName();
  if (name.isEmpty()) {
    Error_ = "No file was chosen.";
    return false;
  }
  File_ = std::make_unique<QSaveFile>(name);
  if (!File_->open(QIODevice::WriteOnly)) {
    Error_ = File_->errorString().toStdString();
    // Dropped so that Abort and Finish see no file route.
    File_.reset();
    return false;
  }
  Pdf_ = std::make_unique<QPdfWriter>(File_.get());
  Pdf_->setResolution(Printer_.resolution());
  Pdf_->setTitle(Printer_.docName());
  Pdf_->setCreator(Printer_.creator());
  // The whole paper: the painter's origin at its corner, as on the printer.
  QPageLayout layout = Printer_.pageLayout();
  layout.setMinimumMargins(QMarginsF());
  layout.setMargins(QMarginsF());
  Pdf_->setPageLayout(layout);
  if (Painter_.begin(Pdf_.get())) return true;
  // Abort ends the painter if active, cancels the save file and drops both writer and file, so the
  // target file is untouched.
  Abort();
  return false;
}

QPaintDevice& PrintJob::Device() {
  if (Pdf_) return *Pdf_;
  return Printer_;
}

QRect PrintJob::PaperRect() const {
  if (Pdf_) return Pdf_->pageLayout().fullRectPixels(Pdf_->resolution());
  return Printer_.paperRect(QPrinter::DevicePixel).toRect();
}

void PrintJob::NewPage() {
  if (Pdf_)
    Pdf_->newPage();
  else
    Printer_.newPage();
}

void PrintJob::Abort() {
  if (File_) {
    // The painter is ended while the writer it paints on still exists; the writer is reset only
    // afterwards.
    if (Painter_.isActive()) Painter_.end();
    File_->cancelWriting();
    Pdf_.reset();
    File_.reset();
    return;
  }
  if (Painter_.isActive()) {
    // The printer job is aborted before the painter ends, so ending it does not send the job.
    Printer_.abort();
    Painter_.end();
  }
}

bool PrintJob::Finish() {
  if (!Painter_.isActive()) return false;
  bool ok = Painter_.end();
  if (!File_) return ok;
  Pdf_.reset();
  // A write that failed in the file's buffer shows in its flush, which a
  // commit alone may miss.
  ok = ok && File_->flush() && File_->error() == QFileDevice::NoError;
  // On failure the save file is cancelled, leaving the old target in place, and its error text
  // becomes Error().
  if (ok) ok = File_->commit();  // the target is replaced only now
  if (!ok) {
    Error_ = File_->errorString().toStdString();
    File_->cancelWriting();
  }
  File_.reset();
  return ok;
}
