#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/WindowUtils.h"

class TstWindowUtils : public QObject {
  Q_OBJECT

 private slots:
  void comboHistory() {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"alpha", "beta", "gamma"});
    int index = -1;

    combo.setEditText("ALPHA");  // already on top: unchanged
    ComboAddToHistory(&combo, index, 9);
    QCOMPARE(index, 0);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QString("alpha"));

    combo.setEditText("Gamma");  // third: moves up, same length
    ComboAddToHistory(&combo, index, 9);
    QCOMPARE(index, 2);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QString("Gamma"));
    QCOMPARE(combo.itemText(1), QString("alpha"));
    QCOMPARE(combo.itemText(2), QString("beta"));
    QCOMPARE(combo.currentText(), QString("Gamma"));

    combo.setEditText("delta");  // new, with a cap of 2 below the top
    ComboAddToHistory(&combo, index, 2);
    QCOMPARE(index, 2);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QString("delta"));
    QCOMPARE(combo.itemText(2), QString("alpha"));
    QCOMPARE(combo.currentText(), QString("delta"));
  }

  void placeNearMainForm() {
    QWidget main;
    main.setGeometry(100, 50, 800, 600);
    const QRect frame = main.frameGeometry();
    QCOMPARE(PlaceNearMainForm(0, 200, &main), frame.left() + 5);
    QCOMPARE(PlaceNearMainForm(1, 200, &main), frame.left() + frame.width() / 2 - 100);
    QCOMPARE(PlaceNearMainForm(3, 200, &main), frame.top());
    QCOMPARE(PlaceNearMainForm(1, 200, static_cast<const QWidget*>(nullptr)), 0);
  }

  void minimizePathWithFontMetrics() {
    const QFontMetrics fm(QFont("DejaVu Sans", 10));
    const std::string path = "/home/user/projects/velloran/source/mainwindow/MainForm.cpp";
    const int full = TextWidthA(fm, path);
    QCOMPARE(MinimizePath(fm, path, full), path);
    for (int width : {full - 1, full / 2, full / 4, 40, 0}) {
      const std::string shortened = MinimizePath(fm, path, width);
      QVERIFY(shortened != path);
      QVERIFY2(TextWidthA(fm, shortened) <= std::max(width, 30) || shortened.size() <= 3,
               shortened.c_str());
    }
    QVERIFY(MinimizePath(fm, path, full / 2).find(".../") != std::string::npos);
  }

  void windowsOpenInsideTheScreen() {
    KeepWindowsOnScreen(*QCoreApplication::instance());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed past the right edge (a graph beside a dialog) and below the bottom.
    QWidget tool(nullptr, Qt::Tool);
    tool.setGeometry(area.right() - 50, area.bottom() - 20, 300, 200);
    tool.show();
    QVERIFY(area.contains(tool.frameGeometry()));
    QCOMPARE(tool.size(), QSize(300, 200));
    // Stored larger than the screen: shrunk to it.
    QWidget big;
    big.setGeometry(area.x() + 10, area.y() + 10, area.width() + 400, area.height() + 300);
    big.show();
    QVERIFY(area.contains(big.frameGeometry()));
    // A window inside stays where it was put.
    QWidget small;
    small.setGeometry(area.x() + 40, area.y() + 30, 200, 100);
    small.show();
    QCOMPARE(small.geometry(), QRect(area.x() + 40, area.y() + 30, 200, 100));
    // Shown near the right edge, it grows with what it shows: still inside.
    QWidget growing(nullptr, Qt::Tool);
    auto* layout = new QVBoxLayout(&growing);
    auto* label = new QLabel("short", &growing);
    layout->addWidget(label);
    growing.move(area.right() - 150, area.y() + 50);
    growing.show();
    QVERIFY(area.contains(growing.frameGeometry()));
    label->setText(QString("a much longer caption ").repeated(3));
    QTRY_VERIFY(growing.width() >= label->sizeHint().width());
    QVERIFY(area.contains(growing.frameGeometry()));
  }

  // A maximized window is the window manager's: keeping windows on the
  // screen neither moves nor shrinks it, so its normal place stays the one
  // it was given, also where that is partly off the screen.
  void aMaximizedWindowKeepsItsNormalPlace() {
    KeepWindowsOnScreen(*QCoreApplication::instance());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect normal(area.right() - 100, area.y() + 40, 400, 300);
    QWidget w;
    w.setGeometry(normal);
    w.setWindowState(Qt::WindowMaximized);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(20);  // the second check after the show
    QVERIFY(w.isMaximized());
    QCOMPARE(w.normalGeometry(), normal);
  }

  void sizedToItsCaptions() {
    // Too small a size for its long caption: the layout's wish is granted.
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* label = new QLabel(QString("A caption of some length, shown in full ").repeated(2), &w);
    layout->addWidget(label);
    w.resize(50, 20);
    SizeToContents(&w);
    w.show();
    QVERIFY(label->width() >= label->sizeHint().width());
  }

  void closeButtonRemoved() {
    QWidget w;
    w.show();
    DisableCloseButton(&w);
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(w.isVisible());
  }
};

QTEST_MAIN(TstWindowUtils)
#include "tst_WindowUtils.moc"
