/*
 * Tests the picture loaders: signature detection, LoadGraphicFromFile for BMP, PNG, JPEG and GIF,
 * frame counts, TIFF through LoadTiffAsBitmap, icon entries chosen by index, malformed inputs, cut
 * bitmaps and byte limits. Helpers build each input in memory, with Qt's writers, libtiff or byte
 * by byte, and write it into a per-process temporary folder. Every load returns an
 * ImageLoadResult, checked through Ok, Error, Image, Message and Frames, and failures must always
 * carry a null image and a message.
 */
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engines/pictures/ImageLoader.h"

namespace fs = std::filesystem;

namespace {

// The folder is named after the process id, so parallel test processes do not share files;
// TearDown removes it with everything written.
class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik_imageloader_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes the bytes unchanged and returns the path, so that the file name and its content can
  // disagree on purpose.
  std::string WriteBytes(const std::string& name, const QByteArray& bytes) {
    std::ofstream(Path(name), std::ios::binary).write(bytes.constData(), bytes.size());
    return Path(name);
  }

  fs::path dir_;
};

// A 4 x 3 picture: top row red, bottom row blue, the rest green, so that
// colour order and orientation both show.
QImage Probe() {
  // Distinct top and bottom rows make a vertical flip show up, and the pure red and blue make a
  // swapped channel order show up.
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::green);
  for (int x = 0; x < 4; ++x) {
    img.setPixel(x, 0, qRgb(255, 0, 0));
    img.setPixel(x, 2, qRgb(0, 0, 255));
  }
  return img;
}

// Encodes into a memory buffer. A failed write is only a nonfatal expectation, so the caller can
// then get empty bytes.
QByteArray Encode(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  QImageWriter writer(&buf, format);
  EXPECT_TRUE(writer.write(img)) << format << ": " << writer.errorString().toStdString();
  return bytes;
}

// A 1 x 1 GIF whose only pixel is red (Qt cannot write GIF).
QByteArray TinyGif() {
  const unsigned char gif[] = {'G', 'I',  'F', '8', '9', 'a', 1, 0,    1,    0, 0x80, 0,
                               0,   0xFF, 0,   0,   0,   0,   0, 0x2C, 0,    0, 0,    0,
                               1,   0,    1,   0,   0,   2,   2, 0x44, 0x01, 0, 0x3B};
  return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
}

// The tiny GIF with its one frame repeated: frames frames in all.
QByteArray AnimatedGif(int frames) {
  // Keeps the first 19 bytes, repeats the part from byte 19 up to but not including the last byte,
  // then appends that last byte. The tiny GIF has 35 bytes, so the repeated part is 15 bytes, and
  // AnimatedGif(3) is 19 + 45 + 1 = 65 bytes.
  const QByteArray one = TinyGif();
  const int frameStart = 19;                            // the image descriptor
  const int frameLength = one.size() - frameStart - 1;  // up to the trailer
  QByteArray gif = one.left(frameStart);
  for (int i = 0; i < frames; ++i) gif += one.mid(frameStart, frameLength);
  return gif + one.right(1);
}

// Writes an RGB TIFF of img (8 bits per sample) with libtiff.
void WriteTiff(const std::string& path, const QImage& img, std::uint16_t compression,
               int pages = 1) {
  // Writes one scanline per strip as contiguous 8-bit RGB and sets every tag again for each page.
  // TIFFWriteDirectory closes each page but the last, which TIFFClose closes. An ASSERT in here
  // returns only from this helper.
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  for (int page = 0; page < pages; ++page) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(img.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(img.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
    std::vector<unsigned char> row(static_cast<std::size_t>(img.width()) * 3);
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        row[x * 3] = static_cast<unsigned char>(qRed(p));
        row[x * 3 + 1] = static_cast<unsigned char>(qGreen(p));
        row[x * 3 + 2] = static_cast<unsigned char>(qBlue(p));
      }
      ASSERT_EQ(TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    }
    if (page + 1 < pages) {
      ASSERT_EQ(TIFFWriteDirectory(t), 1);
    }
  }
  TIFFClose(t);
}

