// The pane renderer on its own, without a window: rows of the view data
// painted into an image from a scene built here, checked at the cells of a
// differing character and at the rows' backgrounds.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <string>

#include "PixelProbe.h"
#include "foundation/Settings.h"
#include "foundation/ViewModel.h"
#include "foundation/gui/PaneColors.h"
#include "mainwindow/PaneLayout.h"
#include "mainwindow/gui/CellText.h"
#include "mainwindow/gui/PaneRenderer.h"
#include "tests/mainwindow/support_LinePairs.h"

namespace {

// The screen's layout of a text pair on a client area of 1000 x 400.
struct TestPanes {
  QFont Font{"DejaVu Sans Mono"};
  PaneLayout Layout;
  CellMetrics Cells;
  ColorSet Colors = ProgramSettings().ColorSets[0];

  TestPanes() {
    Font.setPointSize(10);
    const QFontMetrics fm(Font);
    Layout.SetFontMetrics(fm.horizontalAdvance(QChar(' ')), fm.height());
    LayoutInput in;
    in.ClientWidth = 1000;
    in.CharWidth = Layout.CharWidth;
    in.NumberTextWidth = fm.horizontalAdvance("8888");
    in.Mode = DisplayMode::Text;
    Layout.LayoutColumns(in);
    VerticalInput v;
    v.ClientHeight = 400;
    v.HeadRowHeight = Layout.HeadRowHeight;
    Layout.LayoutVertical(v);
    Cells = CellMetrics::Of(Font, nullptr, Layout.CharWidth);
  }

  PaneScene Scene(int hScrollPos) const {
    PaneScene scene;
    scene.Layout = &Layout;
    scene.Cells = &Cells;
    scene.Colors = &Colors;
    scene.Font = &Font;
    scene.Style = QApplication::style();
    scene.Options.TextDiffDetect = 2;
    scene.HorizontalScrollPos = hScrollPos;
    return scene;
  }

  QImage Paint(int side, int hScrollPos) const {
    QImage image(1000, 400, QImage::Format_RGB32);
    image.fill(ToQColor(Colors.TextBgCol));
    QPainter p(&image);
    PaneRenderer(Scene(hScrollPos)).PaintPane(p, side);
    return image;
  }

  // Cells [first, first + count) of a row as painted on a side.
  QRect Cell(int side, int row, int first, int count = 1) const {
    const int x0 = (side == 1 ? Layout.TextLeftX : Layout.TextRightX) + 1;
    return QRect(x0 + first * Layout.CharWidth, Layout.PaneTop + row * Layout.RowHeight,
                 count * Layout.CharWidth, Layout.RowHeight);
  }
};

}  // namespace

class TstPaneRenderer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallPaletteColorResolver(); }
  void cleanup() { InitViewData(); }

  // The differing character of a compared row is drawn in the difference
  // colour on its own cells, also when the row is scrolled sideways; the
  // equal characters around it are not.
  void DifferingCharacterStaysOnItsCells_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("hScrollPos");
    QTest::newRow("left") << 1 << 1;
    QTest::newRow("right") << 2 << 1;
    QTest::newRow("left scrolled") << 1 << 4;
    QTest::newRow("right scrolled") << 2 << 4;
  }
  void DifferingCharacterStaysOnItsCells() {
    QFETCH(int, side);
    QFETCH(int, hScrollPos);
    MakeLinePairs({{"same line", "same line"}, {"abcdefXhij", "abcdefYhij", true}});
    const TestPanes panes;
    const QColor diff = ToQColor(panes.Colors.DiffCol);
    const QColor text = ToQColor(side == 1 ? panes.Colors.TextColL : panes.Colors.TextColR);
    QVERIFY(Distance(diff, text) > 100);
    const QImage image = panes.Paint(side, hScrollPos);
    const int at = 6 - (hScrollPos - 1);  // the cell the differing character lands on
    QVERIFY(CountNear(image, panes.Cell(side, 1, at), diff, 40) > 0);
    QCOMPARE(CountNear(image, panes.Cell(side, 1, 0, at).adjusted(0, 0, -1, 0), diff, 40), 0);
    QCOMPARE(CountNear(image, panes.Cell(side, 1, at + 1, 4).adjusted(1, 0, 0, 0), diff, 40), 0);
    QVERIFY(CountNear(image, panes.Cell(side, 1, at + 1, 3), text, 40) > 0);
    // The equal row above holds no difference colour at all.
    QCOMPARE(CountNear(image, panes.Cell(side, 0, 0, 12), diff, 40), 0);
  }

  // A selected row has the selection's background on its own side and the
  // mate's background on the other; an unselected equal row keeps the text
  // background.
  void SelectedRowAndItsMateHaveTheirBackgrounds() {
    MakeLinePairs({{"first", "first"}, {"second", "second"}});
    SetRowSelected(1, 1, true);
    TestPanes panes;
    panes.Colors.SelMateBgCol = 0x00A0E0C0;  // the default is too near white to tell apart
    const QColor selected = ToQColor(panes.Colors.SelTxtBgCol);
    const QColor mate = ToQColor(panes.Colors.SelMateBgCol);
    const QColor plain = ToQColor(panes.Colors.TextBgCol);
    QVERIFY(Distance(selected, mate) > 60 && Distance(selected, plain) > 60 &&
            Distance(mate, plain) > 60);
    const QImage left = panes.Paint(1, 1);
    const QImage right = panes.Paint(2, 1);
    // Past the row's text the background is all there is.
    const QRect leftBlank = panes.Cell(1, 1, 20, 10).adjusted(0, 1, 0, -1);
    const QRect rightBlank = panes.Cell(2, 1, 20, 10).adjusted(0, 1, 0, -1);
    const int area = leftBlank.width() * leftBlank.height();
    QCOMPARE(CountNear(left, leftBlank, selected, 8), area);
    QCOMPARE(CountNear(right, rightBlank, mate, 8), area);
    QCOMPARE(CountNear(left, panes.Cell(1, 0, 20, 10).adjusted(0, 1, 0, -1), plain, 8), area);
  }
};

QTEST_MAIN(TstPaneRenderer)
#include "tst_PaneRenderer.moc"
