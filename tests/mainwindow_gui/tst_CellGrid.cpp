// Characters on their cells: long lines, in-line marks, hex boxes, wide
// characters and combining marks, in the panes, the hover window and on a
// print page, for fonts whose advance is not a whole number of pixels.
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "PixelProbe.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "tests/foundation_view/ViewModelTestTree.h"

namespace {

// 80 cells: a letter on every even cell, a blank on every odd one, so that
// a letter drawn off its cell shows as ink in a blank one.
std::string SpacedLine() {
  std::string s;
  for (int i = 0; i < 40; ++i) s += std::string(1, char('a' + i % 26)) + " ";
  return s;
}

// Where one text row lies in an image: cell 0's left edge, cell width, top
// and height.
struct RowGeometry {
  int X0 = 0;
  int CharWidth = 8;
  int Top = 0;
  int Height = 16;
  QRect Cell(int first, int count = 1) const {
    return QRect(X0 + first * CharWidth, Top, count * CharWidth, Height);
  }
  // A cell without the pixel at each side that antialiasing may touch.
  QRect Inner(int cell) const { return Cell(cell).adjusted(1, 0, -1, 0); }
};

// Pixels of rect that differ from the background.
int Ink(const QImage& image, const QRect& rect, const QColor& background) {
  const QRect r = rect.intersected(image.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Distance(image.pixelColor(x, y), background) > 90) ++n;
  return n;
}

// Each letter of SpacedLine() has ink in its cell, no blank cell has any,
// over the first `cells` cells.
void CheckSpacedLine(const QImage& image, const RowGeometry& g, const QColor& background,
                     const char* where, int cells = 80) {
  for (int cell = 0; cell < cells; ++cell) {
    const int ink = Ink(image, cell % 2 ? g.Inner(cell) : g.Cell(cell), background);
    const QByteArray what = QByteArray(where) + " cell " + QByteArray::number(cell);
    if (cell % 2)
      QVERIFY2(ink == 0, what + " should be blank");
    else
      QVERIFY2(ink > 0, what + " should hold its letter");
  }
}

}  // namespace

