// Printing from the main window: pages of the text, hex, folder and image
// views painted by the pane painter, and the print command's window.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>
#include <array>
#include <vector>

#include "PixelProbe.h"
#include "WindowFixture.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PageThumbnails.h"
#include "printing/gui/PrintWindow.h"
#include "tests/foundation_view/ViewModelTestTree.h"

namespace {

// Pixels of rect that are not white paper.
int Inked(const QImage& image, const QRect& rect) {
  const QRect r = rect.intersected(image.rect());
  return r.width() * r.height() - CountNear(image, r, Qt::white, 0);
}

// An A4 landscape sheet in 0.1 mm with the print font on its canvas, as the
// print window hands it to the page callback.
struct PrintedSheet {
  QImage Image{2970, 2100, QImage::Format_RGB32};
  QPainter Canvas;
  PrintedSheet() {
    Image.fill(Qt::white);
    Canvas.begin(&Image);
    Canvas.setFont(Font());
  }
  static QFont Font() {
    QFont f("DejaVu Sans Mono");
    f.setPixelSize(40);
    return f;
  }
  // The height of one printed row.
  static int LineHeight() {
    QImage probe(1, 1, QImage::Format_RGB32);
    return QFontMetrics(Font(), &probe).height();
  }
  QImage Done() {
    Canvas.end();
    return Image;
  }
};

// The screen layout values a print job must leave as it found them.
std::array<int, 17> ScreenLayout(const MainWindow& w) {
  std::array<int, 17> v{w.Layout().RowHeight, w.Layout().CharWidth, w.Layout().PaneTop,
                        w.Layout().PaneBottom, w.Layout().TextRightX};
  for (int i = 0; i < kSectionCount; ++i) v[5 + i] = w.Layout().ColumnX[i];
  return v;
}

}  // namespace

