/*
 * Turns a DIB into a top-row-first RGB32 QImage. ParseHeader reads either a 12-byte core header or
 * an info header of 40 bytes or more, with its masks and colour table, into a DibHeader whose end
 * marks where the table stops. Decode then checks sizes and compression, and either gives JPEG or
 * PNG data to Qt or unpacks the rows through DecodeRows and PixelAt. DecodeDib takes the rows from
 * their own block, while DecodePackedDib takes them from end onward in the same block. Each
 * failure is a result with a null image and a status.
 */
#include "engines/pictures/MetafileDib.h"

#include <QByteArray>
#include <bit>
#include <optional>
#include <vector>

namespace {

// Compression codes as read from offset 16 of an info header; a core header leaves compression at
// kBiRgb.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitFields = 6;

// What the header says, checked against the block that holds it.
struct DibHeader {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: top row first
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t sizeImage = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  std::vector<QRgb> palette;
  std::size_t end = 0;  // where the rows start in a packed DIB
};

DibResult Status(DibStatus s) {
  DibResult r;
  r.Status = s;
  return r;
}

// Reads count entries of entrySize bytes, each stored blue, green, red (a fourth byte, if present,
// is skipped), and sets end just past them. More than 65536 entries, or entries reaching beyond
// info, fail. For example, 16 four-byte entries at 40 give end 104.
bool ReadPalette(MfBytes info, std::size_t at, std::uint64_t count, int entrySize, DibHeader& h) {
  const std::uint64_t bytes = count * static_cast<std::uint64_t>(entrySize);
  if (count > 65536 || !info.Has(at, static_cast<std::size_t>(bytes))) return false;
  h.palette.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t e = at + static_cast<std::size_t>(i) * entrySize;
    h.palette.push_back(qRgb(info.U8(e + 2), info.U8(e + 1), info.U8(e)));
  }
  h.end = at + static_cast<std::size_t>(bytes);
  return true;
}

bool ParseCoreHeader(MfBytes info, DibHeader& h) {
  if (!info.Has(0, 12)) return false;
  h.width = info.U16(4);
  h.height = info.U16(6);
  h.bitCount = info.U16(10);
  // Core headers carry no colour count. Up to 8 bits the table is full, so 4 bits means 16
  // three-byte entries and rows at 60; above 8 bits there is no table.
  const std::uint64_t count = h.bitCount <= 8 ? (1u << h.bitCount) : 0;
  return ReadPalette(info, 12, count, 3, h);
}

// headerSize must be at least 40 and lie wholly inside info. With bit fields, a 40-byte header has
// its masks at 40..51 and its table at 52, while a header of 52 bytes or more keeps its masks at
// 40 and its table at headerSize.
bool ParseInfoHeader(MfBytes info, std::uint32_t headerSize, DibHeader& h) {
  if (headerSize < 40 || !info.Has(0, headerSize)) return false;
  h.width = info.I32(4);
  h.height = info.I32(8);
  h.bitCount = info.U16(14);
  h.compression = info.U32(16);
  h.sizeImage = info.U32(20);
  std::size_t tableAt = headerSize;
  if (h.compression == kBiBitFields || h.compression == kBiAlphaBitFields) {
    // A plain info header is followed by the three masks; later headers hold them.
    const std::size_t maskAt = headerSize >= 52 ? 40 : headerSize;
    if (!info.Has(maskAt, 12)) return false;
    for (int i = 0; i < 3; ++i) h.masks[i] = info.U32(maskAt + 4 * i);
    if (headerSize < 52) tableAt += 12;
  }
  // The colour count at offset 32: zero means a full table for 1 to 8 bits and no table above 8
  // bits.
  std::uint64_t count = info.U32(32);
  if (count == 0 && h.bitCount >= 1 && h.bitCount <= 8) count = 1u << h.bitCount;
  return ReadPalette(info, tableAt, count, 4, h);
}

// Scales the field of mask in pixel to 0..255. For mask 0x7C00, shift is 10 and max is 31, so
// field 16 gives 16*255/31 = 131 and field 31 gives 255; an empty mask gives 0.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint64_t max = (std::uint64_t{mask} >> shift);
  return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

QRgb Indexed(const DibHeader& h, std::uint32_t index) {
  return index < h.palette.size() ? h.palette[index] : qRgb(0, 0, 0);
}

