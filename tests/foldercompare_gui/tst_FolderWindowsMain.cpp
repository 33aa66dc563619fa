// The folder-compare windows as the main window uses them: closing the main
// window while the dialog is open, and the difference count of the folder view
// that the dialog keeps.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "DeleteListLooks.h"
#include "FolderRunSettings.h"
#include "ScratchRoot.h"
#include "foldercompare/FolderCompareRun.h"
#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/DeleteListDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foldercompare/gui/LogTextView.h"
#include "foldercompare/gui/LogWindow.h"
#include "foldercompare/gui/MoreFiltersWindow.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/FileInfo.h"
#include "foundation/gui/HelpTextWindow.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "tests/mainwindow_gui/WindowParts.h"

namespace fs = std::filesystem;

class TstFolderWindowsMain : public QObject, private ScratchRoot {
  Q_OBJECT

  // The folder windows on main, their logs kept under the scratch folder.
  void AttachLogged(FolderWindows& windows, MainWindow& main) {
    windows.Logs.SetLogFileBase((Root_ / "log").string());
    windows.Attach(main);
  }

 private slots:
  void init() {
    MakeRoot("tarvik_folderwindowsmain_");
    Write("L/a.txt", "left");
    Write("L/b.txt", "one");
    Write("R/a.txt", "rite");
    Write("R/b.txt", "two");
    Write("R/c.txt", "x");
    ResetFolderRunSettings(Dir("L"), Dir("R"));
  }
  void cleanup() {
    InitViewData();
    RemoveRoot();
  }

  void closingTheMainWindowCancelsTheOpenDialog() {
    MainWindow main;
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    bool closeRefused = false;
    bool dialogShown = false;
    QTimer::singleShot(300, &main, [&] {
      dialogShown = windows.CompareDialog->isVisible();
      closeRefused = !main.close();
    });
    main.RunFolderCompare(1, -1);  // waits for Start until the close cancels it
    QVERIFY(dialogShown);
    QVERIFY(closeRefused);
    QCOMPARE(int(FolderCompareState), int(cfsIdle));
    QVERIFY(!windows.CompareDialog->isVisible());
    QTRY_VERIFY(!main.isVisible());  // the deferred close goes through
    QCOMPARE(main.CloseRequestsLeft(), 3);
  }