class TstCellGrid : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  QWidget* Pane(int side) { return Part<QWidget>(Window(), side == 1 ? "LeftPane" : "RightPane"); }

  QImage Grab(int side) { return Pane(side)->grab().toImage(); }

  // Row `row` of a pane in the pane's own coordinates.
  RowGeometry PaneRow(int side, int row) {
    MainWindow& w = Window();
    const int paneX = Pane(side)->x();
    return {(side == 1 ? w.Layout().TextLeftX : w.Layout().TextRightX) + 1 - paneX,
            w.Layout().CharWidth, row * w.Layout().RowHeight, w.Layout().RowHeight};
  }

  const ColorSet& Colours() { return Window().ActiveColors(); }

  // A new window on the settings as they are now (it takes the pane font
  // when it starts), as wide as init() makes it.
  bool Restart() {
    CloseWindow();
    if (!OpenWindow()) return false;
    // Wide enough for 80 cells a side at every size tried.
    Window().resize(2200, 600);
    return true;
  }

 private slots:
  void init() {
    ResetWindowSettings();
    Settings.MainWindowWidth = 1600;
    Settings.TextSelectFirstDifference = false;
    QVERIFY(OpenWindow());
    // Wide enough for 80 cells a side at every size tried.
    Window().resize(2200, 600);
  }

  void cleanup() { CloseWindow(); }

  // Font sizes whose advance is a fraction of a pixel: a run drawn at the
  // font's own advance drifts off the grid by the end of an 80-cell line.
  void LongLineKeepsEveryCharacterInItsCell() {
    const std::string line = SpacedLine();
    bool fractional = false;
    for (int size : {9, 10, 11, 12, 13}) {
      Settings.PaneFont = FontSpec{"DejaVu Sans Mono", size, 0};
      QVERIFY(Restart());
      QFont font("DejaVu Sans Mono");
      font.setPointSize(size);
      const qreal advance = QFontMetricsF(font).horizontalAdvance('M');
      fractional = fractional || advance != std::floor(advance);
      Compare(QByteArray::fromStdString(line + "\n"), QByteArray::fromStdString(line + "\n"));
      Window().ApplyFilter(vfAll);
      ClearSelection(3);
      QTRY_VERIFY(Window().Layout().VisibleCharsL >= 80);
      const QByteArray where = "size " + QByteArray::number(size);
      CheckSpacedLine(Grab(1), PaneRow(1, 0), ToQColor(Colours().TextBgCol), where);
    }
    QVERIFY2(fractional, "no size tried has a fractional advance");
  }

  // A mark far out in a dense line lands on exactly the characters that
  // differ: the difference colour inside them and nowhere else.
  void InLineMarkOnAFarCharacterCoversExactlyIt() {
    Settings.PaneFont = FontSpec{"DejaVu Sans Mono", 9, 0};
    Settings.TextInlineDetail = 2;
    QVERIFY(Restart());
    std::string left = "alpha beta gamma delta epsilon zeta eta theta iota gamma R-EDIT kappa";
    std::string right = left;
    const int at = static_cast<int>(left.find("R-EDIT"));
    right[at] = 'X';
    while (left.size() < 80) left += '.', right += '.';
    Compare(QByteArray::fromStdString(left + "\n"), QByteArray::fromStdString(right + "\n"));
    ClearSelection(3);
    QVERIFY(LineRowHasMarkup(0));
    const QColor diff = ToQColor(Colours().DiffCol);
    for (int side = 1; side <= 2; ++side) {
      const QImage pane = Grab(side);
      const RowGeometry g = PaneRow(side, 0);
      QVERIFY(CountNear(pane, g.Cell(at), diff, 40) > 0);
      QCOMPARE(CountNear(pane, g.Cell(0, at).adjusted(0, 0, -1, 0), diff, 40), 0);
      QCOMPARE(CountNear(pane, g.Cell(at + 1, 79 - at).adjusted(1, 0, 0, 0), diff, 40), 0);
      // The blank before the marked word stays blank.
      QCOMPARE(Ink(pane, g.Inner(at - 1), ToQColor(Colours().TextBgCol)), 0);
    }
  }

  // A hex line of 16 bytes differing in its last one: the box lies on the
  // cells of that byte's group and character, its digits inside it.
  void HexBoxesCoverTheirCells() {
    Settings.PaneFont = FontSpec{"DejaVu Sans Mono", 9, 0};
    Settings.BinaryBytesPerLine = 16;
    QVERIFY(Restart());
    QByteArray a, b;
    a = QByteArray("\x00\x01", 2);
    for (int i = 2; i < 16; ++i) a += char('A' + i);
    b = a;
    b[15] = 'Z';
    Window().OpenSideFile(1, Write("a.bin", a).toStdString());
    Window().OpenSideFile(2, Write("b.bin", b).toStdString());
    MainWindow& w = Window();
    QVERIFY(HexPair);
    ClearSelection(3);
    QCOMPARE(GetRowText(2, 0).substr(45, 2), std::string("5A"));
    const QImage right = Grab(2);
    const RowGeometry g = PaneRow(2, 0);
    const QColor box = ToQColor(Colours().DiffBgCol);
    // The row's top pixels hold no ink: there the box shows whole.
    for (int x = g.X0 - w.Layout().CharWidth; x < g.X0 + 65 * w.Layout().CharWidth; ++x) {
      const int cell = x < g.X0 ? -1 : (x - g.X0) / w.Layout().CharWidth;
      const bool inBox = (cell >= 45 && cell < 48) || cell == 63;
      QVERIFY2((right.pixelColor(x, g.Top + 1) == box) == inBox, QByteArray::number(cell));
    }
    QVERIFY(Ink(right, g.Cell(45, 2), box) > 0);
  }

  // Wide characters take two cells, combining marks none; what follows them
  // keeps its cell, also scrolled sideways.
  void WideCharactersAndCombiningMarksKeepTheGrid() {
    Settings.PaneFont = FontSpec{"DejaVu Sans Mono", 9, 0};
    Settings.TextInlineDetail = 2;
    QVERIFY(Restart());
    // Cells: 日 0-1, 本 2-3, blank 4, a b c 5-7, blank 8, emoji 9-10, blank
    // 11, c a f e+accent 12-15, blank 16, x 17.
    const std::string left = "\xE6\x97\xA5\xE6\x9C\xAC abc \xF0\x9F\x99\x82 cafe\xCC\x81 x";
    const std::string right = "\xE6\x97\xA5\xE6\x9C\xAC abd \xF0\x9F\x99\x82 cafe\xCC\x81 y";
    Compare(QByteArray::fromStdString(left + "\n"), QByteArray::fromStdString(right + "\n"));
    ClearSelection(3);
    MainWindow& w = Window();
    QCOMPARE(Utf8LineCells(left, Settings.TextTabSize), std::size_t(18));
    const QColor bg = ToQColor(Colours().TextBgCol);
    const QColor diff = ToQColor(Colours().DiffCol);
    const QImage pane = Grab(1);
    const RowGeometry g = PaneRow(1, 0);
    for (int cell : {0, 2, 5, 9, 12, 15, 17})
      QVERIFY2(Ink(pane, g.Cell(cell, cell == 0 || cell == 2 || cell == 9 ? 2 : 1), bg) > 0,
               QByteArray::number(cell));
    for (int cell : {4, 8, 11, 16, 18})
      QVERIFY2(Ink(pane, g.Inner(cell), bg) == 0, QByteArray::number(cell));
    for (int cell : {7, 17}) QVERIFY(CountNear(pane, g.Cell(cell), diff, 40) > 0);
    QCOMPARE(CountNear(pane, g.Cell(0, 7).adjusted(0, 0, -1, 0), diff, 40), 0);
    QCOMPARE(CountNear(pane, g.Cell(8, 9).adjusted(1, 0, -1, 0), diff, 40), 0);
    // One cell scrolled: the half of 日 left in view is not drawn over the
    // row's first cell, and 本 stands at cells 1-2. The window is made
    // narrow enough for the line to need scrolling.
    w.resize(320, 600);
    auto* scroll = Part<QScrollBar>(w, "HorizontalScrollBar");
    QTRY_VERIFY(scroll->maximum() >= 2);
    scroll->setValue(2);
    const RowGeometry n = PaneRow(1, 0);
    const QImage scrolled = Grab(1);
    QCOMPARE(Ink(scrolled, n.Cell(0).adjusted(0, 0, -1, 0), bg), 0);
    QVERIFY(Ink(scrolled, n.Cell(1, 2), bg) > 0);
    QCOMPARE(Ink(scrolled, n.Inner(3), bg), 0);
  }

  // The hover window shows a row on the same grid as its pane.
  void HoverWindowKeepsTheGrid() {
    Settings.PaneFont = FontSpec{"DejaVu Sans Mono", 9, 0};
    QVERIFY(Restart());
    HoverTextWindow& hover = *Part<HoverTextWindow>(Window(), "HoverWindow");
    hover.ShowHoverText(0, 0, SpacedLine());
    QCOMPARE(hover.LineCount, 1);
    const QImage image = hover.grab().toImage();
    const RowGeometry g{hover.TextLeft, Window().Layout().CharWidth, 1, hover.LineHeight - 2};
    CheckSpacedLine(image, g, image.pixelColor(image.width() - 3, image.height() / 2), "hover");
    hover.HideHoverText();
  }

  // A print page: the page's font on the page's grid, line numbers of six
  // digits clear of the text.
  void PrintPageKeepsTheGrid() {
    std::string text;
    for (int i = 0; i < 100100; ++i) text += i == 100000 ? SpacedLine() + "\n" : "Row\n";
    Compare(QByteArray::fromStdString(text), QByteArray::fromStdString(text));
    Window().ApplyFilter(vfAll);
    ClearSelection(3);
    MainWindow& w = Window();
    QImage sheet(2970, 2100, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter canvas(&sheet);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(37);  // an advance of about 22.3 units
    canvas.setFont(font);
    const QRect body(100, 150, 2700, 1800);
    QVERIFY(w.PrintPage(canvas, body, 100000) < GetRowCount());
    QVERIFY(w.PrintJobRunning());  // the job goes on: the page's layout is still set
    const RowGeometry g{w.Layout().TextLeftX + 1, w.Layout().CharWidth, body.top(),
                        w.Layout().RowHeight};
    canvas.end();
    // As much of the line as the left half of the page holds.
    QVERIFY(w.Layout().VisibleCharsL > 40);
    CheckSpacedLine(sheet, g, Qt::white, "page", std::min(w.Layout().VisibleCharsL, 80));
    // "100001" stands in the number column, clear of the text and inside
    // the body.
    const QColor digits = ToQColor(Colours().LNumCol);
    int first = -1, last = -1;
    for (int x = 0; x < g.X0 + 2 * w.Layout().CharWidth; ++x) {
      if (CountNear(sheet, QRect(x, g.Top, 1, g.Height), digits, 60) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    QVERIFY(first >= body.left());
    QVERIFY2(last + w.Layout().CharWidth / 4 < g.X0,
             QByteArray::number(last) + " " + QByteArray::number(g.X0));
    QImage rest(2970, 2100, QImage::Format_RGB32);
    QPainter end(&rest);
    end.setFont(font);
    w.PrintPage(end, body, GetRowCount());
    QVERIFY(!w.PrintJobRunning());
  }

  // Hex offsets on paper keep their distance from the hex bytes too.
  void PrintedHexOffsetsStandClearOfTheBytes() {
    QByteArray a(16 * 200, '\0'), b = a;
    b[5] = 1;
    Window().OpenSideFile(1, Write("a.bin", a).toStdString());
    Window().OpenSideFile(2, Write("b.bin", b).toStdString());
    MainWindow& w = Window();
    QVERIFY(HexPair);
    w.ApplyFilter(vfAll);
    QImage sheet(2970, 2100, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter canvas(&sheet);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(37);
    canvas.setFont(font);
    const QRect body(100, 150, 2700, 1800);
    QVERIFY(w.PrintPage(canvas, body, 150) < GetRowCount());
    const int x0 = w.Layout().TextLeftX + 1;
    const int top = body.top();
    const int h = w.Layout().RowHeight;
    const int cw = w.Layout().CharWidth;
    canvas.end();
    const QColor digits = ToQColor(Colours().LNumCol);
    int last = -1;
    for (int x = body.left(); x < x0; ++x)
      if (CountNear(sheet, QRect(x, top, 1, h), digits, 60) > 0) last = x;
    QVERIFY(last > body.left());
    QVERIFY2(last + cw / 2 < x0, QByteArray::number(last) + " " + QByteArray::number(x0));
    // The first byte's digits stand in their own cells.
    QVERIFY(Ink(sheet, QRect(x0, top, 2 * cw, h), Qt::white) > 0);
    QImage rest(2970, 2100, QImage::Format_RGB32);
    QPainter end(&rest);
    end.setFont(font);
    w.PrintPage(end, body, GetRowCount());
    QVERIFY(!w.PrintJobRunning());
  }

  // The folder list compares only the information columns character by
  // character: a name counts as different from its first character on.
  void FolderListNameDiffersFromItsFirstCharacter() {
    MainWindow& w = Window();
    Settings.FolderTreeView = false;
    TreeMode = false;
    MakeTree({{"/alpha.txt", false, true}});
    RowMapDirty = true;
    w.ShowFolderView(0);
    w.FinishFolderView(false);
    ClearSelection(3);
    QCOMPARE(GetRowCount(), 1);
    QVERIFY(RowHasDifference(0) && RowBothPresent(0));
    const std::string text = GetRowText(1, 0);
    const int nameCell = TextCells(text.substr(0, text.find("/alpha.txt")));
    QCOMPARE(nameCell, InfoColWidth - 1);
    const QImage left = Grab(1);
    const RowGeometry g = PaneRow(1, 0);
    const QColor diff = ToQColor(Colours().DiffCol);
    const QColor same = ToQColor(Colours().TextColL);
    QVERIFY(Distance(diff, same) > 100);
    for (int cell = nameCell; cell < nameCell + 10; ++cell) {
      if (text[cell] != '.')  // a dot's few pixels are all blended
        QVERIFY2(CountNear(left, g.Cell(cell), diff, 40) > 0, QByteArray::number(cell));
      QVERIFY2(CountNear(left, g.Cell(cell), same, 40) == 0, QByteArray::number(cell));
    }
  }

  // The attribute column of the tree holds its five letters whole, at the
  // size that cut the last one.
  void FolderTreeShowsTheWholeAttributeText() {
    Settings.PaneFont = FontSpec{"DejaVu Sans Mono", 10, 0};
    QVERIFY(Restart());
    MainWindow& w = Window();
    Settings.FolderTreeView = true;
    TreeMode = true;
    MakeTree({{"/a.txt", false, true}});
    RowMapDirty = true;
    w.ShowFolderView(0);
    w.FinishFolderView(false);
    ClearSelection(3);
    const QImage left = Grab(1);
    const int cw = w.Layout().CharWidth;
    const int columnLeft = w.Layout().ColumnX[4] - Pane(1)->x();
    const int columnRight = columnLeft + w.Layout().SectionWidth[4];  // the next rule
    const int x0 = columnLeft + std::max(cw / 2, 2);
    QVERIFY(x0 + 5 * cw < columnRight - 1);
    const QColor bg = left.pixelColor(columnLeft + 2, w.Layout().RowHeight * 2);
    for (int k = 0; k < 5; ++k)
      QVERIFY2(Ink(left, QRect(x0 + k * cw + 1, 0, cw - 2, w.Layout().RowHeight), bg) > 0,
               QByteArray::number(k));
  }

  // On a narrow page the size column is only as wide as the sizes shown,
  // so the names keep the room the fixed column would have taken.
  void PrintedTreeNamesKeepTheRoomTheSizesLeave() {
    MainWindow& w = Window();
    Settings.FolderTreeView = true;
    TreeMode = true;
    MakeTree({{"/a_rather_long_file_name_of_thirty.txt", false, true},
              {"/b.txt", false, true},
              {"/c.txt", false, true}});
    RowMapDirty = true;
    w.ShowFolderView(0);
    w.FinishFolderView(false);
    ClearSelection(3);
    QCOMPARE(GetRowCount(), 3);
    QImage sheet(2100, 2970, QImage::Format_RGB32);  // A4 portrait
    sheet.fill(Qt::white);
    QPainter canvas(&sheet);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(28);
    canvas.setFont(font);
    // A page of one row: the job goes on and its layout can be read.
    const QRect body(100, 150, 1900, 1);
    QCOMPARE(w.PrintPage(canvas, body, 0), 1);
    QVERIFY(w.PrintJobRunning());
    const std::string size = GetRowSizeText(1, 0);
    const int sizeCells = TextCells(size.substr(size.find_first_not_of(' ')));
    const int cw = w.Layout().CharWidth;
    QCOMPARE(w.Layout().SectionWidth[2], (sizeCells + 1) * cw);
    const int nameCells =
        (w.Layout().ColumnX[2] - w.Layout().ColumnX[1]) / cw - 3;  // less the icon's cells
    QVERIFY2(nameCells >= 15, QByteArray::number(nameCells));
    const RowGeometry g{w.Layout().TextLeftX + 3 * cw, cw, body.top(), w.Layout().RowHeight};
    canvas.end();
    QVERIFY(Ink(sheet, g.Cell(14), Qt::white) > 0);  // the 'f' of "file"
    QImage rest(2100, 2970, QImage::Format_RGB32);
    QPainter end(&rest);
    end.setFont(font);
    w.PrintPage(end, QRect(100, 150, 1900, 2600), 1);
    QVERIFY(!w.PrintJobRunning());
  }
};

QTEST_MAIN(TstCellGrid)
#include "tst_CellGrid.moc"
