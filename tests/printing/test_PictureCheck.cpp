#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <functional>

#include "printing/MetafileList.h"
#include "printing/PictureCheck.h"
#include "support_Pages.h"

namespace {

QByteArray Record(const std::function<void(QPainter&)>& draw) {
  QPicture pic;
  QPainter p(&pic);
  draw(p);
  p.end();
  return PictureBytes(pic);
}

// Writes a big-endian count at `at` and fixes the checksum, as a crafted file would.
QByteArray WithCount(QByteArray page, qsizetype at, quint32 count) {
  for (int i = 0; i < 4; ++i) page[at + i] = static_cast<char>((count >> (24 - 8 * i)) & 0xFF);
  const quint16 cs = qChecksum(QByteArrayView(page.constData() + 6, page.size() - 6));
  page[4] = static_cast<char>(cs >> 8);
  page[5] = static_cast<char>(cs & 0xFF);
  return page;
}

// The offset of the first big-endian `count` after the record of `type`.
qsizetype CountAfter(const QByteArray& page, char type, quint32 count) {
  const QByteArray want("\0\0\0", 3);
  for (qsizetype at = page.indexOf(type, 32); at >= 0 && at + 4 < page.size(); ++at)
    if (page.mid(at, 3) == want && static_cast<unsigned char>(page[at + 3]) == count) return at;
  return -1;
}

const auto kText = [](QPainter& p) {
  QFont f("DejaVu Sans");
  f.setPixelSize(30);
  p.setFont(f);
  p.drawText(10, 40, "Row 1");
};
const auto kDashPen = [](QPainter& p) {
  QPen pen(Qt::red, 3);
  pen.setDashPattern({1.0, 2.0, 3.0, 4.0});
  p.setPen(pen);
  p.drawLine(0, 0, 100, 100);
};
const auto kPolyline = [](QPainter& p) {
  p.drawPolyline(QPolygon({QPoint(1, 2), QPoint(3, 4), QPoint(5, 6)}));
};
const auto kPath = [](QPainter& p) {
  QPainterPath path;
  path.moveTo(1, 2);
  path.lineTo(3, 4);
  path.lineTo(7, 4);
  p.drawPath(path);
};
const auto kClip = [](QPainter& p) {
  p.setClipRegion(QRegion(1, 2, 3, 4) + QRegion(10, 10, 5, 5));
  p.fillRect(0, 0, 20, 20, Qt::blue);
};

}  // namespace

TEST(PictureCheck, PagesAsThisProgramDrawsThemPass) {
  const QByteArray pages[] = {
      Record(kText),
      Record(kDashPen),
      Record(kPolyline),
      Record(kPath),
      Record(kClip),
      Record([](QPainter& p) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        p.setBrush(Qt::yellow);
        p.drawRect(1, 1, 5, 5);
        p.drawImage(QRect(0, 0, 80, 80), img);
      }),
      PictureBytes(MakePage(3)),
  };
  for (const QByteArray& page : pages) {
    EXPECT_TRUE(IsSafePicture(page));
    QPicture back;
    EXPECT_TRUE(PictureFromBytes(page, back));
  }
}

TEST(PictureCheck, ListSizesPastTheRecordAreRefused) {
  struct Case {
    const char* name;
    QByteArray page;
    char type;
    quint32 count;  // the list size as recorded
  } cases[] = {
      {"dash pattern", Record(kDashPen), 46, 4},
      {"polyline", Record(kPolyline), 12, 3},
      {"path", Record(kPath), 25, 3},
      {"region rectangles", Record(kClip), 61, 2},
      {"font families", Record(kText), 45, 1},
  };
  for (const Case& c : cases) {
    const qsizetype at = CountAfter(c.page, c.type, c.count);
    ASSERT_GT(at, 0) << c.name;
    EXPECT_TRUE(IsSafePicture(WithCount(c.page, at, c.count))) << c.name;
    const QByteArray bad = WithCount(c.page, at, 0x7FFFFFFF);
    EXPECT_FALSE(IsSafePicture(bad)) << c.name;
    QPicture back;
    EXPECT_FALSE(PictureFromBytes(bad, back)) << c.name;
  }
}

TEST(PictureCheck, BrokenFramingIsRefused) {
  const QByteArray page = Record(kText);
  EXPECT_FALSE(IsSafePicture(page.left(page.size() - 1)));
  EXPECT_FALSE(IsSafePicture(page.left(20)));
  EXPECT_FALSE(IsSafePicture(QByteArray("QPIC")));
  QByteArray bigLength = page;
  bigLength.append(char(1)).append(char(255)).append(QByteArray("\x7f\xff\xff\xff", 4));
  EXPECT_FALSE(IsSafePicture(bigLength));
  const QByteArray gradient = Record([](QPainter& p) {
    QLinearGradient g(0, 0, 10, 10);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.fillRect(QRect(0, 0, 10, 10), QBrush(g));
  });
  EXPECT_FALSE(IsSafePicture(gradient));
}
