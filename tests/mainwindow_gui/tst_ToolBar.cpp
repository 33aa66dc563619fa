// The main window's tool bar offscreen: its buttons in order with their
// hints, the states they take for each view, and that a button and its menu
// item are one command.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <vector>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/SettingsDialog.h"
#include "tests/foundation_view/ViewModelTestTree.h"

namespace {

// What one button shows, the button by its action's name: flags holds 'v'
// visible, 'e' enabled, 'c' checked for those that are true; image -1 and
// hint nullptr are not looked at.
struct ExpectedButton {
  const char* name;
  const char* flags;
  int image = -1;
  const char* hint = nullptr;
};

QToolBar* BarOf(const MainWindow& w) { return Part<QToolBar>(w, "ToolBar1"); }

QAction* ToolOf(const MainWindow& w, const char* name) { return Part<QAction>(w, name); }

QMenu* MenuOf(const MainWindow& w, const char* name) { return Part<QMenu>(w, name); }

QToolButton* ButtonOf(const MainWindow& w, QAction* action) {
  return qobject_cast<QToolButton*>(BarOf(w)->widgetForAction(action));
}

QToolButton* ButtonOf(const MainWindow& w, const char* name) {
  return ButtonOf(w, ToolOf(w, name));
}

// The item of a menu with that visible text.
QAction* ItemOf(QMenu* menu, const char* text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

QString FlagsOf(MainWindow& w, QAction* a) {
  QString f;
  // Visible on the bar itself: the action may be hidden, or the bar may
  // hold no button for it.
  QToolButton* button = ButtonOf(w, a);
  if (a->isVisible() && button && button->isVisibleTo(BarOf(w))) f += 'v';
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
    w.ShowFolderView(1);  // the folder compare's count
    if (tree) ExpandAllFolders();
    w.FinishFolderView(false);
  }

  // A left click on a row of a pane, on its text clear of the tree's lines
  // and icons; a row past the last one clicks below the rows.
  void ClickRow(int side, int row) {
    MainWindow& w = Window();
    QWidget* pane = Part<QWidget>(w, side == 1 ? "LeftPane" : "RightPane");
    const PaneLayout& l = w.Layout();
    const int x = (side == 1 ? l.TextLeftX : l.TextRightX) - pane->x() + 8 * l.CharWidth;
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(x, row * l.RowHeight + l.RowHeight / 2));
  }

