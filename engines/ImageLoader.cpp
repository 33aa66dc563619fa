/*
 * Loads picture files into QImage results that carry an error code and message on failure. BMP,
 * PNG, GIF and JPEG are recognised by their leading bytes and then decoded by Qt with that format
 * forced. TIFF goes through libtiff with its messages dropped and its allocations bounded, a
 * metafile is read whole and handed to PlayMetafile, and an icon file is cut down to one chosen
 * entry before Qt decodes it. One size bound, taken from Qt's allocation limit, caps TIFF decoding
 * and metafile reads. A frame count above one is stored as image text, so ImageFrameCount can read
 * it back.
 */
#include "engines/ImageLoader.h"

#include <tiffio.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>

#include "engines/MetafilePlayer.h"

namespace {

ImageLoadResult Failure(std::string message) {
  // Every failure carries kImageLoadError; only the message tells the cases apart.
  ImageLoadResult r;
  r.Error = kImageLoadError;
  r.Message = std::move(message);
  return r;
}

// A reader that uses exactly the named format: the signature has decided, so
// Qt must not guess again from the content or the name.
QImage ReadAs(QIODevice* device, const char* format, int& frames) {
  QImageReader reader(device, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  // An image count of zero or less still yields one frame.
  frames = std::max(reader.imageCount(), 1);
  return reader.read();
}

void SetFrames(ImageLoadResult& r, int frames) {
  r.Frames = std::max(frames, 1);
  // Only multi-frame images get the text key; ImageFrameCount reads its absence as 1.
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
  // Signatures are tested only when count covers their length, so a one-byte file always gives
  // None.
  if (count >= 2 && head[0] == 'B' && head[1] == 'M') return GraphicClass::Bitmap;
  if (count >= 8 && std::memcmp(head, kPng, 8) == 0) return GraphicClass::Png;
  if (count >= 3 && std::memcmp(head, "GIF", 3) == 0) return GraphicClass::Gif;
  if (count >= 2 && head[0] == 0xFF && head[1] == 0xD8) return GraphicClass::Jpeg;
  return GraphicClass::None;
}

ImageLoadResult LoadGraphicFromFile(const std::string& fileName, GraphicClass* detected) {
  if (detected) *detected = GraphicClass::None;
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return Failure("Unable to open file " + Quoted(fileName));
  // Zero-filled so that bytes a short file does not supply stay defined; a failed read (-1) is
  // passed on as a count of 0.
  unsigned char head[8] = {};
  const qint64 got = file.read(reinterpret_cast<char*>(head), sizeof head);
  const GraphicClass cls =
      GraphicClassOfSignature(head, got > 0 ? static_cast<std::size_t>(got) : 0);
  if (detected) *detected = cls;
  if (cls == GraphicClass::None) return Failure("Unknown image format");
  // Reading the signature moved the position, so decoding must start again from byte 0.
  if (!file.seek(0)) return Failure("Unable to read file " + Quoted(fileName));
  ImageLoadResult r;
  int frames = 1;
  r.Image = ReadAs(&file, QtFormatOf(cls), frames);
  if (r.Image.isNull()) return Failure("Unable to read image " + Quoted(fileName));
  SetFrames(r, frames);
  return r;
}

int ImageFrameCount(const QImage& image) {
  bool ok = false;
  const int frames = image.text(kImageFramesKey).toInt(&ok);
  // Missing or non-numeric text, or a stored value of 1 or less, means one frame.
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
    // Null removes the process-wide handlers; call_once makes this happen once per process, even
    // with concurrent callers.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

// The largest decoded image accepted, the same bound Qt's own readers apply.
std::uint64_t MaxImageBytes() {
  // The Qt limit is in megabytes and 0 disables it; the result never exceeds INT_MAX, so a limit
  // of 256 gives 268435456 bytes.
  const int mb = QImageReader::allocationLimit();
  const std::uint64_t intBound = static_cast<std::uint64_t>(INT_MAX);
  if (mb <= 0) return intBound;
  return std::min<std::uint64_t>(static_cast<std::uint64_t>(mb) * 1024 * 1024, intBound);
}

// TiffPtr closes the handle on every return path of the loader.
struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

struct TiffOptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

TiffPtr OpenTiff(const std::string& fileName) {
  SilenceLibtiffOnce();
  std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> opts(TIFFOpenOptionsAlloc());
  // A failed options allocation returns null, which the caller reports as a failure to open.
  if (!opts) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), DropTiffMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), DropTiffMessage, nullptr);
  // A hostile strip or tile size must not make libtiff itself allocate without bound.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), static_cast<tmsize_t>(MaxImageBytes()));
  // The handlers set on the options catch messages for this handle only; a failed open yields an
  // empty TiffPtr.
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

ImageLoadResult LoadTiffAsBitmap(const std::string& fileName) {
  TiffPtr tif = OpenTiff(fileName);
  if (!tif) return Failure("Unable to open file " + Quoted(fileName));
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0)
    return Failure("Unable to read file " + Quoted(fileName));
  const std::uint64_t bytes = std::uint64_t{width} * height * 4;  // cannot wrap in 64 bits
  // The bound is checked before QImage allocates: a 10000 x 10000 image needs 400000000 bytes and
  // fails against a 256 MB limit.
  if (bytes > MaxImageBytes()) return Failure("Unable to create TBitmap buffer");
  ImageLoadResult r;
  r.Image = QImage(static_cast<int>(width), static_cast<int>(height),
                   QImage::Format_ARGB32_Premultiplied);
  // libtiff writes width*height packed words into one contiguous buffer, so the rows must carry no
  // padding.
  if (r.Image.isNull() || r.Image.bytesPerLine() != static_cast<qsizetype>(width) * 4)
    return Failure("Unable to create TBitmap buffer");
  auto* raster = reinterpret_cast<std::uint32_t*>(r.Image.bits());
  // ORIENTATION_TOPLEFT puts the first row at the top; the final 1 makes libtiff stop at the first
  // error.
  if (TIFFReadRGBAImageOriented(tif.get(), width, height, raster, ORIENTATION_TOPLEFT, 1) != 1)
    return Failure("Unable to read file " + Quoted(fileName));
  AbgrToArgb(r.Image);
  // Each TIFF directory counts as one frame.
  SetFrames(r, static_cast<int>(TIFFNumberOfDirectories(tif.get())));
  return r;
}