  // Esc, the close box and Cancel (Close after a run) end the dialog alike:
  // the run's wait ends, the dialog goes and the main window's commands come
  // back; nothing is left waiting for a window nobody sees.
  void everyWayOfClosingTheDialogEndsIt() {
    MainWindow main;
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    Settings.FolderAutoCloseDialog = false;  // after a run the dialog waits for Close
    FolderCompareDialog& dialog = *windows.CompareDialog;
    struct Way {
      const char* name;
      std::function<void()> close;
    };
    const std::vector<Way> ways = {
        {"Esc", [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [&] { dialog.close(); }},
        {"button",
         [&] {
           (dialog.CancelButton->isVisible() ? dialog.CancelButton : dialog.OkButton)->click();
         }},
    };
    for (const Way& way : ways) {
      for (const bool afterRun : {false, true}) {
        const QString name =
            QString("%1, %2").arg(way.name, afterRun ? "after a run" : "before Start");
        bool closed = false;
        bool stuck = false;
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer clock;
        clock.start();
        connect(&poll, &QTimer::timeout, &main, [&] {
          if (clock.elapsed() > 10000) {  // never ended: free the test
            stuck = true;
            FolderCompareState = cfsIdle;
            return;
          }
          if (closed || !dialog.isVisible() || !dialog.OkButton->isEnabled()) return;
          if (afterRun && FolderCompareState == cfsWaiting) {
            dialog.OkButton->click();  // Start
            return;
          }
          if (afterRun && (FolderCompareState != cfsCancel || dialog.OkButton->text() != "Close"))
            return;
          closed = true;
          way.close();
        });
        poll.start();
        main.RunFolderCompare(1, -1);  // returns once the dialog has ended
        poll.stop();
        QVERIFY2(closed, qPrintable(name));
        QVERIFY2(!stuck, qPrintable(name));
        QVERIFY2(!dialog.isVisible(), qPrintable(name));
        QVERIFY2(FolderCompareState == cfsIdle, qPrintable(name));
        QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
      }
    }
  }

  // Esc closes the folder compare's tool windows as their close boxes do,
  // from whatever field has the focus; "More Filters" then leaves its button
  // saying "More Filters", and an open list takes the key first.
  void escClosesTheToolWindows() {
    MainWindow main;
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    Settings.FolderShowGraph = true;
    Settings.FolderWriteLog = true;
    Settings.FolderAutoCloseDialog = false;
    FolderCompareDialog& dlg = *windows.CompareDialog;
    MoreFiltersWindow& filters = *windows.Filters;
    QStringList faults;
    auto closedByEsc = [&](const QString& what, QWidget* window, QWidget* focus) {
      if (!window->isVisible()) {
        faults << what + ": not shown";
        return;
      }
      QTest::keyClick(focus, Qt::Key_Escape);
      if (window->isVisible()) faults << what + ": still shown after Esc";
    };
    bool waited = false, ran = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &main, [&] {
      if (!dlg.isVisible() || !dlg.OkButton->isEnabled()) return;
      if (FolderCompareState == cfsWaiting && !waited && dlg.Graph()) {
        waited = true;
        closedByEsc("graph", dlg.Graph(), dlg.Graph());
        // Fields of every kind; the size edit with its filter on.
        filters.ExcludeSmallerCheck->setChecked(true);
        const std::vector<std::pair<QString, QWidget*>> fields = {
            {"window", &filters},
            {"check box", filters.ExcludeOlderCheck},
            {"number", filters.SmallerSizeEdit},
            {"unit list", filters.SmallerUnitsCombo},
            {"radio button", filters.RB[0][1]},
            {"folder masks", filters.ExcludedFoldersCombo},
        };
        for (const auto& [what, field] : fields) {
          dlg.MoreFiltersButton->click();
          closedByEsc("More Filters, " + what, &filters, field);
          if (!dlg.MoreFiltersButton->text().contains("More"))
            faults << "More Filters, " + what + ": its button says " +
                          dlg.MoreFiltersButton->text();
        }
        // An open list closes first; the window stays.
        dlg.MoreFiltersButton->click();
        filters.SmallerUnitsCombo->showPopup();
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) {
          faults << "the unit list did not open";
        } else {
          QTest::keyClick(popup, Qt::Key_Escape);
          if (QApplication::activePopupWidget() || !filters.isVisible())
            faults << "Esc in an open list closed More Filters or left the list open";
        }
        closedByEsc("More Filters after its list", &filters, filters.SmallerUnitsCombo);
        filters.ExcludeSmallerCheck->setChecked(false);
        dlg.ShowPairListHelp();
        HelpTextWindow* help = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* h = qobject_cast<HelpTextWindow*>(w); h && h->isVisible()) help = h;
        if (!help)
          faults << "no help shown";
        else
          closedByEsc("help", help, help);
        dlg.OkButton->click();  // Start
      } else if (FolderCompareState == cfsCancel && dlg.OkButton->text() == "Close" && !ran) {
        ran = true;
        dlg.ShowLogButton->click();
        closedByEsc("log viewer", windows.LogView.get(), windows.LogView->SearchEdit);
        dlg.OkButton->click();  // Close
      }
    });
    poll.start();
    main.RunFolderCompare(1, -1);
    poll.stop();
    QVERIFY(waited);
    QVERIFY(ran);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }

  void folderViewKeepsTheDialogsCount() {
    MainWindow main;
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
    QCOMPARE(main.Session().DiffCount, 3);
    QCOMPARE(windows.CompareDialog->DiffCount, 3);
    // A copied file no longer differs: the dialog's count follows.
    const int row = FolderRowOf(1, "a.txt");
    QVERIFY(row >= 0);
    windows.Copy->OnUpdateAfterCopy(row, 1, true);  // as the copy reports a copied row
    QCOMPARE(main.Session().DiffCount, 2);
    QCOMPARE(windows.CompareDialog->DiffCount, 2);
    // Back from a file view, the folder view shows that count again.
    main.SetDisplayMode(DisplayMode::Text);
    main.Session().DiffCount = 0;
    main.SetDisplayMode(DisplayMode::Folder);
    QCOMPARE(main.Session().DiffCount, 2);
  }

  // Back from a file pair opened in the folder tree: the folders the user
  // opened stay open (also those the next-file button opened on the way), the
  // pair's row is the current one, selected and in view.
  void closingAPairKeepsTheTreeAndTheRow() {
    for (int d = 0; d < 10; ++d)
      for (int f = 0; f < 6; ++f)
        for (const char* side : {"L", "R"}) {
          const std::string name = "d" + std::to_string(d) + "/f" + std::to_string(f);
          Write(std::string(side) + "/" + name, name + (f % 2 ? side : "") + "\n");
        }
    Settings.FolderTreeView = true;
    Settings.FolderAutoExpand = false;
    MainWindow main;
    main.resize(900, 450);
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
    QCOMPARE(main.GetDisplayMode(), DisplayMode::Folder);
    PaneView* pane = Part<PaneView>(main, "LeftPane");
    QScrollBar* bar = Part<QScrollBar>(main, "VerticalScrollBar");
    QAction* closeTool = Part<QAction>(main, "DeleteTool");
    const int rowHeight = main.Layout().RowHeight;
    // The middle of a row of the left pane, in the pane's coordinates.
    auto at = [&](int row) {
      const int y = main.Layout().PaneTop + (row - main.TopRow() + 1) * rowHeight + rowHeight / 2;
      return QPoint(pane->x() + 200, y) - pane->pos();
    };
    // A double click as the window gets it: a click, then the double click.
    auto doubleClick = [&](int row) {
      QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, at(row));
      QTest::mouseDClick(pane, Qt::LeftButton, Qt::NoModifier, at(row));
    };
    auto rowOf = [](const std::string& name) {
      for (int row = 0; row < FolderRowCount; ++row)
        if (GetEntryName(1, row) == name) return row;
      return -1;
    };
    auto expanded = [] {
      std::set<std::string> names;
      for (int e = 0; e < EntryCount; ++e)
        if (Entries[1][e]->FolderState == fsExpanded) names.insert(GetEntryNameByIndex(1, e));
      return names;
    };
    auto inView = [&](int row) {
      return row + 1 >= main.TopRow() && row + 1 < main.TopRow() + main.Layout().RowSlots();
    };
    // A new result starts closed: the ten folders and the three files of
    // the fixture.
    QCOMPARE(FolderRowCount, 13);
    // The user opens three folders, the lowest first.
    for (const char* folder : {"d7/", "d5/", "d2/"}) doubleClick(rowOf(folder));
    const std::set<std::string> opened{"d2/", "d5/", "d7/"};
    QCOMPARE(expanded(), opened);
    QCOMPARE(FolderRowCount, 13 + 3 * 6);

    // A pair low in the tree, scrolled to and opened, then closed.
    bar->setValue(bar->maximum());
    const int pairRow = rowOf("d7/f5");
    QVERIFY(inView(pairRow));
    doubleClick(pairRow);
    QCOMPARE(main.GetDisplayMode(), DisplayMode::Text);
    QCOMPARE(GetSidePathName(1), Dir("L") + "/d7/f5");
    closeTool->trigger();
    QCOMPARE(main.GetDisplayMode(), DisplayMode::Folder);
    QCOMPARE(expanded(), opened);
    QCOMPARE(rowOf("d7/f5"), pairRow);
    QVERIFY(IsRowSelected(1, pairRow));
    QCOMPARE(Part<QLineEdit>(main, "LeftLineEditor")->text().toStdString(), Dir("L") + "/d7/f5");
    QVERIFY(inView(pairRow));

    // Opened again, the next-file button walks on into the closed folders
    // below, opening them; back in the folder view, the last pair is current
    // and in view.
    bar->setValue(1);
    main.GotoLineNumber(1, pairRow + 1);
    main.CompareRowFiles();
    QCOMPARE(main.GetDisplayMode(), DisplayMode::Text);
    for (int i = 0; i < 9; ++i) Part<QAction>(main, "NextFileTool")->trigger();
    QCOMPARE(GetSidePathName(1), Dir("L") + "/d9/f2");
    closeTool->trigger();
    QCOMPARE(main.GetDisplayMode(), DisplayMode::Folder);
    QCOMPARE(expanded(), (std::set<std::string>{"d2/", "d5/", "d7/", "d8/", "d9/"}));
    const int lastRow = rowOf("d9/f2");
    QVERIFY(lastRow > pairRow);
    QVERIFY(IsRowSelected(1, lastRow));
    QCOMPARE(Part<QLineEdit>(main, "LeftLineEditor")->text().toStdString(), Dir("L") + "/d9/f2");
    QVERIFY2(inView(lastRow), qPrintable(QString("row %1 top %2").arg(lastRow).arg(main.TopRow())));
  }

  // A differing pair opened from its row, its right line typed over, saved
  // and closed: the row shows the right file's size and time on disk and the
  // verdict the file view gave, still different after the first edit and
  // identical after the second.
  void aSavedSideShowsInItsFolderRow() {
    Write("L/a.txt", "left side\n");
    Write("R/a.txt", "rite\n");
    Settings.TextSelectFirstDifference = true;  // the editors take the first difference
    MainWindow main;
    main.SetMessageHook([](const std::string&, int) { return int(QMessageBox::Yes); });
    main.resize(900, 450);
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
    QCOMPARE(main.Session().DiffCount, 3);
    QLabel* status = Part<QLabel>(main, "StatusBarLabel");
    QVERIFY2(status->text().contains("3 different files"), qPrintable(status->text()));
    const int row = FolderRowOf(1, "a.txt");
    QVERIFY(row >= 0 && FolderRowDiffers(row));
    const int entry = RowToEntry(row);
    PaneView* left = Part<PaneView>(main, "LeftPane");
    QLineEdit* editor = Part<QLineEdit>(main, "RightLineEditor");
    QAction* save = Part<QAction>(main, "SaveRightAction");
    QAction* closeTool = Part<QAction>(main, "DeleteTool");
    auto at = [&](int r) {
      const PaneLayout& l = main.Layout();
      return QPoint(60, (r - main.TopRow() + 1) * l.RowHeight + l.RowHeight / 2);
    };
    // The size and time of a file as the folder walk reads them.
    auto onDisk = [](const std::string& path) {
      std::int64_t size = -1;
      FileTimeStamp time = 0;
      ffGetSizeAndTime(ExtractFilePathA(path), ExtractFileNameA(path), size, time);
      return std::make_pair(size, time);
    };
    QCOMPARE(onDisk(Dir("L") + "/a.txt"),
             std::make_pair(Entries[1][entry]->Size, Entries[1][entry]->Time));
    struct Step {
      const char* typed;
      std::int64_t size;
      bool differs;
      const char* verdict;
    } steps[] = {{"right side!", 12, true, "3 different files"},
                 {"left side", 10, false, "2 different files"}};
    for (const Step& step : steps) {
      QTest::mouseClick(left, Qt::LeftButton, Qt::NoModifier, at(row));
      QTest::mouseDClick(left, Qt::LeftButton, Qt::NoModifier, at(row));
      QCOMPARE(main.GetDisplayMode(), DisplayMode::Text);
      // The first difference is the current row: the editors show it.
      QCOMPARE(editor->text(), QString::fromStdString(std::string(GetLineRowText(2, 0))));
      editor->setFocus(Qt::MouseFocusReason);
      editor->selectAll();
      QTest::keyClicks(editor, step.typed);
      QCOMPARE(main.Session().DiffCount, step.differs ? 1 : 0);
      auto* fileMenu = Part<QMenu>(main, "FileMenu");
      fileMenu->popup(main.mapToGlobal(QPoint(10, 10)));  // the save items follow the edits
      save->trigger();
      fileMenu->close();
      QVERIFY(!Modified[2]);
      closeTool->trigger();
      QCOMPARE(main.GetDisplayMode(), DisplayMode::Folder);
      QCOMPARE(FolderRowOf(1, "a.txt"), row);
      const auto [size, time] = onDisk(Dir("R") + "/a.txt");
      QCOMPARE(size, step.size);
      QCOMPARE(Entries[2][entry]->Size, size);
      QCOMPARE(Entries[2][entry]->Time, time);
      QCOMPARE(FolderRowDiffers(row), step.differs);
      QVERIFY2(status->text().contains(step.verdict), qPrintable(status->text()));
      QCOMPARE(windows.CompareDialog->DiffCount, step.differs ? 3 : 2);
    }
  }

  // The byte counts of the pane headers follow a copy and a delete: they
  // count the files that are there after it, on either side.
  void headerByteCountsFollowCopyAndDelete() {
    Write("L/b.txt", "three33");  // left 4 + 7, right 4 + 3 + 1
    Settings.CopyAutoClose = true;
    Settings.CopyOverwrite = true;
    MainWindow main;
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
    auto bytes = [&](const char* label) {
      return Part<QLabel>(main, label)->text().section(" Bytes", 0, 0).trimmed();
    };
    QCOMPARE(bytes("LeftInfoLabel"), QString("11"));
    QCOMPARE(bytes("RightInfoLabel"), QString("8"));

    // Copy left to right: the right side holds the left's b.txt now.
    ClearSelection(1);
    SetRowSelected(1, FolderRowOf(1, "b.txt"), true);
    main.GotoLineNumber(1, FolderRowOf(1, "b.txt") + 1);
    QTimer::singleShot(100, windows.Copy.get(), [&] { windows.Copy->OkButton->click(); });
    main.CopySelectedFiles();
    QCOMPARE(Read("R/b.txt"), std::string("three33"));
    QCOMPARE(bytes("LeftInfoLabel"), QString("11"));
    QCOMPARE(bytes("RightInfoLabel"), QString("12"));

    // Delete on the right: c.txt no longer counts.
    ClearSelection(2);
    SetRowSelected(2, FolderRowOf(2, "c.txt"), true);
    main.GotoLineNumber(2, FolderRowOf(2, "c.txt") + 1);
    {
      DeleteListAnswers answers(*windows.DeleteListWindow,
                                windows.DeleteListWindow->AnswerYesButton);
      main.DeleteFilesOrClosePair();
    }
    QVERIFY(!fs::exists(Root_ / "R/c.txt"));
    QCOMPARE(bytes("LeftInfoLabel"), QString("11"));
    QCOMPARE(bytes("RightInfoLabel"), QString("11"));
  }

  // The window starts with entry arrays of one slot: a folder compare grows
  // them and shows the same rows, tree and selection as from full arrays.
  void aWindowStartedWithoutEntrySlotsShowsTheWholeResult() {
    for (int i = 0; i < 40; ++i) {
      const std::string name = "d" + std::to_string(i % 7) + "/s" + std::to_string(i % 3) + "/f" +
                               std::to_string(i) + ".txt";
      Write("L/" + name, "x");
      Write("R/" + name, i % 5 == 0 ? "y" : "x");
    }
    auto run = [this] {
      MainWindow main;
      main.show();
      FolderWindows windows(&main);
      AttachLogged(windows, main);
      Settings.FolderTreeView = true;
      if (!windows.CompareDialog->CompareFolders(0, -1)) return QStringList{"no run"};
      QStringList rows{QString::number(main.Session().DiffCount)};
      ExpandAllFolders();
      SelectAllRows(1);
      for (int row = 0; row < GetRowCount(); ++row)
        rows << QString::fromStdString(GetRowText(1, row) + "|" + GetRowText(2, row)) +
                    (IsRowSelected(1, row) ? " +" : "");
      return rows;
    };
    InitViewData();
    const QStringList full = run();
    InitWindowViewData();
    QVERIFY(Entries[1].size() <= 2);
    const QStringList grown = run();
    QVERIFY(full.size() > 40);
    QCOMPARE(grown, full);
  }

  // While a compare fills the view data the panes paint no rows: a half-made
  // entry has no name or time yet (it showed as 01.01.1601).
  void panesPaintNothingWhileACompareRuns() {
    for (int i = 0; i < 100; ++i)
      for (const char* side : {"L/many/", "R/many/"})
        Write(side + std::to_string(i), std::string(100000, char('a' + i % 26)));
    MainWindow main;
    main.resize(1000, 700);
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    const QColor background = ToQColor(main.ActiveColors().TextBgCol);
    auto inked = [&] {
      const QImage img = Part<PaneView>(main, "LeftPane")->grab().toImage();
      int n = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) != background;
      return n;
    };
    // Every look while the run goes: nothing inked, whatever is filled yet.
    int during = -1;
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, &main, [&] {
      if (FolderCompareState == cfsRunning) during = std::max(during, inked());
    });
    poll.start();
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
    poll.stop();
    QCOMPARE(during, 0);
    QVERIFY(inked() > 0);  // the result is painted once the run is done
  }

  // A folder pair list: every row names the listed file (its leading "/"
  // kept), so opening, copying and deleting a row act on the listed files,
  // never on a file of the same relative path under the working folder.
  void listModeRowsActOnTheListedFiles() {
    Write("list.fpl", Dir("L") + "/*  " + Dir("R") + "\n");
    // What a path without its leading "/" would name from the working folder.
    const fs::path work = Root_ / "work";
    Write("work" + Dir("L") + "/b.txt", "decoy");
    const fs::path oldCwd = fs::current_path();
    fs::current_path(work);
    Settings.FolderUsePairList = true;
    Settings.PairListHistory[0] = Dir("list.fpl");
    Settings.CopyAutoClose = true;
    Settings.CopyOverwrite = true;
    MainWindow main;
    main.show();
    FolderWindows windows(&main);
    AttachLogged(windows, main);
    QVERIFY(windows.CompareDialog->CompareFolders(0, -1));
    const int rowA = FolderRowOf(1, "a.txt");
    QVERIFY(rowA >= 0);
    const PairPaths p = PairFromRow(rowA);
    QCOMPARE(p.Folder[1] + p.Name[1], Dir("L") + "/a.txt");
    QCOMPARE(p.Folder[2] + p.Name[2], Dir("R") + "/a.txt");

    // Open: both sides are the listed files.
    main.GotoLineNumber(1, rowA + 1);
    main.CompareRowFiles();
    QCOMPARE(GetSidePathName(1), Dir("L") + "/a.txt");
    QCOMPARE(GetRowText(1, 0), std::string("left"));
    QCOMPARE(GetRowText(2, 0), std::string("rite"));
    main.SetDisplayMode(DisplayMode::Folder);

    // Copy left to right.
    main.GotoLineNumber(1, FolderRowOf(1, "a.txt") + 1);
    ClearSelection(1);
    SetRowSelected(1, FolderRowOf(1, "a.txt"), true);
    QTimer::singleShot(100, windows.Copy.get(), [&] { windows.Copy->OkButton->click(); });
    main.CopySelectedFiles();
    QCOMPARE(Read("R/a.txt"), std::string("left"));

    // Delete for good.
    ClearSelection(1);
    SetRowSelected(1, FolderRowOf(1, "b.txt"), true);
    {
      DeleteListAnswers answers(*windows.DeleteListWindow,
                                windows.DeleteListWindow->AnswerYesButton);
      main.DeleteFilesOrClosePair();
    }
    fs::current_path(oldCwd);
    QVERIFY(!fs::exists(Root_ / "L/b.txt"));
    QCOMPARE(Read("work" + Dir("L") + "/b.txt"), std::string("decoy"));
    QVERIFY(fs::exists(Root_ / "R/b.txt"));
  }

  // Another colour set in the main window recolours the log viewer too.
  void colorSetReachesTheLogViewer() {
    MainWindow main;
    FolderWindows windows(&main);
    windows.Attach(main);
    Settings.ActiveColorSet = 0;
    windows.LogView->ApplyColors();
    const int other = 1;
    const ColorSet saved = Settings.ColorSets[other];
    Settings.ColorSets[other].TextBgCol = 0x00123456;
    main.SetColorSet(other);
    QCOMPARE(Settings.ActiveColorSet, other);
    QCOMPARE(windows.LogView->LogText->palette().color(QPalette::Base), ToQColor(0x00123456));
    Settings.ColorSets[other] = saved;
    Settings.ActiveColorSet = 0;
  }
};

QTEST_MAIN(TstFolderWindowsMain)
#include "tst_FolderWindowsMain.moc"
