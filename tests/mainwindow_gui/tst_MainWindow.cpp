// The main window offscreen: display modes and filters, the layout for a
// known font, and what the panes paint for a compared pair.
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <chrono>

#include "PixelProbe.h"
#include "WindowFixture.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/StatusWindow.h"
#include "tests/foundation_view/ViewModelTestTree.h"

namespace {}  // namespace

class TstMainWindow : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // The pane of a side as painted, in its own coordinates (y 0 = PaneTop).
  QImage Grab(int side) { return Pane(side)->grab().toImage(); }

  QWidget* Pane(int side) { return Part<PaneView>(Window(), side == 1 ? "LeftPane" : "RightPane"); }
  QLabel* Label(const char* name) { return Part<QLabel>(Window(), name); }
  QScrollBar* ScrollBar(const char* name) { return Part<QScrollBar>(Window(), name); }
  ImagePanel* Picture(int side) {
    return Part<ImagePanel>(Window(), side == 1 ? "LeftImagePanel" : "RightImagePanel");
  }

  // The zoom the status line shows for the image view, in percent.
  int ZoomShown() {
    static const QRegularExpression zoom("Zoom: (\\d+)%");
    const QRegularExpressionMatch m = zoom.match(Label("StatusBarLabel")->text());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }

  // Rows the vertical scroll bar pages by: the rows that fit the panes.
  int PageRows() { return ScrollBar("VerticalScrollBar")->pageStep(); }

  // Rectangle of cells [first, first + count) of a row in a pane's coordinates.
  QRect CellRect(int side, int row, int first, int count) {
    MainWindow& w = Window();
    const int paneX = Pane(side)->x();
    const int x = (side == 1 ? w.Layout().TextLeftX : w.Layout().TextRightX) + 1 +
                  first * w.Layout().CharWidth - paneX;
    return QRect(x, row * w.Layout().RowHeight, count * w.Layout().CharWidth, w.Layout().RowHeight);
  }

  // A point of a row's background right of any text.
  QPoint Background(int side, int row) {
    return QPoint(Pane(side)->width() - 6,
                  row * Window().Layout().RowHeight + Window().Layout().RowHeight / 2);
  }

  const ColorSet& Colours() { return Window().ActiveColors(); }

 private slots:
  void init() {
    ResetWindowSettings();
    QApplication::setWheelScrollLines(3);
    QVERIFY(OpenWindow());
  }

  void cleanup() { CloseWindow(); }

  // Every part of the window adds its File items; Exit stays the last one.
  void ExitEndsTheFileMenu() {
    const QList<QAction*> items = Part<QMenu>(Window(), "FileMenu")->actions();
    QVERIFY(items.size() > 5);
    QCOMPARE(items.last(), Part<QAction>(Window(), "ExitAction"));
    QVERIFY(items[items.size() - 2]->isSeparator());
  }

  void DisplayModeAndFilterReset() {
    Settings.TextDifferencesOnly = true;
    Compare("a\nb\nc\nd\n", "a\nB\nc\nd\ne\n");
    MainWindow& w = Window();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QCOMPARE(int(TextFilter), int(vfDiff));
    QCOMPARE(LineRowCount, 2);  // the changed line and the added one
    QVERIFY(w.windowTitle().contains("Show different lines"));

    w.ApplyFilter(vfAll);
    QCOMPARE(LineRowCount, 5);
    QCOMPARE(w.windowTitle(), QString(" Velloran "));

    // A new result starts from the settings' filter again.
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Text);
    QCOMPARE(int(TextFilter), int(vfDiff));
    QCOMPARE(LineRowCount, 2);

    // Each view keeps its own top row.
    w.ApplyFilter(vfAll);
    w.Session().TopRowFile = 3;
    w.SetDisplayMode(DisplayMode::Folder);
    QVERIFY(FolderView);
    QCOMPARE(w.TopRow(), 1);
    w.SetDisplayMode(DisplayMode::Text);
    QVERIFY(!FolderView);
    QCOMPARE(w.TopRow(), 3);

    // The image and empty views take no filter.
    w.SetDisplayMode(DisplayMode::Empty);
    w.ApplyFilter(vfEqual);
    QCOMPARE(int(TextFilter), int(vfAll));
  }

  void LayoutForKnownFont() {
    MainWindow& w = Window();
    const QFontMetrics fm(QFont("DejaVu Sans Mono", 10));
    QCOMPARE(w.Layout().CharWidth, fm.horizontalAdvance(' '));
    QCOMPARE(w.Layout().RowHeight, fm.height());
    QCOMPARE(w.Layout().HeadRowHeight, w.Layout().RowHeight + 6);
    Compare("one\ntwo\n", "one\n2\n");
    QCOMPARE(w.Layout().ColumnX[1], w.Layout().TextLeftX - 2);
    QCOMPARE(w.Layout().ColumnX[5], w.Layout().SplitX - kMidHalfWidth);
    QCOMPARE(w.Layout().ColumnX[6], w.Layout().ColumnX[5] + kPaneGap);
    QCOMPARE(w.Layout().ColumnX[11], w.Layout().PaneRight - 2);
    QCOMPARE(w.Layout().TextRightX, w.Layout().ColumnX[7] + 2);
    QCOMPARE(w.Layout().VisibleCharsL,
             (w.Layout().ColumnX[5] - w.Layout().ColumnX[1] - 2) / w.Layout().CharWidth + 1);
    QCOMPARE(w.Layout().DiffBarWidth, Settings.ThumbnailBarWidth + 1);
    QCOMPARE(Pane(1)->x(), w.Layout().DiffBarWidth);
    QCOMPARE(Pane(2)->x() + Pane(2)->width(), w.Layout().PaneRight);
    // The row area ends above the status line and the line editors.
    QCOMPARE(w.Layout().PaneTop, 2 * w.Layout().HeadRowHeight + 1);
    QVERIFY(w.Layout().PaneBottom <= Label("StatusBarLabel")->y());
    QCOMPARE(PageRows(), w.Layout().RowSlots());

    // Dragging the border moves it, but never closer than 32 pixels to the
    // left text or 64 pixels to the right edge; F2 centres it again.
    const int centre = w.Layout().SplitX;
    w.BorderDragStart();
    w.BorderDragTo(centre + 100);
    w.BorderDragEnd();
    QVERIFY(w.Layout().SplitX > centre + 90 && w.Layout().SplitX < centre + 110);
    QCOMPARE(Pane(2)->x(), w.Layout().ColumnX[5] + 2 * kMidHalfWidth);
    w.BorderDragStart();
    w.BorderDragTo(0);
    QCOMPARE(w.Layout().SplitOffset, w.Layout().TextLeftX + 32 - w.Layout().PaneRight / 2);
    w.BorderDragTo(100000);
    QCOMPARE(w.Layout().SplitOffset, w.Layout().PaneRight - 64 - w.Layout().PaneRight / 2);
    w.BorderDragEnd();
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(w.Layout().SplitX, centre);

    // Without line numbers the text starts right after the difference bar,
    // once the window lays itself out again.
    Settings.ShowLineNumbers = false;
    w.resize(w.width() + 20, w.height());
    QTRY_COMPARE(w.Layout().TextLeftX, w.Layout().DiffBarWidth + 1);
  }

  void MissingPaneFontFallsBackToAFixedOne() {
    // A window that starts with a stored font the system does not have.
    CloseWindow();
    Settings.PaneFont = FontSpec{"No Such Font Family", 11, 0};
    QVERIFY(OpenWindow());
    MainWindow& w = Window();
    QVERIFY(w.FontIsFixedPitch());
    QVERIFY(w.Layout().CharWidth > 0);
  }

  void DifferingAndFillerRowsPaintInTheirColours() {
    Compare("same\nold line\nkeep\n", "same\nnew text\nkeep\nextra\n");
    MainWindow& w = Window();
    // The compare selects its first difference; the unselected colours are looked at here.
    QVERIFY(IsRowSelected(1, 1) || IsRowSelected(2, 1));
    ClearSelection(3);
    QCOMPARE(LineRowCount, 4);
    QCOMPARE(w.TopRow(), 1);
    const ColorSet& c = Colours();
    QVERIFY(ToQColor(c.AddBgCol) != ToQColor(c.TextBgCol));
    const QImage left = Grab(1);
    const QImage right = Grab(2);
    // An equal row keeps the plain background.
    QCOMPARE(left.pixelColor(Background(1, 0)), ToQColor(c.TextBgCol));
    // The changed row: the difference background on both sides.
    QCOMPARE(int(GetRowMark(1)), 2);
    const QColor changed = ToQColor(c.DiffBgCol);
    QCOMPARE(left.pixelColor(Background(1, 1)), changed);
    QCOMPARE(right.pixelColor(Background(2, 1)), changed);
    QVERIFY(CountNear(left, CellRect(1, 1, 0, 8), ToQColor(c.DiffCol)) > 0);
    // The added line stands opposite a filler: both sides show it as such.
    QVERIFY(LineIsFiller(1, 3));
    QCOMPARE(left.pixelColor(Background(1, 3)), ToQColor(c.AddBgCol));
    QCOMPARE(right.pixelColor(Background(2, 3)), ToQColor(c.AddBgCol));
    QVERIFY(CountNear(right, CellRect(2, 3, 0, 5), ToQColor(c.OrphanedCol)) > 0);
    // The filler row has no number and no text on its own side.
    QCOMPARE(CountNear(left, CellRect(1, 3, 0, 5), ToQColor(c.OrphanedCol)), 0);
  }

  void InLineMarksLandOnCells() {
    Settings.TextInlineDetail = 2;
    // 'ï' takes two bytes: a mark placed by bytes would land one cell late.
    // A long equal line below lets the view scroll sideways.
    const QByteArray wide = QByteArray(300, 'w') + "\n";
    Compare("na\xC3\xAFve caf\xC3\xA9 x\n" + wide, "na\xC3\xAFve cafe x\n" + wide);
    QVERIFY(LineRowHasMarkup(0));
    const std::vector<std::uint8_t>& marks = GetLineMarkup(1, 0);
    QCOMPARE(marks.size(), Utf8CellCount("na\xC3\xAFve caf\xC3\xA9 x") + 1);
    QCOMPARE(int(marks[9]), 0);  // 'é'
    QCOMPARE(int(marks[8]), 1);  // 'f'
    const ColorSet& c = Colours();
    const QColor diff = ToQColor(c.DiffCol);
    const QColor text = ToQColor(c.TextColL);
    QVERIFY(Distance(diff, text) > 100);
    const QImage left = Grab(1);
    QVERIFY(CountNear(left, CellRect(1, 0, 9, 1), diff) > 0);
    for (int cell : {2, 8, 10, 11}) {
      QCOMPARE(CountNear(left, CellRect(1, 0, cell, 1), diff), 0);
    }
    QVERIFY(CountNear(left, CellRect(1, 0, 2, 1), text) > 0);
    // Scrolled sideways by three columns, 'é' moves three cells to the left.
    QScrollBar* bar = ScrollBar("HorizontalScrollBar");
    bar->setValue(4);
    QCOMPARE(bar->value(), 4);
    const QImage scrolled = Grab(1);
    QVERIFY(CountNear(scrolled, CellRect(1, 0, 6, 1), diff) > 0);
    QCOMPARE(CountNear(scrolled, CellRect(1, 0, 5, 1), diff), 0);
  }

  void HexRowsMarkDifferingByteGroups() {
    Settings.BinaryBytesPerLine = 4;
    const QByteArray a("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    const QByteArray b("\x01\x02\x33\x04\x05\x06\x07\x08", 8);
    Window().OpenSideFile(1, Write("a.bin", a).toStdString());
    Window().OpenSideFile(2, Write("b.bin", b).toStdString());
    MainWindow& w = Window();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    QVERIFY(HexPair);
    // Never more than four characters per byte of a line.
    QVERIFY(w.Layout().VisibleCharsL <= 16);
    const std::string row0 = GetRowText(1, 0);
    const std::size_t group = row0.find("03");
    QVERIFY(group != std::string::npos);
    const int cell = static_cast<int>(Utf8ByteToCell(row0, group));
    const QImage left = Grab(1);
    const ColorSet& c = Colours();
    QVERIFY(CountNear(left, CellRect(1, 0, cell, 2), ToQColor(c.DiffBgCol), 0) > 0);
    QCOMPARE(CountNear(left, CellRect(1, 0, 0, 2), ToQColor(c.DiffBgCol), 0), 0);
  }

  void LongFileScrollsByBarAndWheel() {
    QByteArray left, right;
    for (int i = 1; i <= 200; ++i) {
      left += "line " + QByteArray::number(i) + "\n";
      right += (i == 150 ? "changed" : "line " + QByteArray::number(i)) + "\n";
    }
    Settings.TextSelectFirstDifference = false;
    Compare(left, right);
    MainWindow& w = Window();
    QScrollBar* bar = ScrollBar("VerticalScrollBar");
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 200 - PageRows() + 1);
    QCOMPARE(w.TopRow(), 1);
    // One notch of 120 scrolls the system's wheel lines (3 here); the top
    // never leaves its range.
    auto wheel = [&w](int delta) {
      QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      w.WheelOnPanes(&e);
    };
    wheel(-120);
    QCOMPARE(w.TopRow(), 4);
    QCOMPARE(bar->value(), 4);
    wheel(240);
    QCOMPARE(w.TopRow(), 1);
    for (int i = 0; i < 100; ++i) wheel(-120);
    QCOMPARE(w.TopRow(), 200 - PageRows() + 1);
    QTest::keyClick(&w, Qt::Key_Home);
    QCOMPARE(w.TopRow(), 1);
    QTest::keyClick(&w, Qt::Key_End);
    QCOMPARE(w.TopRow(), 200 - PageRows() + 1);
    bar->setValue(50);
    QCOMPARE(w.TopRow(), 50);
    // The painted rows follow the top row: the first slot shows line 50.
    const QImage left1 = Grab(1);
    QVERIFY(CountNear(left1, CellRect(1, 0, 0, 4), ToQColor(Colours().TextColL)) > 0);
    QCOMPARE(GetLineNumberText(1, 49).find("50") != std::string::npos, true);
  }

  void LongLineScrollsSidewaysToItsEnd() {
    const QByteArray longLine(600, 'x');
    Compare("short\n" + longLine + "y\n", "short\n" + longLine + "z\n");
    MainWindow& w = Window();
    QScrollBar* bar = ScrollBar("HorizontalScrollBar");
    QVERIFY(bar->isVisible() && bar->isEnabled());
    // The last character can be brought into view, however long the line.
    const int last = bar->maximum();
    QVERIFY(last - 1 + w.Layout().FitCharsLeft() >= 601);
    bar->setValue(last);
    QCOMPARE(bar->value(), last);
    const QImage left = Grab(1);
    const int cell = 600 - (last - 1);  // 'y' at 0-based character 600
    QVERIFY(cell >= 0 && cell < w.Layout().VisibleCharsL);
    QVERIFY(CountNear(left, CellRect(1, 1, cell, 1), ToQColor(Colours().DiffCol)) > 0);
  }

  void ImagePairShowsBothPictures() {
    QImage a(40, 30, QImage::Format_RGB32);
    a.fill(Qt::red);
    QImage b(3000, 200, QImage::Format_RGB32);
    b.fill(Qt::blue);
    const QString pa = Dir_.filePath("a.png");
    const QString pb = Dir_.filePath("b.png");
    QVERIFY(a.save(pa) && b.save(pb));
    Window().OpenSideFile(1, pa.toStdString());
    Window().OpenSideFile(2, pb.toStdString());
    MainWindow& w = Window();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Picture);
    QVERIFY(Picture(1)->isVisible() && Picture(2)->isVisible());
    QCOMPARE(w.Session().DiffCount, 1);  // different file sizes
    // Both fitted into their panels: the wide picture sets the zoom.
    const int fitted = ZoomShown();
    QVERIFY2(fitted > 0 && fitted < 100, qPrintable(Label("StatusBarLabel")->text()));
    QCOMPARE(ScrollBar("HorizontalScrollBar")->value(), fitted);
    QVERIFY(Picture(2)->ImageRect().width() <= Picture(2)->width());
    const QImage right = Picture(2)->grab().toImage();
    QCOMPARE(right.pixelColor(Picture(2)->ImageRect().center()), QColor(Qt::blue));
    const QImage left = Picture(1)->grab().toImage();
    QCOMPARE(left.pixelColor(Picture(1)->ImageRect().center()), QColor(Qt::red));
    // The wheel zooms by at least one percent and stays within 1..1000.
    const int before = fitted;
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    w.WheelOnPanes(&up);
    QVERIFY(ZoomShown() > before);
  }

  // A text opened beside a picture (or a picture beside a text) empties the
  // other side and the view follows the file just opened.
  void TextBesideAnImageEmptiesTheOtherSide() {
    QImage a(40, 30, QImage::Format_RGB32);
    a.fill(Qt::red);
    const QString picture = Dir_.filePath("a.png");
    QVERIFY(a.save(picture));
    const QString text = Write("right.txt", "one\ntwo\nthree\n");
    MainWindow& w = Window();
    w.OpenSideFile(1, picture.toStdString());
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Picture);
    w.OpenSideFile(2, text.toStdString());
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QVERIFY(FileName[1].empty());
    QVERIFY(!ImageLoaded[1]);
    QVERIFY(Picture(1)->isHidden());
    QVERIFY2(Label("LeftInfoLabel")->text().isEmpty(), qPrintable(Label("LeftInfoLabel")->text()));
    QVERIFY(Label("RightInfoLabel")->text().contains("3 Lines| "));
    QCOMPARE(GetRowText(2, 2), std::string("three"));
    // And the other way round: a picture beside the text.
    w.OpenSideFile(1, picture.toStdString());
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Picture);
    QVERIFY(FileName[2].empty());
    QVERIFY(ImageLoaded[1]);
    QVERIFY(Label("RightInfoLabel")->text().isEmpty());
  }

  void FolderTreeRowsPaintWithIndentAndColours() {
    MainWindow& w = Window();
    Settings.FolderTreeView = true;
    TreeMode = true;
    MakeTree({{"/sub", true, true}, {"/sub/a.txt", false, true}});
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Folder);
    w.OpenAllFolders();
    QVERIFY(Part<HeaderControl>(w, "ColumnHeader")->isVisible());
    QCOMPARE(GetRowCount(), 2);
    const QImage left = Grab(1);
    const ColorSet& c = Colours();
    // The file sits one level in: its name starts 2 cells further right.
    const int indentCells = 1 * 2 + 3;
    const int x = indentCells * w.Layout().CharWidth + w.Layout().TextLeftX - Pane(1)->x();
    const QRect name(x, w.Layout().RowHeight, 5 * w.Layout().CharWidth, w.Layout().RowHeight);
    QVERIFY(CountNear(left, name, ToQColor(c.DiffCol)) > 0);
    // Size column of the file row holds its size text.
    const QRect size(w.Layout().ColumnX[2] - Pane(1)->x(), w.Layout().RowHeight,
                     w.Layout().SectionWidth[2], w.Layout().RowHeight);
    QVERIFY(CountNear(left, size, ToQColor(c.TextColL)) > 0);
  }

  void FileViewModeKeepsTheTopLine() {
    QByteArray left, right;
    for (int i = 1; i <= 100; ++i) {
      left += "line " + QByteArray::number(i) + "\n";
      right += "line " + QByteArray::number(i) + "\n";
      if (i == 60) right += "new 1\nnew 2\nnew 3\nnew 4\nnew 5\n";
    }
    Compare(left, right);
    MainWindow& w = Window();
    QCOMPARE(LineRowCount, 105);
    QVERIFY(LineIsFiller(1, 61));
    ScrollBar("VerticalScrollBar")->setValue(62);  // the top inside the run of fillers
    QCOMPARE(w.TopRow(), 62);
    w.ToggleViewMode();
    QVERIFY(FileViewMode);
    QVERIFY(!Pane(2)->isVisible());
    QCOMPARE(LineRowCount, 100);
    QCOMPARE(w.Session().TopRowFile, 61);  // the next real line, left line 61
    QCOMPARE(GetLineRowText(1, 60), std::string("line 61"));
    QVERIFY(Label("StatusBarLabel")->text().contains("View Mode"));
    QVERIFY(!LineRowDiffers(60));

    w.ToggleViewMode();
    QVERIFY(!FileViewMode);
    QVERIFY(Pane(2)->isVisible());
    QCOMPARE(LineRowCount, 105);
    QCOMPARE(w.Session().DiffCount, 5);
    QCOMPARE(w.Session().TopRowFile, 66);
    QCOMPARE(GetLineRowText(1, 65), std::string("line 61"));
    // The first difference is selected again, where the view stays.
    QCOMPARE(w.Session().CurrentDiff, 60);
    QCOMPARE(w.Session().CurrentRowFile, 60);
    QCOMPARE(FirstSelectedRow(), 60);
    QCOMPARE(CountSelected(false), 5);
    QCOMPARE(Part<QLineEdit>(w, "RightLineEditor")->text(), QString("new 1"));
  }

  void FileViewModeShowsTheWholeLeftFileWithDifferencesOnlyPreferred() {
    Settings.TextDifferencesOnly = true;
    Compare("a\nb\nc\n", "a\nB\nc\n");
    MainWindow& w = Window();
    QCOMPARE(LineRowCount, 1);  // a new compare starts with the preferred filter
    w.SwitchFilter(vfAll);
    QVERIFY(Part<QAction>(w, "ViewModeTool")->isEnabled());
    w.ToggleViewMode();
    QVERIFY(FileViewMode);
    // The left file alone has no differences to filter by: all its lines
    // show, and the mode can be left again.
    QCOMPARE(int(TextFilter), int(vfAll));
    QCOMPARE(LineRowCount, 3);
    QCOMPARE(GetLineRowText(1, 1), std::string("b"));
    QVERIFY(Part<QAction>(w, "ViewModeTool")->isEnabled());
    w.ToggleViewMode();
    QVERIFY(!FileViewMode);
    QCOMPARE(w.Session().DiffCount, 1);
    Settings.TextDifferencesOnly = false;
  }

  void StatusLineAndHeadersAfterCompare() {
    Compare("a\nb\n", "a\nc\n");
    // The compare went to its first difference: the position is its row.
    const QString status = Label("StatusBarLabel")->text();
    QVERIFY2(status.startsWith("   2:01 | 1 different line (Lines: "), qPrintable(status));
    QVERIFY(Label("LeftFileNameLabel")->text().endsWith("left.txt"));
    QVERIFY(Label("LeftInfoLabel")->text().contains("2 Lines| "));
  }

  // Files longer than the line limit that differ only past it: the window
  // compares what it read and says the files were cut, never "identical".
  // The status line is the files' verdict, whatever rows the filter shows.
  void CutFilesAreNeverIdentical() {
    QByteArray many;
    many.reserve((MaxTextLines + 2) * 2);
    for (int i = 0; i < MaxTextLines; ++i) many += "x\n";
    Compare(many + "left\n", many + "right\n");
    MainWindow& w = Window();
    QString status = Label("StatusBarLabel")->text();
    QVERIFY2(!status.contains("identical"), qPrintable(status));
    QVERIFY2(status.contains("No differences in the lines read"), qPrintable(status));
    QVERIFY2(status.contains("Files cut after 999999 lines"), qPrintable(status));

    Compare("a\nb\nc\n", "a\nB\nc\n");
    w.ApplyFilter(2);  // show equal lines only
    status = Label("StatusBarLabel")->text();
    QVERIFY2(status.contains("1 different line"), qPrintable(status));
    QVERIFY2(!status.contains("identical"), qPrintable(status));
    QVERIFY2(!status.contains("cut"), qPrintable(status));
    w.ApplyFilter(0);
  }

  void MissingFileShowsTheErrorMemo() {
    const QString right = Write("right.txt", "x\n");
    Window().OpenSideFile(2, right.toStdString());
    Window().OpenSideFile(1, Dir_.filePath("nothere.txt").toStdString());
    MainWindow& w = Window();
    auto* error = Part<QPlainTextEdit>(w, "LeftOpenError");
    QVERIFY(!error->isHidden());
    QVERIFY(error->toPlainText().contains("nothere.txt"));
    QVERIFY(Label("LeftInfoLabel")->text().isEmpty());
  }

  void StatusWindowWaitsForLongWork() {
    // Short work never shows the window.
    Compare("a\n", "b\n");
    auto* status = Part<StatusWindow>(Window(), "StatusWin");
    QCOMPARE(status->ShownCount, 0);
    QVERIFY(!status->isVisible());

    // The protocol with a clock of our own: shown once the delay has passed.
    auto now = std::chrono::steady_clock::time_point{};
    StatusWindow win(Window().centralWidget());
    StatusWindowProtocol protocol(win, [&now] { return now; });
    protocol.ShowStatus("Comparing both files");
    QCOMPARE(win.FirstLineLabel->text(), QString("Comparing both files"));
    now += std::chrono::milliseconds(799);
    protocol.TimerTick();
    QVERIFY(!win.isVisible());
    now += std::chrono::milliseconds(2);
    protocol.TimerTick();
    QVERIFY(win.isVisible());
    protocol.ShowStatus("");
    QVERIFY(!win.isVisible());
  }

  void ErrorDialogAnswers() {
    ErrorDialog dlg;
    ErrorQuestion q =
        BuildErrorQuestion("/tmp/x.txt", "Read failed: no such device", false, dirRead, qkRetry, 3);
    dlg.Prepare(q);
    QVERIFY(!dlg.AnswerYesToAllButton->isEnabled());
    QCOMPARE(dlg.RetryCountLabel->text(), QString("Remaining Retries: 3"));
    QCOMPARE(dlg.AskKeepLabel->text(), QString("Retry file Read"));
    q.ShowAllButtons = true;
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.AnswerNoToAllButton->click(); });
    QCOMPARE(int(dlg.Ask(q)), int(edNoAll));
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
    QCOMPARE(int(dlg.Ask(q)), int(edCancelAll));
  }
};

QTEST_MAIN(TstMainWindow)
#include "tst_MainWindow.moc"
