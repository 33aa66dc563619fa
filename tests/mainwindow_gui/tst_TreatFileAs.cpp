// "Treat file as" from the line popup: a side read anew is compared through
// the same gate as a load, and the status line shows only the counts of the
// compare that stands; a side shown in hex beside a text side numbers and
// counts its own rows.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "engines/compare/EnhancedBinaryCompare.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/StatusBarText.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// 600 bytes with NULs (binary); the right one has 42 bytes inserted near the
// start and 3 bytes changed further on: byte by byte a few rows differ,
// while the hex rows after the insertion all shift.
QByteArray BinaryBytes(bool right) {
  QByteArray bytes;
  for (int i = 0; i < 600; ++i) bytes += char(i % 7 == 0 ? 0 : 'a' + i % 26);
  if (right) {
    bytes[300] = 'X';
    bytes[301] = 'Y';
    bytes[302] = 'Z';
    bytes.insert(20, QByteArray(42, '\x01'));
  }
  return bytes;
}

}  // namespace

class TstTreatFileAs : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  QString StatusText() { return Part<QLabel>(Window(), "StatusBarLabel")->text(); }
  PaneView* Pane(int side) {
    return Part<PaneView>(Window(), side == 1 ? "LeftPane" : "RightPane");
  }
  // A click on a row of a side makes it the side the popup acts on.
  void ClickRow(int side, int row) {
    const PaneLayout& l = Window().Layout();
    const QPoint at(40, (row - Window().TopRow() + 1) * l.RowHeight + l.RowHeight / 2);
    QTest::mouseClick(Pane(side), Qt::LeftButton, Qt::NoModifier, at);
  }
  // The item of the line popup's "Treat file as" menu, as the user picks it.
  void TreatAs(const char* item) {
    QMenu* menu = Part<QMenu>(Window(), "TreatAsMenu");
    for (QAction* a : menu->actions())
      if (a->text() == item) return a->trigger();
    QFAIL(item);
  }

 private slots:
  void init() {
    ResetWindowSettings();
    QVERIFY(OpenWindow());
  }
  void cleanup() { CloseWindow(); }

  // Taking a binary side as BINARY changes nothing of the pair: the same
  // byte-wise compare, the same rows and counts as loading it gave.
  void binarySideTreatedAsBinaryIsComparedByteWise() {
    Window().OpenSideFile(1, Write("a.bin", BinaryBytes(false)).toStdString());
    Window().OpenSideFile(2, Write("b.bin", BinaryBytes(true)).toStdString());
    QVERIFY(HexPair && EbcDone);
    const int loadedDiffs = Window().Session().DiffCount;
    const int loadedRows = LineRowCount;
    const QString loadedStatus = StatusText();
    QVERIFY2(loadedStatus.contains("(Bytes: Mod=3 Add=42 Del=0)"), qPrintable(loadedStatus));

    ClickRow(1, 0);
    TreatAs("BINARY file");
    QVERIFY(HexPair && EbcDone);
    QCOMPARE(Window().Session().DiffCount, loadedDiffs);
    QCOMPARE(LineRowCount, loadedRows);
    // The same verdict and counts (the click's selection aside).
    QCOMPARE(StatusText().section(" | ", 1, 1), loadedStatus.section(" | ", 1, 1));
  }

  // A side that grew past the byte-wise compare's limit is compared as hex
  // lines: the byte counts of the compare before it are gone.
  void lineCompareShowsNoEarlierByteCounts() {
    const QString left = Write("a.bin", BinaryBytes(false));
    Window().OpenSideFile(1, left.toStdString());
    Window().OpenSideFile(2, Write("b.bin", BinaryBytes(true)).toStdString());
    QVERIFY2(StatusText().contains("Bytes:"), qPrintable(StatusText()));
    QByteArray grown = BinaryBytes(false);
    while (grown.size() <= EbcSizeLimit(Settings.EnhancedBinaryMaxSize)) grown += grown;
    Write("a.bin", grown);

    ClickRow(1, 0);
    TreatAs("BINARY file");
    QVERIFY(HexPair);
    QVERIFY(!EbcDone);
    QVERIFY2(!StatusText().contains("Bytes:"), qPrintable(StatusText()));
    QVERIFY2(StatusText().contains("different lines"), qPrintable(StatusText()));
  }

  // A text pair whose left side is taken as BINARY: the left shows hex rows
  // beside the right's text lines. Its header counts those rows, and its
  // number column holds their hex offsets from 0000; the right keeps its
  // line numbers.
  void hexSideBesideTextSideCountsAndNumbersItsRows() {
    QByteArray text;
    for (int i = 1; i <= 40; ++i) text += "line " + QByteArray::number(i) + "\n";
    Compare(text, text);  // 311 bytes: 20 hex rows of 16 bytes
    ClickRow(1, 0);
    TreatAs("BINARY file");
    QVERIFY(!HexPair);
    const QString header = Part<QLabel>(Window(), "LeftInfoLabel")->text();
    QVERIFY2(header.contains("| 20 Lines| "), qPrintable(header));
    const QString right = Part<QLabel>(Window(), "RightInfoLabel")->text();
    QVERIFY2(right.contains("| 40 Lines| "), qPrintable(right));
    auto rowOf = [](int side, int number) {
      for (int row = 0; row < LineRowCount; ++row)
        if (!LineIsFiller(side, row) && GetRowNumber(side, row) == number) return row;
      return -1;
    };
    const int first = rowOf(1, 1), second = rowOf(1, 2);
    QVERIFY(first >= 0 && second >= 0);
    QCOMPARE(QString::fromStdString(GetLineNumberText(1, first)).trimmed(), QString("0000"));
    QCOMPARE(QString::fromStdString(GetLineNumberText(1, second)).trimmed(), QString("0010"));
    // Its hex rows are no text to edit; the text side stays editable.
    QVERIFY(Part<QLineEdit>(Window(), "LeftLineEditor")->isReadOnly());
    QVERIFY(!Part<QLineEdit>(Window(), "RightLineEditor")->isReadOnly());
    const int line = rowOf(2, 12);
    QVERIFY(line >= 0);
    QCOMPARE(QString::fromStdString(GetLineNumberText(2, line)).trimmed(), QString("12"));
    // Nor do text lines go into them: copying a right line to the left is
    // refused without a question, and the left keeps its rows.
    ClickRow(2, line);
    bool asked = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&asked] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        asked = true;
        box->close();
      }
    });
    closer.start(20);
    Part<QAction>(Window(), "CopyLinesAction")->trigger();
    closer.stop();
    QVERIFY(!asked);
    QVERIFY(!Modified[1]);
    QCOMPARE(GetRowNumber(1, second), 2);
  }
};

QTEST_MAIN(TstTreatFileAs)
#include "tst_TreatFileAs.moc"