// A grey TIFF that declares width x height but holds only a few bytes of data.
void WriteHollowTiff(const std::string& path, std::uint32_t width, std::uint32_t height) {
  // A single strip covers all rows, but only 16 zero bytes are written for it, far fewer than
  // width × height. The header therefore passes size checks while the pixel data is missing.
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  char data[16] = {};
  ASSERT_EQ(TIFFWriteRawStrip(t, 0, data, sizeof data), static_cast<tmsize_t>(sizeof data));
  TIFFClose(t);
}

// The colours are masked to 24 bits, so formats with or without alpha compare the same; the test
// reads column 1 of each of the three rows.
void ExpectProbe(const QImage& img) {
  ASSERT_EQ(img.size(), QSize(4, 3));
  EXPECT_EQ(img.pixel(1, 0) & 0xFFFFFF, 0xFF0000u) << "top row must stay red";
  EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(img.pixel(1, 2) & 0xFFFFFF, 0x0000FFu) << "bottom row must stay blue";
}

// The default code is kImageLoadError; the size-limit tests pass kImageTooLarge instead.
void ExpectFailed(const ImageLoadResult& r, int code = kImageLoadError) {
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Error, code);
  EXPECT_TRUE(r.Image.isNull());
  EXPECT_FALSE(r.Message.empty());
}

// An icon file of several entries, each a single-image Qt icon of its own size
// and colour.
QByteArray IconFile(const std::vector<std::pair<int, QRgb>>& icons) {
  std::vector<QByteArray> datas;
  for (const auto& [size, colour] : icons) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    datas.push_back(Encode(img, "ico").mid(22));  // drop its header and entry
  }
  QByteArray file;
  auto put16 = [&](int v) {
    file.append(static_cast<char>(v & 0xFF));
    file.append(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(static_cast<int>(v & 0xFFFF));
    put16(static_cast<int>(v >> 16));
  };
  put16(0);
  put16(1);
  put16(static_cast<int>(icons.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(icons.size());
  for (std::size_t i = 0; i < icons.size(); ++i) {
    // Width and height are stored as single bytes.
    file.append(static_cast<char>(icons[i].first));
    file.append(static_cast<char>(icons[i].first));
    put16(0);  // colours, reserved
    put16(1);  // planes
    put16(32);
    put32(static_cast<std::uint32_t>(datas[i].size()));
    put32(offset);
    offset += static_cast<std::uint32_t>(datas[i].size());
  }
  for (const QByteArray& d : datas) file.append(d);
  return file;
}

// Little-endian, low byte first.
void Put16(QByteArray& b, int v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}

// Low 16 bits first, so the whole value is little-endian.
void Put32(QByteArray& b, std::uint32_t v) {
  Put16(b, static_cast<int>(v & 0xFFFF));
  Put16(b, static_cast<int>(v >> 16));
}

// A 16 x 8 run-length coded 8-bit bitmap (palette black, red, green, blue)
// whose data holds only its two bottom rows: the first green, the second
// red after a skip of 4 pixels. Everything else is left to the reader.
QByteArray CutRle8Bitmap() {
  // Header layout: 14 bytes of file header, 40 bytes of info header and 4 palette entries of 4
  // bytes, which makes 70. The height 8 is positive, so the rows are stored bottom up. The data
  // has no end-of-bitmap mark and covers only the two bottom rows, so rows 2..7 and the 4 skipped
  // pixels must come out as colour 0.
  QByteArray data;
  data.append("\x10\x02", 2);          // 16 pixels of colour 2
  data.append("\x00\x00", 2);          // end of line
  data.append("\x00\x02\x04\x00", 4);  // skip 4 pixels
  data.append("\x0C\x01", 2);          // 12 pixels of colour 1
  data.append("\x00\x00", 2);          // end of line; the file ends here
  QByteArray b("BM");
  const std::uint32_t offBits = 14 + 40 + 4 * 4;
  Put32(b, offBits + static_cast<std::uint32_t>(data.size()));
  Put32(b, 0);
  Put32(b, offBits);
  for (std::uint32_t v : {40u, 16u, 8u}) Put32(b, v);
  Put16(b, 1);
  Put16(b, 8);
  for (std::uint32_t v : {1u, 0u, 2835u, 2835u, 4u, 0u}) Put32(b, v);  // RLE8, 4 colours
  // Written as little-endian 32-bit values, so 0xFF0000 is stored as blue 0, green 0, red 0xFF,
  // matching the palette names above.
  for (std::uint32_t c : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu}) Put32(b, c);
  return b + data;
}

// Bytes of the pixel rows of image equal to pattern (rows are padded; the
// padding is not a pixel).
int PatternBytes(const QImage& image, unsigned char pattern) {
  // Only width × depth bits per row are counted, rounded up to whole bytes. For a 200-pixel 32-bit
  // row that is 800 bytes; for a 16-pixel Indexed8 row it is 16.
  const int rowBytes = (image.width() * image.depth() + 7) / 8;
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int i = 0; i < rowBytes; ++i) n += row[i] == pattern;
  }
  return n;
}

}  // namespace

