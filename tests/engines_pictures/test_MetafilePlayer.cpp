#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engines/pictures/ImageLoader.h"
#include "engines/pictures/MetafilePlayer.h"

namespace fs = std::filesystem;

namespace {

// Text needs fonts, and fonts need a QGuiApplication.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[8] = "test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

constexpr std::uint64_t kMax = 64ull << 20;

void Put16(QByteArray& b, int v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, std::int64_t v) {
  Put16(b, static_cast<int>(v & 0xFFFF));
  Put16(b, static_cast<int>((v >> 16) & 0xFFFF));
}

constexpr std::uint32_t kRed = 0x000000FF;  // COLORREF 0x00BBGGRR
constexpr std::uint32_t kGreen = 0x0000FF00;
constexpr std::uint32_t kBlue = 0x00FF0000;

// A 2 x 2 24-bit DIB, bottom-up: top row red, white; bottom row blue, green.
QByteArray Dib2x2(int heightField = 2, int bitsBytes = 16) {
  QByteArray b;
  Put32(b, 40);
  Put32(b, 2);
  Put32(b, heightField);
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  QByteArray bits;
  const unsigned char rows[2][6] = {{255, 0, 0, 0, 255, 0},       // blue, green (bottom)
                                    {0, 0, 255, 255, 255, 255}};  // red, white (top)
  for (const auto& row : rows) {
    bits.append(reinterpret_cast<const char*>(row), 6);
    bits.append(2, '\0');  // rows are padded to four bytes
  }
  b.append(bits.left(bitsBytes));
  return b;
}

// ---- WMF --------------------------------------------------------------------

class Wmf {
 public:
  // A record with 16-bit parameters, in the order they are stored.
  Wmf& Rec(int fn, std::initializer_list<int> words) {
    QByteArray p;
    for (int w : words) Put16(p, w);
    return Raw(fn, p);
  }
  Wmf& Raw(int fn, QByteArray params) {
    if (params.size() % 2) params.append('\0');
    Put32(records_, 3 + params.size() / 2);
    Put16(records_, fn);
    records_.append(params);
    ++count_;
    return *this;
  }
  Wmf& Color(int fn, std::uint32_t c) { return Rec(fn, {int(c & 0xFFFF), int(c >> 16)}); }
  Wmf& Brush(std::uint32_t c, int style = 0) {
    return Rec(0x02FC, {style, int(c & 0xFFFF), int(c >> 16), 0});
  }
  Wmf& Pen(std::uint32_t c, int width, int style = 0) {
    return Rec(0x02FA, {style, width, 0, int(c & 0xFFFF), int(c >> 16)});
  }
  Wmf& Select(int i) { return Rec(0x012D, {i}); }
  Wmf& Rectangle(int l, int t, int r, int b) { return Rec(0x041B, {b, r, t, l}); }
  Wmf& Window(int x, int y, int w, int h) { return Rec(0x020B, {y, x}).Rec(0x020C, {h, w}); }
  Wmf& NoPen() { return Pen(0, 0, 5); }

  QByteArray Standard(int objects = -1) const {
    if (objects < 0) objects = count_;  // never more slots than records
    QByteArray b;
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x0300);
    Put32(b, 9 + records_.size() / 2 + 3);
    Put16(b, objects);
    Put32(b, 0);
    Put16(b, 0);
    b.append(records_);
    Put32(b, 3);  // EOF
    Put16(b, 0);
    return b;
  }
  QByteArray Placeable(int l, int t, int r, int bottom, int inch, int objects = -1) const {
    QByteArray b;
    Put32(b, 0x9AC6CDD7);
    Put16(b, 0);
    for (int v : {l, t, r, bottom}) Put16(b, v);
    Put16(b, inch);
    Put32(b, 0);
    Put16(b, 0);
    return b + Standard(objects);
  }
  int Count() const { return count_; }

 private:
  QByteArray records_;
  int count_ = 0;
};