class TstMainPrint : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  const ColorSet& Colours() { return Window().ActiveColors(); }

  // A body exactly `rows` printed rows high.
  static QRect Body(int rows) {
    return QRect(100, 150, 2700, rows * PrintedSheet::LineHeight() + 1);
  }

  QString WriteImage(const char* name, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = Dir_.filePath(name);
    image.save(path);
    return path;
  }

 private slots:
  void init() {
    ResetWindowSettings();
    QVERIFY(OpenWindow());
  }

  void cleanup() { CloseWindow(); }

  // Page after page of a text or hex view: every page takes the rows that
  // fit and names the next; the last one ends the job and the screen is as
  // it was.
  void PagesFollowTheRowsAndEndTheJob() {
    QByteArray text1, text2, bin1, bin2;
    for (int i = 1; i <= 25; ++i) {
      text1 += "line " + QByteArray::number(i) + "\n";
      text2 += (i % 7 ? "line " : "other ") + QByteArray::number(i) + "\n";
    }
    for (int i = 0; i < 25 * 16; ++i) {
      bin1 += char(i & 0xFF);
      bin2 += char(i % 50 ? i & 0xFF : 0xEE);
    }
    struct Case {
      const char* name;
      const QByteArray& left;
      const QByteArray& right;
      DisplayMode mode;
    };
    const Case cases[] = {{"text", text1, text2, DisplayMode::Text},
                          {"hex", bin1, bin2, DisplayMode::Hex}};
    for (const Case& c : cases) {
      Window().OpenSideFile(
          1, Write(c.mode == DisplayMode::Text ? "l.txt" : "l.bin", c.left).toStdString());
      Window().OpenSideFile(
          2, Write(c.mode == DisplayMode::Text ? "r.txt" : "r.bin", c.right).toStdString());
      MainWindow& w = Window();
      w.ApplyFilter(vfAll);
      QVERIFY2(w.GetDisplayMode() == c.mode, c.name);
      QCOMPARE(GetRowCount(), 25);
      const auto screen = ScreenLayout(w);
      const QImage before = Part<PaneView>(w, "LeftPane")->grab().toImage();

      const QRect body = Body(10);
      std::vector<int> nexts;
      for (int first = 0; first < 25 && nexts.size() < 10;) {
        PrintedSheet sheet;
        first = w.PrintPage(sheet.Canvas, body, first);
        nexts.push_back(first);
        if (first < 25) {
          // Mid-job the painter works on the page's layout.
          QVERIFY2(w.PrintJobRunning(), c.name);
          QCOMPARE(w.Layout().PaneTop, body.top());
          QCOMPARE(w.Layout().ColumnX[0], body.left());
          QVERIFY(w.Layout().VisibleCharsL <=
                  (c.mode == DisplayMode::Hex ? Settings.BinaryBytesPerLine * 4 : 255));
        }
      }
      // Slots past the last row count too: the last page names row 30.
      QCOMPARE(nexts, (std::vector<int>{10, 20, 30}));
      QVERIFY2(!w.PrintJobRunning(), c.name);
      QVERIFY2(ScreenLayout(w) == screen, c.name);
      QVERIFY2(Part<PaneView>(w, "LeftPane")->grab().toImage() == before, c.name);
    }
  }

  void PageShowsTheRowsFromFirstLineInsideTheBody() {
    Settings.TextSelectFirstDifference = false;
    Compare("same\nold line\nkeep\nend\n", "same\nnew text\nkeep\nend\n");
    MainWindow& w = Window();
    ClearSelection(3);
    QCOMPARE(GetRowCount(), 4);
    const ColorSet& c = Colours();
    const int h = PrintedSheet::LineHeight();
    const QRect body = Body(20);
    PrintedSheet sheet;
    QCOMPARE(w.PrintPage(sheet.Canvas, body, 1), 21);
    QVERIFY(!w.PrintJobRunning());
    const QImage page = sheet.Done();
    const int mid = body.left() + body.width() / 2;
    auto slot = [&](int side, int n) {
      const int left = side == 1 ? body.left() : mid;
      return QRect(left + 150, body.top() + n * h + 2, body.width() / 2 - 300, h - 4);
    };
    // Row 1 (the changed one) opens the page, on both sides.
    for (int side = 1; side <= 2; ++side) {
      QVERIFY(CountNear(page, slot(side, 0), ToQColor(c.DiffBgCol), 0) > 0);
      QVERIFY(CountNear(page, slot(side, 0), ToQColor(c.DiffCol)) > 0);
      QCOMPARE(CountNear(page, slot(side, 1), ToQColor(c.DiffBgCol), 0), 0);
      QVERIFY(CountNear(page, slot(side, 1), ToQColor(side == 1 ? c.TextColL : c.TextColR)) > 0);
    }
    // The number column stands at the left of the body and counts from the
    // page's first row: its first number is the second of a page from row 0.
    const QRect number(body.left() + 2, body.top() + 2, 140, h - 2);
    QVERIFY(CountNear(page, number, ToQColor(c.LNumBgCol), 0) > 0);
    PrintedSheet fromTop;
    w.PrintPage(fromTop.Canvas, body, 0);
    const QImage top = fromTop.Done();
    QVERIFY(page.copy(number) == top.copy(number.translated(0, h)));
    QVERIFY(page.copy(number) != top.copy(number));
    // Nothing beyond the rows of the view, and nothing outside the body.
    QCOMPARE(Inked(page, QRect(body.left() + 150, body.top() + 3 * h + 2, 400, 5 * h)), 0);
    QCOMPARE(Inked(page, QRect(0, body.bottom() + 1, page.width(), page.height())), 0);
    QCOMPARE(Inked(page, QRect(body.right() + 2, 0, page.width(), page.height())), 0);
  }

  void FolderTreePrintsItsRowsAndColumns() {
    MainWindow& w = Window();
    Settings.FolderTreeView = true;
    TreeMode = true;
    MakeTree({{"/sub", true, true}, {"/sub/a.txt", false, true}, {"/z.txt", false, false}});
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Folder);
    w.OpenAllFolders();
    QCOMPARE(GetRowCount(), 3);
    const auto screen = ScreenLayout(w);
    const int h = PrintedSheet::LineHeight();
    const QRect body = Body(8);
    PrintedSheet sheet;
    // Fewer rows than fit: one page, and the job is over.
    QCOMPARE(w.PrintPage(sheet.Canvas, body, 0), 8);
    QVERIFY(!w.PrintJobRunning());
    QVERIFY(ScreenLayout(w) == screen);
    const QImage page = sheet.Done();
    const ColorSet& c = Colours();
    // The file one level in, its name two cells further right than the folder's.
    const QFontMetrics fm(PrintedSheet::Font(), &page);
    const int cw = fm.horizontalAdvance(' ');
    const int textX = body.left() + fm.horizontalAdvance(QString(LineNumWidth, '8')) + cw + 2;
    const QRect fileName(textX + 5 * cw, body.top() + h, 5 * cw, h);
    QVERIFY(CountNear(page, fileName, ToQColor(c.DiffCol)) > 0);
    QCOMPARE(CountNear(page, fileName.translated(0, h), ToQColor(c.DiffCol)), 0);
    // Its size, date and attribute texts follow in the page's columns, on
    // both halves.
    const int mid = body.left() + body.width() / 2;
    QVERIFY(Inked(page, QRect(mid - 39 * cw, body.top() + h, 39 * cw, h)) > 0);
    QVERIFY(Inked(page, QRect(body.right() - 39 * cw, body.top() + h, 39 * cw, h)) > 0);
  }

  void ImagePairPrintsOnePageWithBothPictures() {
    // A small picture and a wide one.
    Window().OpenSideFile(1, WriteImage("a.png", QSize(40, 30), Qt::red).toStdString());
    Window().OpenSideFile(2, WriteImage("b.png", QSize(3000, 200), Qt::blue).toStdString());
    MainWindow& w = Window();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Picture);
    w.SetZoom(400);  // the wide one now far larger than a page
    const auto screen = ScreenLayout(w);
    const QRect body = Body(30);
    PrintedSheet sheet;
    QCOMPARE(w.PrintPage(sheet.Canvas, body, 0), kPrintNothingLeft);
    QVERIFY(!w.PrintJobRunning());
    QVERIFY(ScreenLayout(w) == screen);
    const QImage page = sheet.Done();
    const int mid = body.left() + body.width() / 2;
    const QRect leftHalf(body.left(), body.top(), mid - body.left(), body.height());
    const QRect rightHalf(mid, body.top(), body.right() - mid + 1, body.height());
    QVERIFY(CountNear(page, leftHalf, Qt::red, 0) > 0);
    QVERIFY(CountNear(page, rightHalf, Qt::blue, 0) > 0);
    // Each picture stays on its own half of the body.
    QCOMPARE(CountNear(page, leftHalf, Qt::blue, 0), 0);
    QCOMPARE(CountNear(page, rightHalf, Qt::red, 0), 0);
    QCOMPARE(Inked(page, QRect(body.right() + 1, 0, page.width(), page.height())), 0);
    QCOMPARE(Inked(page, QRect(0, body.bottom() + 1, page.width(), page.height())), 0);

    // Through the print window: exactly one page.
    int pages = 0;
    w.SetPrintWindowHook(
        [&pages](PrintWindow& window) { pages = window.PrintPreview->TotalPages(); });
    w.PrintView();
    QCOMPARE(pages, 1);
  }

  // A body lower than one row still takes a row per page: the job moves on
  // and comes to its end.
  void BodyTooSmallForARowStillMovesOn() {
    Compare("a\nb\nc\n", "a\nx\nc\n");
    MainWindow& w = Window();
    const auto screen = ScreenLayout(w);
    const QRect body(100, 150, 2700, PrintedSheet::LineHeight() / 2);
    std::vector<int> nexts;
    for (int first = 0; first < 3 && nexts.size() < 10;) {
      PrintedSheet sheet;
      first = w.PrintPage(sheet.Canvas, body, first);
      nexts.push_back(first);
    }
    QCOMPARE(nexts, (std::vector<int>{1, 2, 3}));
    QVERIFY(!w.PrintJobRunning());
    QVERIFY(ScreenLayout(w) == screen);
  }

  void PrintCommandOpensAWindowWithThePages() {
    QByteArray left, right;
    for (int i = 1; i <= 200; ++i) {
      left += "line " + QByteArray::number(i) + "\n";
      right += (i % 10 ? "line " : "changed ") + QByteArray::number(i) + "\n";
    }
    Compare(left, right);
    MainWindow& w = Window();
    w.ApplyFilter(vfAll);
    QCOMPARE(GetRowCount(), 200);
    const auto screen = ScreenLayout(w);
    QAction* print = Part<QAction>(w, "PrintAction");
    QVERIFY(Part<QMenu>(w, "FileMenu")->actions().contains(print));
    QCOMPARE(print->text(), QString("PrintPreview && Print ..."));
    QVERIFY(print->isEnabled());

    Settings.PrintLandscapeDefault = false;
    Settings.PrintWindowLeft = 30;
    Settings.PrintWindowTop = 40;
    Settings.PrintWindowWidth = 850;
    Settings.PrintWindowHeight = 650;
    std::vector<int> nexts;
    PrinterOrientation orientation = poLandscape;
    int pages = 0;
    w.SetPrintWindowHook([&](PrintWindow& window) {
      orientation = window.PrintPreview->Orientation();
      pages = window.PrintPreview->TotalPages();
      QCOMPARE(window.geometry(), QRect(30, 40, 850, 650));
      QCOMPARE(window.TitleLeft, Part<QLabel>(w, "LeftFileNameLabel")->text().toStdString());
      QCOMPARE(window.TitleRight, Part<QLabel>(w, "RightFileNameLabel")->text().toStdString());
      QCOMPARE(window.LineCount, 200);
      QCOMPARE(window.ThumbnailPreview->palette().color(QPalette::Base),
               Part<QWidget>(w, "DiffBarWidget")->palette().color(QPalette::Window));
      // The pages once more, watching what each one names as its next row.
      PrintPageFunc page = window.OnPrintPage;
      window.OnPrintPage = [&nexts, page](QPainter& canvas, const QRect& rect, int first) {
        nexts.push_back(page(canvas, rect, first));
        return nexts.back();
      };
      window.CreatePages();
      QCOMPARE(window.PrintPreview->TotalPages(), pages);
    });
    // The first window takes the default orientation.
    print->trigger();
    QCOMPARE(orientation, poPortrait);
    QVERIFY(nexts.size() >= 2);
    const int perPage = nexts.front();
    QVERIFY(perPage > 10);
    for (std::size_t i = 0; i < nexts.size(); ++i)
      QCOMPARE(nexts[i], static_cast<int>(i + 1) * perPage);
    QCOMPARE(pages, (200 + perPage - 1) / perPage);
    QCOMPARE(static_cast<int>(nexts.size()), pages);
    QVERIFY(!w.PrintJobRunning());
    QVERIFY(ScreenLayout(w) == screen);

    // The next window keeps the orientation of the last one until the
    // default is taken again.
    Settings.PrintLandscapeDefault = true;
    w.SetPrintWindowHook(
        [&](PrintWindow& window) { orientation = window.PrintPreview->Orientation(); });
    w.PrintView();
    QCOMPARE(orientation, poPortrait);
    // A printer font chosen (or the font dialog cancelled) takes the
    // default again, once.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    closer.start(20);
    w.ChoosePrinterFont();
    closer.stop();
    w.PrintView();
    QCOMPARE(orientation, poLandscape);
    Settings.PrintLandscapeDefault = false;
    w.PrintView();
    QCOMPARE(orientation, poLandscape);
  }

  // A job that stops before its last page (the window closed while pages
  // were missing) still gives the screen its layout back.
  void JobCutShortRestoresTheScreen() {
    QByteArray text;
    for (int i = 1; i <= 100; ++i) text += "line " + QByteArray::number(i) + "\n";
    Compare(text, text + "more\n");
    MainWindow& w = Window();
    w.ApplyFilter(vfAll);
    const auto screen = ScreenLayout(w);
    bool midJob = false;
    w.SetPrintWindowHook([&](PrintWindow& window) {
      PrintedSheet sheet;
      window.OnPrintPage(sheet.Canvas, Body(10), 0);
      midJob = w.PrintJobRunning();
      // A relayout that comes meanwhile (a resize) waits for the job's end.
      QResizeEvent resize(w.size(), w.size());
      QApplication::sendEvent(&w, &resize);
      QCOMPARE(w.Layout().PaneTop, Body(10).top());
      QVERIFY(w.RelayoutPending());
    });
    w.PrintView();
    QVERIFY(midJob);
    QVERIFY(!w.PrintJobRunning());
    QVERIFY(ScreenLayout(w) == screen);
  }
};

QTEST_MAIN(TstMainPrint)
#include "tst_MainPrint.moc"
