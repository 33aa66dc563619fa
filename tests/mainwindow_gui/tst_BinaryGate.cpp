// The gate between the byte-wise and the line-wise binary compare, at the
// size limit on either side: the window, opening the two files, and the batch
// mode ("/f a b /ld", the built program) must give the same count and the
// same differing rows.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "engines/compare/EnhancedBinaryCompare.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FilePairSession.h"
#include "mainwindow/gui/MainWindow.h"

#ifndef TARVIK_EXE
#error "TARVIK_EXE must name the built program"
#endif

namespace {

constexpr int kLimitKiB = 1;
constexpr int kLimit = kLimitKiB * 1024;

// Bytes that read as binary and repeat no 16-byte line.
QByteArray BinaryBytes(int n, unsigned seed) {
  QByteArray b(n, '\0');
  for (int i = 1; i < n; ++i) b[i] = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return b;
}

}  // namespace

class TstBinaryGate : public QObject {
  Q_OBJECT

  QTemporaryDir Dir_;

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = Dir_.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
  }

  // The verdict and listing lines of the batch mode (the banner dropped).
  QStringList BatchLines(const QString& left, const QString& right, int& exitCode) {
    const QString ini =
        Write("gate.ini", "[ Velloran ]\nBCMaxEBCFSize=" + QByteArray::number(kLimitKiB) + "\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(TARVIK_EXE, {"/f", left, right, "/ld", "/IniFile=" + ini});
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished(5000);
      exitCode = -1;
      return {};
    }
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.mid(3);
  }

  // The same lines from what the window shows after opening both files.
  static QStringList WindowLines(MainWindow& w, const QString& left, const QString& right) {
    w.OpenSideFile(1, left.toStdString());
    w.OpenSideFile(2, right.toStdString());
    const int n = w.Session().DiffCount;
    if (n == 0) return {"Files are equal"};
    QStringList lines{QString("Files are NOT equal: %1 different lines!").arg(n), "File1: " + left,
                      "File2: " + right};
    for (int row = 0; row < n && row < LineRowCount; ++row)
      for (int side = 1; side <= 2; ++side) {
        const std::string text =
            LineIsFiller(side, row) ? std::string() : std::string(GetLineRowText(side, row));
        lines << QString::fromStdString(std::to_string(side) + ": " + GetLineNumberText(side, row) +
                                        ": " + text);
      }
    return lines;
  }

 private slots:
  void initTestCase() { QVERIFY(Dir_.isValid()); }

  void BatchAndWindowAgreeAtTheLimit_data() {
    QTest::addColumn<int>("leftSize");
    QTest::addColumn<int>("rightSize");
    QTest::addColumn<bool>("byteWise");
    QTest::newRow("right exactly at the limit") << kLimit - 1 << kLimit << false;
    QTest::newRow("left exactly at the limit") << kLimit << kLimit - 1 << true;
    QTest::newRow("both at the limit") << kLimit << kLimit << false;
    QTest::newRow("both below the limit") << kLimit - 1 << kLimit - 1 << true;
  }

  // One byte put in front of the right file tells the two compares apart:
  // the byte-wise one realigns the rest, the line-wise one finds every row
  // shifted.
  void BatchAndWindowAgreeAtTheLimit() {
    QFETCH(int, leftSize);
    QFETCH(int, rightSize);
    QFETCH(bool, byteWise);
    const QByteArray base = BinaryBytes(kLimit + 16, 7);
    const QString left = Write("left.bin", base.left(leftSize));
    const QString right = Write("right.bin", QByteArray(1, '\x01') + base.left(rightSize - 1));
    QVERIFY(!left.isEmpty() && !right.isEmpty());

    Settings = ProgramSettings();
    Settings.EnhancedBinaryMaxSize = kLimitKiB;
    Settings.BinaryDifferencesOnly = true;  // the rows shown are the differing ones
    QCOMPARE(EbcSizeLimit(Settings.EnhancedBinaryMaxSize), std::int64_t{kLimit});
    InstallPaletteColorResolver();
    InitViewData();
    auto w = std::make_unique<MainWindow>();
    const QStringList shown = WindowLines(*w, left, right);
    QCOMPARE(EbcDone, byteWise);

    int exitCode = -1;
    const QStringList batch = BatchLines(left, right, exitCode);
    QCOMPARE(exitCode, 1);
    QCOMPARE(batch.size(), shown.size());
    QCOMPARE(batch.value(0), shown.value(0));
    for (int i = 1; i < batch.size(); ++i) QCOMPARE(batch[i], shown[i]);
    w.reset();
    InitViewData();
  }
};

QTEST_MAIN(TstBinaryGate)
#include "tst_BinaryGate.moc"
