// The main window offscreen: the header buttons and the title picture, the
// newer-side arrows of the middle strip, marked folder icons, the hover
// window's font, the enabling of the folder popup and the screen-font dialog.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "PixelProbe.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/AboutDialog.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/GridFonts.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/SettingsDialog.h"
#include "tests/foundation_view/ViewModelTestTree.h"

namespace {

constexpr std::int64_t kMinutes = 60LL * 10'000'000;  // in file-time units

// Which way the arrow of a row slot of the middle strip points: 1 right,
// -1 left, 0 none. A triangle is widest at its base.
int ArrowOf(MainWindow& w, int slot) {
  const QImage strip = Part<QWidget>(w, "MiddleStrip")->grab().toImage();
  const QColor colour = ToQColor(w.ActiveColors().DiffCol);
  const int mid = strip.width() / 2;
  const QRect row(0, slot * w.Layout().RowHeight, strip.width(), w.Layout().RowHeight);
  const int left = CountNear(strip, QRect(mid - 6, row.top(), 6, row.height()), colour);
  const int right = CountNear(strip, QRect(mid + 1, row.top(), 6, row.height()), colour);
  if (left + right == 0) return 0;
  return left > right ? 1 : -1;
}

int RowOfEntry(int entry) {
  for (int row = 0; row < FolderRowCount; ++row)
    if (RowToEntry(row) == entry) return row;
  return -1;
}

QAction* ItemOf(QMenu* menu, const char* text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

QToolButton* ButtonOf(const MainWindow& w, const char* name) { return Part<QToolButton>(w, name); }

QLabel* LabelOf(const MainWindow& w, const char* name) { return Part<QLabel>(w, name); }

// The side the commands act on, as the copy button's picture shows it:
// copy to the right (1) or to the left (2).
int ActiveSide(const MainWindow& w) {
  return Part<QAction>(w, "CopyToTool")->property("ImageIndex").toInt() == 7 ? 2 : 1;
}

}  // namespace

// The families a font dialog offers: the rows of its family list (the first
// list) that the user can see.
QStringList OfferedFamilies(QFontDialog& dialog) {
  QStringList families;
  const QList<QListView*> lists = dialog.findChildren<QListView*>();
  if (lists.isEmpty()) return families;
  for (int i = 0; i < lists[0]->model()->rowCount(); ++i)
    if (!lists[0]->isRowHidden(i)) families << lists[0]->model()->index(i, 0).data().toString();
  return families;
}

class TstHeadAndStrip : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // A folder compare's result of items, shown as the folder compare shows
  // it; adjust changes the entries before they are shown.
  void FolderList(bool tree, const std::vector<TreeItem>& items,
                  const std::function<void()>& adjust = {}) {
    MainWindow& w = Window();
    InitViewData();
    Settings.FolderTreeView = tree;
    TreeMode = tree;
    FolderView = true;
    MakeTree(items);
    if (adjust) adjust();
    RootFolder[1] = Dir_.path().toStdString() + "/l/";
    RootFolder[2] = Dir_.path().toStdString() + "/r/";
    RowMapDirty = true;
    w.ShowFolderView(0);
    if (tree) ExpandAllFolders();
    w.FinishFolderView(false);
  }

