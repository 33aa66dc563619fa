// The lamp: its size rule, ring colours, repaints only on a change, and what
// it draws offscreen.
#include <QImage>
#include <QTest>

#include "foldercompare/gui/Lamp.h"

namespace {

// Each call to Changed is counted and then passed on to Lamp::Changed, so the normal handling
// still runs; tests read Changes to see which setters reported a change.
class CountingLED : public Lamp {
 public:
  int Changes = 0;

 protected:
  void Changed() override {
    ++Changes;
    Lamp::Changed();
  }
};

QColor Pixel(Lamp& led, int x, int y) { return led.grab().toImage().pixelColor(x, y); }

// Packs red into the low byte, green into the next and blue into the third, the layout LedColor
// uses, so Bgr(255, 0, 0) is 255, the red used below.
std::uint32_t Bgr(int r, int g, int b) { return r | (g << 8) | (b << 16); }

}  // namespace

class TstLamp : public QObject {
  Q_OBJECT

 private slots:
  void DefaultsAndRadius() {
    Lamp led;
    // The side is twice the radius plus 4: radius 11 gives 26 and radius 7 gives 18.
    QCOMPARE(led.size(), QSize(26, 26));
    QCOMPARE(led.LedColor(), 65280u);
    QCOMPARE(led.FrameColor(), 3092271u);
    QCOMPARE(led.Radius(), 11);
    led.SetRadius(7);
    QCOMPARE(led.size(), QSize(18, 18));
  }

  void RingColours() {
    Lamp led;
    led.SetLedColor(0);
    // A black lamp has black rings until intensified; intensified, both channels that start at 36
    // and the one that starts at 4 rise by 54 from ring 0 to ring 9.
    for (int k = 0; k < 10; ++k) QCOMPARE(led.RingColor(k), 0u);
    led.SetIntensify(true);
    QCOMPARE(led.RingColor(9), Bgr(90, 90, 58));
    QCOMPARE(led.RingColor(0), Bgr(36, 36, 4));
    led.SetIntensify(false);
    led.SetLedColor(255);  // red
    QCOMPARE(led.RingColor(0), Bgr(155, 0, 0));
    QCOMPARE(led.RingColor(9), Bgr(245, 0, 0));
  }

  void OnlyAChangeRepaints() {
    CountingLED led;
    led.SetLedColor(255);
    led.SetLedColor(255);
    QCOMPARE(led.Changes, 1);
    // Setting the frame style does not go through Changed.
    led.SetFrameStyle(Qt::DashLine);  // takes effect at the next paint only
    QCOMPARE(led.Changes, 1);
    led.SetText("W");
    led.SetText("W");
    QCOMPARE(led.Changes, 2);
    // With auto-refresh off a change is still reported, and switching it back on reports one more.
    led.SetAutoRefresh(false);
    led.SetLedColor(0);
    QCOMPARE(led.Changes, 3);  // counted, but nothing is repainted
    led.SetAutoRefresh(true);
    QCOMPARE(led.Changes, 4);
  }

  void DrawsTheShadedLamp() {
    Lamp led;
    led.SetLedColor(255);
    // (13, 13) is the centre of the 26-pixel lamp, and its red of 245 matches RingColor(9) for
    // red; the rim three pixels from the top is darker.
    const QColor centre = Pixel(led, 13, 13);
    QCOMPARE(centre.red(), 245);
    QCOMPARE(centre.green(), 0);
    const QColor rim = Pixel(led, 13, 3);
    QVERIFY(rim.red() < centre.red());
    QVERIFY(rim.red() > 100);
    // Round: the corner stays empty; square: it is filled.
    QCOMPARE(Pixel(led, 1, 1).alpha(), 0);
    led.SetLedStyle(lsRect);
    QVERIFY(Pixel(led, 2, 2).alpha() > 0);
    led.SetDrawBorder(true);
    QCOMPARE(Pixel(led, 0, 0), QColor(Qt::black));
  }

  void TextIsPlacedAndDrawn() {
    Lamp led;
    led.SetLedColor(0xC0C0C0);
    QFontMetrics m(led.font());
    led.SetText("X");
    // The text is centred on x = 13, and its vertical position is a third of the height less half
    // the line height, plus 4.
    QCOMPARE(led.TextPos().x(), 13 - m.horizontalAdvance("X") / 2);
    QCOMPARE(led.TextPos().y(), 26 / 3 - m.height() / 2 + 4);
    QImage with = led.grab().toImage();
    led.SetText("");
    QImage without = led.grab().toImage();
    QVERIFY(with != without);
  }
};

QTEST_MAIN(TstLamp)
#include "tst_Lamp.moc"