QByteArray TextParams(const QByteArray& text) {
  QByteArray p;
  Put16(p, static_cast<int>(text.size()));
  QByteArray s = text;
  if (s.size() % 2) s.append('\0');
  return p + s;
}

// ---- EMF --------------------------------------------------------------------

class Emf {
 public:
  Emf& Rec(std::uint32_t type, std::initializer_list<std::int64_t> dwords) {
    QByteArray p;
    for (std::int64_t d : dwords) Put32(p, d);
    return Raw(type, p);
  }
  Emf& Raw(std::uint32_t type, QByteArray params) {
    while (params.size() % 4) params.append('\0');
    Put32(records_, type);
    Put32(records_, 8 + params.size());
    records_.append(params);
    ++count_;
    return *this;
  }
  Emf& Brush(std::uint32_t ih, std::uint32_t c) { return Rec(39, {ih, 0, c, 0}); }
  Emf& Pen(std::uint32_t ih, std::uint32_t c, int width) { return Rec(38, {ih, 0, width, 0, c}); }
  Emf& Select(std::uint32_t ih) { return Rec(37, {ih}); }
  Emf& Rectangle(int l, int t, int r, int b) { return Rec(43, {l, t, r, b}); }

  // The picture is one inch square on a reference device of 100 pixels per
  // inch, so logical units 0..100 in MM_TEXT span 96 picture pixels.
  QByteArray Bytes(int handles = -1, std::int64_t claimedExtra = 0) const {
    if (handles < 0) handles = count_ + 2;
    QByteArray h;
    for (int v : {0, 0, 99, 99}) Put32(h, v);      // bounds
    for (int v : {0, 0, 2540, 2540}) Put32(h, v);  // frame, 0.01 mm
    Put32(h, 0x464D4520);
    Put32(h, 0x10000);
    const std::int64_t total = 88 + records_.size() + 20;
    Put32(h, total + claimedExtra);
    Put32(h, count_ + 2);
    Put16(h, handles);
    Put16(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 1000);  // device pixels
    Put32(h, 1000);
    Put32(h, 254);  // millimetres
    Put32(h, 254);
    QByteArray b;
    Put32(b, 1);
    Put32(b, 88);
    b += h + records_;
    Put32(b, 14);  // EOF
    Put32(b, 20);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 20);
    return b;
  }

 private:
  QByteArray records_;
  int count_ = 0;
};

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

MetafilePlayResult Played(const QByteArray& bytes, std::uint64_t max = kMax) {
  MetafilePlayResult r = PlayMetafile(bytes, max);
  EXPECT_TRUE(r.Ok()) << r.Message;
  return r;
}

// Counts the pixels of img within rect that are near colour.
int CountNear(const QImage& img, const QRect& rect, QRgb colour) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
          std::abs(qBlue(p) - qBlue(colour)) < 60)
        ++n;
    }
  return n;
}

// ---- WMF tests ----------------------------------------------------------------

