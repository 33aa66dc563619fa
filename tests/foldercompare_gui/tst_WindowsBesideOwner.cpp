// The windows opened from the folder dialogs on screens of 1600 x 1000 and
// 1280 x 800 pixels, with frames: the performance graphs, "More Filters" and
// the folder pair list help come up whole on the screen, in front of the
// dialog they belong to and beside it where the screen has room; the graphs
// and the help never over its Start and Cancel buttons; the compare graph
// also on its second opening.
// The test runs itself once per screen size.

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "FolderRunSettings.h"
#include "FramedScreens.h"
#include "QtTestMain.h"
#include "ScratchRoot.h"
#include "foldercompare/gui/CopyDialog.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/MoreFiltersWindow.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/gui/HelpTextWindow.h"
#include "foundation/gui/WindowUtils.h"
#include "mainwindow/gui/MainWindow.h"

namespace {

QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QString Text(const QRect& r) {
  return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What is wrong with where window stands next to owner.
QStringList Faults(const char* what, const QWidget* window, const QWidget* owner,
                   const QList<const QPushButton*>& buttons) {
  QStringList faults;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  const QRect ownerFrame = owner->frameGeometry();
  const QString where = QString("%1 at %2 (owner %3)").arg(what, Text(frame), Text(ownerFrame));
  if (!area.contains(frame)) faults << where + " leaves the screen";
  for (const QPushButton* b : buttons)
    if (frame.intersects(GlobalRect(b))) faults << where + " covers " + b->text();
  const bool roomBeside = area.right() - ownerFrame.right() >= frame.width() ||
                          ownerFrame.left() - area.left() >= frame.width();
  // "More Filters" docks over the owner's outer two pixels.
  if (roomBeside && frame.intersects(ownerFrame.adjusted(2, 0, -2, 0)))
    faults << where + " covers its owner though the screen has room beside it";
  if (!window->windowHandle() || window->windowHandle()->transientParent() != owner->windowHandle())
    faults << where + " does not belong to its owner";
  return faults;
}

// The owner's places on the screen: in the middle, and at the right edge.
QList<QPoint> OwnerPlaces(const QSize& frame) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return {area.center() - QPoint(frame.width() / 2, frame.height() / 2),
          QPoint(area.right() + 1 - frame.width(), area.top() + 20)};
}

// Runs look while the dialog waits for Start with its graph shown, then
// cancels; the compare itself never starts.
void WhileWaiting(FolderCompareDialog& dlg, const std::function<void()>& look) {
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, &dlg, [&] {
    if (FolderCompareState != cfsWaiting || !dlg.isVisible() || !dlg.Graph() ||
        !dlg.OkButton->isEnabled())
      return;
    poll.stop();
    look();
    dlg.CancelButton->click();
  });
  poll.start();
  QVERIFY(!dlg.CompareFolders(1, -1));
}

}  // namespace

class TstWindowsBesideOwner : public QObject, private ScratchRoot {
  Q_OBJECT

 private slots:
  void init() {
    MakeRoot("tarvik_besideowner_");
    for (int i = 0; i < 20; ++i)
      for (const char* side : {"L/", "R/"}) Write(side + std::to_string(i), std::string(5000, 'x'));
    ResetFolderRunSettings((Root_ / "L").string(), (Root_ / "R").string());
    Settings.FolderShowGraph = true;
    Settings.CopyShowGraph = true;
  }
  void cleanup() {
    InitViewData();
    RemoveRoot();
  }

