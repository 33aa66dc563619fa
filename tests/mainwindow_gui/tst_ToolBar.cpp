// The main window's tool bar offscreen: its buttons in order with their
// hints, the states they take for each view, and that a button and its menu
// item are one command.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <vector>

#include "WindowFixture.h"
#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/Settings.h"
#include "foundation/gui/PaneColors.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "tests/foundation/FCDataTestTree.h"

namespace {

using TButton = QAction* TF_Main::*;

// What one button shows: flags holds 'v' visible, 'e' enabled, 'c' checked
// for those that are true; image -1 and hint nullptr are not looked at.
struct TExpect {
  TButton button;
  const char* name;
  const char* flags;
  int image = -1;
  const char* hint = nullptr;
};

#define B(name) &TF_Main::name, #name

QToolButton* ButtonOf(TF_Main& w, QAction* action) {
  return qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(action));
}

QString FlagsOf(TF_Main& w, QAction* a) {
  QString f;
  // Visible on the bar itself: the action may be hidden, or the bar may
  // hold no button for it.
  QToolButton* button = ButtonOf(w, a);
  if (a->isVisible() && button && button->isVisibleTo(w.ToolBar1)) f += 'v';
  if (a->isEnabled()) f += 'e';
  if (a->isChecked()) f += 'c';
  return f;
}

}  // namespace

class TstToolBar : public QObject, protected TWindowFixture {
  Q_OBJECT

 private:
  // Rows 1-2 and 5 differ (0-based); line 4 of the left stands alone.
  void TwoBlocks() { Compare("a\nb\nc\nd\ne\nf\ng\n", "a\nB\nC\ne\nF\ng\n"); }

