// Image loading: turns an image file into a QImage for a side's picture.
// Bitmaps, PNG, GIF and JPEG are chosen by the file's signature, TIFF is read
// through libtiff, icons by a directory parser of our own. Nothing here needs a
// display; the loaders may run on any thread.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The code a failed image load leaves for the caller (the Windows "bad format").
inline constexpr int kImageLoadError = 11;
// The code of a valid picture that needs more memory than a picture may take
// (the Windows "not enough memory").
inline constexpr int kImageTooLarge = 8;

// The most memory one decoded picture may take: a quarter of the machine's
// physical memory (two sides, and the copies drawing them needs), at least
// 256 MiB. Qt's own allocation limit is raised to it at the first load.
std::uint64_t PictureByteLimit();

// The graphic class a file's first bytes name.
enum class GraphicClass : std::uint8_t { None, Bitmap, Png, Gif, Jpeg };

// The result of one load. A load that produced no pixels is a failure: the
// image is null and Error is kImageLoadError, or kImageTooLarge for a picture
// larger than the bound.
struct ImageLoadResult {
  QImage Image;
  int Frames = 1;  // frames (pages) the file holds; the image is the first
  int Error = 0;
  std::string Message;  // why the load failed; empty on success
  bool Ok() const { return Error == 0; }
};

// The key of the image text that carries a multi-frame file's frame count, so
// that the count stays with its picture.
inline constexpr char kImageFramesKey[] = "Frames";

// The frame count a loaded picture carries (1 when it has no count).
int ImageFrameCount(const QImage& image);

// The class named by the first count bytes of a file: "BM" a bitmap, the
// eight-byte PNG signature, "GIF", or FF D8 (JPEG); None for anything else.
GraphicClass GraphicClassOfSignature(const unsigned char* head, std::size_t count);

// Every loader takes the bound maxBytes for the decoded picture (4 bytes a
// pixel); a picture above it fails with kImageTooLarge before its pixels are
// decoded.

// Loads a bitmap, PNG, GIF or JPEG image, the reader chosen by the signature
// (never by the name). detected, when given, receives the class that was chosen.
ImageLoadResult LoadGraphicFromFile(const std::string& fileName, GraphicClass* detected = nullptr,
                                    std::uint64_t maxBytes = PictureByteLimit());

// Reads a bitmap ("BM" file) from device into image, which may hold anything
// before: what the file does not hold (the rows past a cut, the pixels a
// run-length coded bitmap skips) is 0, that is black or the first colour of
// the palette. False when no bitmap could be read.
bool ReadBitmapInto(QIODevice* device, QImage& image);

// Loads a TIFF image through libtiff as a 32-bit image (premultiplied ARGB).
ImageLoadResult LoadTiffAsBitmap(const std::string& fileName,
                                 std::uint64_t maxBytes = PictureByteLimit());

// Windows metafiles (WMF, EMF), played by our own player into a white picture
// of the metafile's size (RGB32). A malformed file fails with kImageLoadError.
// Text is drawn only when a QGuiApplication exists.
ImageLoadResult LoadMetafileAsBitmap(const std::string& fileName,
                                     std::uint64_t maxBytes = PictureByteLimit());

// Loads one icon of an icon file. index selects it: below -1 the last icon
// 32 pixels wide (else the last icon), -1 the last icon, 0.. that icon. On
// return index holds the file's number of icons - 1 (-1 when the file holds no
// valid icon directory).
ImageLoadResult LoadIconAsBitmap(const std::string& fileName, int& index,
                                 std::uint64_t maxBytes = PictureByteLimit());

// The one-icon file for the icon that index selects (rules as above) out of the
// bytes of an icon file: a 6-byte header with count 1, the chosen 16-byte entry
// with its image offset 22, then the entry's image data. Empty when the
// directory is malformed, an entry points outside the file, or index is at or
// beyond the count. iconCount receives the directory's count (0 when invalid).
std::optional<QByteArray> BuildSingleIconFile(const QByteArray& file, int index, int& iconCount);
