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
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "PixelProbe.h"
#include "WindowFixture.h"
#include "foundation/RowMaps.h"
#include "foundation/Settings.h"
#include "foundation/ViewModel.h"
#include "foundation/gui/PaneColors.h"
#include "mainwindow/gui/AboutDialog.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "tests/foundation/ViewModelTestTree.h"

namespace {

constexpr std::int64_t kMinutes = 60LL * 10'000'000;  // in file-time units

// Which way the arrow of a row slot of the middle strip points: 1 right,
// -1 left, 0 none. A triangle is widest at its base.
int ArrowOf(MainWindow& w, int slot) {
  const QImage strip = w.MiddleStrip->grab().toImage();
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

}  // namespace

class TstHeadAndStrip : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // A folder list of two differing files, a differing folder and an equal file.
  void FolderList(bool tree, const std::vector<TreeItem>& items) {
    MainWindow& w = Window();
    InitViewData();
    Settings.FolderTreeView = tree;
    TreeMode = tree;
    FolderView = true;
    MakeTree(items);
    RootFolder[1] = Dir_.path().toStdString() + "/l/";
    RootFolder[2] = Dir_.path().toStdString() + "/r/";
    RowMapDirty = true;
    w.SetDisplayMode(DisplayMode::Folder);
    if (tree) ExpandAllFolders();
    w.RefreshAll();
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
    for (QLabel* info : {w.LeftInfoLabel, w.RightInfoLabel}) {
      QVERIFY2(info->text().contains(" Lines| ANSI"), qPrintable(info->text()));
      QVERIFY2(info->width() >= info->sizeHint().width(), qPrintable(info->text()));
      QVERIFY(info->height() >= info->fontMetrics().height());
    }
  }

