// The pane renderer on its own, without a window: rows of the view data, or
// rows made here with no view data at all, painted into an image from a
// scene built here, checked at the cells of a differing character, at the
// rows' backgrounds and at the tree lines.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <string>
#include <vector>

#include "PixelProbe.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/PaneLayout.h"
#include "mainwindow/ViewDataRows.h"
#include "mainwindow/gui/CellText.h"
#include "mainwindow/gui/PaneRenderer.h"
#include "tests/mainwindow/support_LinePairs.h"

namespace {

// Rows made by hand, as a caller without view data hands them.
class HandMadeRows final : public IPaneRows {
 public:
  struct Row {
    std::string Left, Right;
    std::vector<std::uint8_t> Marks;  // both sides'
    bool Differs = false;
    bool Selected = false;  // on both sides
    int Level = 0;
    std::vector<TreeLevel> Tree;
    FolderStateCode Folder = fsNotFolder;
  };
  std::vector<Row> Rows;

  // A new row with the same text on both sides unless told otherwise.
  Row& Add(const std::string& left, const std::string& right = {}) {
    Rows.emplace_back();
    Rows.back().Left = left;
    Rows.back().Right = right.empty() ? left : right;
    return Rows.back();
  }

  int RowCount() const override { return static_cast<int>(Rows.size()); }
  std::string Text(int side, int row) const override {
    return side == 1 ? Rows[row].Left : Rows[row].Right;
  }
  std::string NumberText(int, int row) const override { return std::to_string(row + 1); }
  const std::vector<std::uint8_t>& Marks(int, int row) const override { return Rows[row].Marks; }
  bool Selected(int, int row) const override { return Rows[row].Selected; }
  int SelectionKind(int side, int row) const override { return Selected(side, row) ? 1 : 0; }
  bool Differs(int row) const override { return Rows[row].Differs; }
  bool BothPresent(int) const override { return true; }
  bool Problem(int, int) const override { return false; }
  std::uint8_t Mark(int row) const override { return Rows[row].Differs ? 2 : 0; }
  FolderStateCode FolderState(int row) const override { return Rows[row].Folder; }
  int Level(int row) const override { return Rows[row].Level; }
  std::int64_t Time(int, int) const override { return 0; }
  std::string SizeText(int, int) const override { return {}; }
  int Attributes(int, int) const override { return 0; }
  void TreeLevels(int, int row, std::vector<TreeLevel>& levels) const override {
    levels = Rows[row].Tree;
  }
};

// The screen's layout of a text pair (or a folder tree) on a client area of
// 1000 x 400.
struct TestPanes {
  QFont Font{"DejaVu Sans Mono"};
  PaneLayout Layout;
  CellMetrics Cells;
  ColorSet Colors = ProgramSettings().ColorSets[0];
  ViewDataRows ViewRows;
  const IPaneRows* Rows = &ViewRows;
  DisplayMode Mode;

  explicit TestPanes(DisplayMode mode = DisplayMode::Text) : Mode(mode) {
    Font.setPointSize(10);
    const QFontMetrics fm(Font);
    Layout.SetFontMetrics(fm.horizontalAdvance(QChar(' ')), fm.height());
    LayoutInput in;
    in.ClientWidth = 1000;
    in.CharWidth = Layout.CharWidth;
    in.NumberTextWidth = fm.horizontalAdvance("8888");
    in.Mode = mode;
    in.TreeMode = mode == DisplayMode::Folder;
    Layout.LayoutColumns(in);
    VerticalInput v;
    v.ClientHeight = 400;
    v.HeadRowHeight = Layout.HeadRowHeight;
    Layout.LayoutVertical(v);
    Cells = CellMetrics::Of(Font, nullptr, Layout.CharWidth);
  }

  PaneScene Scene(int hScrollPos) const {
    PaneScene scene;
    scene.Rows = Rows;
    scene.FolderView = scene.TreeMode = Mode == DisplayMode::Folder;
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

  // Rows handed to the renderer are what it paints, with no view data
  // loaded: their texts, the character their marks call different, and the
  // selection.
  void PaintsTheRowsItIsHanded() {
    QCOMPARE(GetRowCount(), 0);
    HandMadeRows rows;
    rows.Add("same line");
    HandMadeRows::Row& changed = rows.Add("abcXef", "abcYef");
    changed.Marks = {1, 1, 1, 0, 1, 1, 0};
    changed.Differs = true;
    rows.Add("picked").Selected = true;
    TestPanes panes;
    panes.Rows = &rows;
    const QColor diff = ToQColor(panes.Colors.DiffCol);
    const QColor text = ToQColor(panes.Colors.TextColL);
    const QImage image = panes.Paint(1, 1);
    QVERIFY(CountNear(image, panes.Cell(1, 0, 0, 9), text, 40) > 0);
    QCOMPARE(CountNear(image, panes.Cell(1, 0, 0, 12), diff, 40), 0);
    QVERIFY(CountNear(image, panes.Cell(1, 1, 3), diff, 40) > 0);
    QCOMPARE(CountNear(image, panes.Cell(1, 1, 0, 3).adjusted(0, 0, -1, 0), diff, 40), 0);
    QVERIFY(CountNear(image, panes.Cell(1, 1, 4, 2), text, 40) > 0);
    // The changed row has the difference background, the picked one the
    // selection's.
    const QRect blank = panes.Cell(1, 1, 20, 10).adjusted(0, 1, 0, -1);
    const int area = blank.width() * blank.height();
    QCOMPARE(CountNear(image, blank, ToQColor(panes.Colors.DiffBgCol), 8), area);
    QCOMPARE(CountNear(image, blank.translated(0, panes.Layout.RowHeight),
                       ToQColor(panes.Colors.SelTxtBgCol), 8),
             area);
    // Nothing below the rows handed.
    QCOMPARE(CountNear(image, panes.Cell(1, 3, 0, 12), text, 40), 0);
  }

  // The tree lines come from the levels the rows give: a level whose
  // sibling follows runs down through the row, the last one stops at the
  // row's middle.
  void TreeLinesFollowTheLevelsHanded() {
    HandMadeRows rows;
    rows.Add(" top").Folder = fsExpanded;
    for (const bool follows : {true, false}) {
      HandMadeRows::Row& file = rows.Add(follows ? " a.txt" : " b.txt");
      file.Level = 1;
      file.Tree = {{1, follows}};
    }
    TestPanes panes(DisplayMode::Folder);
    panes.Rows = &rows;
    const QImage image = panes.Paint(1, 1);
    const QColor line(0x80, 0x80, 0x80);
    const int h = panes.Layout.RowHeight;
    const QRect lower(panes.Layout.TextLeftX + 8, panes.Layout.PaneTop + h * 3 / 4, 1, h / 4);
    QVERIFY(CountNear(image, lower.translated(0, h), line, 8) >= h / 4);
    QCOMPARE(CountNear(image, lower.translated(0, 2 * h), line, 8), 0);
    QCOMPARE(CountNear(image, lower.translated(0, 3 * h), line, 8), 0);
  }
};

QTEST_MAIN(TstPaneRenderer)
#include "tst_PaneRenderer.moc"