  void CompareGraphFiltersAndHelpStandBesideTheDialog() {
    MainWindow main;
    LogChannels logs((Root_ / "log").string());
    MoreFiltersWindow filters(Settings);
    FolderCompareDialog dlg(&main, logs, &filters);
    QStringList faults;
    int checks = 0;
    // Waiting for Start: the graph, then More Filters, then the help.
    auto whenWaiting = [&](const std::function<void()>& look) { WhileWaiting(dlg, look); };
    dlg.adjustSize();
    for (const QPoint& place : OwnerPlaces(dlg.frameGeometry().size())) {
      dlg.move(place);
      // Twice: the graph is made anew for every opening.
      for (int opening = 0; opening < 2; ++opening)
        whenWaiting([&] {
          ++checks;
          faults << Faults("graph", dlg.Graph(), &dlg, {dlg.OkButton, dlg.CancelButton});
        });
      whenWaiting([&] {
        ++checks;
        dlg.MoreFiltersButton->click();
        QVERIFY(filters.isVisible());
        faults << Faults("More Filters", &filters, &dlg, {dlg.OkButton, dlg.CancelButton});
        dlg.MoreFiltersButton->click();
      });
      whenWaiting([&] {
        ++checks;
        dlg.ShowPairListHelp();
        HelpTextWindow* help = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* h = qobject_cast<HelpTextWindow*>(w); h && h->isVisible()) help = h;
        QVERIFY(help);
        faults << Faults("help", help, &dlg, {dlg.OkButton, dlg.CancelButton});
        help->CloseHelp();
      });
    }
    QCOMPARE(checks, 8);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }

  // Shown again for every compare, the dialog stands where it stood, also
  // where the user moved it; "More Filters" and the graph never overlap, and
  // the button names what a click does however the window was closed.
  void CompareDialogKeepsItsPlaceAndItsWindowsApart() {
    MainWindow main;
    main.show();
    LogChannels logs((Root_ / "log").string());
    MoreFiltersWindow filters(Settings);
    FolderCompareDialog dlg(&main, logs, &filters);
    QStringList faults;
    int openings = 0;
    auto whenWaiting = [&](const std::function<void()>& look) { WhileWaiting(dlg, look); };
    QPoint expected;
    for (int opening = 0; opening < 4; ++opening) {
      whenWaiting([&] {
        QVERIFY2(dlg.geometry() != dlg.frameGeometry(), "the dialog has a frame");
        const QPoint at = dlg.frameGeometry().topLeft();
        ++openings;
        if (opening > 0 && at != expected)
          faults << QString("opening %1 at %2,%3, not at %4,%5")
                        .arg(opening)
                        .arg(at.x())
                        .arg(at.y())
                        .arg(expected.x())
                        .arg(expected.y());
        expected = at;
        // As the user drags it: the window system moves it, not the program.
        if (opening == 1) {
          dlg.windowHandle()->setFramePosition(at + QPoint(37, 23));
          // Shown on a desktop the dialog was centred by Qt, which leaves it
          // unmarked as placed by the program; here it was kept on the screen.
          dlg.setAttribute(Qt::WA_Moved, false);
          expected = at + QPoint(37, 23);
        }
      });
    }
    whenWaiting([&] {
      dlg.MoreFiltersButton->click();
      QVERIFY(filters.isVisible());
      QVERIFY(dlg.MoreFiltersButton->text().contains("Less"));
      // Where the screen has room for the three side by side.
      const bool room = QGuiApplication::primaryScreen()->availableGeometry().width() >= 1600;
      if (room && dlg.Graph()->isVisible() &&
          dlg.Graph()->frameGeometry().intersects(filters.frameGeometry()))
        faults << "graph at " + Text(dlg.Graph()->frameGeometry()) + " under More Filters at " +
                      Text(filters.frameGeometry());
      filters.close();  // its close box
      QVERIFY(!filters.isVisible());
      if (!dlg.MoreFiltersButton->text().contains("More"))
        faults << "closed, its button says " + dlg.MoreFiltersButton->text();
      dlg.MoreFiltersButton->click();  // opens it again
      QVERIFY(filters.isVisible());
      QVERIFY(dlg.MoreFiltersButton->text().contains("Less"));
    });
    QCOMPARE(openings, 4);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }

  // A dialog just shown has its frame from the window manager a moment
  // later: a window placed beside it then counts with the frame it will get,
  // and stands level with its title bar, not with its inside.
  void PlacedBesideAnOwnerNotFramedYet() {
    QWidget framed;
    framed.setGeometry(100, 100, 300, 200);
    framed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&framed));
    const QRect f = framed.frameGeometry();
    const QRect g = framed.geometry();
    QVERIFY2(f != g, "the shown window has a frame");
    QWidget owner;  // not framed yet
    owner.setGeometry(200, 150, 400, 300);
    QWidget window;
    window.resize(200, 100);
    const QRect placed = FrameBeside(&window, &owner);
    QCOMPARE(placed.top(), owner.geometry().top() - (g.top() - f.top()));
    QCOMPARE(placed.left(), owner.geometry().right() + 1 + (f.right() - g.right()));
    QCOMPARE(placed.size(), window.size() + (f.size() - g.size()));
  }

  void CopyGraphStandsBesideTheDialog() {
    LogChannels logs((Root_ / "copylog").string());
    QStringList faults;
    int checks = 0;
    for (int i = 0; i < 2; ++i) {
      CopyDialog dlg(logs);
      dlg.ClearCopyList(1);
      dlg.AddCopyItem((Root_ / "L").string() + "/", "0", (Root_ / "C").string() + "/", "0", 0, 5000,
                      -1);
      dlg.adjustSize();
      dlg.move(OwnerPlaces(dlg.frameGeometry().size())[i]);
      QTimer::singleShot(50, &dlg, [&] {
        if (dlg.Graph() && dlg.Graph()->isVisible()) {
          ++checks;
          faults << Faults("copy graph", dlg.Graph(), &dlg, {dlg.OkButton, dlg.CancelButton});
        }
        dlg.CancelButton->click();
      });
      dlg.RunCopy();
    }
    QCOMPARE(checks, 2);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }
};

int main(int argc, char** argv) { return RunOnFramedScreens<TstWindowsBesideOwner>(argc, argv); }

#include "tst_WindowsBesideOwner.moc"