TEST(MetafilePlayerWmf, FilledRectangleOnWhiteAtTheFramesScale) {
  Wmf w;
  w.Window(0, 0, 1000, 1000).Brush(kRed).Select(0).NoPen().Select(1).Rectangle(100, 100, 500, 500);
  // One inch of 1000 units is 96 pixels.
  const QImage img = Played(w.Placeable(0, 0, 1000, 1000, 1000)).Image;
  ASSERT_EQ(img.size(), QSize(96, 96));
  EXPECT_EQ(At(img, 28, 28), 0xFF0000u);
  EXPECT_EQ(At(img, 11, 11), 0xFF0000u);
  EXPECT_EQ(At(img, 47, 47), 0xFF0000u);
  EXPECT_EQ(At(img, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(At(img, 80, 80), 0xFFFFFFu);
  EXPECT_EQ(At(img, 28, 60), 0xFFFFFFu);
}

TEST(MetafilePlayerWmf, PictureSizeAndMappingFollowTheHeaderAndWindow) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QSize size;
    QPoint red, white;
  };
  Wmf wide;  // 2 inches by 1 at 500 units per inch, drawn in a window of its own units
  wide.Brush(kRed).Select(0).NoPen().Select(1).Rectangle(500, 0, 1000, 500);
  Wmf scaled;  // the window is twice the frame: everything is drawn at half size
  scaled.Window(0, 0, 2000, 2000)
      .Brush(kRed)
      .Select(0)
      .NoPen()
      .Select(1)
      .Rectangle(0, 0, 1000, 1000);
  Wmf standard;  // no placeable header: the window is the picture, in pixels
  standard.Window(0, 0, 200, 100)
      .Brush(kRed)
      .Select(0)
      .NoPen()
      .Select(1)
      .Rectangle(100, 0, 200, 100);
  Wmf flipped;  // y grows upwards: the rectangle near y = 0 lies at the bottom
  flipped.Window(0, 100, 200, -100)
      .Brush(kRed)
      .Select(0)
      .NoPen()
      .Select(1)
      .Rectangle(0, 0, 100, 50);
  const Case cases[] = {
      {"wide", wide.Placeable(0, 0, 1000, 500, 500), {192, 96}, {150, 40}, {40, 40}},
      {"scaled", scaled.Placeable(0, 0, 1000, 1000, 1000), {96, 96}, {20, 20}, {70, 70}},
      {"standard", standard.Standard(), {200, 100}, {150, 50}, {50, 50}},
      {"flipped", flipped.Standard(), {200, 100}, {50, 75}, {50, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = Played(c.bytes).Image;
    ASSERT_EQ(img.size(), c.size);
    EXPECT_EQ(At(img, c.red.x(), c.red.y()), 0xFF0000u);
    EXPECT_EQ(At(img, c.white.x(), c.white.y()), 0xFFFFFFu);
  }
}

TEST(MetafilePlayerWmf, LinesPolygonsAndEllipses) {
  Wmf w;
  w.Window(0, 0, 1000, 1000);
  w.Pen(kBlue, 50).Select(0).Rec(0x0214, {500, 0}).Rec(0x0213, {500, 1000});  // MOVETO, LINETO
  w.NoPen().Select(1).Brush(kGreen).Select(2);
  w.Rec(0x0324, {3, 0, 0, 400, 0, 0, 400});  // POLYGON: triangle top left
  w.Rec(0x0418, {1000, 1000, 600, 600});     // ELLIPSE bottom right
  const QImage img = Played(w.Placeable(0, 0, 1000, 1000, 1000)).Image;
  EXPECT_EQ(At(img, 10, 48), 0x0000FFu);  // the line, 4.8 pixels wide
  EXPECT_EQ(At(img, 80, 48), 0x0000FFu);
  EXPECT_EQ(At(img, 80, 40), 0xFFFFFFu);
  EXPECT_EQ(At(img, 8, 8), 0x00FF00u);    // inside the triangle
  EXPECT_EQ(At(img, 30, 30), 0xFFFFFFu);  // beyond its hypotenuse
  EXPECT_EQ(At(img, 77, 77), 0x00FF00u);  // the ellipse's centre
  EXPECT_EQ(At(img, 59, 59), 0xFFFFFFu);  // its bounding box's corner
}

TEST(MetafilePlayerWmf, ObjectSlotsAndSavedStates) {
  Wmf w;
  w.Window(0, 0, 100, 100).NoPen().Select(0);
  w.Brush(kRed).Brush(kBlue);            // slots 1, 2
  w.Rec(0x01F0, {1});                    // DELETEOBJECT 1 frees the lowest slot
  w.Brush(kGreen);                       // goes to slot 1
  w.Select(1).Rectangle(0, 0, 50, 100);  // green
  w.Rec(0x001E, {});                     // SAVEDC
  w.Select(2);
  w.Rec(0x0127, {-1});  // RESTOREDC: green again
  w.Rectangle(50, 0, 100, 100);
  const QImage img = Played(w.Placeable(0, 0, 100, 100, 96)).Image;
  EXPECT_EQ(At(img, 25, 50), 0x00FF00u);
  EXPECT_EQ(At(img, 75, 50), 0x00FF00u);
}

TEST(MetafilePlayerWmf, TextIsDrawnInTheTextColour) {
  for (int fn : {0x0521, 0x0A32}) {
    SCOPED_TRACE(fn);
    Wmf w;
    w.Window(0, 0, 200, 100);
    QByteArray font;
    for (int v : {-60, 0, 0, 0, 700}) Put16(font, v);
    font.append(8, '\0');
    font.append("DejaVu Sans");
    font.append('\0');
    w.Raw(0x02FB, font).Select(0);
    w.Color(0x0209, kRed).Rec(0x0102, {1});  // SETTEXTCOLOR, SETBKMODE transparent
    if (fn == 0x0521) {
      QByteArray p = TextParams("MMMM");
      Put16(p, 10);  // y
      Put16(p, 10);  // x
      w.Raw(fn, p);
    } else {
      QByteArray p;
      Put16(p, 10);  // y
      Put16(p, 10);  // x
      Put16(p, 4);
      Put16(p, 0);
      p.append("MMMM");
      w.Raw(fn, p);
    }
    const QImage img = Played(w.Standard()).Image;
    EXPECT_GT(CountNear(img, QRect(10, 10, 120, 60), qRgb(255, 0, 0)), 200);
    EXPECT_EQ(CountNear(img, QRect(0, 80, 200, 20), qRgb(255, 255, 255)), 200 * 20);
  }
}

TEST(MetafilePlayerWmf, StretchedBitmapsKeepOrientationAndColours) {
  const QByteArray dib = Dib2x2();
  QByteArray stretchDib;  // STRETCHDIB: rop, usage, src h w y x, dest h w y x, DIB
  Put32(stretchDib, 0x00CC0020);
  for (int v : {0, 2, 2, 0, 0, 100, 100, 0, 0}) Put16(stretchDib, v);
  QByteArray dibStretchBlt;  // DIBSTRETCHBLT: rop, src h w y x, dest h w y x, DIB
  Put32(dibStretchBlt, 0x00CC0020);
  for (int v : {2, 2, 0, 0, 100, 100, 0, 0}) Put16(dibStretchBlt, v);
  for (const auto& [fn, params] :
       {std::pair{0x0F43, stretchDib + dib}, std::pair{0x0B41, dibStretchBlt + dib}}) {
    SCOPED_TRACE(fn);
    Wmf w;
    w.Window(0, 0, 100, 100).Raw(fn, params);
    const QImage img = Played(w.Placeable(0, 0, 100, 100, 96)).Image;
    EXPECT_EQ(At(img, 25, 25), 0xFF0000u);
    EXPECT_EQ(At(img, 75, 25), 0xFFFFFFu);
    EXPECT_EQ(At(img, 25, 75), 0x0000FFu);
    EXPECT_EQ(At(img, 75, 75), 0x00FF00u);
  }
}

TEST(MetafilePlayerWmf, UnknownRecordsAreSkippedBySize) {
  Wmf w;
  w.Window(0, 0, 100, 100)
      .Rec(0x0999, {1, 2, 3, 4, 5})
      .Brush(kRed)
      .Select(0)
      .Rectangle(0, 0, 100, 100);
  EXPECT_EQ(At(Played(w.Placeable(0, 0, 100, 100, 96)).Image, 50, 50), 0xFF0000u);
}

// ---- EMF tests ----------------------------------------------------------------

TEST(MetafilePlayerEmf, RectanglePathsAndLines) {
  Emf e;
  e.Brush(1, kRed).Select(1).Select(0x80000008);  // NULL_PEN
  e.Rectangle(10, 10, 50, 50);
  e.Brush(2, kBlue).Select(2);
  e.Rec(59, {});  // BEGINPATH
  e.Rec(27, {60, 60}).Rec(54, {95, 60}).Rec(54, {95, 95}).Rec(61, {}).Rec(60, {});
  e.Rec(62, {0, 0, 0, 0});  // FILLPATH
  e.Pen(3, kGreen, 4).Select(3);
  QByteArray poly;  // POLYLINE16: bounds, count, points
  for (int v : {0, 0, 0, 0, 2}) Put32(poly, v);
  for (int v : {5, 80, 45, 80}) Put16(poly, v);
  e.Raw(87, poly);
  const QImage img = Played(e.Bytes()).Image;
  ASSERT_EQ(img.size(), QSize(96, 96));
  EXPECT_EQ(At(img, 28, 28), 0xFF0000u);
  EXPECT_EQ(At(img, 55, 55), 0xFFFFFFu);
  EXPECT_EQ(At(img, 88, 62), 0x0000FFu);  // inside the path's triangle
  EXPECT_EQ(At(img, 62, 88), 0xFFFFFFu);  // outside it
  EXPECT_EQ(At(img, 24, 77), 0x00FF00u);  // the polyline
}

TEST(MetafilePlayerEmf, MappingModesAndWorldTransform) {
  Emf aniso;  // 1000 logical units onto 100 device units
  aniso.Rec(17, {8}).Rec(9, {1000, 1000}).Rec(11, {100, 100});
  aniso.Brush(1, kRed).Select(1).Select(0x80000008).Rectangle(0, 0, 500, 500);
  Emf world;  // a world transform that moves everything right by 50
  QByteArray xf;
  for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 50.0f, 0.0f}) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(xf, u);
  }
  world.Raw(35, xf).Brush(1, kRed).Select(1).Select(0x80000008).Rectangle(0, 0, 50, 50);
  Emf lometric;                             // 0.1 mm units, y up: 254 units is an inch
  lometric.Rec(17, {2}).Rec(12, {0, 100});  // viewport origin at the bottom left
  lometric.Brush(1, kRed).Select(1).Select(0x80000008).Rectangle(0, 0, 127, 127);
  struct Case {
    const char* name;
    QByteArray bytes;
    QPoint red, white;
  } cases[] = {{"anisotropic", aniso.Bytes(), {24, 24}, {72, 72}},
               {"world", world.Bytes(), {72, 24}, {24, 24}},
               {"lometric", lometric.Bytes(), {24, 72}, {24, 24}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = Played(c.bytes).Image;
    EXPECT_EQ(At(img, c.red.x(), c.red.y()), 0xFF0000u);
    EXPECT_EQ(At(img, c.white.x(), c.white.y()), 0xFFFFFFu);
  }
}

