/*
 * Tests IsSafePicture, which vets serialized QPicture bytes, and PictureFromBytes, which decodes
 * them. Pages drawn with ordinary QPainter calls must pass both; variants with inflated list
 * counts, padded or empty records, broken framing, an old format version, a gradient brush, or
 * records found by fuzzing must be refused. Record serializes a drawing, CountAfter finds a
 * recorded list size, and WithCount rewrites it while keeping the checksum valid, so that only the
 * content can cause a refusal.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>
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
  // Writes the count most significant byte first: 3 becomes 00 00 00 03.
  for (int i = 0; i < 4; ++i) page[at + i] = static_cast<char>((count >> (24 - 8 * i)) & 0xFF);
  // The checksum covers everything after the four magic bytes and the two checksum bytes, and is
  // stored big-endian at offsets 4 and 5.
  const quint16 cs = qChecksum(QByteArrayView(page.constData() + 6, page.size() - 6));
  page[4] = static_cast<char>(cs >> 8);
  page[5] = static_cast<char>(cs & 0xFF);
  return page;
}

// The offset of the first big-endian `count` after the record of `type`.
qsizetype CountAfter(const QByteArray& page, char type, quint32 count) {
  const QByteArray want("\0\0\0", 3);
  // Starts at the first byte equal to type from offset 32 on, then scans forward for three zero
  // bytes followed by the count, so it only finds counts below 256.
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
  // Four dash entries, the recorded count of 4 that the list-size test finds and rewrites.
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
      Record([](QPainter& p) {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QPixmap px = QPixmap::fromImage(img);
        p.drawPixmap(0, 0, px);
        p.drawTiledPixmap(QRect(0, 0, 20, 20), px);
      }),
      Record([](QPainter& p) {
        p.drawPoints(QPolygon({QPoint(1, 1), QPoint(2, 2)}));
        p.drawRoundedRect(QRect(0, 0, 10, 10), 2, 2);
        p.drawArc(QRect(0, 0, 10, 10), 0, 1000);
        p.drawLines(QList<QLine>{QLine(0, 0, 1, 1), QLine(2, 2, 3, 3)});
        p.fillRect(QRect(0, 0, 9, 9), QBrush(Qt::red, Qt::Dense4Pattern));
        p.setBrushOrigin(3, 3);
        p.scale(2, 2);
        p.rotate(10);
        p.setClipping(false);
        p.setPen(QPen(Qt::blue, 0, Qt::DotLine));
        p.drawLine(0, 0, 9, 9);
      }),
      Record([](QPainter& p) {
        QFont f("Courier New", 12);
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 100, 20), Qt::AlignCenter, "Hi");
        QFont g;
        g.setFamilies({"A", "B", "C"});
        p.setFont(g);
        p.setBackgroundMode(Qt::OpaqueMode);
        p.drawText(0, 20, "Y");
      }),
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
    // Each case's count is located inside the record of its type, giving the offset to patch.
    const qsizetype at = CountAfter(c.page, c.type, c.count);
    ASSERT_GT(at, 0) << c.name;
    // Writing back the same count must keep the page valid, showing WithCount itself breaks
    // nothing.
    EXPECT_TRUE(IsSafePicture(WithCount(c.page, at, c.count))) << c.name;
    // A count of 0x7FFFFFFF claims far more entries than the record holds, and decoding must
    // refuse it as well as the check.
    const QByteArray bad = WithCount(c.page, at, 0x7FFFFFFF);
    EXPECT_FALSE(IsSafePicture(bad)) << c.name;
    QPicture back;
    EXPECT_FALSE(PictureFromBytes(bad, back)) << c.name;
  }
}

TEST(PictureCheck, RecordsLongerOrShorterThanQtReadsAreRefused) {
  // Qt reads a record field by field without moving to its stated end, so a
  // record with padding would make it read the padding as the next record.
  QByteArray page = Record(kDashPen);
  const qsizetype pen = page.indexOf(char(46), 32);
  ASSERT_GT(pen, 0);
  // The byte after the type holds the record's length, and the record's body follows it.
  const int len = static_cast<unsigned char>(page[pen + 1]);
  QByteArray padded = page;
  padded.insert(pen + 2 + len, QByteArray(8, char(46)));
  // Eight bytes of padding go inside the record and its length is raised to cover them, so the
  // stated length no longer matches what is read.
  padded[pen + 1] = static_cast<char>(len + 8);
  EXPECT_FALSE(IsSafePicture(padded));
  QByteArray nop = page;
  nop.insert(32, QByteArray("\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00",
                            10));  // an empty record with a length
  EXPECT_FALSE(IsSafePicture(nop));
}

TEST(PictureCheck, BrokenFramingIsRefused) {
  const QByteArray page = Record(kText);
  // One byte short of the end.
  EXPECT_FALSE(IsSafePicture(page.left(page.size() - 1)));
  // Cut off within the page's leading fields.
  EXPECT_FALSE(IsSafePicture(page.left(20)));
  // The magic alone, with no checksum or records.
  EXPECT_FALSE(IsSafePicture(QByteArray("QPIC")));
  QByteArray oldFormat = page;
  oldFormat[7] = 3;  // format 3 has no bounding rectangle: read another way
  EXPECT_FALSE(IsSafePicture(oldFormat));
  QByteArray bigLength = page;
  // A trailing record claiming a length far past the end of the data.
  bigLength.append(char(1)).append(char(255)).append(QByteArray("\x7f\xff\xff\xff", 4));
  EXPECT_FALSE(IsSafePicture(bigLength));
  const QByteArray gradient = Record([](QPainter& p) {
    QLinearGradient g(0, 0, 10, 10);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.fillRect(QRect(0, 0, 10, 10), QBrush(g));
  });
  // Gradient brushes are refused by the check, which the cache file test relies on.
  EXPECT_FALSE(IsSafePicture(gradient));
}

TEST(PictureCheck, PagesThatHungThePlayerAreRefused) {
  // Found by fuzzing: an old format version read another way, and a path
  // whose first element is not a move, with a checksum that Qt accepts.
  const QByteArray records[] = {
      QByteArray("\x00\x00\x77\x00\x1e\x00\x00\x3e\x3e\x3e\x3e\x20\x72\xf8\xf8\xf8\xf8\xf8\xf8\xf8"
                 "\xf8\x00\x69"
                 "\x73\x1f\x00",
                 26),
      QByteArray("\x00\x14\x00\x00\x1e\x04\x00\x00\x00\x54\x55\x55\x55\x55\x55\x55\x05\x2c\x00\x00"
                 "\x01\x2c\x00"
                 "\x00\x00\x08\x19\x70\x00\x00\x00\x05\x00\x3f\xf0\x00\x00\x00\x00\x00\x00\x00\x00"
                 "\x00\x00\x00"
                 "\x00\x00\x00\x00\x00\x00\x00\x01\x40\x59\x00\x00\x00\x57\x00\x00\x00\x00\x00\x00"
                 "\x00\x2e\x00"
                 "\x00\x44\x46\x4b\x61\x69\xa7\x1d\xd6\x00\x20\x61\x00\x00\x00\x2d\x42\x69\x4b\x00"
                 "\x53\x61\x00"
                 "\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x40\x49\x00\x00\x00\x00\x00\x00"
                 "\x00\x00\x00"
                 "\x00\x00\x00\x00\x00\x00\x00\x40\x72\xc0\x00\x00\x00\x00\x00\x40\x72\xc0\x00\x00"
                 "\x00\x00\x00"
                 "\x1f\x00",
                 140),
  };
  for (const QByteArray& r : records) {
    // A valid checksum over each record is put in front of it along with the magic, so only the
    // records' content can cause a refusal.
    const quint16 cs = qChecksum(QByteArrayView(r));
    QByteArray page("QPIC");
    page.append(static_cast<char>(cs >> 8)).append(static_cast<char>(cs & 0xFF)).append(r);
    EXPECT_FALSE(IsSafePicture(page));
  }
}