  void HeaderButtonsSitInTheHeaderAndRunTheirCommands() {
    MainWindow& w = Window();
    Compare("a\nb\nc\nd\n", "a\nB\nc\nD\ne\n");
    QCOMPARE(w.GetDisplayMode(), DisplayMode::Text);
    const int h = w.Layout().HeadRowHeight;
    // The swap button fills the gap between the panes; the selection buttons
    // stand under the open buttons, "d" 20 pixels right of "a".
    QCOMPARE(w.SwapButton->geometry(), QRect(w.Layout().ColumnX[5], 0, 37, 2 * h + 1));
    QCOMPARE(w.OpenRightFolderButton->x(), w.Layout().ColumnX[5] + 37);
    for (auto [all, news, open] :
         {std::tuple{w.SelectAllLeftButton, w.SelectNewerLeftButton, w.OpenLeftFolderButton},
          std::tuple{w.SelectAllRightButton, w.SelectNewerRightButton, w.OpenRightFolderButton}}) {
      QCOMPARE(all->y(), open->geometry().bottom() + 1);
      QCOMPARE(all->x(), open->x());
      QCOMPARE(news->x(), all->x() + 20);
      QVERIFY(all->isVisible() && news->isVisible());
    }
    QVERIFY(w.LeftFileNameLabel->x() > w.SelectNewerLeftButton->geometry().right());
    QVERIFY(w.RightFileNameLabel->x() > w.SelectNewerRightButton->geometry().right());

    QCOMPARE(w.SelectAllLeftButton->text(), QString("a"));
    QCOMPARE(w.SelectNewerLeftButton->text(), QString("d"));
    QCOMPARE(w.SelectNewerLeftButton->toolTip(),
             QString(" Select all different lines in left pane "));
    QCOMPARE(w.SelectNewerRightButton->toolTip(),
             QString(" Select all different lines in right pane "));
    QCOMPARE(w.SwapButton->toolTip(), QString(" Swap files "));
    QVERIFY(w.SwapButton->isEnabled());

    // They are off while the commands are, whatever the view offers.
    w.DisableUI(false);
    w.UpdateUIState();
    for (QToolButton* b : {w.SelectAllLeftButton, w.SelectNewerLeftButton, w.SelectAllRightButton,
                           w.SelectNewerRightButton, w.SwapButton})
      QVERIFY(!b->isEnabled());
    w.EnableUI();
    for (QToolButton* b : {w.SelectAllLeftButton, w.SelectNewerLeftButton, w.SelectAllRightButton,
                           w.SelectNewerRightButton, w.SwapButton})
      QVERIFY(b->isEnabled());

    // "d" selects the differing lines of its side, "a" all rows of its side.
    QTest::mouseClick(w.SelectNewerLeftButton, Qt::LeftButton);
    for (int row : {0, 1, 2, 3}) QCOMPARE(IsRowSelected(1, row), row % 2 == 1);
    QCOMPARE(w.ActiveSideFile, 1);
    QTest::mouseClick(w.SelectAllRightButton, Qt::LeftButton);
    for (int row : {0, 2, 4}) QVERIFY(IsRowSelected(2, row));
    QCOMPARE(w.ActiveSideFile, 2);
    QVERIFY(!IsRowSelected(1, 1));

    // The swap button exchanges the files like the menu item.
    const std::string left = FileName[1];
    const std::string right = FileName[2];
    QTest::mouseClick(w.SwapButton, Qt::LeftButton);
    QCOMPARE(FileName[1], right);
    QCOMPARE(FileName[2], left);

    // The file view mode shows one side: no swapping, no right buttons.
    w.ToggleViewMode();
    QVERIFY(FileViewMode);
    QVERIFY(!w.SwapButton->isVisible());
    QVERIFY(!w.SelectAllRightButton->isVisible() && !w.SelectNewerRightButton->isVisible());
    QVERIFY(w.SelectAllLeftButton->isVisible());
    w.ToggleViewMode();
    QVERIFY(w.SwapButton->isVisible());

    // The folder view: newer files, folders swapped.
    FolderList(false, {{"/a.txt", false, true}, {"/b.txt", false, true}});
    Entries[2][0]->Time += kMinutes;  // a.txt is newer on the right
    QCOMPARE(w.SelectNewerLeftButton->text(), QString("n"));
    QCOMPARE(w.SelectNewerLeftButton->toolTip(), QString(" Select all newer files in left pane "));
    QCOMPARE(w.SelectNewerRightButton->toolTip(),
             QString(" Select all newer files in right pane "));
    QCOMPARE(w.SwapButton->toolTip(), QString(" Swap folders "));
    QTest::mouseClick(w.SelectNewerRightButton, Qt::LeftButton);
    QVERIFY(IsRowSelected(2, RowOfEntry(0)));
    QVERIFY(!IsRowSelected(2, RowOfEntry(1)));
  }

  void TitlePictureOpensTheAboutBox() {
    MainWindow& w = Window();
    QCoreApplication::processEvents();
    QVERIFY(w.TitlePicture->isVisible());
    // It takes the bar's free end and covers no button.
    QCOMPARE(w.TitlePicture->geometry().right(), w.MainToolBar->width() - 1);
    const QWidget* last = w.MainToolBar->widgetForAction(w.DeleteTool);
    QVERIFY(w.TitlePicture->x() > last->geometry().right());
    QVERIFY(!w.findChild<AboutDialog*>());
    QTest::mouseClick(w.TitlePicture, Qt::LeftButton, Qt::NoModifier,
                      w.TitlePicture->rect().center());
    AboutDialog* about = w.findChild<AboutDialog*>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    about->close();
  }

  void MiddleStripPointsToTheNewerFile() {
    MainWindow& w = Window();
    // Folder list: two differing files, newer on the right and on the left,
    // one differing with equal times, a differing folder, an orphan.
    FolderList(true, {{"/a.txt", false, true},
                      {"/b.txt", false, true},
                      {"/c.txt", false, true},
                      {"/d", true, true},
                      {"/e.txt", false, true, esOK, esFileNotFound}});
    Entries[2][0]->Time += kMinutes;
    Entries[1][1]->Time += kMinutes;
    Entries[2][3]->Time += kMinutes;
    Entries[1][4]->Time += kMinutes;
    w.RefreshAll();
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
    const QImage pane = w.LeftPane->grab().toImage();
    const QColor mark = ToQColor(w.ActiveColors().DiffCol);
    auto iconCell = [&](int row) {
      return QRect(w.Layout().TextLeftX - w.LeftPane->x(), row * w.Layout().RowHeight,
                   3 * w.Layout().CharWidth, w.Layout().RowHeight);
    };
    const int marked = RowToEntry(0) == 1 ? 0 : 1;
    QVERIFY(CountNear(pane, iconCell(marked), mark) > 4);
    QCOMPARE(CountNear(pane, iconCell(1 - marked), mark), 0);
  }