TEST(MetafilePlayerEmf, TextAndStretchedBitmap) {
  Emf e;
  QByteArray font;  // EXTCREATEFONTINDIRECTW: index, LOGFONTW
  Put32(font, 1);
  for (int v : {-30, 0, 0, 0, 700}) Put32(font, v);
  font.append(8, '\0');
  QByteArray face = QByteArray("D\0e\0j\0a\0V\0u\0 \0S\0a\0n\0s\0", 22);
  face.append(64 - face.size(), '\0');
  font.append(face);
  e.Raw(82, font).Select(1).Rec(24, {kRed}).Rec(18, {1});
  QByteArray text;  // EXTTEXTOUTW: bounds, mode, scales, EMRTEXT, string
  for (int v : {0, 0, 0, 0, 1, 0, 0}) Put32(text, v);
  Put32(text, 5);   // reference x
  Put32(text, 5);   // reference y
  Put32(text, 3);   // chars
  Put32(text, 76);  // string offset
  Put32(text, 0);   // options
  for (int v : {0, 0, 0, 0}) Put32(text, v);
  Put32(text, 0);  // no spacing
  text.append(QByteArray("M\0M\0M\0", 6));
  e.Raw(84, text);
  // STRETCHDIBITS into the bottom half.
  const QByteArray dib = Dib2x2();
  QByteArray blt;
  for (int v : {0, 0, 0, 0}) Put32(blt, v);
  for (int v : {0, 50, 0, 0, 2, 2}) Put32(blt, v);  // dest x y, src x y w h
  Put32(blt, 80);
  Put32(blt, 40);
  Put32(blt, 120);
  Put32(blt, 16);
  Put32(blt, 0);           // RGB colours
  Put32(blt, 0x00CC0020);  // SRCCOPY
  Put32(blt, 100);         // dest w h
  Put32(blt, 50);
  e.Raw(81, blt + dib);
  const QImage img = Played(e.Bytes()).Image;
  EXPECT_GT(CountNear(img, QRect(0, 0, 96, 45), qRgb(255, 0, 0)), 100);
  EXPECT_EQ(At(img, 20, 58), 0xFF0000u);
  EXPECT_EQ(At(img, 70, 58), 0xFFFFFFu);
  EXPECT_EQ(At(img, 20, 86), 0x0000FFu);
  EXPECT_EQ(At(img, 70, 86), 0x00FF00u);
}

