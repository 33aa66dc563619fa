// The image view offscreen: what each pane shows for pictures that are cut,
// equal in size but not in content, unreadable or large, and the difference
// buttons, checked pixel by pixel in the panels as painted.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "PixelProbe.h"
#include "WindowFixture.h"
#include "engines/pictures/ImageLoader.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"

class TstPictures : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  ImagePanel* Picture(int side) {
    return Part<ImagePanel>(Window(), side == 1 ? "LeftImagePanel" : "RightImagePanel");
  }
  QPlainTextEdit* Memo(int side) {
    return Part<QPlainTextEdit>(Window(), side == 1 ? "LeftOpenError" : "RightOpenError");
  }
  QString Status() { return Part<QLabel>(Window(), "StatusBarLabel")->text(); }
  QAction* XorButton(int side) {
    return Part<QAction>(Window(), side == 1 ? "XorLeftTool" : "XorRightTool");
  }

  // The picture of a side as its panel paints it, cut to the picture's rectangle.
  QImage Shown(int side) {
    ImagePanel* panel = Picture(side);
    return panel->grab().toImage().copy(panel->ImageRect());
  }

  QString SavePicture(const char* name, const QImage& image, const char* format) {
    const QString path = Dir_.filePath(name);
    if (!image.save(path, format)) qFatal("cannot write %s", name);
    return path;
  }

  QString Solid(const char* name, QColor colour, QSize size = QSize(200, 150)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return SavePicture(name, image, "bmp");
  }

  void Open(int side, const QString& path) { Window().OpenSideFile(side, path.toStdString()); }

 private slots:
  void init() {
    ResetWindowSettings();
    Settings.ImageScaleToFit = false;  // pictures at 1:1, so every pixel shows
    QVERIFY(OpenWindow());
  }
  void cleanup() { CloseWindow(); }

  // A bitmap cut after its first rows, loaded where a solid orange one was:
  // the rows it holds show at the bottom, the rest is black, nothing orange.
  void CutBitmapShowsNothingOfTheLastPicture() {
    const QColor orange(255, 165, 0), teal(0, 128, 128);
    Open(1, Solid("orange.bmp", orange));
    Open(2, Solid("teal.bmp", teal));
    QCOMPARE(CountNear(Shown(1), Shown(1).rect(), orange, 0), 200 * 150);
    QFile whole(Solid("teal2.bmp", teal));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QString cut = Write("cut.bmp", whole.read(5000));  // the header and 8 rows
    Open(1, cut);
    const QImage shown = Shown(1);
    QCOMPARE(shown.size(), QSize(200, 150));
    QCOMPARE(CountNear(shown, shown.rect(), orange, 24), 0);
    QCOMPARE(CountNear(shown, QRect(0, 142, 200, 8), teal, 0), 200 * 8);
    QCOMPARE(CountNear(shown, QRect(0, 0, 200, 142), Qt::black, 0), 200 * 142);
  }

  // The verdict comes from the bytes: one size is no proof of one picture.
  void SameSizeDifferentPixelsAreDifferent() {
    QImage a(60, 40, QImage::Format_RGB32);
    a.fill(Qt::white);
    const QString left = SavePicture("a.bmp", a, "bmp");
    const QString same = SavePicture("same.bmp", a, "bmp");
    a.setPixel(30, 20, qRgb(0, 0, 0));
    const QString right = SavePicture("b.bmp", a, "bmp");
    QCOMPARE(QFileInfo(left).size(), QFileInfo(right).size());
    Open(1, left);
    Open(2, right);
    QVERIFY2(!Status().contains("identical"), qPrintable(Status()));
    QVERIFY2(Status().contains("Files are different"), qPrintable(Status()));
    Open(2, same);
    QVERIFY2(Status().contains(" Files are identical"), qPrintable(Status()));
  }

  // The difference buttons are down exactly while their pane shows the
  // difference; a new picture shows as it is, with both buttons up.
  void DifferenceButtonsSayWhatThePanesShow() {
    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);
    Open(1, Solid("red.bmp", red));
    Open(2, Solid("blue.bmp", blue));
    QVERIFY(XorButton(1)->isEnabled() && !XorButton(1)->isChecked());
    XorButton(1)->trigger();
    const QColor magenta(255, 0, 255);  // red XOR blue
    QVERIFY(XorButton(1)->isChecked() && !XorButton(2)->isChecked());
    QCOMPARE(Shown(1).pixelColor(100, 75), magenta);
    QCOMPARE(Shown(2).pixelColor(100, 75), blue);
    // Another file on the XOR side: shown as it is, the button up.
    Open(1, Solid("green.bmp", green));
    QVERIFY(!XorButton(1)->isChecked() && !XorButton(2)->isChecked());
    QCOMPARE(Shown(1).pixelColor(100, 75), green);
    XorButton(1)->trigger();
    QVERIFY(XorButton(1)->isChecked());
    QCOMPARE(Shown(1).pixelColor(100, 75), QColor(0, 255, 255));  // green XOR blue
    // The other button moves the difference over; a second press takes it away.
    XorButton(2)->trigger();
    QVERIFY(!XorButton(1)->isChecked() && XorButton(2)->isChecked());
    QCOMPARE(Shown(1).pixelColor(100, 75), green);
    QCOMPARE(Shown(2).pixelColor(100, 75), QColor(0, 255, 255));
    XorButton(2)->trigger();
    QVERIFY(!XorButton(1)->isChecked() && !XorButton(2)->isChecked());
    QCOMPARE(Shown(2).pixelColor(100, 75), blue);
    // And on the other side too.
    XorButton(2)->trigger();
    Open(2, Solid("red2.bmp", red));
    QVERIFY(!XorButton(2)->isChecked());
    QCOMPARE(Shown(2).pixelColor(100, 75), red);
  }

  // An unreadable side keeps its red memo until another file replaces it.
  void UnreadableSidesKeepTheirMemos() {
    const QString bad1 = Write("bad1.bmp", "BM this is no bitmap");
    const QString bad2 = Write("bad2.png", "not a png either");
    const QString good = Solid("good.bmp", Qt::red);
    Open(1, bad1);
    QVERIFY(Memo(1)->isVisible());
    const QString text = Memo(1)->toPlainText();
    QVERIFY2(text.startsWith("OpenRead Error 11: Bad file format"), qPrintable(text));
    QVERIFY2(text.contains(bad1), qPrintable(text));
    Open(2, good);
    QVERIFY(Memo(1)->isVisible());
    QCOMPARE(Memo(1)->toPlainText(), text);
    QVERIFY(Picture(2)->isVisible() && Memo(2)->isHidden());
    Open(2, bad2);
    QVERIFY(Memo(1)->isVisible() && Memo(2)->isVisible());
    QCOMPARE(Memo(1)->toPlainText(), text);
    QVERIFY2(Memo(2)->toPlainText().contains(bad2), qPrintable(Memo(2)->toPlainText()));
    QVERIFY2(!Status().contains("Zoom"), qPrintable(Status()));
    QVERIFY2(!Status().contains("identical"), qPrintable(Status()));
    // A readable file replaces the memo.
    Open(1, good);
    QVERIFY(Memo(1)->isHidden());
    QVERIFY(Memo(2)->isVisible());
    QCOMPARE(Shown(1).pixelColor(100, 75), QColor(Qt::red));
  }

  // A phone photo is above Qt's default limit of 128 MiB: it shows. A picture
  // beyond memory says that it is too large, not that the file is damaged.
  void LargePicturesShowOrSayTheyAreTooLarge() {
    QImage photo(8000, 6000, QImage::Format_RGB32);
    photo.fill(QColor(10, 200, 30));
    const QString jpeg = SavePicture("photo.jpg", photo, "JPEG");
    photo = QImage();
    Open(1, jpeg);
    QVERIFY(Memo(1)->isHidden());
    const QImage shown = Picture(1)->grab().toImage();
    QVERIFY(Distance(shown.pixelColor(shown.rect().center()), QColor(10, 200, 30)) < 24);
    // A metafile whose frame is 32767 inches square: 3 million pixels a side.
    QByteArray wmf;
    auto put16 = [&wmf](int v) {
      wmf.append(static_cast<char>(v & 0xFF));
      wmf.append(static_cast<char>((v >> 8) & 0xFF));
    };
    for (int v : {0xCDD7, 0x9AC6, 0, 0, 0, 32767, 32767, 1, 0, 0, 0}) put16(v);  // placeable
    for (int v : {1, 9, 0x300, 12, 0, 0, 0, 0, 0}) put16(v);  // header: 12 words in all
    for (int v : {3, 0, 0}) put16(v);                         // end record
    Open(2, Write("huge.wmf", wmf));
    QVERIFY(Memo(2)->isVisible());
    QVERIFY2(Memo(2)->toPlainText().contains("too large"), qPrintable(Memo(2)->toPlainText()));
    QVERIFY2(!Memo(2)->toPlainText().contains("Bad file format"),
             qPrintable(Memo(2)->toPlainText()));
  }
};

QTEST_MAIN(TstPictures)
#include "tst_Pictures.moc"