  // A left click on a row of the left pane, on its text clear of the
  // tree's lines and icons.
  void ClickLeftRow(int row) {
    MainWindow& w = Window();
    QWidget* pane = Part<QWidget>(w, "LeftPane");
    const PaneLayout& l = w.Layout();
    const int x = l.TextLeftX - pane->x() + 8 * l.CharWidth;
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(x, row * l.RowHeight + l.RowHeight / 2));
  }

 private slots:
  void init() {
    ResetWindowSettings();
    Settings.TextSelectFirstDifference = false;
    Settings.ShowLineNumbers = true;
    Settings.FolderDifferencesOnly = Settings.TextDifferencesOnly = Settings.BinaryDifferencesOnly =
        false;
    QVERIFY(OpenWindow());
  }

  void cleanup() { CloseWindow(); }

  // At the window's default size the information line of a large file
  // shows in full: size, time, line count and kind.
  void HeaderInfoLineShowsInFull() {
    MainWindow& w = Window();
    QCOMPARE(w.width(), 1000);
    const QByteArray lines(999'999, '\n');
    Compare(lines, lines + "x\n");
    for (QLabel* info : {LabelOf(w, "LeftInfoLabel"), LabelOf(w, "RightInfoLabel")}) {
      QVERIFY2(info->text().contains(" Lines| ANSI"), qPrintable(info->text()));
      QVERIFY2(info->width() >= info->sizeHint().width(), qPrintable(info->text()));
      QVERIFY(info->height() >= info->fontMetrics().height());
    }
  }

  // One stray byte leaves a UTF-8 side UTF-8: the header says so, the
  // accented lines read as they are and only the stray byte's line differs.
  void StrayByteLeavesAUtf8SideUtf8() {
    MainWindow& w = Window();
    Compare("caf\xC3\xA9\nline two\n\xFF\nline four\n",
            "caf\xC3\xA9\nline two\nline three\nline four\n");
    const QString info = LabelOf(w, "LeftInfoLabel")->text();
    QVERIFY2(info.endsWith(" Lines| UTF-8"), qPrintable(info));
    QCOMPARE(w.Session().DiffCount, 1);
    QCOMPARE(GetLineRowText(1, 0), std::string("caf\xC3\xA9"));
    QVERIFY(!LineRowDiffers(0));
    ClickLeftRow(0);
    QCOMPARE(Part<QLineEdit>(w, "LeftLineEditor")->text(), QString::fromUtf8("caf\xC3\xA9"));
  }

  // A lone last byte of a UTF-16 file is one row of its own, with no line
  // end in it, whatever its value.
  void LoneLastByteIsOneRow() {
    MainWindow& w = Window();
    const QByteArray head("\xFF\xFEs\0a\0m\0e\0\r\0\n\0", 14);
    for (const char lone : {'\n', '\r', 'x'}) {
      Compare(head + lone, head + "\x01");
      QCOMPARE(LineRowCount, 2);
      const std::string text = std::string(GetLineRowText(1, 1));
      QCOMPARE(text.substr(0, 3), std::string("\xEF\xBF\xBD"));
      QCOMPARE(text.size(), std::size_t(5));
      QVERIFY(text.find_first_of("\r\n") == std::string::npos);
      QVERIFY(LineRowDiffers(1));
      ClickLeftRow(1);
      QCOMPARE(Part<QLineEdit>(w, "LeftLineEditor")->text(), QString::fromStdString(text));
    }
  }

  void HeaderButtonsSitInTheHeaderAndRunTheirCommands() {
    MainWindow& w = Window();
    Compare("a\nb\nc\nd\n", "a\nB\nc\nD\ne\n");
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    const int h = w.Layout().HeadRowHeight;
    QToolButton* swap = ButtonOf(w, "SwapButton");
    QToolButton* allLeft = ButtonOf(w, "SelectAllLeftButton");
    QToolButton* allRight = ButtonOf(w, "SelectAllRightButton");
    QToolButton* newerLeft = ButtonOf(w, "SelectNewerLeftButton");
    QToolButton* newerRight = ButtonOf(w, "SelectNewerRightButton");
    QToolButton* openLeft = ButtonOf(w, "OpenLeftFolderButton");
    QToolButton* openRight = ButtonOf(w, "OpenRightFolderButton");
    // The swap button fills the gap between the panes; the selection buttons
    // stand under the open buttons, "d" 20 pixels right of "a".
    QCOMPARE(swap->geometry(), QRect(w.Layout().ColumnX[5], 0, 37, 2 * h + 1));
    QCOMPARE(openRight->x(), w.Layout().ColumnX[5] + 37);
    for (auto [all, news, open] :
         {std::tuple{allLeft, newerLeft, openLeft}, std::tuple{allRight, newerRight, openRight}}) {
      QCOMPARE(all->y(), open->geometry().bottom() + 1);
      QCOMPARE(all->x(), open->x());
      QCOMPARE(news->x(), all->x() + 20);
      QVERIFY(all->isVisible() && news->isVisible());
    }
    QVERIFY(LabelOf(w, "LeftFileNameLabel")->x() > newerLeft->geometry().right());
    QVERIFY(LabelOf(w, "RightFileNameLabel")->x() > newerRight->geometry().right());

    QCOMPARE(allLeft->text(), QString("a"));
    QCOMPARE(newerLeft->text(), QString("d"));
    QCOMPARE(newerLeft->toolTip(), QString(" Select all different lines in left pane "));
    QCOMPARE(newerRight->toolTip(), QString(" Select all different lines in right pane "));
    QCOMPARE(swap->toolTip(), QString(" Swap files "));
    QVERIFY(swap->isEnabled());

    // They are off while the commands are (the settings dialog is open),
    // whatever the view offers (its Apply updates the commands).
    Part<QAction>(w, "SettingsAction")->trigger();
    auto* settings = w.findChild<SettingsDialog*>();
    QVERIFY(settings);
    settings->ApplyButton->click();
    for (QToolButton* b : {allLeft, newerLeft, allRight, newerRight, swap})
      QVERIFY(!b->isEnabled());
    settings->CancelButton->click();
    for (QToolButton* b : {allLeft, newerLeft, allRight, newerRight, swap}) QVERIFY(b->isEnabled());

    // "d" selects the differing lines of its side, "a" all rows of its side.
    QTest::mouseClick(newerLeft, Qt::LeftButton);
    for (int row : {0, 1, 2, 3}) QCOMPARE(IsRowSelected(1, row), row % 2 == 1);
    QCOMPARE(ActiveSide(w), 1);
    QTest::mouseClick(allRight, Qt::LeftButton);
    for (int row : {0, 2, 4}) QVERIFY(IsRowSelected(2, row));
    QCOMPARE(ActiveSide(w), 2);
    QVERIFY(!IsRowSelected(1, 1));

    // The swap button exchanges the files like the menu item.
    const std::string left = FileName[1];
    const std::string right = FileName[2];
    QTest::mouseClick(swap, Qt::LeftButton);
    QCOMPARE(FileName[1], right);
    QCOMPARE(FileName[2], left);

    // The file view mode shows one side: no swapping, no right buttons.
    w.ToggleViewMode();
    QVERIFY(FileViewMode);
    QVERIFY(!swap->isVisible());
    QVERIFY(!allRight->isVisible() && !newerRight->isVisible());
    QVERIFY(allLeft->isVisible());
    w.ToggleViewMode();
    QVERIFY(swap->isVisible());

    // The folder view: newer files, folders swapped.
    FolderList(false, {{"/a.txt", false, true}, {"/b.txt", false, true}});
    Entries[2][0]->Time += kMinutes;  // a.txt is newer on the right
    QCOMPARE(newerLeft->text(), QString("n"));
    QCOMPARE(newerLeft->toolTip(), QString(" Select all newer files in left pane "));
    QCOMPARE(newerRight->toolTip(), QString(" Select all newer files in right pane "));
    QCOMPARE(swap->toolTip(), QString(" Swap folders "));
    QTest::mouseClick(newerRight, Qt::LeftButton);
    QVERIFY(IsRowSelected(2, RowOfEntry(0)));
    QVERIFY(!IsRowSelected(2, RowOfEntry(1)));
  }

  void TitlePictureOpensTheAboutBox() {
    MainWindow& w = Window();
    QCoreApplication::processEvents();
    QWidget* title = Part<QWidget>(w, "TitlePicture");
    QToolBar* bar = Part<QToolBar>(w, "ToolBar1");
    QVERIFY(title->isVisible());
    // It takes the bar's free end and covers no button.
    QCOMPARE(title->geometry().right(), bar->width() - 1);
    const QWidget* last = bar->widgetForAction(Part<QAction>(w, "DeleteTool"));
    QVERIFY(title->x() > last->geometry().right());
    QVERIFY(!w.findChild<AboutDialog*>());
    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
    AboutDialog* about = w.findChild<AboutDialog*>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    about->close();
  }

  void MiddleStripPointsToTheNewerFile() {
    MainWindow& w = Window();
    // Folder list: two differing files, newer on the right and on the left,
    // one differing with equal times, a differing folder, an orphan.
    FolderList(true,
               {{"/a.txt", false, true},
                {"/b.txt", false, true},
                {"/c.txt", false, true},
                {"/d", true, true},
                {"/e.txt", false, true, esOK, esFileNotFound}},
               [] {
                 Entries[2][0]->Time += kMinutes;
                 Entries[1][1]->Time += kMinutes;
                 Entries[2][3]->Time += kMinutes;
                 Entries[1][4]->Time += kMinutes;
               });
    QCOMPARE(FolderRowCount, 5);
    const int expected[] = {1, -1, 0, 0, 0};  // by entry
    for (int entry = 0; entry < 5; ++entry)
      QVERIFY2(ArrowOf(w, RowOfEntry(entry)) == expected[entry],
               qPrintable(QString("entry %1").arg(entry)));

    // The arrows go with the line numbers.
    Settings.ShowLineNumbers = false;
    QCOMPARE(ArrowOf(w, RowOfEntry(0)), 0);
    Settings.ShowLineNumbers = true;

    // The file views: the differing rows, from the files' times.
    Compare("a\nb\nc\n", "a\nB\nc\n");
    FileTime[2] = FileTime[1];
    QCOMPARE(ArrowOf(w, 1), 0);
    FileTime[1] += kMinutes;
    QCOMPARE(ArrowOf(w, 0), 0);
    QCOMPARE(ArrowOf(w, 1), -1);
  }

  void MarkedFoldersShowAMarkedIcon() {
    MainWindow& w = Window();
    FolderList(true, {{"/plain", true}, {"/\xC2\xA0xmarked", true}});
    QCOMPARE(FolderRowCount, 2);
    QWidget* leftPane = Part<QWidget>(w, "LeftPane");
    const QImage pane = leftPane->grab().toImage();
    const QColor mark = ToQColor(w.ActiveColors().DiffCol);
    auto iconCell = [&](int row) {
      return QRect(w.Layout().TextLeftX - leftPane->x(), row * w.Layout().RowHeight,
                   3 * w.Layout().CharWidth, w.Layout().RowHeight);
    };
    const int marked = RowToEntry(0) == 1 ? 0 : 1;
    QVERIFY(CountNear(pane, iconCell(marked), mark) > 4);
    QCOMPARE(CountNear(pane, iconCell(1 - marked), mark), 0);
  }

  void HoverWindowTakesThePaneFont() {
    MainWindow& w = Window();
    auto* hover = Part<HoverTextWindow>(w, "HoverWindow");
    QCOMPARE(hover->font().family(), QString("DejaVu Sans Mono"));
    QCOMPARE(hover->font().pointSize(), 10);
    // A size chosen in the font dialog, confirmed with OK.
    bool chosen = false;
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      QFont font("DejaVu Sans Mono");
      font.setPointSize(16);
      dialog->setCurrentFont(font);
      dialog->accept();
      chosen = true;
    });
    w.ChoosePaneFont();
    QVERIFY(chosen);
    QCOMPARE(Settings.PaneFont.Size, 16);
    QCOMPARE(hover->font().pointSize(), 16);
    QCOMPARE(hover->LineHeight, QFontMetrics(hover->font()).height());
  }

  void FolderPopupItemsNeedExactlyOneItem() {
    MainWindow& w = Window();
    FolderList(true, {{"/a.txt", false, true}, {"/b.txt", false, true}, {"/d", true, true}});
    QMenu* fileMenu = Part<QMenu>(w, "FileContextMenu");
    QMenu* lineMenu = Part<QMenu>(w, "LineMenu");
    QAction* compare = ItemOf(fileMenu, "Compare files");
    QAction* compareTo = ItemOf(fileMenu, "Compare To ...");
    QAction* editor = ItemOf(fileMenu, "Open in external Editor");
    QAction* properties = ItemOf(fileMenu, "Properties ...");
    QAction* selFiles = ItemOf(fileMenu, "Select all files in this folder");
    QVERIFY(compare && compareTo && editor && properties && selFiles);
    struct Case {
      const char* name;
      int current;
      std::vector<int> selected;
      const char* editor;
      bool fileItems;
      bool folderItems;
    };
    const int fileRow = RowOfEntry(0);
    const int otherFile = RowOfEntry(1);
    const int folderRow = RowOfEntry(2);
    const Case cases[] = {
        {"one file", fileRow, {fileRow}, "xdg-open", true, false},
        {"two files", fileRow, {fileRow, otherFile}, "xdg-open", false, false},
        {"a file and a folder", fileRow, {fileRow, folderRow}, "xdg-open", true, false},
        {"one folder", folderRow, {folderRow}, "xdg-open", false, true},
        {"no editor", fileRow, {fileRow}, "", true, false},
    };
    for (const Case& c : cases) {
      ClickLeftRow(c.current);  // the current row, on the left
      ClearSelection(3);
      for (int row : c.selected) SetRowSelected(1, row, true);
      Settings.ExternalEditor = c.editor;
      emit lineMenu->aboutToShow();
      emit fileMenu->aboutToShow();
      QVERIFY2(compare->isEnabled() == c.fileItems, c.name);
      QVERIFY2(compareTo->isEnabled() == c.fileItems, c.name);
      QVERIFY2(editor->isEnabled() == (c.fileItems && *c.editor), c.name);
      QVERIFY2(properties->isEnabled() == (c.fileItems || c.folderItems), c.name);
      QVERIFY2(selFiles->isEnabled() == c.folderItems, c.name);
      QVERIFY2(ItemOf(lineMenu, "Open in external Editor")->isEnabled() == bool(*c.editor), c.name);
    }
  }

  void FontDialogAppliesWithoutClosing() {
    MainWindow& w = Window();
    bool applied = false;
    bool stayedOpen = false;
    QString title;
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      title = dialog->windowTitle();
      QFont font("DejaVu Sans Mono");
      font.setPointSize(15);
      dialog->setCurrentFont(font);
      auto* box = dialog->findChild<QDialogButtonBox*>();
      QPushButton* apply = box ? box->button(QDialogButtonBox::Apply) : nullptr;
      if (apply) apply->click();
      applied = Settings.PaneFont.Size == 15 &&
                w.Layout().CharWidth == QFontMetrics(font).horizontalAdvance(' ');
      stayedOpen = dialog->isVisible();
      dialog->reject();
    });
    w.ChoosePaneFont();
    QCOMPARE(title, QString(" Select Display Font "));
    QVERIFY(applied);
    QVERIFY(stayedOpen);
    QCOMPARE(Settings.PaneFont.Size, 15);  // what was applied stays
  }

  // Both font dialogs list fixed-pitch families only and open on the font
  // in use, also where the stored family is not installed.
  void FontDialogsOfferFixedPitchFontsFromTheCurrentOne() {
    struct Case {
      const char* name;
      FontSpec font;
      bool printer;
    } cases[] = {{"screen", {"DejaVu Sans Mono", 12, 0}, false},
                 {"printer", {"DejaVu Sans Mono", 14, 0}, true},
                 {"printer, missing family", {"No Such Font Family", 11, 0}, true}};
    for (const Case& c : cases) {
      (c.printer ? Settings.PrintFont : Settings.PaneFont) = c.font;
      // A window started on these fonts.
      CloseWindow();
      QVERIFY(OpenWindow());
      MainWindow& w = Window();
      QStringList families;
      QFont shown;
      QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = dialog->currentFont();
        families = OfferedFamilies(*dialog);
        dialog->reject();
      });
      c.printer ? w.ChoosePrinterFont() : w.ChoosePaneFont();
      QVERIFY2(families.contains("DejaVu Sans Mono"), c.name);
      QVERIFY2(!families.contains("DejaVu Serif") && !families.contains("DejaVu Sans"), c.name);
      for (const QString& family : families) QVERIFY2(DrawsOnTheGrid(family), qPrintable(family));
      // A missing family opens on one of the fixed-pitch fonts offered.
      if (QFontDatabase::hasFamily(QString::fromStdString(c.font.Name)))
        QCOMPARE(shown.family(), QString::fromStdString(c.font.Name));
      else
        QVERIFY2(families.contains(shown.family()), qPrintable(shown.family()));
      QVERIFY2(shown.pointSize() == c.font.Size, c.name);
      QCOMPARE((c.printer ? Settings.PrintFont : Settings.PaneFont).Name,
               c.font.Name);  // cancelled
    }
  }

  // Both dialogs open on the font in use, face included: OK without a change
  // keeps the font exactly, and the rows keep their height.
  void FontDialogsOpenOnTheFontInUse() {
    struct Case {
      const char* name;
      FontSpec font;
      bool printer;
    } cases[] = {{"screen, upright", {"DejaVu Sans Mono", 10, 0}, false},
                 {"screen, italic", {"DejaVu Sans Mono", 11, fsItalic}, false},
                 {"screen, bold", {"DejaVu Sans Mono", 10, fsBold}, false},
                 {"screen, missing family", {"No Such Font Family", 9, 0}, false},
                 {"printer, upright", {"DejaVu Sans Mono", 12, 0}, true},
                 {"printer, bold italic", {"DejaVu Sans Mono", 12, fsBold | fsItalic}, true}};
    for (const Case& c : cases) {
      FontSpec& stored = c.printer ? Settings.PrintFont : Settings.PaneFont;
      stored = c.font;
      CloseWindow();
      QVERIFY(OpenWindow());
      MainWindow& w = Window();
      const FontSpec before = stored;
      const int rowHeight = w.Layout().RowHeight;
      const int charWidth = w.Layout().CharWidth;
      QFont shown;
      QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = dialog->currentFont();
        dialog->accept();
      });
      c.printer ? w.ChoosePrinterFont() : w.ChoosePaneFont();
      QVERIFY2(shown.italic() == bool(c.font.Style & fsItalic), c.name);
      QVERIFY2(shown.bold() == bool(c.font.Style & fsBold), c.name);
      QVERIFY2(shown.pointSize() == c.font.Size, c.name);
      if (QFontDatabase::hasFamily(QString::fromStdString(c.font.Name))) {
        QVERIFY2(stored == before, c.name);
      } else {
        QCOMPARE(stored.Size, before.Size);
        QCOMPARE(stored.Style, before.Style);
      }
      QVERIFY2(w.Layout().RowHeight == rowHeight, c.name);
      QVERIFY2(w.Layout().CharWidth == charWidth, c.name);
    }
  }

  // A colour emoji font declares itself fixed-pitch but draws no letters.
  void FontDialogsLeaveOutColourEmoji() {
    if (!QFontDatabase::hasFamily("Noto Color Emoji")) QSKIP("Noto Color Emoji is not installed");
    QVERIFY(!DrawsOnTheGrid("Noto Color Emoji"));
    for (bool printer : {false, true}) {
      QStringList families;
      QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        families = OfferedFamilies(*dialog);
        dialog->reject();
      });
      printer ? Window().ChoosePrinterFont() : Window().ChoosePaneFont();
      QVERIFY(families.contains("DejaVu Sans Mono"));
      QVERIFY(!families.contains("Noto Color Emoji"));
    }
  }
};

QTEST_MAIN(TstHeadAndStrip)
#include "tst_HeadAndStrip.moc"