ImageLoadResult LoadMetafileAsBitmap(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return Failure("Unable to open file " + Quoted(fileName));
  // A metafile is never larger than the picture bound allows to be read at once.
  if (static_cast<std::uint64_t>(file.size()) > MaxImageBytes())
    return Failure("Unable to load metafile " + Quoted(fileName));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return Failure("Unable to read file " + Quoted(fileName));
  MetafilePlayResult played = PlayMetafile(bytes, MaxImageBytes());
  if (!played.Ok()) return Failure(played.Message + " in " + Quoted(fileName));
  ImageLoadResult r;
  r.Image = std::move(played.Image);
  return r;
}

// ---- Icons ------------------------------------------------------------------

namespace {

constexpr int kIconHeader = 6;
constexpr int kIconEntry = 16;

// Little-endian reads; every caller first checks that the bytes read lie inside the array.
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
  // An index past the count selects nothing and a non-negative one is taken as it is; -1 takes the
  // last entry, and below -1 the last entry whose first byte is 32, else the last. With first
  // bytes 16, 32, 48, index -2 gives 1.
  if (index >= count) return -1;
  if (index >= 0) return index;
  if (index < -1) {
    for (int i = count - 1; i >= 0; --i)
      if (static_cast<unsigned char>(file[kIconHeader + i * kIconEntry]) == 32) return i;
  }
  return count - 1;
}

}  // namespace

std::optional<QByteArray> BuildSingleIconFile(const QByteArray& file, int index, int& iconCount) {
  iconCount = 0;
  const qsizetype size = file.size();
  if (size < kIconHeader) return std::nullopt;
  const int type = U16(file, 2);
  const int count = U16(file, 4);
  // The reserved word must be 0, the type 1 or 2, and at least one entry must be present.
  if (U16(file, 0) != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;
  // The whole directory must fit in the file before any entry is read.
  if (kIconHeader + static_cast<qsizetype>(count) * kIconEntry > size) return std::nullopt;
  iconCount = count;
  const int chosen = ChooseIconEntry(file, count, index);
  if (chosen < 0) return std::nullopt;
  const qsizetype entryAt = kIconHeader + static_cast<qsizetype>(chosen) * kIconEntry;
  const std::uint64_t dataSize = U32(file, entryAt + 8);
  const std::uint64_t dataAt = U32(file, entryAt + 12);
  // Both values are widened to 64 bits, so their sum cannot wrap.
  if (dataSize == 0 || dataAt + dataSize > static_cast<std::uint64_t>(size)) return std::nullopt;

  // The new file holds the header with count 1, the chosen entry, and that entry's data directly
  // after it, at offset 22 (6 + 16).
  QByteArray one = file.left(kIconHeader);
  one[4] = 1;  // count 1
  one[5] = 0;
  one.append(file.mid(entryAt, kIconEntry));
  PutU32(one, kIconHeader + 12, kIconHeader + kIconEntry);
  one.append(file.mid(static_cast<qsizetype>(dataAt), static_cast<qsizetype>(dataSize)));
  return one;
}

ImageLoadResult LoadIconAsBitmap(const std::string& fileName, int& index) {
  const int wanted = index;
  index = -1;
  QFile f(QString::fromStdString(fileName));
  if (!f.open(QIODevice::ReadOnly)) return Failure("Unable to open file " + Quoted(fileName));
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return Failure("Unable to read file " + Quoted(fileName));
  int count = 0;
  std::optional<QByteArray> one = BuildSingleIconFile(bytes, wanted, count);
  // index reports the last entry number whether or not an icon was built, and stays -1 when the
  // header is unusable.
  index = count - 1;
  if (!one) return Failure("No icon found in " + Quoted(fileName));
  QBuffer buffer(&*one);
  if (!buffer.open(QIODevice::ReadOnly)) return Failure("No icon found in " + Quoted(fileName));
  ImageLoadResult r;
  int frames = 1;  // one icon of the file: a single frame
  r.Image = ReadAs(&buffer, "ico", frames);
  if (r.Image.isNull()) return Failure("Unable to read icon " + Quoted(fileName));
  // Forcing the premultiplied format gives every icon the same pixel layout that TIFF results
  // have.
  r.Image = r.Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return r;
}
