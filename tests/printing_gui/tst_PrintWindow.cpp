#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWheelEvent>
#include <QtTest>
#include <csignal>
#include <functional>

#include "QtTestMain.h"
#include "foundation/gui/ScreenNotifier.h"
#include "foundation/settings/Settings.h"
#include "printing/gui/PagePainting.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PageThumbnails.h"
#include "printing/gui/PrintWindow.h"
#include "tests/foundation_gui/ShownBoxes.h"

namespace {

constexpr int kRowHeight = 50;  // 5 mm

// The rows of a test view: every row a thin bar; the first row of a page also
// draws a mark whose width (in 0.1 mm) tells the page's first row.
int DrawRows(QPainter& c, const QRect& body, int first, int lineCount) {
  const int rows = body.height() / kRowHeight;
  c.fillRect(QRect(body.left(), body.top(), 20 + first, 20), Qt::black);
  int r = first;
  for (; r < lineCount && r < first + rows; ++r)
    c.drawLine(body.left(), body.top() + (r - first) * kRowHeight + 40, body.right(),
               body.top() + (r - first) * kRowHeight + 40);
  return r;
}

// The first row of a page, read back from its mark.
int FirstRowOf(PagePreview& preview, int pageNo, const QRect& body) {
  QImage img(QSize(preview.PaperWidth(), preview.PaperHeight()), QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    preview.DrawPageImage(pageNo, p, img.rect(), false);
  }
  int w = 0;
  while (img.pixel(body.left() + w, body.top() + 10) == qRgb(0, 0, 0)) ++w;
  return w - 20;
}

// Runs `step` once a modal widget of type T is up (it looks again until one
// is), from the event loop the widget waits in.
// With a class name, only a widget of that class counts.
template <typename T>
void WhenModal(std::function<void(T&)> step, const char* className = nullptr, int tries = 300) {
  QTimer::singleShot(10, [step, className, tries] {
    auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible() || (className && !w->inherits(className))) {
      if (tries > 0) WhenModal<T>(step, className, tries - 1);
      return;
    }
    step(*w);
  });
}

// Accepts the next print dialog, with its file name field set when a name is
// given; the question whether to replace an existing file gets `replace`.
void AcceptPrintDialog(const QString& file = QString(), bool* asked = nullptr,
                       QMessageBox::StandardButton replace = QMessageBox::Yes) {
  WhenModal<QPrintDialog>([file, asked, replace](QPrintDialog& dlg) {
    if (auto* name = dlg.findChild<QLineEdit*>("filename"); name && !file.isEmpty())
      name->setText(file);
    if (asked) {
      *asked = false;
      WhenModal<QMessageBox>([asked, replace](QMessageBox& box) {
        *asked = box.text().contains("already exists");
        QMetaObject::invokeMethod(box.button(replace), "click", Qt::QueuedConnection);
      });
    }
    QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
  });
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

int PdfPageCount(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray pdf = f.readAll();
  static const QRegularExpression page("/Type\\s*/Page(?![a-zA-Z])");
  return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// What each page of a PDF written here draws, in page order, from its
// content stream inflated, so that the same page printed into two files
// reads the same. Empty when the file cannot be read.
QList<QByteArray> PdfPageContents(const QString& path) {
  const QByteArray pdf = FileBytes(path);
  const auto object = [&pdf](const QByteArray& id) {
    const QRegularExpression start("(^|\\s)" + QString::fromLatin1(id) + " 0 obj");
    const QRegularExpressionMatch m = start.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? pdf.mid(m.capturedEnd()) : QByteArray();
  };
  const QRegularExpression kids("/Type\\s*/Pages\\b[^>]*?/Kids\\s*\\[([^\\]]*)\\]");
  const QRegularExpressionMatch list = kids.match(QString::fromLatin1(pdf));
  if (!list.hasMatch()) return {};
  QList<QByteArray> pages;
  static const QRegularExpression ref("(\\d+) 0 R");
  static const QRegularExpression contents("/Contents\\s+(\\d+) 0 R");
  for (const QRegularExpressionMatch& kid : ref.globalMatch(list.captured(1))) {
    const QByteArray page = object(kid.captured(1).toLatin1());
    const QRegularExpressionMatch c =
        contents.match(QString::fromLatin1(page.left(page.indexOf("endobj"))));
    if (!c.hasMatch()) return {};
    const QByteArray stream = object(c.captured(1).toLatin1());
    const qsizetype begin = stream.indexOf("stream\n") + 7;
    const qsizetype end = stream.indexOf("endstream");
    if (begin < 7 || end < begin) return {};
    QByteArray data = stream.mid(begin, end - begin);
    if (stream.left(begin).contains("/FlateDecode")) {
      data.prepend(QByteArray("\x00\x10\x00\x00", 4));  // a first guess of its size
      data = qUncompress(data);
    }
    // The paths the page draws: not the state it sets up, which differs for
    // the first page of a file, nor its text, whose glyphs the file numbers
    // in the order it first meets them.
    QByteArray drawn;
    for (const QByteArray& line : data.split('\n'))
      if (line.endsWith(" m") || line.endsWith(" l") || line.endsWith(" c") || line.endsWith(" re"))
        drawn += line + '\n';
    pages << drawn;
  }
  return pages;
}

// Answers the print dialog the Print button opens and notes how it opened:
// the file is typed in, a range from..to is chosen when from > 0, and the
// dialog's own Print button is clicked (Cancel when print is false).
struct RangeSeen {
  bool Found = false;
  bool AllPages = false;
  int From = 0, To = 0, Last = 0;
};
void ChoosePrintRange(RangeSeen& seen, const QString& file, int from, int to, bool print = true) {
  WhenModal<QPrintDialog>([&seen, file, from, to, print](QPrintDialog& dlg) {
    auto* all = dlg.findChild<QRadioButton*>("printAll");
    auto* range = dlg.findChild<QRadioButton*>("printRange");
    auto* fromBox = dlg.findChild<QSpinBox*>("from");
    auto* toBox = dlg.findChild<QSpinBox*>("to");
    auto* name = dlg.findChild<QLineEdit*>("filename");
    auto* buttons = dlg.findChild<QDialogButtonBox*>();
    if (!all || !range || !fromBox || !toBox || !name || !buttons) {
      dlg.reject();
      return;
    }
    seen = {true, all->isChecked() && !range->isChecked(), fromBox->value(), toBox->value(),
            toBox->maximum()};
    if (!print) {
      dlg.reject();
      return;
    }
    name->setText(file);
    if (from > 0) {
      range->click();
      fromBox->setValue(from);
      toBox->setValue(to);
    }
    QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Ok), "click", Qt::QueuedConnection);
  });
}

// Lets `watch`, once started, hand each box that comes up to `answer`, once.
void AnswerBoxes(QTimer& watch, std::function<void(QWidget& modal)> answer) {
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, &watch, [answer = std::move(answer)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property("tst_seen").toBool()) return;
    modal->setProperty("tst_seen", true);
    answer(*modal);
  });
}

}  // namespace

