// Where the main window opens and what its close stores, over many starts,
// on screens of 1600 x 1000 and 1280 x 800 pixels with frames: a normal
// window and a maximized one keep their normal place and size however often
// the program starts, a maximized one opens maximized again, and a stored
// place far outside the screen (a damaged or hand-edited settings file, up
// to the integer limits) opens the window whole on the screen.
// The test runs itself once per screen size.

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <climits>
#include <functional>

#include "FramedScreens.h"
#include "QtTestMain.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"

namespace {

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The stored place as text; the values may be any, so nothing is computed.
QString Stored() {
  return QString("AFL=%1 AFT=%2 AFW=%3 AFH=%4 AFZ=%5")
      .arg(Settings.MainWindowLeft)
      .arg(Settings.MainWindowTop)
      .arg(Settings.MainWindowWidth)
      .arg(Settings.MainWindowHeight)
      .arg(Settings.MainWindowMaximized);
}

void Store(int left, int top, int width, int height, bool maximized) {
  Settings.MainWindowLeft = left;
  Settings.MainWindowTop = top;
  Settings.MainWindowWidth = width;
  Settings.MainWindowHeight = height;
  Settings.MainWindowMaximized = maximized;
}

// Whether the stored window, its frame included (frame: what it adds),
// lies inside the screen; in 64 bits, as the values may be any.
bool StoredInside(const QSize& frame) {
  const QRect a = Area();
  const qint64 left = Settings.MainWindowLeft;
  const qint64 top = Settings.MainWindowTop;
  const qint64 right = left + Settings.MainWindowWidth + frame.width();
  const qint64 bottom = top + Settings.MainWindowHeight + frame.height();
  return Settings.MainWindowWidth > 0 && Settings.MainWindowHeight > 0 && left >= a.left() &&
         top >= a.top() && right <= qint64(a.right()) + 1 && bottom <= qint64(a.bottom()) + 1;
}

}  // namespace

class TstWindowPlace : public QObject {
  Q_OBJECT

  // One start of the window on the current settings: shown, then what the
  // user does, then closed as File > Exit closes it. What its frame added.
  QSize Start(const std::function<void(MainWindow&)>& user = {}) {
    InitViewData();
    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return {};
    if (Settings.MainWindowMaximized && !QTest::qWaitFor([&] { return w.isMaximized(); }, 2000))
      return {};
    if (user) user(w);
    const QSize frame = w.frameGeometry().size() - w.size();
    w.close();
    return frame;
  }

 private slots:
  void init() {
    Settings = ProgramSettings();
    InstallPaletteColorResolver();
  }

  void keepsItsPlaceOverSixStarts_data() {
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
  }

  // Six starts, each closed as it opened: the place and size stored before
  // them stand after every one, and a maximized window opens maximized.
  void keepsItsPlaceOverSixStarts() {
    QFETCH(bool, maximized);
    const QRect place(100, 120, 800, 500);
    Store(place.left(), place.top(), place.width(), place.height(), maximized);
    for (int start = 1; start <= 6; ++start) {
      bool opened = false;
      Start([&](MainWindow& w) {
        opened = w.isMaximized() == maximized &&
                 (maximized ||
                  (w.frameGeometry().topLeft() == place.topLeft() && w.size() == place.size()));
      });
      QVERIFY2(opened, qPrintable(QString("start %1").arg(start)));
      QVERIFY2(QRect(Settings.MainWindowLeft, Settings.MainWindowTop, Settings.MainWindowWidth,
                     Settings.MainWindowHeight) == place,
               qPrintable(QString("start %1: %2").arg(start).arg(Stored())));
      QCOMPARE(Settings.MainWindowMaximized, maximized);
    }
  }

  // Started maximized, restored by the user: the window stands at its normal
  // place. Moved and resized there, maximized again and closed: the new
  // place is stored, and the next start without maximizing opens there.
  void aRestoredWindowTakesItsNormalPlace() {
    const QRect place(100, 120, 800, 500);
    const QRect moved(300, 200, 700, 450);
    Store(place.left(), place.top(), place.width(), place.height(), true);
    QRect restored;
    Start([&](MainWindow& w) {
      w.showNormal();
      QTRY_VERIFY(!w.isMaximized());
      QTRY_COMPARE(w.size(), place.size());
      restored = QRect(w.frameGeometry().topLeft(), w.size());
      w.move(moved.topLeft());
      w.resize(moved.size());
      QTRY_COMPARE(QRect(w.frameGeometry().topLeft(), w.size()), moved);
      w.showMaximized();
      QTRY_VERIFY(w.isMaximized());
    });
    QCOMPARE(restored, place);
    QVERIFY2(QRect(Settings.MainWindowLeft, Settings.MainWindowTop, Settings.MainWindowWidth,
                   Settings.MainWindowHeight) == moved,
             qPrintable(Stored()));
    QVERIFY(Settings.MainWindowMaximized);
    Settings.MainWindowMaximized = false;
    Start([&](MainWindow& w) { restored = QRect(w.frameGeometry().topLeft(), w.size()); });
    QCOMPARE(restored, moved);
  }

  void aPlaceOutsideTheScreenOpensOnIt_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("top at the limit") << 100 << INT_MAX << 800 << 500 << false;
    QTest::newRow("left at the limit") << INT_MAX << 100 << 800 << 500 << false;
    QTest::newRow("both at the negative limit") << INT_MIN << INT_MIN << 800 << 500 << false;
    QTest::newRow("size at the limit") << 100 << 100 << INT_MAX << INT_MAX << false;
    QTest::newRow("everything at the limit") << INT_MAX << INT_MAX << INT_MAX << INT_MAX << false;
    QTest::newRow("negative size") << 100 << 100 << INT_MIN << -5 << false;
    QTest::newRow("maximized, top at the limit") << 100 << INT_MAX << 800 << 500 << true;
    QTest::newRow("maximized, size at the limit") << INT_MIN << 0 << INT_MAX << INT_MAX << true;
  }

  // The window opens whole on the screen, and what its close stores opens
  // it there again.
  void aPlaceOutsideTheScreenOpensOnIt() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, maximized);
    Store(left, top, width, height, maximized);
    QRect opened;
    const QSize frame = Start([&](MainWindow& w) {
      QTest::qWait(50);  // the frame is checked once more after the show
      opened = w.frameGeometry();
    });
    QVERIFY(frame.isValid());
    QVERIFY2(Area().contains(opened), qPrintable(QString("opened at %1,%2 %3x%4")
                                                     .arg(opened.x())
                                                     .arg(opened.y())
                                                     .arg(opened.width())
                                                     .arg(opened.height())));
    QVERIFY2(StoredInside(frame), qPrintable(Stored()));
    QCOMPARE(Settings.MainWindowMaximized, maximized);
  }
};

int main(int argc, char** argv) { return RunOnFramedScreens<TstWindowPlace>(argc, argv); }

#include "tst_WindowPlace.moc"