// ---- Malformed files -----------------------------------------------------------

QByteArray WithRecordSize(QByteArray bytes, int at, std::uint32_t size) {
  QByteArray s;
  Put32(s, size);
  bytes.replace(at, 4, s);
  return bytes;
}

TEST(MetafilePlayer, MalformedFilesGiveNoPicture) {
  Wmf w;
  w.Window(0, 0, 100, 100).Brush(kRed).Select(0).Rectangle(0, 0, 100, 100);
  const QByteArray wmf = w.Placeable(0, 0, 100, 100, 96);
  const int firstRecord = 22 + 18;
  Emf e;
  e.Brush(1, kRed).Select(1).Rectangle(0, 0, 50, 50);
  const QByteArray emf = e.Bytes();

  // A DIB whose header promises far more rows than the record holds.
  QByteArray lying;
  Put32(lying, 0x00CC0020);
  for (int v : {0, 2, 2, 0, 0, 100, 100, 0, 0}) Put16(lying, v);
  Wmf lyingDib;
  lyingDib.Window(0, 0, 100, 100).Raw(0x0F43, lying + Dib2x2(30000));
  Wmf cutDib;
  cutDib.Window(0, 0, 100, 100).Raw(0x0F43, lying + Dib2x2(2, 10));
  // An EMF bitmap whose bits lie beyond its record.
  QByteArray blt;
  for (int v : {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 4000, 0, 0x00CC0020, 10, 10})
    Put32(blt, v);
  Emf emfDib;
  emfDib.Raw(81, blt + Dib2x2());

  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"placeable header cut", wmf.left(10)},
      {"wmf header cut", wmf.left(30)},
      {"wmf record size 0", WithRecordSize(wmf, firstRecord, 0)},
      {"wmf record past the end", WithRecordSize(wmf, firstRecord, 0x10000)},
      {"wmf cut in a record", wmf.left(wmf.size() - 9)},
      // Two whole records (window origin and extent, 10 bytes each), then
      // nothing; the object table (1 slot) fits them.
      {"wmf cut after its window records",
       w.Placeable(0, 0, 100, 100, 96, 1).left(firstRecord + 20)},
      {"standard wmf cut after its window records", w.Standard(1).left(18 + 20)},
      {"wmf zero units per inch", w.Placeable(0, 0, 100, 100, 0)},
      {"wmf empty frame", w.Placeable(0, 0, 0, 100, 96)},
      {"wmf huge object count", w.Placeable(0, 0, 100, 100, 96, 65535)},
      {"standard wmf without a window", Wmf().Standard()},
      {"wmf dib with a lying height", lyingDib.Placeable(0, 0, 100, 100, 96)},
      {"wmf dib cut short", cutDib.Placeable(0, 0, 100, 100, 96)},
      {"emf header cut", emf.left(60)},
      {"emf record size 0", WithRecordSize(emf, 92, 0)},
      {"emf record size not in dwords", WithRecordSize(emf, 92, 26)},
      {"emf record past the end", WithRecordSize(emf, 92, 0x100000)},
      {"emf longer than the file", e.Bytes(8, 4)},
      {"emf huge object count", e.Bytes(65535)},
      {"emf no object table", e.Bytes(0)},
      {"emf bits outside the record", emfDib.Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MetafilePlayResult r = PlayMetafile(c.bytes, kMax);
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.Image.isNull());
    EXPECT_FALSE(r.Message.empty());
  }
  // The good files these were made from do play.
  EXPECT_TRUE(PlayMetafile(wmf, kMax).Ok());
  EXPECT_TRUE(PlayMetafile(w.Placeable(0, 0, 100, 100, 96, 1), kMax).Ok());
  EXPECT_TRUE(PlayMetafile(w.Standard(1), kMax).Ok());
  EXPECT_TRUE(PlayMetafile(emf, kMax).Ok());
}

