#include "engines/pictures/ImageLoader.h"

#include <tiffio.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "engines/pictures/MetafilePlayer.h"

namespace {

constexpr std::uint64_t kMinPictureBytes = std::uint64_t{256} << 20;

ImageLoadResult Failure(std::string message, int code = kImageLoadError) {
  ImageLoadResult r;
  r.Error = code;
  r.Message = std::move(message);
  return r;
}

ImageLoadResult TooLarge(QSize size) {
  return Failure("Picture too large: " + std::to_string(size.width()) + " x " +
                     std::to_string(size.height()) + " pixels",
                 kImageTooLarge);
}

bool Fits(QSize size, std::uint64_t maxBytes) {
  const auto w = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(size.width())));
  const auto h = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(size.height())));
  return w * h * 4 <= maxBytes;  // two 31-bit factors: no wrap in 64 bits
}

// Qt refuses pictures above 128 MiB by default: a phone photo would be
// reported as damaged. The loaders' own bound decides instead.
void RaiseQtLimitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::uint64_t mib = (PictureByteLimit() >> 20) + 1;
    QImageReader::setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(mib, INT_MAX)));
  });
}

QImageReader* Exactly(QImageReader& reader) {
  // The signature has decided: Qt must not guess again from the content or the name.
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  return &reader;
}

// Reads the first image of device with the named format; a picture whose
// header names a size above maxBytes is refused before it is decoded.
ImageLoadResult ReadAs(QIODevice* device, const char* format, std::uint64_t maxBytes) {
  QImageReader reader(device, format);
  Exactly(reader);
  const QSize size = reader.size();
  if (size.isValid() && !Fits(size, maxBytes)) return TooLarge(size);
  ImageLoadResult r;
  r.Frames = std::max(reader.imageCount(), 1);
  r.Image = reader.read();
  if (r.Image.isNull()) return Failure("Unable to read image");
  return r;
}

ImageLoadResult ReadBitmap(QIODevice* device, std::uint64_t maxBytes) {
  QImageReader header(device, "bmp");
  const QSize size = Exactly(header)->size();
  if (size.isValid() && !Fits(size, maxBytes)) return TooLarge(size);
  ImageLoadResult r;
  if (!device->seek(0) || !ReadBitmapInto(device, r.Image)) return Failure("Unable to read image");
  return r;
}

void SetFrames(ImageLoadResult& r, int frames) {
  r.Frames = std::max(frames, 1);
  if (r.Frames > 1) r.Image.setText(kImageFramesKey, QString::number(r.Frames));
}

const char* QtFormatOf(GraphicClass c) {
  switch (c) {
    case GraphicClass::Bitmap:
      return "bmp";
    case GraphicClass::Png:
      return "png";
    case GraphicClass::Gif:
      return "gif";
    case GraphicClass::Jpeg:
      return "jpeg";
    case GraphicClass::None:
      break;
  }
  return nullptr;
}

std::string Quoted(const std::string& fileName) { return "'" + fileName + "'"; }

}  // namespace

GraphicClass GraphicClassOfSignature(const unsigned char* head, std::size_t count) {
  static const unsigned char kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (count >= 2 && head[0] == 'B' && head[1] == 'M') return GraphicClass::Bitmap;
  if (count >= 8 && std::memcmp(head, kPng, 8) == 0) return GraphicClass::Png;
  if (count >= 3 && std::memcmp(head, "GIF", 3) == 0) return GraphicClass::Gif;
  if (count >= 2 && head[0] == 0xFF && head[1] == 0xD8) return GraphicClass::Jpeg;
  return GraphicClass::None;
}

std::uint64_t PictureByteLimit() {
  static const std::uint64_t limit = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t physical =
        pages > 0 && pageSize > 0
            ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
            : 0;
    return std::max(physical / 4, kMinPictureBytes);
  }();
  return limit;
}

namespace {

// A picture on zeroed memory. calloc leaves the fresh pages of a large block
// untouched, so a header that promises far more than its file holds costs no
// memory beyond what the file fills.
QImage ZeroedImage(QSize size, QImage::Format format) {
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  const qsizetype perLine = (static_cast<qsizetype>(size.width()) * depth + 31) / 32 * 4;
  void* bits = std::calloc(static_cast<std::size_t>(perLine) * size.height(), 1);
  if (!bits) return {};
  return QImage(static_cast<uchar*>(bits), size.width(), size.height(), perLine, format, std::free,
                bits);
}

}  // namespace