// A PNG needs its full 8-byte signature; a short or altered one gives None. GIF and JPEG need
// enough leading bytes too, "GI" and a lone 0xFF being too short. The TIFF literal becomes the
// 3-byte string "II*" because the std::string is built from a char pointer; it gives None, and
// TIFF files go through LoadTiffAsBitmap instead.
TEST(ImageSignature, Table) {
  struct Case {
    std::string bytes;
    GraphicClass cls;
  } cases[] = {
      {"BM", GraphicClass::Bitmap},
      {std::string("\x89PNG\r\n\x1A\n", 8), GraphicClass::Png},
      {std::string("\x89PNG\r\n\x1A", 7), GraphicClass::None},  // signature cut short
      {std::string("\x89PNG\r\n\x1B\n", 8), GraphicClass::None},
      {"GIF89a", GraphicClass::Gif},
      {"GI", GraphicClass::None},
      {"\xFF\xD8", GraphicClass::Jpeg},
      {"\xFF", GraphicClass::None},
      {"II*\0", GraphicClass::None},
      {"", GraphicClass::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicClassOfSignature(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                      c.bytes.size()),
              c.cls)
        << "bytes: " << c.bytes;
  }
}

TEST_F(ImageLoaderTest, EachFormatBySignatureKeepsColoursAndOrientation) {
  struct Case {
    const char* format;
    GraphicClass cls;
  } cases[] = {{"bmp", GraphicClass::Bitmap}, {"png", GraphicClass::Png}};
  for (const Case& c : cases) {
    // The name says otherwise: the signature decides.
    const std::string path =
        WriteBytes(std::string("probe_") + c.format + ".gif", Encode(Probe(), c.format));
    // This is an out-parameter; the test expects it set to the class read from the bytes.
    GraphicClass detected = GraphicClass::None;
    ImageLoadResult r = LoadGraphicFromFile(path, &detected);
    ASSERT_TRUE(r.Ok()) << c.format << ": " << r.Message;
    EXPECT_EQ(detected, c.cls);
    ExpectProbe(r.Image);
  }
}