  void HoverWindowTakesThePaneFont() {
    MainWindow& w = Window();
    QCOMPARE(w.HoverWindow->font().family(), QString("DejaVu Sans Mono"));
    QCOMPARE(w.HoverWindow->font().pointSize(), 10);
    Settings.PaneFont.Size = 16;
    w.ApplyPaneFont();
    QCOMPARE(w.HoverWindow->font().pointSize(), 16);
    QCOMPARE(w.HoverWindow->LineHeight, QFontMetrics(w.HoverWindow->font()).height());
  }

  void FolderPopupItemsNeedExactlyOneItem() {
    MainWindow& w = Window();
    FolderList(true, {{"/a.txt", false, true}, {"/b.txt", false, true}, {"/d", true, true}});
    w.ActiveSideFolder = 1;
    QAction* compare = ItemOf(w.FileContextMenu, "Compare files");
    QAction* compareTo = ItemOf(w.FileContextMenu, "Compare To ...");
    QAction* editor = ItemOf(w.FileContextMenu, "Open in external Editor");
    QAction* properties = ItemOf(w.FileContextMenu, "Properties ...");
    QAction* selFiles = ItemOf(w.FileContextMenu, "Select all files in this folder");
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
      ClearSelection(3);
      for (int row : c.selected) SetRowSelected(1, row, true);
      w.CurrentRowFolder = c.current;
      Settings.ExternalEditor = c.editor;
      emit w.LineMenu->aboutToShow();
      emit w.FileContextMenu->aboutToShow();
      QVERIFY2(compare->isEnabled() == c.fileItems, c.name);
      QVERIFY2(compareTo->isEnabled() == c.fileItems, c.name);
      QVERIFY2(editor->isEnabled() == (c.fileItems && *c.editor), c.name);
      QVERIFY2(properties->isEnabled() == (c.fileItems || c.folderItems), c.name);
      QVERIFY2(selFiles->isEnabled() == c.folderItems, c.name);
      QVERIFY2(ItemOf(w.LineMenu, "Open in external Editor")->isEnabled() == bool(*c.editor),
               c.name);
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
    MainWindow& w = Window();
    struct Case {
      const char* name;
      FontSpec font;
      bool printer;
    } cases[] = {{"screen", {"DejaVu Sans Mono", 12, 0}, false},
                 {"printer", {"DejaVu Sans Mono", 14, 0}, true},
                 {"printer, missing family", {"No Such Font Family", 11, 0}, true}};
    for (const Case& c : cases) {
      (c.printer ? Settings.PrintFont : Settings.PaneFont) = c.font;
      w.ApplyPaneFont();
      QStringList families;
      QFont shown;
      QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = dialog->currentFont();
        const QList<QListView*> lists = dialog->findChildren<QListView*>();
        if (!lists.isEmpty())  // the first list holds the families
          for (int i = 0; i < lists[0]->model()->rowCount(); ++i)
            families << lists[0]->model()->index(i, 0).data().toString();
        dialog->reject();
      });
      c.printer ? w.ChoosePrinterFont() : w.ChoosePaneFont();
      QVERIFY2(families.contains("DejaVu Sans Mono"), c.name);
      QVERIFY2(!families.contains("DejaVu Serif") && !families.contains("DejaVu Sans"), c.name);
      for (const QString& family : families)
        QVERIFY2(QFontDatabase::isFixedPitch(family), qPrintable(family));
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
};

QTEST_MAIN(TstHeadAndStrip)
#include "tst_HeadAndStrip.moc"
