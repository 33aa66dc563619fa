// One print job on the window's printer. A printer that writes a PDF file
// gets the pages through a PDF writer on a file beside the target, which
// replaces the target only once the whole job is written: a failed write (a
// full disk) leaves the old file as it was and is reported, and the printer
// itself is never begun, so a job that cannot start leaves it usable. A real
// printer takes the job itself. The copies and their order are the caller's
// (JobPageOrder): the printer is asked for one copy in its own order.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <QRect>
#include <memory>
#include <string>

class QPdfWriter;
class QSaveFile;

class PrintJob {
 public:
  explicit PrintJob(QPrinter& printer);
  ~PrintJob();  // an unfinished job is dropped; the printer's copies come back
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // False when the job cannot start; Error() tells why when it is known.
  bool Begin();
  QPainter& Painter() { return Painter_; }
  QPaintDevice& Device();
  // The whole paper in device pixels.
  QRect PaperRect() const;
  void NewPage();
  // Drops the job: nothing is printed, a PDF target stays as it was.
  void Abort();
  // False when the job was not written whole (Error() tells why).
  bool Finish();
  const std::string& Error() const { return Error_; }

 private:
  bool ToFile() const { return Printer_.outputFormat() == QPrinter::PdfFormat; }
  bool BeginFile();
  QPrinter& Printer_;
  int Copies_;
  QPrinter::PageOrder Order_;
  std::unique_ptr<QSaveFile> File_;
  std::unique_ptr<QPdfWriter> Pdf_;
  QPainter Painter_;
  std::string Error_;
};