  // A folder result of a folder with two files and a third file at the top.
  void FolderResult(bool tree) {
    TF_Main& w = Window();
    InitViewData();
    Settings.FCTreeView = tree;
    TreeMode = tree;
    FolderView = true;
    MakeTree({{"/a.txt", false, true}, {"/d", true}, {"/d/b.txt"}, {"/d/c.txt"}});
    RootFolder[1] = Dir_.path().toStdString() + "/l/";
    RootFolder[2] = Dir_.path().toStdString() + "/r/";
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Folder);
    if (tree) ExpandAllFolders();
    w.DiffCount = 1;  // the folder compare's count
    w.RefreshAll();
  }

  void TwoPictures(bool both) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    QVERIFY(picture.save(Dir_.filePath("a.png")));
    QVERIFY(picture.save(Dir_.filePath("b.png")));
    Window().OpenSideFile(1, Dir_.filePath("a.png").toStdString());
    if (both) Window().OpenSideFile(2, Dir_.filePath("b.png").toStdString());
    QCOMPARE(Window().GetDisplayMode(), DisplayMode::Picture);
  }

  void Check(const char* scenario, const std::vector<TExpect>& expected) {
    TF_Main& w = Window();
    QCoreApplication::processEvents();  // the bar lays its buttons out
    for (const TExpect& e : expected) {
      QAction* a = w.*e.button;
      const QString where = QString("%1: %2").arg(scenario, e.name);
      QVERIFY2(a, qPrintable(where));
      QCOMPARE(FlagsOf(w, a) + " " + where, QString(e.flags) + " " + where);
      if (e.image >= 0)
        QCOMPARE(a->property("ImageIndex").toString() + " " + where,
                 QString::number(e.image) + " " + where);
      if (e.hint) QCOMPARE(a->toolTip() + " " + where, QString(e.hint) + " " + where);
    }
  }

 private slots:
  void init() {
    ResetWindowSettings();
    Settings.TCSelFirstDif = false;
    Settings.FCDifOnly = Settings.TCDifOnly = Settings.BCDifOnly = false;
    QVERIFY(OpenWindow());
  }

  void cleanup() { CloseWindow(); }

  void ButtonsInOrderWithTheirMenuItems() {
    TF_Main& w = Window();
    // nullptr stands for a separator.
    const std::vector<QAction*> order = {
        w.TB_OPENFOLDER, w.TB_SETINGS,  nullptr,     w.TB_VIEWMODE, w.TB_FILTER,
        w.TB_HEX,        w.TB_COLLAPSE, nullptr,     w.TB_DIFNEXT,  w.TB_DIFPREV,
        nullptr,         w.TB_COPYTO,   w.TB_DELETE, nullptr,       w.TB_NEXTFILE,
        w.TB_PREVFILE,   nullptr,       w.TB_XOR_L,  w.TB_XOR_R,    w.TB_1to1};
    const QList<QAction*> actions = w.ToolBar1->actions();
    QCOMPARE(actions.size(), qsizetype(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i])
        QCOMPARE(actions[i], order[i]);
      else
        QVERIFY2(actions[i]->isSeparator(), qPrintable(QString::number(i)));
    }
    // One action per command: the buttons are the menu items themselves.
    QCOMPARE(w.TB_OPENFOLDER, w.CompFolder1);
    QCOMPARE(w.TB_SETINGS, w.Settings1);
    QCOMPARE(w.TB_DIFNEXT, w.NextDifference1);
    QCOMPARE(w.TB_DIFPREV, w.PrevDifference1);
    QVERIFY(w.File1->actions().contains(w.TB_OPENFOLDER));
    QVERIFY(w.Options1->actions().contains(w.TB_SETINGS));
    QVERIFY(w.Navigation1->actions().contains(w.TB_DIFNEXT));
    QVERIFY(w.View1->actions().contains(w.TB_HEX));
    QVERIFY(w.View1->actions().contains(w.TB_VIEWMODE));
    QCOMPARE(w.NextDifference1->shortcut(), QKeySequence(Qt::Key_F5));
    // Every button has a picture; the filter button drops the filter list down.
    for (QAction* a : actions)
      if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    QToolButton* filter = ButtonOf(w, w.TB_FILTER);
    QCOMPARE(filter->menu(), w.pmDiffView);
    QCOMPARE(filter->popupMode(), QToolButton::MenuButtonPopup);
    // The buttons show the hints exactly, blanks included.
    QCOMPARE(ButtonOf(w, w.TB_OPENFOLDER)->toolTip(), QString("Compare Folders ..."));
    QCOMPARE(ButtonOf(w, w.TB_COLLAPSE)->toolTip(), QString(" Collapse all folders "));
    // The pictures the view switches between are different pictures.
    FolderResult(true);
    const QImage toList = w.TB_VIEWMODE->icon().pixmap(24).toImage();
    FolderResult(false);
    QVERIFY(w.TB_VIEWMODE->icon().pixmap(24).toImage() != toList);
  }

  // The Edit menu's selection captions name what they act on in each view,
  // before any of their submenus was opened.
  void EditMenuCaptionsFollowTheView() {
    TF_Main& w = Window();
    FolderResult(false);
    QCOMPARE(w.SelectDiff1->title(), QString("Select all newer files"));
    QCOMPARE(w.SelectOrphans1->title(), QString("Select all orphaned files"));
    TwoBlocks();
    QCOMPARE(w.SelectDiff1->title(), QString("Select all different lines"));
    QCOMPARE(w.SelectOrphans1->title(), QString("Select all additional lines"));
  }

  void StatesFollowTheView() {
    TF_Main& w = Window();
    const std::vector<TExpect> hiddenInFolderView = {
        {B(TB_NEXTFILE), ""}, {B(TB_PREVFILE), ""}, {B(TB_XOR_L), ""},
        {B(TB_XOR_R), ""},    {B(TB_1to1), ""},
    };
    FolderResult(false);
    Check("folder list", {{B(TB_OPENFOLDER), "ve", -1, "Compare Folders ..."},
                          {B(TB_SETINGS), "ve", -1, "Settings ..."},
                          {B(TB_VIEWMODE), "ve", 16, " Switch to tree view "},
                          {B(TB_FILTER), "ve", 20, " Show all files "},
                          {B(TB_HEX), "v", 24, " Expand all folders "},
                          {B(TB_COLLAPSE), "v", -1, " Collapse all folders "},
                          {B(TB_DIFNEXT), "ve", -1, "Goto Next Difference"},
                          {B(TB_DIFPREV), "ve", -1, "Goto Previous Difference"},
                          {B(TB_COPYTO), "v", 6, " Copy selected file(s) ... "},
                          {B(TB_DELETE), "v", 9, " Delete selected files ... "}});
    Check("folder list", hiddenInFolderView);

    FolderResult(true);
    w.ApplyFilter(vfDiff);
    w.ActiveSideFolder = 2;
    SetRowSelected(2, 0, true);
    w.UpdateUIState();
    Check("folder tree, filtered, one file selected on the right",
          {{B(TB_VIEWMODE), "ve", 17, " Switch to list view "},
           {B(TB_FILTER), "ve", 19, " Show different files "},
           {B(TB_HEX), "ve", 24, " Expand all folders "},
           {B(TB_COLLAPSE), "ve"},
           {B(TB_DIFNEXT), "v"},
           {B(TB_COPYTO), "v", 7},
           {B(TB_DELETE), "ve", 8, " Delete selected file ... "}});
    SetRowSelected(2, 0, false);
    w.UpdateUIState();
    Check("folder tree, nothing selected", {{B(TB_DELETE), "v", 9}});

    TwoBlocks();
    Check("text", {{B(TB_VIEWMODE), "ve", 2, " Switch to file view mode "},
                   {B(TB_FILTER), "ve", 20, " Show all lines "},
                   {B(TB_HEX), "ve", 3, " Switch HEX-Mode ON "},
                   {B(TB_COLLAPSE), ""},
                   {B(TB_DIFNEXT), "ve"},
                   {B(TB_COPYTO), "v", 6, " Copy selected line(s) ... "},
                   {B(TB_DELETE), "ve", 12, " Close \"file compare\" view"},
                   {B(TB_NEXTFILE), "v"},
                   {B(TB_PREVFILE), "v"},
                   {B(TB_XOR_L), ""},
                   {B(TB_1to1), ""}});

    w.ActiveSideFile = 2;
    SetRowSelected(2, 1, true);
    w.UpdateUIState();
    Check("text, a line selected on the right", {{B(TB_COPYTO), "ve", 7}});
    Settings.TCReadOnly = true;
    w.UpdateUIState();
    Check("text, read-only", {{B(TB_COPYTO), "v", 7}});
    Settings.TCReadOnly = false;

    w.ApplyFilter(vfDiff);
    Check("text, filtered",
          {{B(TB_VIEWMODE), "v"}, {B(TB_FILTER), "ve", 19, " Show different lines "}});
    w.ApplyFilter(vfAll);

    w.BB_VIEWMODEClick();
    QVERIFY(FileViewMode);
    Check("file view mode", {{B(TB_VIEWMODE), "ve", 18, " Switch to file compare mode "},
                             {B(TB_DIFNEXT), "v"},
                             {B(TB_COPYTO), "v"},
                             {B(TB_DELETE), "ve", 12, " Close \"file view\""}});
    QCOMPARE(w.pmDeleteLines->text(), QString(" Close \"file view\""));
    w.BB_VIEWMODEClick();
    QVERIFY(!FileViewMode);

    w.BB_HEXClick();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    w.ActiveSideFile = 1;
    SelectAllRows(1);
    w.UpdateUIState();
    Check("hex", {{B(TB_HEX), "vec", 3, " Switch HEX-Mode OFF "},
                  {B(TB_VIEWMODE), "ve", 2},
                  {B(TB_COPYTO), "v", 6},
                  {B(TB_DELETE), "ve", 12, " Close \"file compare\" view"}});
    w.BB_HEXClick();

    // One line on each side that differs: nothing to step to.
    Compare("a\n", "b\n");
    Check("every row differs", {{B(TB_DIFNEXT), "v"}, {B(TB_DIFPREV), "v"}});

    TwoPictures(true);
    Check("images", {{B(TB_XOR_L), "ve"},
                     {B(TB_XOR_R), "ve"},
                     {B(TB_1to1), "ve"},
                     {B(TB_FILTER), "v"},
                     {B(TB_HEX), ""},
                     {B(TB_VIEWMODE), "ve", 2},
                     {B(TB_COPYTO), "v"},
                     {B(TB_DIFNEXT), "v"},
                     {B(TB_DELETE), "ve", 12, " Close \"image compare\" view"}});
    w.TB_DELETEClick();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Folder);
    Check("closed", hiddenInFolderView);
    TwoPictures(false);
    Check("one picture", {{B(TB_XOR_L), "v"}, {B(TB_XOR_R), "v"}, {B(TB_1to1), "ve"}});
  }

  void BusyWindowDisablesTheBar() {
    TwoBlocks();
    TF_Main& w = Window();
    w.DisableUI(false);
    QVERIFY(!w.ToolBar1->isEnabled());
    QTest::mouseClick(ButtonOf(w, w.TB_HEX), Qt::LeftButton);
    QVERIFY(!w.HexMode);
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.CurrentDiff, -1);
    w.EnableUI();
    QVERIFY(w.ToolBar1->isEnabled());
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.CurrentDiff, 1);
  }

  void ButtonAndMenuItemAreOneCommand() {
    TwoBlocks();
    TF_Main& w = Window();
    QToolButton* hex = ButtonOf(w, w.TB_HEX);
    QTest::mouseClick(hex, Qt::LeftButton);
    QVERIFY(w.HexMode);
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    QVERIFY(hex->isChecked());
    QVERIFY(w.TB_HEX->isChecked());  // the menu item is the same action
    // The menu item switches back, and the button follows.
    w.TB_HEX->trigger();
    QVERIFY(!w.HexMode);
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QVERIFY(!hex->isChecked());
    QCOMPARE(hex->toolTip(), QString(" Switch HEX-Mode ON "));
    QCOMPARE(w.TB_HEX->text(), QString("Switch HEX-Mode ON"));

    QToolButton* viewMode = ButtonOf(w, w.TB_VIEWMODE);
    QTest::mouseClick(viewMode, Qt::LeftButton);
    QVERIFY(FileViewMode);
    QCOMPARE(w.TB_VIEWMODE->text(), QString("Switch to file compare mode"));
    QTest::mouseClick(viewMode, Qt::LeftButton);
    QVERIFY(!FileViewMode);

    // The filter button goes to the filter it shows and then back.
    QToolButton* filter = ButtonOf(w, w.TB_FILTER);
    const QPoint left(4, filter->height() / 2);  // off the drop-down arrow
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfDiff));
    QCOMPARE(filter->toolTip(), QString(" Show different lines "));
    QCOMPARE(w.TB_FILTER->property("ImageIndex").toInt(), 19);
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfAll));
    QCOMPARE(w.TB_FILTER->property("ImageIndex").toInt(), 20);
    // A filter from the drop-down list; the button then offers all rows.
    w.pmDiffView->actions()[vfOrphan]->trigger();
    QCOMPARE(int(TextFilter), int(vfOrphan));
    QCOMPARE(w.TB_FILTER->property("ImageIndex").toInt(), 19);
    QCOMPARE(filter->toolTip(), QString(" Show inserted and deleted lines "));
    // "all" from the list: the button offers the filter that was on.
    w.pmDiffView->actions()[vfAll]->trigger();
    QCOMPARE(w.TB_FILTER->property("ImageIndex").toInt(), 19 + vfOrphan);
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfOrphan));

    // The line popup's close item closes the pair like the button.
    QCOMPARE(w.pmDeleteLines->text(), QString(" Close \"file compare\" view"));
    w.pmDeleteLines->trigger();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Folder);
  }

  void NewCompareOffersTheFilterItStartsWithout() {
    Settings.TCDifOnly = true;
    TwoBlocks();
    TF_Main& w = Window();
    QCOMPARE(int(TextFilter), int(vfDiff));
    QCOMPARE(w.TB_FILTER->property("ImageIndex").toInt(), 19);
    Settings.TCDifOnly = false;
    TwoBlocks();
    QCOMPARE(int(TextFilter), int(vfAll));
    QCOMPARE(w.TB_FILTER->property("ImageIndex").toInt(), 20);
  }

  void FileButtonsNameTheirFiles() {
    TF_Main& w = Window();
    QDir(Dir_.path()).mkpath("l/d");
    QDir(Dir_.path()).mkpath("r/d");
    for (const char* name : {"a.txt", "d/b.txt", "d/c.txt"}) {
      Write((std::string("l/") + name).c_str(), "x\n");
      Write((std::string("r/") + name).c_str(), "y\n");
    }
    FolderResult(false);
    w.CurrentRowFolder = 0;
    w.NextPrevFile(true);
    QCOMPARE(FileName[1], std::string("b.txt"));
    QCOMPARE(w.TB_PREVFILE->toolTip(), QString(" Goto previous file:  a.txt "));
    QCOMPARE(w.TB_NEXTFILE->toolTip(), QString(" Goto next file:  c.txt "));
    QVERIFY(w.TB_PREVFILE->isEnabled());
    QVERIFY(w.TB_NEXTFILE->isEnabled());
    QTest::mouseClick(ButtonOf(w, w.TB_NEXTFILE), Qt::LeftButton);
    QCOMPARE(FileName[1], std::string("c.txt"));
    QVERIFY(!w.TB_NEXTFILE->isEnabled());
    QCOMPARE(w.TB_PREVFILE->toolTip(), QString(" Goto previous file:  b.txt "));
  }

  void BarIsPaintedInTheColourSetsGradient() {
    TF_Main& w = Window();
    w.SetColorSet(1);
    const QColor start = ToQColor(w.ActiveColors().TBStartCol);
    const QColor end = ToQColor(w.ActiveColors().TBEndCol);
    QVERIFY(start != end);
    const QImage bar = w.ToolBar1->grab().toImage();
    const int y = bar.height() / 2;
    // The right end holds no button.
    const QColor right = bar.pixelColor(bar.width() - 1, y);
    QVERIFY2(std::abs(right.red() - end.red()) <= 8 && std::abs(right.green() - end.green()) <= 8 &&
                 std::abs(right.blue() - end.blue()) <= 8,
             qPrintable(right.name() + " " + end.name()));
    const QColor left = bar.pixelColor(0, y);
    QVERIFY2(std::abs(left.red() - start.red()) <= 8 &&
                 std::abs(left.green() - start.green()) <= 8 &&
                 std::abs(left.blue() - start.blue()) <= 8,
             qPrintable(left.name() + " " + start.name()));
  }

  void HintsFollowTheSetting() {
    TF_Main& w = Window();
    QToolButton* settings = ButtonOf(w, w.TB_SETINGS);
    const QPoint at = settings->rect().center();
    auto ask = [&] {
      QToolTip::hideText();
      QHelpEvent help(QEvent::ToolTip, at, settings->mapToGlobal(at));
      QApplication::sendEvent(settings, &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    Settings.GSShowHints = false;
    QCOMPARE(ask(), QString());
    Settings.GSShowHints = true;
    QCOMPARE(ask(), QString("Settings ..."));
    QToolTip::hideText();
  }
};

QTEST_MAIN(TstToolBar)
#include "tst_ToolBar.moc"