  // The window as busy as during a compare: the settings dialog open, whose
  // Apply updates the window's commands while they are off.
  SettingsDialog* OpenSettingsAndApply() {
    ToolOf(Window(), "SettingsAction")->trigger();
    auto* dialog = Window().findChild<SettingsDialog*>();
    if (dialog) dialog->ApplyButton->click();
    return dialog;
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
      QAction* a = ToolOf(w, e.name);
      const QString where = QString("%1: %2").arg(scenario, e.name);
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
    // By their actions' names; nullptr stands for a separator. The buttons of
    // the folder compare, the settings and the difference steps carry the
    // names of the menu items they are.
    const std::vector<const char*> order = {"CompareFoldersAction",
                                            "SettingsAction",
                                            nullptr,
                                            "ViewModeTool",
                                            "FilterTool",
                                            "HexTool",
                                            "CollapseFoldersTool",
                                            nullptr,
                                            "NextDifferenceAction",
                                            "PreviousDifferenceAction",
                                            nullptr,
                                            "CopyToTool",
                                            "DeleteTool",
                                            nullptr,
                                            "NextFileTool",
                                            "PreviousFileTool",
                                            nullptr,
                                            "XorLeftTool",
                                            "XorRightTool",
                                            "OneToOneTool"};
    const QList<QAction*> actions = BarOf(w)->actions();
    QCOMPARE(actions.size(), qsizetype(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i])
        QCOMPARE(actions[i], ToolOf(w, order[i]));
      else
        QVERIFY2(actions[i]->isSeparator(), qPrintable(QString::number(i)));
    }
    // One action per command: the buttons are the menu items themselves,
    // found in their menus by the text the user reads there.
    QCOMPARE(actions[0], ItemOf(MenuOf(w, "FileMenu"), "Compare Folders ..."));
    QCOMPARE(actions[1], ItemOf(MenuOf(w, "OptionsMenu"), "Settings ..."));
    QCOMPARE(actions[8], ItemOf(MenuOf(w, "NavigationMenu"), "Goto Next Difference"));
    QCOMPARE(actions[9], ItemOf(MenuOf(w, "NavigationMenu"), "Goto Previous Difference"));
    QVERIFY(MenuOf(w, "ViewMenu")->actions().contains(ToolOf(w, "HexTool")));
    QVERIFY(MenuOf(w, "ViewMenu")->actions().contains(ToolOf(w, "ViewModeTool")));
    QCOMPARE(actions[8]->shortcut(), QKeySequence(Qt::Key_F5));
    // Every button has a picture; the filter button drops the filter list down.
    for (QAction* a : actions)
      if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    QToolButton* filter = ButtonOf(w, "FilterTool");
    QCOMPARE(filter->menu(), MenuOf(w, "DiffViewMenu"));
    QCOMPARE(filter->popupMode(), QToolButton::MenuButtonPopup);
    // The buttons show the hints exactly, blanks included.
    QCOMPARE(ButtonOf(w, "CompareFoldersAction")->toolTip(), QString("Compare Folders ..."));
    QCOMPARE(ButtonOf(w, "CollapseFoldersTool")->toolTip(), QString(" Collapse all folders "));
    // The pictures the view switches between are different pictures.
    FolderResult(true);
    const QImage toList = ToolOf(w, "ViewModeTool")->icon().pixmap(24).toImage();
    FolderResult(false);
    QVERIFY(ToolOf(w, "ViewModeTool")->icon().pixmap(24).toImage() != toList);
  }

  // The Edit menu's selection captions name what they act on in each view,
  // before any of their submenus was opened.
  void EditMenuCaptionsFollowTheView() {
    MainWindow& w = Window();
    FolderResult(false);
    QCOMPARE(MenuOf(w, "SelectDifferentMenu")->title(), QString("Select all newer files"));
    QCOMPARE(MenuOf(w, "SelectOrphansMenu")->title(), QString("Select all orphaned files"));
    TwoBlocks();
    QCOMPARE(MenuOf(w, "SelectDifferentMenu")->title(), QString("Select all different lines"));
    QCOMPARE(MenuOf(w, "SelectOrphansMenu")->title(), QString("Select all additional lines"));
  }

  void StatesFollowTheView() {
    MainWindow& w = Window();
    const std::vector<ExpectedButton> hiddenInFolderView = {
        {"NextFileTool", ""}, {"PreviousFileTool", ""}, {"XorLeftTool", ""},
        {"XorRightTool", ""}, {"OneToOneTool", ""},
    };
    FolderResult(false);
    Check("folder list", {{"CompareFoldersAction", "ve", -1, "Compare Folders ..."},
                          {"SettingsAction", "ve", -1, "Settings ..."},
                          {"ViewModeTool", "ve", 16, " Switch to tree view "},
                          {"FilterTool", "ve", 20, " Show all files "},
                          {"HexTool", "v", 24, " Expand all folders "},
                          {"CollapseFoldersTool", "v", -1, " Collapse all folders "},
                          {"NextDifferenceAction", "ve", -1, "Goto Next Difference"},
                          {"PreviousDifferenceAction", "ve", -1, "Goto Previous Difference"},
                          {"CopyToTool", "v", 6, " Copy selected file(s) ... "},
                          {"DeleteTool", "v", 9, " Delete selected files ... "}});
    Check("folder list", hiddenInFolderView);

    FolderResult(true);
    w.ApplyFilter(vfDiff);
    ClickRow(2, 0);
    QVERIFY(IsRowSelected(2, 0) && CountSelected(false) == 1);
    Check("folder tree, filtered, one file selected on the right",
          {{"ViewModeTool", "ve", 17, " Switch to list view "},
           {"FilterTool", "ve", 19, " Show different files "},
           {"HexTool", "ve", 24, " Expand all folders "},
           {"CollapseFoldersTool", "ve"},
           {"NextDifferenceAction", "v"},
           {"CopyToTool", "v", 7},
           {"DeleteTool", "ve", 8, " Delete selected file ... "}});
    ClickRow(2, GetRowCount() + 1);
    QCOMPARE(CountSelected(false), 0);
    Check("folder tree, nothing selected", {{"DeleteTool", "v", 9}});

    TwoBlocks();
    Check("text", {{"ViewModeTool", "ve", 2, " Switch to file view mode "},
                   {"FilterTool", "ve", 20, " Show all lines "},
                   {"HexTool", "ve", 3, " Switch HEX-Mode ON "},
                   {"CollapseFoldersTool", ""},
                   {"NextDifferenceAction", "ve"},
                   {"CopyToTool", "v", 6, " Copy selected line(s) ... "},
                   {"DeleteTool", "ve", 12, " Close \"file compare\" view"},
                   {"NextFileTool", "v"},
                   {"PreviousFileTool", "v"},
                   {"XorLeftTool", ""},
                   {"OneToOneTool", ""}});

    ClickRow(2, 1);
    QVERIFY(IsRowSelected(2, 1));
    Check("text, a line selected on the right", {{"CopyToTool", "ve", 7}});
    Settings.TextReadOnly = true;
    ClickRow(2, 1);  // the commands look at the setting again
    Check("text, read-only", {{"CopyToTool", "v", 7}});
    Settings.TextReadOnly = false;

    w.ApplyFilter(vfDiff);
    Check("text, filtered",
          {{"ViewModeTool", "v"}, {"FilterTool", "ve", 19, " Show different lines "}});
    w.ApplyFilter(vfAll);

    w.ToggleViewMode();
    QVERIFY(FileViewMode);
    Check("file view mode", {{"ViewModeTool", "ve", 18, " Switch to file compare mode "},
                             {"NextDifferenceAction", "v"},
                             {"CopyToTool", "v"},
                             {"DeleteTool", "ve", 12, " Close \"file view\""}});
    QCOMPARE(ToolOf(w, "DeleteLinesAction")->text(), QString(" Close \"file view\""));
    w.ToggleViewMode();
    QVERIFY(!FileViewMode);

    w.ToggleHexView();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    QTest::mouseClick(Part<QToolButton>(w, "SelectAllLeftButton"), Qt::LeftButton);
    QCOMPARE(CountSelected(false), GetRowCount());
    Check("hex", {{"HexTool", "vec", 3, " Switch HEX-Mode OFF "},
                  {"ViewModeTool", "ve", 2},
                  {"CopyToTool", "v", 6},
                  {"DeleteTool", "ve", 12, " Close \"file compare\" view"}});
    w.ToggleHexView();

    // One line on each side that differs: nothing to step to.
    Compare("a\n", "b\n");
    Check("every row differs", {{"NextDifferenceAction", "v"}, {"PreviousDifferenceAction", "v"}});

    TwoPictures(true);
    Check("images", {{"XorLeftTool", "ve"},
                     {"XorRightTool", "ve"},
                     {"OneToOneTool", "ve"},
                     {"FilterTool", "v"},
                     {"HexTool", ""},
                     {"ViewModeTool", "ve", 2},
                     {"CopyToTool", "v"},
                     {"NextDifferenceAction", "v"},
                     {"DeleteTool", "ve", 12, " Close \"image compare\" view"}});
    w.DeleteFilesOrClosePair();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Folder);
    Check("closed", hiddenInFolderView);
    TwoPictures(false);
    Check("one picture", {{"XorLeftTool", "v"}, {"XorRightTool", "v"}, {"OneToOneTool", "ve"}});
  }

  void BusyWindowDisablesTheBar() {
    TwoBlocks();
    MainWindow& w = Window();
    SettingsDialog* dialog = OpenSettingsAndApply();
    QVERIFY(dialog);
    QVERIFY(!BarOf(w)->isEnabled());
    QTest::mouseClick(ButtonOf(w, "HexTool"), Qt::LeftButton);
    QVERIFY(!w.Session().HexMode);
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.Session().CurrentDiff, -1);
    dialog->CancelButton->click();
    QVERIFY(BarOf(w)->isEnabled());
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.Session().CurrentDiff, 1);
  }

  void ButtonAndMenuItemAreOneCommand() {
    TwoBlocks();
    MainWindow& w = Window();
    QAction* hexTool = ToolOf(w, "HexTool");
    QToolButton* hex = ButtonOf(w, hexTool);
    QTest::mouseClick(hex, Qt::LeftButton);
    QVERIFY(w.Session().HexMode);
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Hex);
    QVERIFY(hex->isChecked());
    QVERIFY(hexTool->isChecked());  // the menu item is the same action
    // The menu item switches back, and the button follows.
    hexTool->trigger();
    QVERIFY(!w.Session().HexMode);
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    QVERIFY(!hex->isChecked());
    QCOMPARE(hex->toolTip(), QString(" Switch HEX-Mode ON "));
    QCOMPARE(hexTool->text(), QString("Switch HEX-Mode ON"));

    QToolButton* viewMode = ButtonOf(w, "ViewModeTool");
    QTest::mouseClick(viewMode, Qt::LeftButton);
    QVERIFY(FileViewMode);
    QCOMPARE(ToolOf(w, "ViewModeTool")->text(), QString("Switch to file compare mode"));
    QTest::mouseClick(viewMode, Qt::LeftButton);
    QVERIFY(!FileViewMode);

    // The filter button goes to the filter it shows and then back.
    QAction* filterTool = ToolOf(w, "FilterTool");
    QToolButton* filter = ButtonOf(w, filterTool);
    const QPoint left(4, filter->height() / 2);  // off the drop-down arrow
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfDiff));
    QCOMPARE(filter->toolTip(), QString(" Show different lines "));
    QCOMPARE(filterTool->property("ImageIndex").toInt(), 19);
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfAll));
    QCOMPARE(filterTool->property("ImageIndex").toInt(), 20);
    // A filter from the drop-down list; the button then offers all rows.
    MenuOf(w, "DiffViewMenu")->actions()[vfOrphan]->trigger();
    QCOMPARE(int(TextFilter), int(vfOrphan));
    QCOMPARE(filterTool->property("ImageIndex").toInt(), 19);
    QCOMPARE(filter->toolTip(), QString(" Show inserted and deleted lines "));
    // "all" from the list: the button offers the filter that was on.
    MenuOf(w, "DiffViewMenu")->actions()[vfAll]->trigger();
    QCOMPARE(filterTool->property("ImageIndex").toInt(), 19 + vfOrphan);
    QTest::mouseClick(filter, Qt::LeftButton, {}, left);
    QCOMPARE(int(TextFilter), int(vfOrphan));

    // The line popup's close item closes the pair like the button.
    QAction* closeItem = ToolOf(w, "DeleteLinesAction");
    QCOMPARE(closeItem->text(), QString(" Close \"file compare\" view"));
    closeItem->trigger();
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Folder);
  }

  void NewCompareOffersTheFilterItStartsWithout() {
    Settings.TextDifferencesOnly = true;
    TwoBlocks();
    QAction* filterTool = ToolOf(Window(), "FilterTool");
    QCOMPARE(int(TextFilter), int(vfDiff));
    QCOMPARE(filterTool->property("ImageIndex").toInt(), 19);
    Settings.TextDifferencesOnly = false;
    TwoBlocks();
    QCOMPARE(int(TextFilter), int(vfAll));
    QCOMPARE(filterTool->property("ImageIndex").toInt(), 20);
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
    ClickRow(1, 0);
    w.NextPrevFile(true);
    QCOMPARE(FileName[1], std::string("b.txt"));
    QCOMPARE(ToolOf(w, "PreviousFileTool")->toolTip(), QString(" Goto previous file:  a.txt "));
    QCOMPARE(ToolOf(w, "NextFileTool")->toolTip(), QString(" Goto next file:  c.txt "));
    QVERIFY(ToolOf(w, "PreviousFileTool")->isEnabled());
    QVERIFY(ToolOf(w, "NextFileTool")->isEnabled());
    QTest::mouseClick(ButtonOf(w, "NextFileTool"), Qt::LeftButton);
    QCOMPARE(FileName[1], std::string("c.txt"));
    QVERIFY(!ToolOf(w, "NextFileTool")->isEnabled());
    QCOMPARE(ToolOf(w, "PreviousFileTool")->toolTip(), QString(" Goto previous file:  b.txt "));
  }

  void BarIsPaintedInTheColourSetsGradient() {
    MainWindow& w = Window();
    w.SetColorSet(1);
    const QColor start = ToQColor(w.ActiveColors().TBStartCol);
    const QColor end = ToQColor(w.ActiveColors().TBEndCol);
    QVERIFY(start != end);
    const QImage bar = BarOf(w)->grab().toImage();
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
    QToolButton* settings = ButtonOf(w, "SettingsAction");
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