class TestPrintWindow : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_{QDir::tempPath() + "/tarvik_print_XXXXXX"};

  // Runs `then` once the window's pages are made and it waits in its modal
  // loop, then closes the window (it refuses while it makes pages).
  static void WhenIdleInItsLoop(PrintWindow& w, std::function<void()> then) {
    auto* t = new QTimer(&w);
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, &w, [&w, t, then] {
      if (w.PrintPreview->State() != psReady || !w.isVisible()) return;
      t->stop();
      t->deleteLater();
      then();
      w.reject();
    });
    t->start();
  }

  // A shown print window whose pages come from DrawRows.
  std::unique_ptr<PrintWindow> Window(int lineCount, bool landscape = true) {
    auto w = std::make_unique<PrintWindow>();
    w->OnPrintPage = [lineCount](QPainter& c, const QRect& r, int first) {
      return DrawRows(c, r, first, lineCount);
    };
    w->SetupPage(landscape);
    w->show();
    w->PrintDocument("left.txt", "right.txt", lineCount);
    return w;
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void pagesFollowTheRowsAndTheBody() {
    auto w = Window(100);
    const int rows = w->PageRect.height() / kRowHeight;
    QVERIFY(rows > 5);
    const int pages = (100 + rows - 1) / rows;
    QCOMPARE(w->PrintPreview->TotalPages(), pages);
    QCOMPARE(w->PanelText(0), QString("Page 1 of %1").arg(pages));
    QCOMPARE(w->PanelText(3), QString("Landscape"));
    QCOMPARE(w->PrintPreview->PaperWidth(), 2970);
    // Margins from the settings, raised to the minimums: the body starts 12 mm down.
    QCOMPARE(w->PageRect.top(), std::max(120, Settings.PrintMarginTop * 10));
    for (int p = 1; p <= pages; ++p)
      QCOMPARE(FirstRowOf(*w->PrintPreview, p, w->PageRect), (p - 1) * rows);
    QCOMPARE(w->ThumbnailPreview->ItemCount(), pages);
    w->close();
  }

  void callbackEndsOrNoneGiveOnePage() {
    struct Case {
      const char* name;
      PrintPageFunc func;
      int lineCount;
    };
    const Case cases[] = {
        {"image page", [](QPainter&, const QRect&, int) { return kPrintNothingLeft; }, 1000},
        {"no callback", nullptr, 1000},
        {"no rows", [](QPainter& c, const QRect& r, int f) { return DrawRows(c, r, f, 0); }, 0},
        {"callback that does not move on", [](QPainter&, const QRect&, int f) { return f; }, 1000},
    };
    for (const Case& c : cases) {
      PrintWindow w;
      w.OnPrintPage = c.func;
      w.SetupPage(false);
      w.show();
      w.PrintDocument("a", "b", c.lineCount);
      QVERIFY2(w.PrintPreview->TotalPages() == 1, c.name);
      QCOMPARE(w.PrintPreview->Orientation(), poPortrait);
      w.close();
    }
  }

  void printingWritesAPdfWithEveryPage() {
    auto w = Window(120);
    const int pages = w->PrintPreview->TotalPages();
    QVERIFY(pages >= 3);
    const QString pdf = dir_.filePath("all.pdf");
    w->Printer.setOutputFormat(QPrinter::PdfFormat);
    w->Printer.setOutputFileName(pdf);
    int progressEnd = -1;
    w->PrintPreview->OnProgress = [&](int done, int total) {
      if (done == total) progressEnd = total;
    };
    w->PrintAllPages();
    QCOMPARE(progressEnd, pages);
    QCOMPARE(PdfPageCount(pdf), pages);
    {
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      QVERIFY(bytes.contains("/MediaBox [0 0 842.000000 595.000000]"));  // A4 landscape
      // The document names the program that made it.
      const QByteArray creator = "/Creator (\xfe\xff" + QByteArray("\0T\0a\0r\0v\0i\0k", 12) + ")";
      QVERIFY2(bytes.contains(creator), bytes.mid(bytes.indexOf("/Creator"), 40).toHex());
    }
    QCOMPARE(w->PrintPreview->State(), psReady);

    // A range past the end is clamped; a cancel on the second page stops the job.
    const QString part = dir_.filePath("part.pdf");
    w->Printer.setOutputFileName(part);
    w->PrintPreview->PrintPages(2, 1000);
    QCOMPARE(PdfPageCount(part), pages - 1);
    bool after = false;
    w->PrintPreview->OnAfterPrint = [&] { after = true; };
    w->PrintPreview->OnPageProcessing = [](int pageNo, PageProcessingChoice& c) {
      if (pageNo == 2) c = pcCancellAll;
    };
    w->Printer.setOutputFileName(dir_.filePath("cancel.pdf"));
    w->PrintAllPages();
    QVERIFY(after);
    QCOMPARE(w->PrintPreview->State(), psReady);
    w->close();
  }

  void pageFilesRoundTripAndBadFilesKeepThePages() {
    auto w = Window(80);
    const int pages = w->PrintPreview->TotalPages();
    const QString path = dir_.filePath("pages.ppv");
    QVERIFY(w->SavePagesToFile(path.toStdString()));

    auto other = Window(10, false);
    QCOMPARE(other->PrintPreview->TotalPages(), 1);
    QVERIFY(other->LoadPagesFromFile(path.toStdString()));
    QCOMPARE(other->PrintPreview->TotalPages(), pages);
    QCOMPARE(other->PrintPreview->Orientation(), poLandscape);
    QCOMPARE(other->PrintPreview->PaperWidth(), 2970);
    QCOMPARE(other->PanelText(2), QString("A4"));
    const int rows = w->PageRect.height() / kRowHeight;
    QCOMPARE(FirstRowOf(*other->PrintPreview, 2, w->PageRect), rows);

    ScreenNotifier screen;
    ShownBoxes shown;
    QFile bad(dir_.filePath("bad.ppv"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("ZVPIP\x05 this is not a page file at all");
    bad.close();
    QVERIFY(!other->LoadPagesFromFile(bad.fileName().toStdString()));
    QCOMPARE(shown.Boxes.size(), size_t(1));
    QCOMPARE(shown.Boxes[0].Text, QString("The content cannot be loaded"));
    QCOMPARE(shown.Boxes[0].Icon, QMessageBox::Critical);
    // Nor is a page file that cannot be written taken for saved.
    QVERIFY(!w->SavePagesToFile(dir_.filePath("no/such/folder/pages.ppv").toStdString()));
    QCOMPARE(shown.Boxes.size(), size_t(2));
    QVERIFY(shown.Boxes[1].Text.startsWith("The file cannot be created"));
    QCOMPARE(other->PrintPreview->TotalPages(), pages);
    QCOMPARE(other->PrintPreview->State(), psReady);
    w->close();
    other->close();
  }

  void thumbnailsDeleteSelectedPagesHighestFirst() {
    auto w = Window(200);
    const int rows = w->PageRect.height() / kRowHeight;
    const int pages = w->PrintPreview->TotalPages();
    QVERIFY(pages >= 6);
    PageThumbnails* t = w->ThumbnailPreview;
    auto* sel = t->selectionModel();
    sel->select(t->model()->index(1, 0), QItemSelectionModel::Select);
    sel->select(t->model()->index(4, 0), QItemSelectionModel::Select);
    QCOMPARE(t->SelectedPages(), (std::vector<int>{2, 5}));
    w->DeleteThisPageAction->trigger();
    QCOMPARE(w->PrintPreview->TotalPages(), pages - 2);
    QCOMPARE(t->ItemCount(), pages - 2);
    const std::vector<int> want{0, 2, 3, 5};
    for (int i = 0; i < 4; ++i)
      QCOMPARE(FirstRowOf(*w->PrintPreview, i + 1, w->PageRect), want[i] * rows);
    // "Delete this page" takes the page shown even with nothing selected.
    w->LastPageButton->trigger();
    const int before = w->PrintPreview->TotalPages();
    w->DeleteCurrent->trigger();
    QCOMPARE(w->PrintPreview->TotalPages(), before - 1);
    QCOMPARE(w->PrintPreview->CurrentPage(), before - 1);
    w->DeleteAllMenuItem->trigger();
    QCOMPARE(w->PrintPreview->TotalPages(), 0);
    QCOMPARE(t->ItemCount(), 0);
    QCOMPARE(t->MarkedPage(), -1);
    QVERIFY(!w->SaveButton->isEnabled());
    QVERIFY(!w->PrintButton->isEnabled());
    w->close();
  }

  void zoomButtonCyclesAndNamesTheNextStep() {
    auto w = Window(10);
    w->PrintPreview->SetZoom(80);
    QCOMPARE(w->PanelText(1), QString("%80"));
    QCOMPARE(w->ZoomButton->toolTip(), QString("Zoom to actual size"));
    const char* hints[] = {"Zoom to page width", "Zoom to page height", "Zoom to whole page",
                           "Zoom to actual size"};
    const ZoomMode states[] = {zsZoomOther, zsZoomToWidth, zsZoomToHeight, zsZoomToFit};
    for (int i = 0; i < 4; ++i) {
      w->ZoomButton->trigger();
      QCOMPARE(w->PrintPreview->ZoomState(), states[i]);
      QCOMPARE(w->ZoomButton->toolTip(), QString(hints[i]));
    }
    QCOMPARE(w->PrintPreview->Zoom(), w->PrintPreview->Zoom());
    w->ZoomButton->trigger();
    QCOMPARE(w->PrintPreview->Zoom(), 100);
    w->ZoomInButton->trigger();
    QCOMPARE(w->PrintPreview->Zoom(), 110);
    QCOMPARE(w->PrintPreview->ZoomState(), zsZoomOther);
    // The menu's items stay checked when picked again, one at a time.
    const std::array<QAction*, 4> items{w->ZoomActualSize, w->ZoomPageWidth, w->ZoomPageHeight,
                                        w->ZoomWholePage};
    for (QAction* item : items)
      for (int twice = 0; twice < 2; ++twice) {
        item->trigger();
        for (QAction* other : items) QCOMPARE(other->isChecked(), other == item);
      }
    w->close();
  }

  // At the stored width every tool button shows, page navigation included,
  // each with a picture; the zoom button takes the picture of the state it
  // goes to next.
  void toolButtonsFitWithTheirPictures() {
    auto w = Window(10);
    w->resize(900, 634);
    QTRY_COMPARE(w->width(), 900);
    QCoreApplication::processEvents();
    const QAction* buttons[] = {w->OpenButton,         w->SaveButton,          w->PageSetupButton,
                                w->PrinterSetupButton, w->PrintableAreaButton, w->PrintButton,
                                w->ZoomOutButton,      w->ZoomButton,          w->ZoomInButton,
                                w->GrayscaleButton,    w->FirstPageButton,     w->PriorPageButton,
                                w->NextPageButton,     w->LastPageButton};
    auto inked = [](const QIcon& icon) {
      const QImage image = icon.pixmap(24, 24).toImage();
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
      return n;
    };
    for (const QAction* a : buttons) {
      QWidget* button = w->ToolBar->widgetForAction(const_cast<QAction*>(a));
      QVERIFY2(button && button->isVisible(), qPrintable(a->text()));
      QVERIFY2(button->geometry().right() < w->ToolBar->width(), qPrintable(a->text()));
      QVERIFY2(inked(a->icon()) > 20, qPrintable(a->text()));
    }
    const QAction* items[] = {w->ZoomActualSize, w->ZoomPageWidth, w->ZoomPageHeight,
                              w->ZoomWholePage};
    for (int i = 0; i < 4; ++i) {
      w->ZoomButton->trigger();
      QVERIFY(inked(w->ZoomButton->icon()) > 20);
      // The four states' pictures differ, so the button tells which comes next.
      for (int k = 0; k < 4; ++k)
        if (k != i)
          QVERIFY(items[k]->icon().pixmap(24, 24).toImage() !=
                  items[i]->icon().pixmap(24, 24).toImage());
    }
    w->close();
  }

  void failuresWhileMakingPagesAreShownAndTheWindowStaysUsable() {
    const QByteArray old = qgetenv("TMPDIR");
    QFile block(dir_.filePath("block"));
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    qputenv("TMPDIR", (block.fileName() + "/sub").toUtf8());
    ScreenNotifier screen;
    ShownBoxes shown;
    PrintWindow w;
    w.OnPrintPage = [](QPainter& c, const QRect& r, int f) { return DrawRows(c, r, f, 500); };
    w.PrintPreview->SetCacheSize(1);
    w.SetupPage(true);
    w.show();
    w.PrintDocument("a", "b", 500);
    if (old.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", old);
    QCOMPARE(shown.Boxes.size(), size_t(1));
    QVERIFY(shown.Boxes[0].Text.contains("page cache file"));
    QCOMPARE(w.PrintPreview->State(), psReady);
    QVERIFY(w.PageSetupButton->isEnabled());
    w.CreatePages();  // works again with a usable folder
    QVERIFY(w.PrintPreview->TotalPages() > 2);
    w.close();
  }

  void markerResizedOnTheThumbnailZoomsThePreview() {
    auto w = Window(10);
    w->PrintPreview->SetZoom(100);
    QVERIFY(w->PrintPreview->CanScroll());
    PageThumbnails* t = w->ThumbnailPreview;
    const QRect item = t->visualRect(t->model()->index(0, 0));
    const QPoint origin(item.left() + (item.width() - t->ThumbnailSize().width()) / 2, item.top());
    const QRect v = w->PrintPreview->VisiblePageRect();
    const int z = t->Zoom();
    const QPoint grip = origin + QPoint(MulDiv(v.left(), z, 100) + MulDiv(v.width(), z, 100) - 1,
                                        MulDiv(v.top(), z, 100) + MulDiv(v.height(), z, 100) - 1);
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(t->viewport(), grip - QPoint(500, 500));
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, grip - QPoint(500, 500));
    // The marker is held at 8 x 8 pixels: the zoom that shows that much of the page.
    const QRect shown(0, 0, MulDiv(8, 100, z), MulDiv(8, 100, z));
    const int frame = 2 * w->PrintPreview->PaperViewControl()->BorderWidth() +
                      w->PrintPreview->PaperViewControl()->ShadowWidth();
    QCOMPARE(w->PrintPreview->Zoom(),
             ZoomForRect(w->PrintPreview->contentsRect().size(), shown, {frame, frame}));
    QCOMPARE(w->PrintPreview->ZoomState(), zsZoomOther);
    w->close();
  }

  // The strip's menu opens over a thumbnail and over the empty strip below.
  void thumbnailMenuOnPagesAndEmptyStrip() {
    auto w = Window(10);
    PageThumbnails* t = w->ThumbnailPreview;
    QCOMPARE(t->ItemCount(), 1);
    const QRect item = t->visualRect(t->model()->index(0, 0));
    const QPoint below(item.center().x(), item.bottom() + 20);
    QVERIFY(below.y() < t->viewport()->height());
    QVERIFY(!t->indexAt(below).isValid());
    for (const QPoint& at : {item.center(), below}) {
      QContextMenuEvent ev(QContextMenuEvent::Mouse, at, t->viewport()->mapToGlobal(at));
      QApplication::sendEvent(t->viewport(), &ev);
      QVERIFY(w->ThumbViewerPopupMenu->isVisible());
      w->ThumbViewerPopupMenu->hide();
    }
    w->close();
  }

  void closingStoresTheWindowStateAndTheOrientation() {
    Settings.PreviewThumbnailZoom = 12;
    auto w = Window(10, false);
    QCOMPARE(w->ThumbnailPreview->Zoom(), 12);
    w->EnlargeThumbnailSizeMenuItem->trigger();
    w->ZoomPageHeight->trigger();
    PrintLandscape = true;
    w->close();
    QCOMPARE(Settings.PreviewThumbnailZoom, 13);
    QCOMPARE(Settings.PreviewZoomState, int(zsZoomToHeight));
    QVERIFY(!PrintLandscape);
    QCOMPARE(w->PrintPreview->TotalPages(), 0);
  }

  // The window that PrintDocument shows has a strip wide enough for its
  // thumbnails and the strip's scroll bar: no sideways scrolling.
  void stripShownByThePrintCommandFitsItsThumbnails() {
    Settings.PreviewThumbnailZoom = 10;
    PrintWindow w;
    w.OnPrintPage = [](QPainter& c, const QRect& r, int f) { return DrawRows(c, r, f, 3000); };
    w.SetupPage(true);
    bool vbar = false, hbar = true;
    WhenIdleInItsLoop(w, [&] {
      QScrollBar* v = w.ThumbnailPreview->verticalScrollBar();
      QScrollBar* h = w.ThumbnailPreview->horizontalScrollBar();
      QTRY_VERIFY(v->isVisible());  // the thumbnails' layout has run
      vbar = v->isVisible();
      hbar = h->isVisible() && h->maximum() > 0;
    });
    w.PrintDocument("a", "b", 3000);
    QVERIFY(w.PrintPreview->TotalPages() == 0);  // closed
    QVERIFY(vbar);
    QVERIFY(!hbar);
  }

  // The pages of the print command are made in the shown, modal window: the
  // rest of the program (which the page callback reads) takes no input then.
  void pagesAreMadeInTheModalWindow() {
    PrintWindow w;
    std::vector<bool> seen;
    w.OnPrintPage = [&](QPainter& c, const QRect& r, int f) {
      if (f > 0 && seen.empty())
        seen = {w.isVisible(), QApplication::activeModalWidget() == &w,
                w.PrintPreview->TotalPages() > 0};
      return DrawRows(c, r, f, 300);
    };
    w.SetupPage(true);
    bool modalAfter = false;
    WhenIdleInItsLoop(w, [&] { modalAfter = QApplication::activeModalWidget() == &w; });
    w.PrintDocument("a", "b", 300);
    QCOMPARE(seen, (std::vector<bool>{true, true, true}));
    QVERIFY(modalAfter);
    QVERIFY(!w.isVisible());
  }

  // Long titles are cut to their half of the page: nothing of them crosses
  // the middle, and short ones are drawn whole.
  void longTitlesStayInTheirHalves() {
    PrintWindow w;
    w.SetupPage(false);
    w.show();
    const std::string longPath = "/home/someone/" + std::string(300, 'x') + "/file.txt";
    for (const auto& [l, r] :
         {std::pair{longPath, longPath}, std::pair{std::string("a"), longPath}}) {
      w.PrintDocument(l, r, 1);
      const QRect body = w.PageRect;
      QImage img(QSize(w.PrintPreview->PaperWidth(), w.PrintPreview->PaperHeight()),
                 QImage::Format_RGB32);
      img.fill(Qt::white);
      {
        QPainter p(&img);
        w.PrintPreview->DrawPageImage(1, p, img.rect(), false);
      }
      const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
      int line = 0;
      while (line < body.top() && !(dark(body.left() + 5, line) && dark(body.right() - 5, line)))
        ++line;
      QVERIFY(line > 0 && line < body.top());
      const int mid = body.left() + body.width() / 2;
      bool middle = false, leftInk = false, rightInk = false;
      for (int y = line + 3; y < body.top(); ++y)
        for (int x = body.left(); x <= body.right(); ++x)
          if (dark(x, y)) {
            middle |= std::abs(x - mid) <= 3;
            (x < mid ? leftInk : rightInk) = true;
          }
      QVERIFY(!middle);
      QVERIFY(leftInk && rightInk);
    }
    w.close();
  }

  // While pages are made the window pumps messages: the commands that would
  // make or drop pages under the running job are refused.
  void commandsDuringPageMakingLeaveTheJobWhole() {
    PrintWindow w;
    std::vector<bool> printerSetupEnabled;
    w.OnPrintPage = [&](QPainter& c, const QRect& r, int first) {
      const int next = DrawRows(c, r, first, 300);
      if (first > 0 && printerSetupEnabled.empty()) {
        printerSetupEnabled.push_back(w.PrinterSetupButton->isEnabled());
        w.CreatePages();  // what printer setup would run
        w.DeleteAllMenuItem->trigger();
      }
      return next;
    };
    w.SetupPage(true);
    w.show();
    w.PrintDocument("a", "b", 300);
    const int rows = w.PageRect.height() / kRowHeight;
    const int pages = (300 + rows - 1) / rows;
    QCOMPARE(printerSetupEnabled, std::vector<bool>{false});
    QCOMPARE(w.PrintPreview->TotalPages(), pages);
    for (int p = 1; p <= pages; ++p)
      QCOMPARE(FirstRowOf(*w.PrintPreview, p, w.PageRect), (p - 1) * rows);
    QVERIFY(w.PrinterSetupButton->isEnabled());
    w.close();
  }

  // A printer that does not take the job is told, from every print command.
  // A printer whose file cannot be made is told, and takes the next job.
  void printFailuresAreShown() {
    auto w = Window(120);
    const int pages = w->PrintPreview->TotalPages();
    w->Printer.setOutputFormat(QPrinter::PdfFormat);
    w->Printer.setOutputFileName(dir_.filePath("missing/folder/out.pdf"));
    ScreenNotifier screen;
    ShownBoxes shown;
    w->PrintAllPages();
    QCOMPARE(shown.Boxes.size(), size_t(1));
    QVERIFY2(shown.Boxes[0].Text.startsWith("The pages cannot be printed: ") &&
                 shown.Boxes[0].Text.contains("missing/folder/out.pdf"),
             qPrintable(shown.Boxes[0].Text));
    QCOMPARE(w->PrintPreview->State(), psReady);
    QVERIFY(w->PrintButton->isEnabled());
    const QString good = dir_.filePath("after-failure.pdf");
    w->Printer.setOutputFileName(good);
    QCOMPARE(w->Printer.outputFileName(), good);  // the printer was left usable
    w->PrintAllPages();
    QCOMPARE(shown.Boxes.size(), size_t(1));
    QCOMPARE(PdfPageCount(good), pages);
    w->close();
  }

  // A write that fails midway (a full disk, here a file size limit) is told
  // and leaves the file it was to replace as it was.
  void aFailedWriteKeepsTheOldFile() {
    auto w = Window(300);
    const int pages = w->PrintPreview->TotalPages();
    const QString pdf = dir_.filePath("kept.pdf");
    {
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("the old file");
    }
    w->Printer.setOutputFormat(QPrinter::PdfFormat);
    w->Printer.setOutputFileName(pdf);
    ScreenNotifier screen;
    ShownBoxes shown;
    {
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit before{};
      QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
      rlimit small = before;
      small.rlim_cur = 2048;
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
      w->PrintAllPages();
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &before) == 0);
      std::signal(SIGXFSZ, oldHandler);
    }
    QCOMPARE(shown.Boxes.size(), size_t(1));
    QVERIFY2(shown.Boxes[0].Text.startsWith("The pages cannot be printed: " + pdf),
             qPrintable(shown.Boxes[0].Text));
    QCOMPARE(FileBytes(pdf), QByteArray("the old file"));
    QCOMPARE(QDir(dir_.path()).entryList({"kept.pdf*"}, QDir::Files), QStringList{"kept.pdf"});
    // Room again: the same printer writes the whole job.
    w->PrintAllPages();
    QCOMPARE(shown.Boxes.size(), size_t(1));
    QCOMPARE(PdfPageCount(pdf), pages);
    w->close();
  }

  // Saving pages through the window's Save button onto a disk that takes no
  // more: the old page file stays as it was, a new name leaves no file, no
  // temporary file is left beside it, and the user is told each time.
  void aFullDiskKeepsTheOldPageFile_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("over an existing page file") << true;
    QTest::newRow("under a new name") << false;
  }

  void aFullDiskKeepsTheOldPageFile() {
    QFETCH(bool, existing);
    QTemporaryDir dir(QDir::tempPath() + "/tarvik_ppv_XXXXXX");
    const QString path = dir.filePath("pages.ppv");
    const QByteArray old("the old page file");
    if (existing) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    auto w = Window(80);
    ScreenNotifier screen;
    // The file dialog gets the name, its own question whether to replace the
    // file is answered Yes, and the next box is kept. The watch ends with the
    // test, so no later test sees it.
    QStringList asked;
    QString told;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer watch;
    AnswerBoxes(watch, [&](QWidget& modal) {
      if (auto* dlg = qobject_cast<QFileDialog*>(&modal)) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
      } else if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        if (box->text().contains("already exists")) {
          asked << box->text();
          QMetaObject::invokeMethod(box->button(QMessageBox::Yes), "click", Qt::QueuedConnection);
        } else {
          told = box->text();
          icon = box->icon();
          QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        }
      }
    });
    watch.start();
    {
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit before{};
      QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
      rlimit small = before;
      small.rlim_cur = 8;
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
      w->SaveButton->trigger();
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &before) == 0);
      std::signal(SIGXFSZ, oldHandler);
    }
    QCOMPARE(asked.size(), existing ? 1 : 0);
    QVERIFY2(told.startsWith("The pages cannot be saved"), qPrintable(told));
    QCOMPARE(icon, QMessageBox::Critical);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, existing ? QStringList{"pages.ppv"} : QStringList{});
    if (existing) QCOMPARE(FileBytes(path), old);
    QCOMPARE(w->PrintPreview->State(), psReady);
    w->close();
  }

  // Saving through the Save button onto a link (from another folder) keeps
  // the link and replaces the file it points to, beside that file; the new
  // file holds the pages and keeps the old one's permission bits.
  void savingOntoALinkReplacesTheFileItPointsTo() {
    QTemporaryDir dir(QDir::tempPath() + "/tarvik_ppv_XXXXXX");
    QVERIFY(QDir(dir.path()).mkpath("store") && QDir(dir.path()).mkpath("links"));
    const QString real = dir.filePath("store/real.ppv");
    const QString link = dir.filePath("links/pages.ppv");
    {
      QFile f(real);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("the old page file");
    }
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::link("../store/real.ppv", link));
    auto w = Window(80);
    const int pages = w->PrintPreview->TotalPages();
    QStringList asked;
    QTimer watch;
    AnswerBoxes(watch, [&](QWidget& modal) {
      if (auto* dlg = qobject_cast<QFileDialog*>(&modal)) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(link);
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
      } else if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        asked << box->text();
        QMetaObject::invokeMethod(box->button(QMessageBox::Yes), "click", Qt::QueuedConnection);
      }
    });
    watch.start();
    w->SaveButton->trigger();
    watch.stop();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains("already exists"), qPrintable(asked[0]));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    QVERIFY(FileBytes(real).startsWith("ZVPIP"));
    struct stat st {};
    QVERIFY(::stat(real.toLocal8Bit().constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    QCOMPARE(QDir(dir.filePath("store")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"real.ppv"});
    QCOMPARE(QDir(dir.filePath("links")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"pages.ppv"});
    auto other = Window(10, false);
    QVERIFY(other->LoadPagesFromFile(real.toStdString()));
    QCOMPARE(other->PrintPreview->TotalPages(), pages);
    w->close();
    other->close();
  }

  // Printing a page at once into a file asks for the file in the print
  // dialog and never replaces one without a question; with no printer at all
  // the dialog asks for a file instead of the job failing unseen.
  void directPrintsAskForTheFile() {
    auto w = Window(120);
    const QString last = dir_.filePath("last.pdf");
    {
      QFile f(last);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("the last PDF");
    }
    w->Printer.setOutputFormat(QPrinter::PdfFormat);
    w->Printer.setOutputFileName(last);
    bool asked = false;
    AcceptPrintDialog(QString(), &asked, QMessageBox::No);
    w->PrintThisPageAction->trigger();
    QVERIFY(asked);
    QCOMPARE(FileBytes(last), QByteArray("the last PDF"));
    AcceptPrintDialog(QString(), &asked, QMessageBox::Yes);
    w->PrintThisPageAction->trigger();
    QVERIFY(asked);
    QCOMPARE(PdfPageCount(last), 1);

    const QString picked = dir_.filePath("picked.pdf");
    w->ThumbnailPreview->selectionModel()->select(w->ThumbnailPreview->model()->index(1, 0),
                                                  QItemSelectionModel::Select);
    AcceptPrintDialog(picked);
    w->PrintSelectedPagesAction->trigger();
    QCOMPARE(PdfPageCount(picked), 1);
    w->close();

    auto fresh = Window(10);
    if (fresh->Printer.outputFormat() != QPrinter::PdfFormat ||
        !fresh->Printer.outputFileName().isEmpty())
      QSKIP("a printer is installed here");
    const QString chosen = dir_.filePath("chosen.pdf");
    AcceptPrintDialog(chosen);
    fresh->PrintThisPageAction->trigger();
    QCOMPARE(PdfPageCount(chosen), 1);
    fresh->close();
  }

  // The print dialog's own Print button asks before an existing file is
  // replaced; after its yes the window does not ask the same again.
  void printingOverAFileAsksOnce() {
    struct Command {
      const char* Name;
      QAction* PrintWindow::*Action;
      bool AllPages;  // else the page shown
    };
    const Command commands[] = {{"Print", &PrintWindow::PrintButton, true},
                                {"Print this page", &PrintWindow::PrintThisPageAction, false}};
    for (const Command& command : commands) {
      auto w = Window(120);
      const int pages = command.AllPages ? w->PrintPreview->TotalPages() : 1;
      QVERIFY(pages >= 1);
      const QString last = dir_.filePath("last.pdf");
      {
        QFile f(last);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("the last PDF");
      }
      w->Printer.setOutputFormat(QPrinter::PdfFormat);
      w->Printer.setOutputFileName(last);
      QStringList asked;
      QTimer watch;
      AnswerBoxes(watch, [&](QWidget& modal) {
        if (auto* dlg = qobject_cast<QPrintDialog*>(&modal)) {
          QPushButton* print = dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
          QMetaObject::invokeMethod(print, "click", Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
          asked << box->text();
          QMetaObject::invokeMethod(box->button(QMessageBox::Yes), "click", Qt::QueuedConnection);
        }
      });
      watch.start();
      (w.get()->*command.Action)->trigger();
      watch.stop();
      QVERIFY2(asked.size() == 1, qPrintable(QString(command.Name) + ": " + asked.join(" | ")));
      QVERIFY2(asked[0].contains("last.pdf"), qPrintable(asked[0]));
      QCOMPARE(PdfPageCount(last), pages);
      w->close();
    }
  }

  // Copies, their collation and the reverse order of the print dialog reach
  // the job.
  void copiesAndReverseOrderAreHonoured() {
    auto w = Window(120);
    const int pages = w->PrintPreview->TotalPages();
    QVERIFY(pages >= 3);
    std::vector<int> expected;
    for (int copy = 0; copy < 2; ++copy)
      for (int p = pages; p >= 1; --p) expected.push_back(p);
    const QString pdf = dir_.filePath("copies.pdf");
    w->Printer.setOutputFormat(QPrinter::PdfFormat);
    w->Printer.setOutputFileName(pdf);
    w->Printer.setCopyCount(2);
    w->Printer.setCollateCopies(true);
    w->Printer.setPageOrder(QPrinter::LastPageFirst);
    std::vector<int> order;
    w->PrintPreview->OnPageProcessing = [&](int pageNo, PageProcessingChoice&) {
      order.push_back(pageNo);
    };
    w->PrintAllPages();
    QCOMPARE(order, expected);
    QCOMPARE(PdfPageCount(pdf), 2 * pages);
    // The dialog's choice stays for the next job.
    QCOMPARE(w->Printer.copyCount(), 2);
    QCOMPARE(w->Printer.pageOrder(), QPrinter::LastPageFirst);
    w->close();
  }

  // A custom paper from the page setup goes through the print dialog
  // unchanged unless another paper is picked there.
  void customPaperSurvivesThePrintDialog() {
    auto w = Window(50);
    w->PageSetupDialog.PageWidth = 15000;  // 150 x 100 mm
    w->PageSetupDialog.PageHeight = 10000;
    w->CreatePages();
    QCOMPARE(QSize(w->PrintPreview->PaperWidth(), w->PrintPreview->PaperHeight()),
             QSize(1500, 1000));
    const QString pdf = dir_.filePath("custom.pdf");
    AcceptPrintDialog(pdf);
    w->PrintButton->trigger();
    QCOMPARE(QSize(w->PrintPreview->PaperWidth(), w->PrintPreview->PaperHeight()),
             QSize(1500, 1000));
    const QByteArray bytes = FileBytes(pdf);
    QVERIFY(bytes.contains("/MediaBox [0 0 425.000000 283.000000]"));  // 150 x 100 mm
    w->close();
  }

  // Another paper picked in the print dialog makes the pages again for it
  // (they would print stretched); the same paper keeps the pages.
  void anotherPaperInThePrintDialogMakesThePagesAgain() {
    auto w = Window(300);
    const int rowsA4 = w->PageRect.height() / kRowHeight;
    const int pagesA4 = w->PrintPreview->TotalPages();
    QVERIFY(w->PrintPreview->DeletePage(pagesA4));  // gone again if the pages were made anew
    int letterPages = 0;
    for (const bool letter : {false, true}) {
      const QString file = dir_.filePath(letter ? "letter.pdf" : "a4.pdf");
      WhenModal<QPrintDialog>([&, letter, file](QPrintDialog& dlg) {
        dlg.findChild<QLineEdit*>("filename")->setText(file);
        if (!letter) {
          QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
          return;
        }
        // The paper is chosen in the printer's properties.
        WhenModal<QDialog>(
            [&dlg](QDialog& properties) {
              auto* sizes = properties.findChild<QComboBox*>("pageSizeCombo");
              QVERIFY(sizes);
              sizes->setCurrentIndex(sizes->findText("Letter / ANSI A"));
              properties.accept();
              QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
            },
            "QPrintPropertiesDialog");
        QMetaObject::invokeMethod(dlg.findChild<QPushButton*>("properties"), "click",
                                  Qt::QueuedConnection);
      });
      w->PrintButton->trigger();
      if (!letter) QCOMPARE(w->PrintPreview->TotalPages(), pagesA4 - 1);
      if (letter) letterPages = PdfPageCount(dir_.filePath("letter.pdf"));
    }
    QCOMPARE(w->PrintPreview->Orientation(), poLandscape);
    QCOMPARE(QSize(w->PrintPreview->PaperWidth(), w->PrintPreview->PaperHeight()),
             QSize(2794, 2159));
    QVERIFY(w->PageRect.right() < 2794 && w->PageRect.bottom() < 2159);
    const int rows = w->PageRect.height() / kRowHeight;
    QVERIFY(rows != rowsA4);
    const int pages = (300 + rows - 1) / rows;
    QCOMPARE(w->PrintPreview->TotalPages(), pages);
    QCOMPARE(letterPages, pages);
    QCOMPARE(FirstRowOf(*w->PrintPreview, 2, w->PageRect), rows);
    w->close();
  }

  // The thumbnails grow no larger than the settings keep, so the next window
  // comes back with the size this one had.
  void thumbnailsGrowNoLargerThanTheSettingsKeep() {
    Settings.PreviewThumbnailZoom = kMaxThumbnailZoom - 1;
    auto w = Window(10);
    w->EnlargeThumbnailSizeMenuItem->trigger();
    QCOMPARE(w->ThumbnailPreview->Zoom(), kMaxThumbnailZoom);
    const int width = w->ThumbnailPreview->width();
    w->EnlargeThumbnailSizeMenuItem->trigger();
    QCOMPARE(w->ThumbnailPreview->Zoom(), kMaxThumbnailZoom);
    QCOMPARE(w->ThumbnailPreview->width(), width);
    w->ReduceThumbnailSizeMenuItem->trigger();
    QCOMPARE(w->ThumbnailPreview->Zoom(), kMaxThumbnailZoom - 1);
    w->close();
    QCOMPARE(Settings.PreviewThumbnailZoom, kMaxThumbnailZoom - 1);
    Settings.PreviewThumbnailZoom = 10;
  }

  // The Print button's dialog opens on all pages, its range spanning them,
  // also after a range was printed; the range chosen there is the one
  // printed, told apart by the pages' own content read back from the file.
  void thePrintDialogPrintsTheRangeChosenThere() {
    int rows = 0;
    {
      auto probe = Window(1);
      rows = probe->PageRect.height() / kRowHeight;
      probe->close();
    }
    auto w = Window(2 * rows + 1);  // three pages, each of other rows
    QCOMPARE(w->PrintPreview->TotalPages(), 3);
    w->Printer.setOutputFormat(QPrinter::PdfFormat);
    const QString all = dir_.filePath("range-all.pdf");
    const QString part = dir_.filePath("range-2-3.pdf");
    QFile::remove(all);
    QFile::remove(part);
    struct Case {
      const char* Name;
      QString File;
      int From, To;
    } cases[] = {{"all pages", all, 0, 0}, {"pages 2 to 3", part, 2, 3}, {"again", {}, 0, 0}};
    for (const Case& c : cases) {
      RangeSeen seen;
      ChoosePrintRange(seen, c.File, c.From, c.To, !c.File.isEmpty());
      w->PrintButton->trigger();
      QVERIFY2(seen.Found, c.Name);
      QVERIFY2(seen.AllPages, c.Name);
      QCOMPARE(seen.From, 1);
      QCOMPARE(seen.To, 3);
      QCOMPARE(seen.Last, 3);
    }
    const QList<QByteArray> allPages = PdfPageContents(all);
    const QList<QByteArray> printed = PdfPageContents(part);
    QCOMPARE(allPages.size(), 3);
    QVERIFY(allPages[0] != allPages[1] && allPages[1] != allPages[2]);
    QCOMPARE(printed.size(), 2);
    QVERIFY(printed[0] == allPages[1]);
    QVERIFY(printed[1] == allPages[2]);
    w->close();
  }

  // Setting the printer up prints nothing, and its dialog says so: no Print
  // button and no page range; its OK keeps the file chosen for the next job
  // and writes nothing there. Printing pages picked in the window offers no
  // range either (it would be ignored) and prints the page picked.
  void printerSetupPrintsNothingAndPickedPagesOfferNoRange() {
    struct Case {
      const char* Name;
      QAction* PrintWindow::*Command;
      QString Title;
      bool Prints;
    } cases[] = {{"Printer Setup", &PrintWindow::PrinterSetupButton, "Printer Setup", false},
                 {"Print this page", &PrintWindow::PrintThisPageAction, "Print", true}};
    for (const Case& c : cases) {
      auto w = Window(120);
      w->Printer.setOutputFormat(QPrinter::PdfFormat);
      const QString file = dir_.filePath("setup.pdf");
      QFile::remove(file);
      bool found = false;
      bool rangeShown = true;
      QStringList texts;
      QString title;
      WhenModal<QPrintDialog>([&](QPrintDialog& dlg) {
        auto* buttons = dlg.findChild<QDialogButtonBox*>();
        auto* range = dlg.findChild<QWidget*>("gbPrintRange");
        auto* name = dlg.findChild<QLineEdit*>("filename");
        found = buttons && range && name;
        if (!found) {
          dlg.reject();
          return;
        }
        title = dlg.windowTitle();
        for (QAbstractButton* b : buttons->buttons()) texts << b->text().remove('&');
        rangeShown = !range->isHidden();
        name->setText(file);
        QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Ok), "click",
                                  Qt::QueuedConnection);
      });
      (w.get()->*c.Command)->trigger();
      QVERIFY2(found, c.Name);
      QCOMPARE(title, c.Title);
      QCOMPARE(texts.contains("Print"), c.Prints);
      QVERIFY2(!rangeShown, c.Name);
      QCOMPARE(PdfPageCount(file), c.Prints ? 1 : -1);
      QCOMPARE(w->Printer.outputFileName(), file);
      QCOMPARE(w->PrintPreview->State(), psReady);
      w->close();
    }
  }
};