// Qt's bitmap reader stops where the file ends and leaves what it did not
// reach as the memory held it. It reads into the image it is given when size
// and format match, so it is given one that is all zero; should it make an
// image of its own after all (the header named another format), that one is
// cleared and read again.
bool ReadBitmapInto(QIODevice* device, QImage& image) {
  RaiseQtLimitOnce();
  const qint64 start = device->pos();
  for (int pass = 0; pass < 2; ++pass) {
    if (!device->seek(start)) return false;
    QImageReader reader(device, "bmp");
    Exactly(reader);
    bool cleared = false;
    if (pass == 0) {
      QSize size = reader.size();
      size.setHeight(std::abs(size.height()));  // a negative height: top row first
      const QImage::Format format = reader.imageFormat();
      if (size.isEmpty() || format == QImage::Format_Invalid) return false;
      if (image.size() != size || image.format() != format) {
        image = ZeroedImage(size, format);
        if (image.isNull()) return false;
        cleared = true;
      }
    }
    if (!cleared) std::memset(image.bits(), 0, static_cast<std::size_t>(image.sizeInBytes()));
    const uchar* zeroed = image.constBits();
    if (!reader.read(&image)) return false;
    if (image.constBits() == zeroed) return true;
  }
  return false;
}

ImageLoadResult LoadGraphicFromFile(const std::string& fileName, GraphicClass* detected,
                                    std::uint64_t maxBytes) {
  RaiseQtLimitOnce();
  if (detected) *detected = GraphicClass::None;
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return Failure("Unable to open file " + Quoted(fileName));
  unsigned char head[8] = {};
  const qint64 got = file.read(reinterpret_cast<char*>(head), sizeof head);
  const GraphicClass cls =
      GraphicClassOfSignature(head, got > 0 ? static_cast<std::size_t>(got) : 0);
  if (detected) *detected = cls;
  if (cls == GraphicClass::None) return Failure("Unknown image format");
  if (!file.seek(0)) return Failure("Unable to read file " + Quoted(fileName));
  ImageLoadResult r = cls == GraphicClass::Bitmap ? ReadBitmap(&file, maxBytes)
                                                  : ReadAs(&file, QtFormatOf(cls), maxBytes);
  if (!r.Ok()) {
    r.Message += " " + Quoted(fileName);
    return r;
  }
  SetFrames(r, r.Frames);
  return r;
}

int ImageFrameCount(const QImage& image) {
  bool ok = false;
  const int frames = image.text(kImageFramesKey).toInt(&ok);
  return ok && frames > 1 ? frames : 1;
}

// ---- TIFF -------------------------------------------------------------------

namespace {

// libtiff reports through handlers; the caller only needs to know that the load
// failed, so nothing goes to stderr.
int DropTiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void SilenceLibtiffOnce() {
  static std::once_flag once;
  // Messages raised before a TIFF handle exists (a failing open) reach only
  // the process-wide handlers.
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

struct TiffOptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

TiffPtr OpenTiff(const std::string& fileName, std::uint64_t maxBytes) {
  SilenceLibtiffOnce();
  std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> opts(TIFFOpenOptionsAlloc());
  if (!opts) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), DropTiffMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), DropTiffMessage, nullptr);
  // A hostile strip or tile size must not make libtiff itself allocate without bound.
  // Its directory and tag reads need a little even under a tiny bound.
  const std::uint64_t single = std::max<std::uint64_t>(maxBytes, 1 << 20);
  TIFFOpenOptionsSetMaxSingleMemAlloc(
      opts.get(), static_cast<tmsize_t>(std::min<std::uint64_t>(single, PTRDIFF_MAX)));
  return TiffPtr(TIFFOpenExt(fileName.c_str(), "r", opts.get()));
}

// libtiff packs a pixel as A<<24 | B<<16 | G<<8 | R (associated alpha); QImage
// wants A<<24 | R<<16 | G<<8 | B. Done on values, so the byte order of the
// machine does not matter.
void AbgrToArgb(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t p = row[x];
      row[x] = qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p));
    }
  }
}

}  // namespace

ImageLoadResult LoadTiffAsBitmap(const std::string& fileName, std::uint64_t maxBytes) {
  TiffPtr tif = OpenTiff(fileName, maxBytes);
  if (!tif) return Failure("Unable to open file " + Quoted(fileName));
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0)
    return Failure("Unable to read file " + Quoted(fileName));
  const std::uint64_t bytes = std::uint64_t{width} * height * 4;  // cannot wrap in 64 bits
  if (bytes > maxBytes || width > INT_MAX || height > INT_MAX)
    return Failure("Unable to create TBitmap buffer", kImageTooLarge);
  ImageLoadResult r;
  r.Image = QImage(static_cast<int>(width), static_cast<int>(height),
                   QImage::Format_ARGB32_Premultiplied);
  if (r.Image.isNull()) return Failure("Unable to create TBitmap buffer", kImageTooLarge);
  if (r.Image.bytesPerLine() != static_cast<qsizetype>(width) * 4)
    return Failure("Unable to create TBitmap buffer");
  auto* raster = reinterpret_cast<std::uint32_t*>(r.Image.bits());
  if (TIFFReadRGBAImageOriented(tif.get(), width, height, raster, ORIENTATION_TOPLEFT, 1) != 1)
    return Failure("Unable to read file " + Quoted(fileName));
  AbgrToArgb(r.Image);
  SetFrames(r, static_cast<int>(TIFFNumberOfDirectories(tif.get())));
  return r;
}