TEST(MetafilePlayer, PictureLargerThanTheBoundFails) {
  Wmf w;
  w.Window(0, 0, 100, 100);
  // 32767 units at one unit per inch would be 3 million pixels wide.
  EXPECT_FALSE(PlayMetafile(w.Placeable(0, 0, 32767, 32767, 1), kMax).Ok());
  const MetafilePlayResult over = PlayMetafile(w.Placeable(0, 0, 100, 100, 96), 100 * 100 * 4 - 1);
  EXPECT_FALSE(over.Ok());
  EXPECT_TRUE(over.TooLarge);
  EXPECT_TRUE(PlayMetafile(w.Placeable(0, 0, 100, 100, 96), 100 * 100 * 4).Ok());
  // A damaged file is not a large one.
  EXPECT_FALSE(PlayMetafile(w.Placeable(0, 0, 100, 100, 96).left(50), kMax).TooLarge);
}

TEST(MetafilePlayer, LoaderReturnsThePictureOrErrorEleven) {
  const fs::path dir =
      fs::temp_directory_path() / ("tarvik_metafile_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto write = [&](const std::string& name, const QByteArray& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
  };
  Wmf w;
  w.Window(0, 0, 100, 100).Brush(kRed).Select(0).Rectangle(0, 0, 100, 100);
  const ImageLoadResult good =
      LoadMetafileAsBitmap(write("a.wmf", w.Placeable(0, 0, 100, 100, 96)));
  EXPECT_TRUE(good.Ok()) << good.Message;
  EXPECT_EQ(good.Image.size(), QSize(100, 100));
  Emf e;
  const ImageLoadResult emf = LoadMetafileAsBitmap(write("a.emf", e.Bytes()));
  EXPECT_TRUE(emf.Ok()) << emf.Message;
  EXPECT_EQ(emf.Image.size(), QSize(96, 96));
  for (const ImageLoadResult& bad : {LoadMetafileAsBitmap(write("bad.wmf", QByteArray(64, '\0'))),
                                     LoadMetafileAsBitmap((dir / "missing.emf").string())}) {
    EXPECT_EQ(bad.Error, kImageLoadError);
    EXPECT_TRUE(bad.Image.isNull());
  }
  // A picture beyond the bound says so, whatever the bound is.
  const ImageLoadResult large =
      LoadMetafileAsBitmap(write("b.wmf", w.Placeable(0, 0, 100, 100, 96)), 100 * 100 * 4 - 1);
  EXPECT_EQ(large.Error, kImageTooLarge);
  EXPECT_TRUE(large.Image.isNull());
  // 8000 x 6000 (183 MiB) is above Qt's default limit and well within memory.
  const ImageLoadResult photo =
      LoadMetafileAsBitmap(write("c.wmf", w.Placeable(0, 0, 8000, 6000, 96)));
  EXPECT_TRUE(photo.Ok()) << photo.Message;
  EXPECT_EQ(photo.Image.size(), QSize(8000, 6000));
  fs::remove_all(dir);
}

}  // namespace