// 1- and 4-bit pixels take the high bits of a byte first, so x=9 at 1 bit is byte 1, shift 6.
// 24-bit pixels are blue, green, red, and 16- and 32-bit pixels are little-endian words split by
// the masks. Any other bit count is read as 32, but Decode lets only 1, 4, 8, 16, 24 and 32
// through.
QRgb PixelAt(const DibHeader& h, const unsigned char* row, std::int64_t x) {
  switch (h.bitCount) {
    case 1:
      return Indexed(h, (row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
      return Indexed(h, (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F);
    case 8:
      return Indexed(h, row[x]);
    case 16: {
      const std::uint32_t p = row[2 * x] | row[2 * x + 1] << 8;
      return qRgb(Channel(p, h.masks[0]), Channel(p, h.masks[1]), Channel(p, h.masks[2]));
    }
    case 24:
      return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: {
      const unsigned char* q = row + 4 * x;
      const std::uint32_t p =
          q[0] | q[1] << 8 | q[2] << 16 | static_cast<std::uint32_t>(q[3]) << 24;
      return qRgb(Channel(p, h.masks[0]), Channel(p, h.masks[1]), Channel(p, h.masks[2]));
    }
  }
}

DibResult DecodeRows(const DibHeader& h, MfBytes bits) {
  const std::int64_t rows = h.height < 0 ? -h.height : h.height;
  // Rows are padded to 4 bytes: width 3 at 24 bits is 72 bits, and (72+31)/32*4 gives 12 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
  // All rows must lie in bits before any of them is read.
  if (stride * static_cast<std::uint64_t>(rows) > bits.Size()) return Status(DibStatus::Malformed);
  DibResult r;
  r.Image = QImage(static_cast<int>(h.width), static_cast<int>(rows), QImage::Format_RGB32);
  if (r.Image.isNull()) return Status(DibStatus::Malformed);
  for (std::int64_t y = 0; y < rows; ++y) {
    // Output row y takes file line y when height is negative and line rows-1-y otherwise, so Image
    // is top row first either way; BottomUp keeps the file order for source coordinates.
    const std::int64_t line = h.height < 0 ? y : rows - 1 - y;
    const unsigned char* row = bits.Data() + static_cast<std::size_t>(line) * stride;
    auto* out = reinterpret_cast<QRgb*>(r.Image.scanLine(static_cast<int>(y)));
    for (std::int64_t x = 0; x < h.width; ++x) out[x] = PixelAt(h, row, x);
  }
  r.Status = DibStatus::Ok;
  r.BottomUp = h.height > 0;
  return r;
}

// Without bit fields, 16-bit pixels are 5-5-5 and 32-bit pixels 8-8-8 in their low three bytes.
void DefaultMasks(DibHeader& h) {
  if (h.compression != kBiRgb) return;
  if (h.bitCount == 16) {
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x03E0;
    h.masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    h.masks[0] = 0xFF0000;
    h.masks[1] = 0x00FF00;
    h.masks[2] = 0x0000FF;
  }
}

std::optional<DibHeader> ParseHeader(MfBytes info) {
  DibHeader h;
  const std::uint32_t headerSize = info.U32(0);
  const bool ok =
      headerSize == 12 ? ParseCoreHeader(info, h) : ParseInfoHeader(info, headerSize, h);
  if (!ok) return std::nullopt;
  return h;
}

// Works on a copy so DefaultMasks can fill in masks. Width and rows must be positive and
// width*rows*4 must not exceed maxImageBytes; 1000×1000 needs 4,000,000. JPEG and PNG data is the
// first sizeImage bytes of bits, and Unsupported is returned when Qt cannot read it. Run-length
// data is Unsupported and any code other than RGB or bit fields is Malformed; bit fields need 16
// or 32 bits, and 8 bits or fewer need a palette.
DibResult Decode(const DibHeader& header, MfBytes bits, std::uint64_t maxImageBytes) {
  DibHeader h = header;
  const std::int64_t rows = h.height < 0 ? -h.height : h.height;
  if (h.width <= 0 || rows <= 0) return Status(DibStatus::Malformed);
  if (static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(rows) * 4 > maxImageBytes)
    return Status(DibStatus::Malformed);
  if (h.compression == kBiJpeg || h.compression == kBiPng) {
    if (h.sizeImage == 0 || h.sizeImage > bits.Size()) return Status(DibStatus::Malformed);
    DibResult r;
    r.Image = QImage::fromData(bits.Data(), static_cast<int>(h.sizeImage),
                               h.compression == kBiPng ? "png" : "jpeg");
    if (r.Image.isNull()) return Status(DibStatus::Unsupported);
    r.Image = r.Image.convertToFormat(QImage::Format_RGB32);
    r.Status = DibStatus::Ok;
    return r;
  }
  if (h.compression == kBiRle8 || h.compression == kBiRle4) return Status(DibStatus::Unsupported);
  const bool fields = h.compression == kBiBitFields || h.compression == kBiAlphaBitFields;
  if (h.compression != kBiRgb && !fields) return Status(DibStatus::Malformed);
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (fields) return Status(DibStatus::Malformed);
      break;
    case 16:
    case 32:
      break;
    default:
      return Status(DibStatus::Malformed);
  }
  if (h.bitCount <= 8 && h.palette.empty()) return Status(DibStatus::Malformed);
  DefaultMasks(h);
  return DecodeRows(h, bits);
}

}  // namespace

DibResult DecodeDib(MfBytes info, MfBytes bits, std::uint64_t maxImageBytes) {
  const std::optional<DibHeader> h = ParseHeader(info);
  if (!h) return Status(DibStatus::Malformed);
  return Decode(*h, bits, maxImageBytes);
}

DibResult DecodePackedDib(MfBytes packed, std::uint64_t maxImageBytes) {
  const std::optional<DibHeader> h = ParseHeader(packed);
  if (!h) return Status(DibStatus::Malformed);
  // In a packed DIB the rows follow the colour table or masks, at end.
  return Decode(*h, packed.Sub(h->end, packed.Size() - h->end), maxImageBytes);
}