ImageLoadResult LoadMetafileAsBitmap(const std::string& fileName, std::uint64_t maxBytes) {
  RaiseQtLimitOnce();  // bitmaps inside may be PNG or JPEG
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return Failure("Unable to open file " + Quoted(fileName));
  // A metafile is never larger than the picture bound allows to be read at once.
  if (static_cast<std::uint64_t>(file.size()) > maxBytes)
    return Failure("Unable to load metafile " + Quoted(fileName), kImageTooLarge);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return Failure("Unable to read file " + Quoted(fileName));
  MetafilePlayResult played = PlayMetafile(bytes, maxBytes);
  if (!played.Ok())
    return Failure(played.Message + " in " + Quoted(fileName),
                   played.TooLarge ? kImageTooLarge : kImageLoadError);
  ImageLoadResult r;
  r.Image = std::move(played.Image);
  return r;
}

// ---- Icons ------------------------------------------------------------------

namespace {

constexpr int kIconHeader = 6;
constexpr int kIconEntry = 16;

std::uint16_t U16(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

void PutU32(QByteArray& b, qsizetype at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The entry that index selects among count entries, or -1 for none.
int ChooseIconEntry(const QByteArray& file, int count, int index) {
  if (index >= count) return -1;
  if (index >= 0) return index;
  if (index < -1) {
    for (int i = count - 1; i >= 0; --i)
      if (static_cast<unsigned char>(file[kIconHeader + i * kIconEntry]) == 32) return i;
  }
  return count - 1;
}

// The size in the header of a PNG icon of a one-icon file (invalid when the
// icon is no PNG).
QSize PngIconSize(const QByteArray& one) {
  constexpr qsizetype at = kIconHeader + kIconEntry;
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  if (one.size() < at + 24 || one.mid(at, 8) != QByteArray(kPng, 8) ||
      one.mid(at + 12, 4) != "IHDR")
    return {};
  auto be32 = [&](qsizetype i) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(one[i + k]);
    return static_cast<int>(std::min<std::uint32_t>(v, INT_MAX));
  };
  return QSize(be32(at + 16), be32(at + 20));
}

}  // namespace

std::optional<QByteArray> BuildSingleIconFile(const QByteArray& file, int index, int& iconCount) {
  iconCount = 0;
  const qsizetype size = file.size();
  if (size < kIconHeader) return std::nullopt;
  const int type = U16(file, 2);
  const int count = U16(file, 4);
  if (U16(file, 0) != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;
  if (kIconHeader + static_cast<qsizetype>(count) * kIconEntry > size) return std::nullopt;
  iconCount = count;
  const int chosen = ChooseIconEntry(file, count, index);
  if (chosen < 0) return std::nullopt;
  const qsizetype entryAt = kIconHeader + static_cast<qsizetype>(chosen) * kIconEntry;
  const std::uint64_t dataSize = U32(file, entryAt + 8);
  const std::uint64_t dataAt = U32(file, entryAt + 12);
  if (dataSize == 0 || dataAt + dataSize > static_cast<std::uint64_t>(size)) return std::nullopt;

  QByteArray one = file.left(kIconHeader);
  one[4] = 1;  // count 1
  one[5] = 0;
  one.append(file.mid(entryAt, kIconEntry));
  PutU32(one, kIconHeader + 12, kIconHeader + kIconEntry);
  one.append(file.mid(static_cast<qsizetype>(dataAt), static_cast<qsizetype>(dataSize)));
  return one;
}

ImageLoadResult LoadIconAsBitmap(const std::string& fileName, int& index, std::uint64_t maxBytes) {
  RaiseQtLimitOnce();
  const int wanted = index;
  index = -1;
  QFile f(QString::fromStdString(fileName));
  if (!f.open(QIODevice::ReadOnly)) return Failure("Unable to open file " + Quoted(fileName));
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return Failure("Unable to read file " + Quoted(fileName));
  int count = 0;
  std::optional<QByteArray> one = BuildSingleIconFile(bytes, wanted, count);
  index = count - 1;
  if (!one) return Failure("No icon found in " + Quoted(fileName));
  // The icon directory's sizes stop at 256: a PNG icon's own size is in its header.
  const QSize png = PngIconSize(*one);
  if (png.isValid() && !Fits(png, maxBytes)) return TooLarge(png);
  QBuffer buffer(&*one);
  if (!buffer.open(QIODevice::ReadOnly)) return Failure("No icon found in " + Quoted(fileName));
  ImageLoadResult r = ReadAs(&buffer, "ico", maxBytes);
  if (r.Error == kImageTooLarge) return r;
  if (!r.Ok()) return Failure("Unable to read icon " + Quoted(fileName));
  r.Frames = 1;  // one icon of the file: a single frame
  r.Image = r.Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return r;
}