class TestPreview : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_{QDir::tempPath() + "/tarvik_preview_XXXXXX"};

  // A shown preview whose page k carries a bar 10 x k mm wide, 10 mm in from
  // the paper's corner.
  static void DrawMark(QPainter& c, int k) { c.fillRect(QRect(100, 100, 100 * k, 100), Qt::black); }
  std::unique_ptr<PagePreview> MarkedPages(int count) {
    auto p = std::make_unique<PagePreview>();
    p->SetUnits(mmLoMetric);
    p->resize(400, 400);
    p->show();
    p->BeginDoc();
    for (int k = 1; k <= count; ++k) {
      if (k > 1) p->NewPage();
      DrawMark(*p->Canvas(), k);
    }
    p->EndDoc();
    return p;
  }
  // The marks of the pages in their order, read back at 1 pixel per mm.
  static std::vector<int> Order(PagePreview& p) {
    std::vector<int> marks;
    for (int page = 1; page <= p.TotalPages(); ++page) {
      QImage img(210, 297, QImage::Format_RGB32);
      img.fill(Qt::white);
      {
        QPainter painter(&img);
        p.DrawPageImage(page, painter, img.rect(), false);
      }
      int w = 0;
      while (10 + w < img.width() && qGray(img.pixel(10 + w, 15)) < 128) ++w;
      marks.push_back((w + 5) / 10);
    }
    return marks;
  }
  // Drags thumbnail `page` onto the first or second half of thumbnail `target`.
  static void DragThumbnail(PageThumbnails& t, int page, int target, bool after) {
    const QRect from = t.visualRect(t.model()->index(page - 1, 0));
    const QRect to = t.visualRect(t.model()->index(target - 1, 0));
    const bool column = t.visualRect(t.model()->index(1, 0)).left() == from.left() ||
                        t.visualRect(t.model()->index(1, 0)).left() == to.left();
    const QPoint end = column ? QPoint(to.center().x(), after ? to.bottom() - 3 : to.top() + 3)
                              : QPoint(after ? to.right() - 3 : to.left() + 3, to.center().y());
    QTest::mousePress(t.viewport(), Qt::LeftButton, {}, from.center());
    QTest::mouseMove(t.viewport(), from.center() + QPoint(0, 12));
    QTest::mouseMove(t.viewport(), end);
    QTest::mouseRelease(t.viewport(), Qt::LeftButton, {}, end);
  }

  // A preview with one page: a red block 40 mm in from the paper's corner.
  std::unique_ptr<PagePreview> OnePage(QSize size) {
    auto p = std::make_unique<PagePreview>();
    p->SetUnits(mmLoMetric);
    p->resize(size);
    p->show();
    p->BeginDoc();
    p->Canvas()->fillRect(QRect(400, 400, 800, 400), Qt::red);
    p->EndDoc();
    return p;
  }

 private slots:
  void paperShowsThePage() {
    auto p = OnePage({500, 700});
    QCOMPARE(p->TotalPages(), 1);
    QCOMPARE(p->CurrentPage(), 1);
    PaperPreview* paper = p->PaperViewControl();
    QVERIFY(paper->isVisible());
    QImage img(paper->size(), QImage::Format_RGB32);
    img.fill(Qt::green);
    paper->render(&img);
    const QRect page = paper->PageRect();
    const auto at = [&](int x01mm, int y01mm) {
      return img.pixel(page.left() + x01mm * page.width() / 2100,
                       page.top() + y01mm * page.height() / 2970);
    };
    QCOMPARE(at(800, 600), qRgb(255, 0, 0));      // inside the block
    QCOMPARE(at(200, 200), qRgb(255, 255, 255));  // paper
    QCOMPARE(at(2000, 2800), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(0, page.center().y()), qRgb(0, 0, 0));  // border
    // Grayscale on screen turns the block gray.
    p->SetGrayscale(gsPreview);
    img.fill(Qt::green);
    paper->render(&img);
    const QRgb g = at(800, 600);
    QVERIFY(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g) && qRed(g) == 76);
  }

  void overlaysOnScreenAndOnEveryPrintedPage() {
    auto p = OnePage({500, 700});
    p->OnAnnotation = [](int, QPainter& c) { c.fillRect(QRect(1500, 2500, 300, 300), Qt::blue); };
    p->OnBackground = [](int, QPainter& c) { c.fillRect(QRect(0, 0, 2100, 2970), Qt::yellow); };
    PaperPreview* paper = p->PaperViewControl();
    const auto render = [&] {
      QImage img(paper->size(), QImage::Format_RGB32);
      paper->render(&img);
      return img;
    };
    const auto at = [&](const QImage& img, int x, int y) {
      const QRect page = paper->PageRect();
      return img.pixel(page.left() + x * page.width() / 2100,
                       page.top() + y * page.height() / 2970);
    };
    QImage off = render();
    QCOMPARE(at(off, 1600, 2600), qRgb(255, 255, 255));
    p->SetAnnotation(true);
    p->SetBackground(true);
    QImage on = render();
    QCOMPARE(at(on, 1600, 2600), qRgb(0, 0, 255));
    QCOMPARE(at(on, 200, 200), qRgb(255, 255, 0));
    QCOMPARE(at(on, 800, 600), qRgb(255, 0, 0));  // the page lies over the background

    int background = 0, annotation = 0;
    p->OnPrintBackground = [&](int, QPainter&) { ++background; };
    p->OnPrintAnnotation = [&](int, QPainter&) { ++annotation; };
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("o.pdf"));
    p->SetPrinter(&printer);
    p->PrintAll();
    QCOMPARE(background, 1);
    QCOMPARE(annotation, 1);
  }

  void wholePageFitsTheWindowShape() {
    auto wide = OnePage({900, 400});
    QCOMPARE(wide->ZoomState(), zsZoomToFit);
    QVERIFY(wide->PaperViewControl()->height() <= wide->contentsRect().height());
    QVERIFY(wide->PaperViewControl()->height() >= wide->contentsRect().height() - 1);
    auto tall = OnePage({200, 900});
    QVERIFY(tall->PaperViewControl()->width() <= tall->contentsRect().width());
    QVERIFY(tall->PaperViewControl()->width() >= tall->contentsRect().width() - 1);
  }

  void zoomByWheelAndKeysAndScrollsWhenLarger() {
    auto p = OnePage({400, 400});
    int fired = 0;
    p->OnZoomChange = [&] { ++fired; };
    p->SetZoom(100);
    QCOMPARE(p->ZoomState(), zsZoomOther);
    const QSize e = p->LogicalExtent();
    const int frame =
        2 * p->PaperViewControl()->BorderWidth() + p->PaperViewControl()->ShadowWidth();
    QCOMPARE(p->PaperViewControl()->size(), e + QSize(frame, frame));
    QVERIFY(p->CanScroll());
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p->viewport(), &up);
    QCOMPARE(p->Zoom(), 110);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p->viewport(), &down);
    QCOMPARE(p->Zoom(), 90);
    QTest::keyClick(p.get(), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(p->Zoom(), 100);
    p->SetZoom(5);
    QCOMPARE(p->Zoom(), p->ZoomMin());
    const int before = fired;
    p->SetZoom(p->ZoomMin());  // unchanged: the setter still reports
    QCOMPARE(fired, before + 1);
    // Scrolling by keys.
    p->SetZoom(200);
    QTest::keyClick(p.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(p->verticalScrollBar()->value(), p->verticalScrollBar()->maximum());
    QTest::keyClick(p.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(p->verticalScrollBar()->value(), 0);
  }

  // Grabbing the sheet ends when its menu opens: the menu takes the release,
  // and the closed hand would stay on the sheet.
  void sheetMenuEndsTheGrab() {
    auto p = OnePage({400, 400});
    QMenu menu;
    menu.addAction("x");
    p->PaperView().SetPopupMenu(&menu);
    p->SetZoom(200);
    QVERIFY(p->CanScroll());
    PaperPreview* sheet = p->PaperViewControl();
    QCOMPARE(sheet->cursor().shape(), Qt::OpenHandCursor);
    const QPoint at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, sheet->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sheet, &press);
    QCOMPARE(sheet->cursor().shape(), Qt::ClosedHandCursor);
    QMouseEvent release(QEvent::MouseButtonRelease, at, sheet->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(sheet, &release);
    QCOMPARE(sheet->cursor().shape(), Qt::OpenHandCursor);
    QMouseEvent right(QEvent::MouseButtonPress, at, sheet->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(sheet, &right);
    QContextMenuEvent context(QContextMenuEvent::Mouse, at, sheet->mapToGlobal(at));
    QApplication::sendEvent(sheet, &context);
    QVERIFY(menu.isVisible());
    menu.hide();
    QCOMPARE(sheet->cursor().shape(), Qt::OpenHandCursor);
  }

  // The printable area is what the printer reaches (its minimum margins),
  // not the page-setup margins, before and after a print job.
  void printableAreaIsThePrintersReach() {
    auto p = OnePage({400, 400});
    p->SetOrientation(poPortrait);
    p->Printer().setOutputFormat(QPrinter::PdfFormat);
    p->Printer().setOutputFileName(dir_.filePath("area.pdf"));
    // Page-setup margins on a printer that reaches the whole sheet (a PDF file).
    QVERIFY(p->Printer().setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                   QMarginsF(20, 20, 20, 20),
                                                   QPageLayout::Millimeter)));
    QCOMPARE(p->PrintableAreaRect(), p->PageBounds());
    p->PrintAll();
    QCOMPARE(p->PrintableAreaRect(), p->PageBounds());
  }

  void pagesFillTheirRectangleOnAnyResolution() {
    auto p = OnePage({300, 300});
    for (int dpi : {96, 300, 600}) {
      QImage img(210, 297, QImage::Format_RGB32);  // 1 pixel per mm
      img.setDotsPerMeterX(qRound(dpi / 0.0254));
      img.setDotsPerMeterY(qRound(dpi / 0.0254));
      img.fill(Qt::white);
      {
        QPainter painter(&img);
        p->DrawPageImage(1, painter, img.rect(), false);
      }
      QCOMPARE(img.pixel(45, 45), qRgb(255, 0, 0));
      QCOMPARE(img.pixel(115, 75), qRgb(255, 0, 0));
      QCOMPARE(img.pixel(125, 45), qRgb(255, 255, 255));
      QCOMPARE(img.pixel(45, 85), qRgb(255, 255, 255));
    }
  }

  void thumbnailsReorderPagesByDragging() {
    auto p = MarkedPages(4);
    PageThumbnails t;
    t.SetPrintPreview(p.get());
    t.resize(130, 900);  // one column, as the print window's strip
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QCOMPARE(Order(*p), (std::vector<int>{1, 2, 3, 4}));
    DragThumbnail(t, 3, 1, false);
    QCOMPARE(Order(*p), (std::vector<int>{1, 2, 3, 4}));  // reordering is off

    t.AllowReorder = true;
    // Thumbnail 3 before 1: the page is first now, shown, and numbered 1.
    DragThumbnail(t, 3, 1, false);
    QCOMPARE(Order(*p), (std::vector<int>{3, 1, 2, 4}));
    QCOMPARE(p->TotalPages(), 4);
    QCOMPARE(p->CurrentPage(), 1);
    QCOMPARE(t.MarkedPage(), 0);
    QCOMPARE(t.SelectedPages(), std::vector<int>{1});
    QCOMPARE(t.model()->data(t.model()->index(0, 0)).toString(), QString("1"));
    QCOMPARE(t.ItemCount(), 4);
    // Downward the page lands where the mark showed, not one further.
    struct Case {
      int page, target;
      bool after;
      std::vector<int> order;
    };
    const Case cases[] = {
        {1, 3, true, {1, 2, 3, 4}},   // after page 3: between 3 and 4
        {2, 3, false, {1, 2, 3, 4}},  // before its own neighbour: no move
        {1, 4, true, {2, 3, 4, 1}},   // after the last page
        {4, 4, false, {2, 3, 4, 1}},  // onto itself
        {4, 2, true, {2, 3, 1, 4}},
    };
    for (const Case& c : cases) {
      DragThumbnail(t, c.page, c.target, c.after);
      QCOMPARE(Order(*p), c.order);
    }
    // In rows the halves are left and right.
    t.resize(600, 400);
    QTRY_VERIFY(t.visualRect(t.model()->index(1, 0)).left() >
                t.visualRect(t.model()->index(0, 0)).left());
    DragThumbnail(t, 1, 3, true);
    QCOMPARE(Order(*p), (std::vector<int>{3, 1, 2, 4}));

    // Held at the strip's lower edge the drag scrolls to the pages below;
    // Escape ends it without a move.
    t.resize(130, 300);
    QTRY_VERIFY(t.visualRect(t.model()->index(1, 0)).left() ==
                t.visualRect(t.model()->index(0, 0)).left());
    QVERIFY(t.verticalScrollBar()->maximum() > 0);
    const QPoint start = t.visualRect(t.model()->index(0, 0)).center();
    QTest::mousePress(t.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(t.viewport(), start + QPoint(0, 12));
    QTest::mouseMove(t.viewport(), QPoint(start.x(), t.viewport()->height() - 4));
    QTRY_VERIFY(t.verticalScrollBar()->value() > 0);
    QTest::keyClick(&t, Qt::Key_Escape);
    QTest::mouseRelease(t.viewport(), Qt::LeftButton, {}, QPoint(start.x(), 250));
    QCOMPARE(Order(*p), (std::vector<int>{3, 1, 2, 4}));
  }

  void pagesStayWhileThePreviewIsBusy() {
    auto p = MarkedPages(3);
    PageThumbnails t;
    t.SetPrintPreview(p.get());
    t.AllowReorder = true;
    t.resize(130, 900);
    t.show();
    // Printing: moving, deleting and paper changes are refused.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir_.filePath("busy.pdf"));
    p->SetPrinter(&printer);
    bool moved = true, deleted = true;
    p->OnProgress = [&](int done, int) {
      if (done != 1) return;
      moved = p->MovePage(2, 1);
      deleted = p->DeletePage(1);
      p->SetOrientation(poLandscape);
      p->SetPaperType(pA3);
    };
    p->PrintAll();
    QVERIFY(!moved);
    QVERIFY(!deleted);
    QCOMPARE(p->Orientation(), poPortrait);
    QCOMPARE(p->PaperType(), pA4);
    QCOMPARE(p->State(), psReady);
    QCOMPARE(Order(*p), (std::vector<int>{1, 2, 3}));
    // Making pages: a drag on the pages made so far moves nothing.
    p->BeginDoc();
    DrawMark(*p->Canvas(), 1);
    p->NewPage();
    DrawMark(*p->Canvas(), 2);
    p->NewPage();
    QCOMPARE(t.ItemCount(), 2);
    DragThumbnail(t, 2, 1, false);
    QCOMPARE(p->State(), psCreating);
    DrawMark(*p->Canvas(), 3);
    p->EndDoc();
    QCOMPARE(Order(*p), (std::vector<int>{1, 2, 3}));
  }

  void directPrintSendsThePagesToThePrinterWithoutKeepingThem() {
    QPrinter printer(QPrinter::HighResolution);  // outlives the preview that prints on it
    auto p = MarkedPages(1);                     // a kept page from before stays
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir_.filePath("direct.pdf");
    printer.setOutputFileName(pdf);
    p->SetPrinter(&printer);
    p->SetDirectPrint(true);
    p->SetOrientation(poLandscape);
    std::vector<PreviewState> states;
    p->OnStateChange = [&] { states.push_back(p->State()); };
    int changes = 0;
    p->OnChange = [&] { ++changes; };
    std::vector<int> totals;
    p->OnNewPage = [&] { totals.push_back(p->TotalPages()); };

    p->BeginDoc();
    QCOMPARE(p->State(), psPrinting);
    QVERIFY(p->Canvas() && p->Canvas()->isActive());
    // Page units reach the paper's far corner on the printer (within 0.2 mm).
    const QPointF corner = p->Canvas()->combinedTransform().map(QPointF(2970, 2100));
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    QVERIFY(std::abs(corner.x() - paper.width()) < 10);
    QVERIFY(std::abs(corner.y() - paper.height()) < 10);
    QVERIFY(!p->MovePage(1, 1) && !p->DeletePage(1));
    for (int k = 1; k <= 3; ++k) {
      if (k > 1) p->NewPage();
      DrawMark(*p->Canvas(), k);
    }
    p->EndDoc();

    QCOMPARE(states, (std::vector<PreviewState>{psPrinting, psReady}));
    QCOMPARE(totals, (std::vector<int>{0, 1, 2}));
    QCOMPARE(p->TotalPages(), 1);  // none of the printed pages was kept
    QCOMPARE(changes, 0);
    QVERIFY(!p->Canvas());
    QCOMPARE(printer.docName(), QString());
    QCOMPARE(PdfPageCount(pdf), 3);
    {
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QVERIFY(f.readAll().contains("/MediaBox [0 0 842.000000 595.000000]"));  // A4 landscape
    }
    // Off again: BeginDoc records and replaces the kept pages.
    p->SetDirectPrint(false);
    p->BeginDoc();
    QCOMPARE(p->State(), psCreating);
    p->EndDoc();
    QCOMPARE(p->TotalPages(), 1);

    // A printer that cannot start: back to idle, nothing to draw on.
    printer.setOutputFileName(dir_.filePath("no/such/folder/x.pdf"));
    p->SetDirectPrint(true);
    states.clear();
    p->BeginDoc();
    QVERIFY(!p->Canvas());
    QCOMPARE(p->State(), psReady);
    p->NewPage();
    p->EndDoc();
    QCOMPARE(p->State(), psReady);
    // ... and the printer takes the next job.
    const QString again = dir_.filePath("again.pdf");
    printer.setOutputFileName(again);
    QCOMPARE(printer.outputFileName(), again);
    p->BeginDoc();
    QVERIFY(p->Canvas());
    DrawMark(*p->Canvas(), 1);
    p->EndDoc();
    QCOMPARE(PdfPageCount(again), 1);
  }

  void paperSettingsAndDescription() {
    PagePreview p;
    p.SetUnits(mmLoMetric);
    QCOMPARE(p.PaperType(), pA4);
    QCOMPARE(QSize(p.PaperWidth(), p.PaperHeight()), QSize(2100, 2970));
    p.SetOrientation(poLandscape);
    QCOMPARE(QSize(p.PaperWidth(), p.PaperHeight()), QSize(2970, 2100));
    QCOMPARE(p.PaperType(), pA4);
    QCOMPARE(QString::fromStdString(p.GetPaperDescription()), QString("A4"));
    p.SetOrientation(poPortrait);
    p.SetPaperSize(1234, 567);
    QCOMPARE(p.PaperType(), pCustom);
    QCOMPARE(QString::fromStdString(p.GetPaperDescription()), QString("123mm x 57mm"));
    p.SetPaperSize(2159, 2794);
    QCOMPARE(p.PaperType(), pLetter);
    // A portrait sheet that is a known size only when turned.
    p.SetPaperSize(2970, 2100);
    QCOMPARE(QString::fromStdString(p.GetPaperDescription()), QString("A4 Rotated"));
    p.SetPaperType(pLedger);
    QCOMPARE(QString::fromStdString(p.GetPaperDescription()), QString("Ledger / ANSI B"));
    p.SetPaperSize(0, -5);
    QCOMPARE(QSize(p.PaperWidth(), p.PaperHeight()), QSize(1, 1));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  StuckWaitWatch watch;
  QtTestTally tally;
  {
    TestPreview t;
    RunQtTest(t, argc, argv, tally);
  }
  {
    TestPrintWindow t;
    RunQtTest(t, argc, argv, tally);
  }
  return tally.ExitCode();
}

#include "tst_PrintWindow.moc"
