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
#include "foundation/RowMaps.h"
#include "foundation/Settings.h"
#include "foundation/ViewModel.h"
#include "foundation/gui/PaneColors.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/MainWindow.h"
#include "tests/foundation/ViewModelTestTree.h"

namespace {

using ActionMember = QAction* MainWindow::*;

// What one button shows: flags holds 'v' visible, 'e' enabled, 'c' checked
// for those that are true; image -1 and hint nullptr are not looked at.
struct ExpectedButton {
  ActionMember button;
  const char* name;
  const char* flags;
  int image = -1;
  const char* hint = nullptr;
};

#define B(name) &MainWindow::name, #name

QToolButton* ButtonOf(MainWindow& w, QAction* action) {
  return qobject_cast<QToolButton*>(w.MainToolBar->widgetForAction(action));
}

QString FlagsOf(MainWindow& w, QAction* a) {
  QString f;
  // Visible on the bar itself: the action may be hidden, or the bar may
  // hold no button for it.
  QToolButton* button = ButtonOf(w, a);
  if (a->isVisible() && button && button->isVisibleTo(w.MainToolBar)) f += 'v';
  if (a->isEnabled()) f += 'e';
  if (a->isChecked()) f += 'c';
  return f;
}

}  // namespace

class TstToolBar : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // Rows 1-2 and 5 differ (0-based); line 4 of the left stands alone.
  void TwoBlocks() { Compare("a\nb\nc\nd\ne\nf\ng\n", "a\nB\nC\ne\nF\ng\n"); }

  // A folder result of a folder with two files and a third file at the top.
  void FolderResult(bool tree) {
    MainWindow& w = Window();
    InitViewData();
    Settings.FolderTreeView = tree;
    TreeMode = tree;
    FolderView = true;
    MakeTree({{"/a.txt", false, true}, {"/d", true}, {"/d/b.txt"}, {"/d/c.txt"}});
    RootFolder[1] = Dir_.path().toStdString() + "/l/";
    RootFolder[2] = Dir_.path().toStdString() + "/r/";
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Folder);
    if (tree) ExpandAllFolders();
    w.Session().DiffCount = 1;  // the folder compare's count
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

  void Check(const char* scenario, const std::vector<ExpectedButton>& expected) {
    MainWindow& w = Window();
    QCoreApplication::processEvents();  // the bar lays its buttons out
    for (const ExpectedButton& e : expected) {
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
    Settings.TextSelectFirstDifference = false;
    Settings.FolderDifferencesOnly = Settings.TextDifferencesOnly = Settings.BinaryDifferencesOnly =
        false;
    QVERIFY(OpenWindow());
  }

  void cleanup() { CloseWindow(); }

  void ButtonsInOrderWithTheirMenuItems() {
    MainWindow& w = Window();
    // nullptr stands for a separator.
    const std::vector<QAction*> order = {w.CompareFoldersTool,
                                         w.SettingsTool,
                                         nullptr,
                                         w.ViewModeTool,
                                         w.FilterTool,
                                         w.HexTool,
                                         w.CollapseFoldersTool,
                                         nullptr,
                                         w.NextDifferenceTool,
                                         w.PreviousDifferenceTool,
                                         nullptr,
                                         w.CopyToTool,
                                         w.DeleteTool,
                                         nullptr,
                                         w.NextFileTool,
                                         w.PreviousFileTool,
                                         nullptr,
                                         w.XorLeftTool,
                                         w.XorRightTool,
                                         w.OneToOneTool};
    const QList<QAction*> actions = w.MainToolBar->actions();
    QCOMPARE(actions.size(), qsizetype(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i])
        QCOMPARE(actions[i], order[i]);
      else
        QVERIFY2(actions[i]->isSeparator(), qPrintable(QString::number(i)));
    }
    // One action per command: the buttons are the menu items themselves.
    QCOMPARE(w.CompareFoldersTool, w.CompareFoldersAction);
    QCOMPARE(w.SettingsTool, w.SettingsAction);
    QCOMPARE(w.NextDifferenceTool, w.NextDifferenceAction);
    QCOMPARE(w.PreviousDifferenceTool, w.PreviousDifferenceAction);
    QVERIFY(w.FileMenu->actions().contains(w.CompareFoldersTool));
    QVERIFY(w.OptionsMenu->actions().contains(w.SettingsTool));
    QVERIFY(w.NavigationMenu->actions().contains(w.NextDifferenceTool));
    QVERIFY(w.ViewMenu->actions().contains(w.HexTool));
    QVERIFY(w.ViewMenu->actions().contains(w.ViewModeTool));
    QCOMPARE(w.NextDifferenceAction->shortcut(), QKeySequence(Qt::Key_F5));
    // Every button has a picture; the filter button drops the filter list down.
    for (QAction* a : actions)
      if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    QToolButton* filter = ButtonOf(w, w.FilterTool);
    QCOMPARE(filter->menu(), w.DiffViewMenu);
    QCOMPARE(filter->popupMode(), QToolButton::MenuButtonPopup);
    // The buttons show the hints exactly, blanks included.
    QCOMPARE(ButtonOf(w, w.CompareFoldersTool)->toolTip(), QString("Compare Folders ..."));
    QCOMPARE(ButtonOf(w, w.CollapseFoldersTool)->toolTip(), QString(" Collapse all folders "));
    // The pictures the view switches between are different pictures.
    FolderResult(true);
    const QImage toList = w.ViewModeTool->icon().pixmap(24).toImage();
    FolderResult(false);
    QVERIFY(w.ViewModeTool->icon().pixmap(24).toImage() != toList);
  }

  // The Edit menu's selection captions name what they act on in each view,
  // before any of their submenus was opened.
  void EditMenuCaptionsFollowTheView() {
    MainWindow& w = Window();
    FolderResult(false);
    QCOMPARE(w.SelectDifferentMenu->title(), QString("Select all newer files"));
    QCOMPARE(w.SelectOrphansMenu->title(), QString("Select all orphaned files"));
    TwoBlocks();
    QCOMPARE(w.SelectDifferentMenu->title(), QString("Select all different lines"));
    QCOMPARE(w.SelectOrphansMenu->title(), QString("Select all additional lines"));
  }

  void StatesFollowTheView() {
    MainWindow& w = Window();
    const std::vector<ExpectedButton> hiddenInFolderView = {
        {B(NextFileTool), ""}, {B(PreviousFileTool), ""}, {B(XorLeftTool), ""},
        {B(XorRightTool), ""}, {B(OneToOneTool), ""},
    };
    FolderResult(false);
    Check("folder list", {{B(CompareFoldersTool), "ve", -1, "Compare Folders ..."},
                          {B(SettingsTool), "ve", -1, "Settings ..."},
                          {B(ViewModeTool), "ve", 16, " Switch to tree view "},
                          {B(FilterTool), "ve", 20, " Show all files "},
                          {B(HexTool), "v", 24, " Expand all folders "},
                          {B(CollapseFoldersTool), "v", -1, " Collapse all folders "},
                          {B(NextDifferenceTool), "ve", -1, "Goto Next Difference"},
                          {B(PreviousDifferenceTool), "ve", -1, "Goto Previous Difference"},
                          {B(CopyToTool), "v", 6, " Copy selected file(s) ... "},
                          {B(DeleteTool), "v", 9, " Delete selected files ... "}});
    Check("folder list", hiddenInFolderView);

    FolderResult(true);
    w.ApplyFilter(vfDiff);
    w.ActiveSideFolder = 2;
    SetRowSelected(2, 0, true);
    w.UpdateUIState();
    Check("folder tree, filtered, one file selected on the right",
          {{B(ViewModeTool), "ve", 17, " Switch to list view "},
           {B(FilterTool), "ve", 19, " Show different files "},
           {B(HexTool), "ve", 24, " Expand all folders "},
           {B(CollapseFoldersTool), "ve"},
           {B(NextDifferenceTool), "v"},
           {B(CopyToTool), "v", 7},
           {B(DeleteTool), "ve", 8, " Delete selected file ... "}});
    SetRowSelected(2, 0, false);
    w.UpdateUIState();
    Check("folder tree, nothing selected", {{B(DeleteTool), "v", 9}});

    TwoBlocks();
    Check("text", {{B(ViewModeTool), "ve", 2, " Switch to file view mode "},
                   {B(FilterTool), "ve", 20, " Show all lines "},
                   {B(HexTool), "ve", 3, " Switch HEX-Mode ON "},
                   {B(CollapseFoldersTool), ""},
                   {B(NextDifferenceTool), "ve"},
                   {B(CopyToTool), "v", 6, " Copy selected line(s) ... "},
                   {B(DeleteTool), "ve", 12, " Close \"file compare\" view"},
                   {B(NextFileTool), "v"},
                   {B(PreviousFileTool), "v"},
                   {B(XorLeftTool), ""},
                   {B(OneToOneTool), ""}});

    w.ActiveSideFile = 2;
    SetRowSelected(2, 1, true);
    w.UpdateUIState();
    Check("text, a line selected on the right", {{B(CopyToTool), "ve", 7}});
    Settings.TextReadOnly = true;
    w.UpdateUIState();
    Check("text, read-only", {{B(CopyToTool), "v", 7}});
    Settings.TextReadOnly = false;

    w.ApplyFilter(vfDiff);
    Check("text, filtered",
          {{B(ViewModeTool), "v"}, {B(FilterTool), "ve", 19, " Show different lines "}});
    w.ApplyFilter(vfAll);

    w.ToggleViewMode();
    QVERIFY(FileViewMode);
    Check("file view mode", {{B(ViewModeTool), "ve", 18, " Switch to file compare mode "},
                             {B(NextDifferenceTool), "v"},
                             {B(CopyToTool), "v"},
                             {B(DeleteTool), "ve", 12, " Close \"file view\""}});
    QCOMPARE(w.DeleteLinesAction->text(), QString(" Close \"file view\""));
    w.ToggleViewMode();
    QVERIFY(!FileViewMode);

    w.ToggleHexView();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    w.ActiveSideFile = 1;
    SelectAllRows(1);
    w.UpdateUIState();
    Check("hex", {{B(HexTool), "vec", 3, " Switch HEX-Mode OFF "},
                  {B(ViewModeTool), "ve", 2},
                  {B(CopyToTool), "v", 6},
                  {B(DeleteTool), "ve", 12, " Close \"file compare\" view"}});
    w.ToggleHexView();

    // One line on each side that differs: nothing to step to.
    Compare("a\n", "b\n");
    Check("every row differs", {{B(NextDifferenceTool), "v"}, {B(PreviousDifferenceTool), "v"}});

    TwoPictures(true);
    Check("images", {{B(XorLeftTool), "ve"},
                     {B(XorRightTool), "ve"},
                     {B(OneToOneTool), "ve"},
                     {B(FilterTool), "v"},
                     {B(HexTool), ""},
                     {B(ViewModeTool), "ve", 2},
                     {B(CopyToTool), "v"},
                     {B(NextDifferenceTool), "v"},
                     {B(DeleteTool), "ve", 12, " Close \"image compare\" view"}});
    w.DeleteFilesOrClosePair();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Folder);
    Check("closed", hiddenInFolderView);
    TwoPictures(false);
    Check("one picture", {{B(XorLeftTool), "v"}, {B(XorRightTool), "v"}, {B(OneToOneTool), "ve"}});
  }

  void BusyWindowDisablesTheBar() {
    TwoBlocks();
    MainWindow& w = Window();
    w.DisableUI(false);
    QVERIFY(!w.MainToolBar->isEnabled());
    QTest::mouseClick(ButtonOf(w, w.HexTool), Qt::LeftButton);
    QVERIFY(!w.Session().HexMode);
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.Session().CurrentDiff, -1);
    w.EnableUI();
    QVERIFY(w.MainToolBar->isEnabled());
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.Session().CurrentDiff, 1);
  }

  void ButtonAndMenuItemAreOneCommand() {
    TwoBlocks();
    MainWindow& w = Window();
    QToolButton* hex = ButtonOf(w, w.HexTool);
    QTest::mouseClick(hex, Qt::LeftButton);
    QVERIFY(w.Session().HexMode);
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    QVERIFY(hex->isChecked());
    QVERIFY(w.HexTool->isChecked());  // the menu item is the same action
    // The menu item switches back, and the button follows.
    w.HexTool->trigger();
    QVERIFY(!w.Session().HexMode);
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QVERIFY(!hex->isChecked());
    QCOMPARE(hex->toolTip(), QString(" Switch HEX-Mode ON "));
    QCOMPARE(w.HexTool->text(), QString("Switch HEX-Mode ON"));

    QToolButton* viewMode = ButtonOf(w, w.ViewModeTool);
    QTest::mouseClick(viewMode, Qt::LeftButton);
    QVERIFY(FileViewMode);
    QCOMPARE(w.ViewModeTool->text(), QString("Switch to file compare mode"));
    QTest::mouseClick(viewMode, Qt::LeftButton);
    QVERIFY(!FileViewMode);

    // The filter button goes to the filter it shows and then back.
    QToolButton* filter = ButtonOf(w, w.FilterTool);
    const QPoint left(4, filter->height() / 2);  // off the drop-down arrow
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfDiff));
    QCOMPARE(filter->toolTip(), QString(" Show different lines "));
    QCOMPARE(w.FilterTool->property("ImageIndex").toInt(), 19);
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfAll));
    QCOMPARE(w.FilterTool->property("ImageIndex").toInt(), 20);
    // A filter from the drop-down list; the button then offers all rows.
    w.DiffViewMenu->actions()[vfOrphan]->trigger();
    QCOMPARE(int(TextFilter), int(vfOrphan));
    QCOMPARE(w.FilterTool->property("ImageIndex").toInt(), 19);
    QCOMPARE(filter->toolTip(), QString(" Show inserted and deleted lines "));
    // "all" from the list: the button offers the filter that was on.
    w.DiffViewMenu->actions()[vfAll]->trigger();
    QCOMPARE(w.FilterTool->property("ImageIndex").toInt(), 19 + vfOrphan);
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfOrphan));

    // The line popup's close item closes the pair like the button.
    QCOMPARE(w.DeleteLinesAction->text(), QString(" Close \"file compare\" view"));
    w.DeleteLinesAction->trigger();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Folder);
  }

  void NewCompareOffersTheFilterItStartsWithout() {
    Settings.TextDifferencesOnly = true;
    TwoBlocks();
    MainWindow& w = Window();
    QCOMPARE(int(TextFilter), int(vfDiff));
    QCOMPARE(w.FilterTool->property("ImageIndex").toInt(), 19);
    Settings.TextDifferencesOnly = false;
    TwoBlocks();
    QCOMPARE(int(TextFilter), int(vfAll));
    QCOMPARE(w.FilterTool->property("ImageIndex").toInt(), 20);
  }

  void FileButtonsNameTheirFiles() {
    MainWindow& w = Window();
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
    QCOMPARE(w.PreviousFileTool->toolTip(), QString(" Goto previous file:  a.txt "));
    QCOMPARE(w.NextFileTool->toolTip(), QString(" Goto next file:  c.txt "));
    QVERIFY(w.PreviousFileTool->isEnabled());
    QVERIFY(w.NextFileTool->isEnabled());
    QTest::mouseClick(ButtonOf(w, w.NextFileTool), Qt::LeftButton);
    QCOMPARE(FileName[1], std::string("c.txt"));
    QVERIFY(!w.NextFileTool->isEnabled());
    QCOMPARE(w.PreviousFileTool->toolTip(), QString(" Goto previous file:  b.txt "));
  }

  void BarIsPaintedInTheColourSetsGradient() {
    MainWindow& w = Window();
    w.SetColorSet(1);
    const QColor start = ToQColor(w.ActiveColors().TBStartCol);
    const QColor end = ToQColor(w.ActiveColors().TBEndCol);
    QVERIFY(start != end);
    const QImage bar = w.MainToolBar->grab().toImage();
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
    MainWindow& w = Window();
    QToolButton* settings = ButtonOf(w, w.SettingsTool);
    const QPoint at = settings->rect().center();
    auto ask = [&] {
      QToolTip::hideText();
      QHelpEvent help(QEvent::ToolTip, at, settings->mapToGlobal(at));
      QApplication::sendEvent(settings, &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    Settings.ShowToolTips = false;
    QCOMPARE(ask(), QString());
    Settings.ShowToolTips = true;
    QCOMPARE(ask(), QString("Settings ..."));
    QToolTip::hideText();
  }
};

QTEST_MAIN(TstToolBar)
#include "tst_ToolBar.moc"