// JPEG is lossy, so the red pixel is checked within a tolerance. Both files carry the wrong
// extension, which shows detection goes by content.
TEST_F(ImageLoaderTest, JpegAndGif) {
  QImage big(32, 32, QImage::Format_RGB32);
  big.fill(qRgb(255, 0, 0));
  GraphicClass detected = GraphicClass::None;
  ImageLoadResult jpg = LoadGraphicFromFile(WriteBytes("red.png", Encode(big, "jpeg")), &detected);
  ASSERT_TRUE(jpg.Ok()) << jpg.Message;
  EXPECT_EQ(detected, GraphicClass::Jpeg);
  ASSERT_EQ(jpg.Image.size(), QSize(32, 32));
  const QRgb p = jpg.Image.pixel(16, 16);  // lossy: close to red
  EXPECT_GT(qRed(p), 230);
  EXPECT_LT(qGreen(p), 30);
  EXPECT_LT(qBlue(p), 30);

  ImageLoadResult gif = LoadGraphicFromFile(WriteBytes("dot.bmp", TinyGif()), &detected);
  ASSERT_TRUE(gif.Ok()) << gif.Message;
  EXPECT_EQ(detected, GraphicClass::Gif);
  ASSERT_EQ(gif.Image.size(), QSize(1, 1));
  EXPECT_EQ(gif.Image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
}

// The frame count must arrive both in Frames and on the image itself, where ImageFrameCount reads
// it back.
TEST_F(ImageLoaderTest, FrameCountTravelsWithThePicture) {
  struct Case {
    const char* name;
    QByteArray bytes;
    int frames;
  };
  const Case cases[] = {{"three.gif", AnimatedGif(3), 3},
                        {"one.gif", TinyGif(), 1},
                        {"one.png", Encode(Probe(), "png"), 1}};
  for (const Case& c : cases) {
    ImageLoadResult r = LoadGraphicFromFile(WriteBytes(c.name, c.bytes));
    ASSERT_TRUE(r.Ok()) << c.name << ": " << r.Message;
    EXPECT_EQ(r.Frames, c.frames) << c.name;
    EXPECT_EQ(ImageFrameCount(r.Image), c.frames) << c.name;
  }
  // The first frame is the picture.
  ImageLoadResult r = LoadGraphicFromFile(WriteBytes("first.gif", AnimatedGif(2)));
  // With two frames, the returned image is the first one: 1 × 1 and red.
  ASSERT_EQ(r.Image.size(), QSize(1, 1));
  EXPECT_EQ(r.Image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  // A TIFF counts its pages.
  for (int pages : {1, 3}) {
    const std::string path = Path("pages.tif");
    WriteTiff(path, Probe(), COMPRESSION_NONE, pages);
    ImageLoadResult tiff = LoadTiffAsBitmap(path);
    ASSERT_TRUE(tiff.Ok()) << tiff.Message;
    EXPECT_EQ(tiff.Frames, pages);
    EXPECT_EQ(ImageFrameCount(tiff.Image), pages);
    ExpectProbe(tiff.Image);
  }
}

// detected starts as Png, so every case must overwrite it, with None where no signature matches. A
// file with a valid signature but a cut or missing body must still fail.
TEST_F(ImageLoaderTest, UnreadableGraphicsFailWithLoadError) {
  const QByteArray png = Encode(Probe(), "png");
  struct Case {
    const char* what;
    QByteArray bytes;
    GraphicClass cls;
  } cases[] = {
      {"only BM", "BM", GraphicClass::Bitmap},
      {"empty file", "", GraphicClass::None},
      {"text", "hello, world\r\n", GraphicClass::None},
      {"PNG signature only", png.left(8), GraphicClass::Png},
      {"PNG cut inside its header", png.left(20), GraphicClass::Png},
      {"JPEG start marker only", "\xFF\xD8\xFF", GraphicClass::Jpeg},
      {"GIF header only", "GIF89a", GraphicClass::Gif},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicClass detected = GraphicClass::Png;
    ImageLoadResult r = LoadGraphicFromFile(WriteBytes("bad.img", c.bytes), &detected);
    ExpectFailed(r);
    EXPECT_EQ(detected, c.cls);
  }
  // Neither a missing file nor a folder may load.
  ExpectFailed(LoadGraphicFromFile(Path("missing.png")));
  ExpectFailed(LoadGraphicFromFile(dir_.string()));  // a folder
}

TEST_F(ImageLoaderTest, TiffKeepsColoursAndOrientation) {
  // The picture must survive both uncompressed and LZW data, arrive as 32 bits per pixel and be
  // fully opaque.
  for (std::uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
    SCOPED_TRACE(compression);
    const std::string path = Path("probe.tif");
    WriteTiff(path, Probe(), compression);
    ImageLoadResult r = LoadTiffAsBitmap(path);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(r.Image.depth(), 32);
    ExpectProbe(r.Image);
    EXPECT_EQ(qAlpha(r.Image.pixel(0, 0)), 255);
  }
}

// The file has four 8-bit samples per pixel, the fourth declared as unassociated alpha: a red
// pixel at alpha 128 and an opaque blue one.
TEST_F(ImageLoaderTest, TiffAlphaIsKept) {
  // One half-transparent red pixel and one opaque blue pixel, alpha unassociated.
  const std::string path = Path("alpha.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2u);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1u);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  unsigned char row[] = {255, 0, 0, 128, 0, 0, 255, 255};
  ASSERT_EQ(TIFFWriteScanline(t, row, 0, 0), 1);
  TIFFClose(t);
  ImageLoadResult r = LoadTiffAsBitmap(path);
  ASSERT_TRUE(r.Ok()) << r.Message;
  // pixelColor gives the colour unpremultiplied; red is allowed down to 254 in case the image
  // stores it premultiplied and rounds on the way back.
  const QColor half = r.Image.pixelColor(0, 0);  // unpremultiplied
  EXPECT_EQ(half.alpha(), 128);
  EXPECT_GE(half.red(), 254);
  EXPECT_EQ(half.green(), 0);
  EXPECT_EQ(half.blue(), 0);
  EXPECT_EQ(r.Image.pixel(1, 0), qRgba(0, 0, 255, 255));
}

// The messages are compared as exact strings.
TEST_F(ImageLoaderTest, BadTiffsFailWithTheirTexts) {
  const std::string missing = Path("missing.tif");
  ImageLoadResult r = LoadTiffAsBitmap(missing);
  ExpectFailed(r);
  EXPECT_EQ(r.Message, "Unable to open file '" + missing + "'");

  ExpectFailed(LoadTiffAsBitmap(WriteBytes("text.tif", "not a tiff at all")));
  // Eight bytes: a little-endian TIFF header whose first directory offset, 8, points just past the
  // end of the file.
  ExpectFailed(LoadTiffAsBitmap(WriteBytes("header.tif", QByteArray("II*\0\x08\0\0\0", 8))));

  // A declared 100000 x 100000 picture is refused before any pixel memory is taken.
  const std::string huge = Path("huge.tif");
  // With 4 bytes per pixel, as the size-limit test below implies, 100000 × 100000 is about 4 ×
  // 10^10 bytes, far above the 1 GiB limit, so the load fails with kImageTooLarge before reading
  // any strip.
  WriteHollowTiff(huge, 100000, 100000);
  r = LoadTiffAsBitmap(huge, std::uint64_t{1} << 30);
  ExpectFailed(r, kImageTooLarge);
  EXPECT_EQ(r.Message, "Unable to create TBitmap buffer");

  // Within the bound but without its pixel data: the read fails, never a success.
  const std::string hollow = Path("hollow.tif");
  // 2000 × 2000 stays within the default limit, so the failure must come from the missing strip
  // data.
  WriteHollowTiff(hollow, 2000, 2000);
  ExpectFailed(LoadTiffAsBitmap(hollow));

  // A good file cut short.
  const std::string good = Path("good.tif");
  WriteTiff(good, Probe().scaled(64, 64), COMPRESSION_NONE);
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The cuts land inside the header, early in the file and halfway through the data.
  for (std::size_t cut : {std::size_t{4}, std::size_t{64}, bytes.size() / 2}) {
    SCOPED_TRACE(cut);
    ExpectFailed(LoadTiffAsBitmap(WriteBytes("cut.tif", QByteArray(bytes.data(), cut))));
  }
}

TEST_F(ImageLoaderTest, MetafilesFailCleanly) {
  // A metafile of 64 zero bytes must fail with the usual load error and message.
  ExpectFailed(LoadMetafileAsBitmap(WriteBytes("a.wmf", QByteArray(64, '\0'))));
}

// Index -1 picks the last entry. -2 and -5 pick the 32-pixel entry here, and 0..2 pick entries
// directly. After every call, index holds the directory count minus one (2 here), whatever entry
// was chosen.
TEST_F(ImageLoaderTest, ThreeIconFileChoosesByIndex) {
  const std::string path = WriteBytes(
      "three.ico", IconFile({{16, qRgb(255, 0, 0)}, {32, qRgb(0, 255, 0)}, {48, qRgb(0, 0, 255)}}));
  struct Case {
    int index;
    int size;
    QRgb colour;
  } cases[] = {{-2, 32, 0x00FF00}, {-5, 32, 0x00FF00}, {-1, 48, 0x0000FF},
               {0, 16, 0xFF0000},  {1, 32, 0x00FF00},  {2, 48, 0x0000FF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    int index = c.index;
    ImageLoadResult r = LoadIconAsBitmap(path, index);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(index, 2);
    EXPECT_EQ(r.Image.size(), QSize(c.size, c.size));
    EXPECT_EQ(r.Image.pixel(c.size / 2, c.size / 2) & 0xFFFFFF, c.colour);
  }
  // 3 equals the count, so no entry exists; index is still set to 2.
  int index = 3;  // at the count: nothing
  ExpectFailed(LoadIconAsBitmap(path, index));
  EXPECT_EQ(index, 2);
}

// With no 32-pixel entry, -2 falls back to the last entry, 24 pixels, and index reports the count
// minus one, which is 1.
TEST_F(ImageLoaderTest, IconWithout32PixelEntryTakesTheLast) {
  const std::string path =
      WriteBytes("two.ico", IconFile({{16, qRgb(255, 0, 0)}, {24, qRgb(0, 0, 255)}}));
  int index = -2;
  ImageLoadResult r = LoadIconAsBitmap(path, index);
  ASSERT_TRUE(r.Ok()) << r.Message;
  EXPECT_EQ(r.Image.size(), QSize(24, 24));
  EXPECT_EQ(index, 1);
}

TEST_F(ImageLoaderTest, SingleIconFileLayout) {
  const QByteArray file = IconFile({{16, qRgb(1, 2, 3)}, {32, qRgb(4, 5, 6)}});
  int count = 0;
  // The first 6 bytes are reserved 0, type 1 and count 1, all little-endian. The entry keeps the
  // chosen source entry's first 12 bytes, and its data offset is rewritten to 22 (0x16), right
  // after the one-entry directory.
  std::optional<QByteArray> one = BuildSingleIconFile(file, 1, count);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(one->left(6), QByteArray("\0\0\1\0\1\0", 6));
  EXPECT_EQ(one->mid(6, 12), file.mid(6 + 16, 12));  // the chosen entry, unchanged to its size
  EXPECT_EQ(one->mid(18, 4), QByteArray("\x16\0\0\0", 4));  // its data now at 22
  EXPECT_TRUE(file.endsWith(one->mid(22)));  // the second entry's data is the file's last
}

TEST_F(ImageLoaderTest, HostileIconFilesFailWithoutCrash) {
  const QByteArray good = IconFile({{16, qRgb(255, 0, 0)}, {32, qRgb(0, 255, 0)}});
  // Reads only the low 16 bits of the second entry's data offset (bytes 34 and 35); this small
  // file keeps every offset below 65536.
  const qsizetype lastData = static_cast<unsigned char>(good[6 + 16 + 12]) |
                             static_cast<unsigned char>(good[6 + 16 + 13]) << 8;
  auto patched = [&](qsizetype at, std::vector<unsigned char> bytes) {
    QByteArray b = good;
    for (std::size_t i = 0; i < bytes.size(); ++i) b[at + static_cast<qsizetype>(i)] = bytes[i];
    return b;
  };
  struct Case {
    const char* what;
    QByteArray bytes;
    // The header and directory cases report count 0, so the expected index is -1. Once the full
    // directory has been read, the count is 2 and the index 1, even though loading that entry then
    // fails.
    int count;  // the directory's count as the parser reports it
  } cases[] = {
      {"empty", QByteArray(), 0},
      {"header cut", good.left(5), 0},
      {"directory cut", good.left(6 + 16 + 8), 0},
      {"count 0", patched(4, {0, 0}), 0},
      {"count past the end", patched(4, {0xFF, 0xFF}), 0},
      {"reserved not 0", patched(0, {1, 0}), 0},
      {"type 3", patched(2, {3, 0}), 0},
      {"data offset past the end", patched(6 + 16 + 12, {0xFF, 0xFF, 0xFF, 0x7F}), 2},
      {"data offset + size wraps 32 bits", patched(6 + 16 + 8, {0xFF, 0xFF, 0xFF, 0xFF}), 2},
      {"data size 0", patched(6 + 16 + 8, {0, 0, 0, 0}), 2},
      {"data cut", good.left(good.size() - 1), 2},
      {"garbage image data", patched(lastData, std::vector<unsigned char>(40, 0xEE)), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // -1 asks for the last entry, which is the one every data-level case damages.
    int index = -1;
    ImageLoadResult r = LoadIconAsBitmap(WriteBytes("bad.ico", c.bytes), index);
    ExpectFailed(r);
    EXPECT_EQ(index, c.count - 1);
  }
  int index = -1;
  // A file that cannot be opened leaves index unchanged.
  ExpectFailed(LoadIconAsBitmap(Path("missing.ico"), index));
  EXPECT_EQ(index, -1);
}

// A bitmap cut short shows the rows it holds; the rest is black, never what
// the memory held before.
TEST_F(ImageLoaderTest, CutBitmapsLeaveNoUnwrittenPixel) {
  // With 200 pixels at 3 bytes each, every row is 600 bytes with no padding. 5000 bytes hold the
  // 54-byte header and 8 whole rows, which are the bottom 8 rows, y 149..142.
  QImage orange(200, 150, QImage::Format_RGB32);
  orange.fill(qRgb(255, 165, 0));
  const QByteArray whole = Encode(orange, "bmp");
  ASSERT_EQ(whole.mid(28, 2), QByteArray("\x18\x00", 2));  // 24 bits a pixel, bottom row first
  const QByteArray cut = whole.left(5000);  // 54 header bytes and 8 whole rows of 600
  const unsigned char kPattern = 0x5A;

  struct Case {
    const char* what;
    QByteArray bytes;
    QImage destination;
  } cases[] = {
      {"24-bit, cut", cut, QImage(200, 150, QImage::Format_RGB32)},
      {"24-bit, cut, another destination", cut, QImage(7, 7, QImage::Format_ARGB32)},
      {"RLE8, cut", CutRle8Bitmap(), QImage(16, 8, QImage::Format_Indexed8)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every byte is set to the pattern 0x5A, so any pixel byte that ReadBitmapInto leaves
    // unwritten is counted afterwards, whatever size or format the destination had at first.
    c.destination.fill(0);
    std::memset(c.destination.bits(), kPattern,
                static_cast<std::size_t>(c.destination.sizeInBytes()));
    QBuffer buffer(&c.bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ReadBitmapInto(&buffer, c.destination));
    EXPECT_EQ(PatternBytes(c.destination, kPattern), 0);
  }

  // Through the loader: the rows the file holds are the picture's bottom rows.
  const ImageLoadResult r = LoadGraphicFromFile(WriteBytes("cut.bmp", cut));
  ASSERT_TRUE(r.Ok()) << r.Message;
  ASSERT_EQ(r.Image.size(), QSize(200, 150));
  EXPECT_EQ(r.Image.pixel(100, 149) & 0xFFFFFF, 0xFFA500u);
  EXPECT_EQ(r.Image.pixel(100, 142) & 0xFFFFFF, 0xFFA500u);
  EXPECT_EQ(r.Image.pixel(100, 141) & 0xFFFFFF, 0u);
  EXPECT_EQ(r.Image.pixel(0, 0) & 0xFFFFFF, 0u);

  const ImageLoadResult rle = LoadGraphicFromFile(WriteBytes("cut_rle.bmp", CutRle8Bitmap()));
  ASSERT_TRUE(rle.Ok()) << rle.Message;
  // The y coordinates count from the top: y 7 is the first row of the data (green), and y 6 is the
  // second, with black at x 0..3 where the skip was and red from x 4.
  EXPECT_EQ(rle.Image.pixel(5, 7) & 0xFFFFFF, 0x00FF00u);  // the bottom row
  EXPECT_EQ(rle.Image.pixel(2, 6) & 0xFFFFFF, 0u);         // skipped: colour 0
  EXPECT_EQ(rle.Image.pixel(9, 6) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(rle.Image.pixel(9, 0) & 0xFFFFFF, 0u);  // never reached
}

// Pictures above Qt's default limit of 128 MiB load; one above the loaders'
// bound says it is too large, not that the file is damaged.
TEST_F(ImageLoaderTest, LargePicturesLoadOrSayTheyAreTooLarge) {
  // 8000 × 6000 × 4 bytes is 192,000,000 bytes, about 183 MiB, which is above the 128 MiB Qt
  // allows by default. Quality 50 keeps the file small, and photo and r are reset so that only one
  // large image is held at a time.
  QImage photo(8000, 6000, QImage::Format_RGB32);  // 183 MiB decoded
  photo.fill(qRgb(10, 200, 30));
  const std::string jpeg = Path("photo.jpg");
  ASSERT_TRUE(photo.save(QString::fromStdString(jpeg), "JPEG", 50));
  photo = QImage();
  ImageLoadResult r = LoadGraphicFromFile(jpeg);
  ASSERT_TRUE(r.Ok()) << r.Message;
  EXPECT_EQ(r.Image.size(), QSize(8000, 6000));
  r = ImageLoadResult();

  const std::string png = WriteBytes("probe.png", Encode(Probe(), "png"));
  const std::string bmp = WriteBytes("probe.bmp", Encode(Probe(), "bmp"));
  const std::string tif = Path("probe.tif");
  WriteTiff(tif, Probe(), COMPRESSION_NONE);
  // 4 × 3 pixels at 4 bytes each is 48 bytes, so a limit of 47 is refused in every format with
  // kImageTooLarge, while 48 loads.
  const std::uint64_t justBelow = 4 * 3 * 4 - 1;
  ExpectFailed(LoadGraphicFromFile(png, nullptr, justBelow), kImageTooLarge);
  ExpectFailed(LoadGraphicFromFile(bmp, nullptr, justBelow), kImageTooLarge);
  ExpectFailed(LoadTiffAsBitmap(tif, justBelow), kImageTooLarge);
  // An icon whose entry is a PNG: the PNG's header tells its size.
  const QByteArray pngBytes = Encode(Probe(), "png");
  // The header is reserved 0, type 1 and count 1. The entry is 4 × 3 with no colours, planes 1, 32
  // bits per pixel, the PNG's size and offset 22, and the PNG data follows directly.
  QByteArray ico;
  for (int v : {0, 1, 1}) Put16(ico, v);
  ico.append("\x04\x03\x00\x00", 4);
  Put16(ico, 1);
  Put16(ico, 32);
  Put32(ico, static_cast<std::uint32_t>(pngBytes.size()));
  Put32(ico, 22);
  const std::string icon = WriteBytes("probe.ico", ico + pngBytes);
  int index = -1;
  ExpectFailed(LoadIconAsBitmap(icon, index, justBelow), kImageTooLarge);
  index = -1;
  EXPECT_TRUE(LoadIconAsBitmap(icon, index, justBelow + 1).Ok());
  EXPECT_TRUE(LoadGraphicFromFile(png, nullptr, justBelow + 1).Ok());
  EXPECT_TRUE(LoadGraphicFromFile(bmp, nullptr, justBelow + 1).Ok());
  // The default limit must be at least 256 MiB, which leaves room for the 183 MiB photo above.
  EXPECT_GE(PictureByteLimit(), std::uint64_t{256} << 20);
}
