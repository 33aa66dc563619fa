/*
 * Reads and writes little-endian 32-bit integers and byte blocks on a QIODevice. Reads report a
 * short or failed read by returning false. Writes loop over partial writes and throw on failure.
 * BytesLeft lets ReadBlock refuse a length past the end of a seekable device before it reads
 * anything.
 */
#include "printing/StreamIo.h"

#include <algorithm>

#include "printing/PreviewErrors.h"

namespace {
// The buffer grows by at most 1 MiB per read.
constexpr qint64 kChunk = 1 << 20;
}

bool ReadInt32(QIODevice& dev, std::int32_t& value) {
  unsigned char b[4];
  if (dev.read(reinterpret_cast<char*>(b), 4) != 4) return false;
  // Byte 0 is least significant: bytes 01 00 00 80 read as 0x80000001, a negative value.
  value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

void WriteInt32(QIODevice& dev, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
  WriteBlock(dev, b, 4);
}

bool ReadBlock(QIODevice& dev, qint64 n, QByteArray& out) {
  out.clear();
  if (n < 0) return false;
  const qint64 left = BytesLeft(dev);
  // A sequential device gives -1, so there only the chunked loop limits what a large n can
  // allocate.
  if (left >= 0 && n > left) return false;
  while (out.size() < n) {
    const qint64 want = std::min(kChunk, n - out.size());
    const qsizetype at = out.size();
    out.resize(at + want);
    const qint64 got = dev.read(out.data() + at, want);
    // Zero or less means end of data or an error; the partial buffer is cleared so a caller never
    // gets a short block.
    if (got <= 0) {
      out.clear();
      return false;
    }
    // The buffer shrinks to what arrived, so a short read is continued from that point on the next
    // pass.
    out.resize(at + got);
  }
  return true;
}

void WriteBlock(QIODevice& dev, const char* data, qint64 n) {
  qint64 done = 0;
  while (done < n) {
    const qint64 w = dev.write(data + done, n - done);
    if (w <= 0)
      throw EPrintPreviewError("The pages cannot be written: " + dev.errorString().toStdString());
    done += w;
  }
}

qint64 BytesLeft(const QIODevice& dev) {
  if (dev.isSequential()) return -1;
  // The max keeps a position past the end from giving a negative count, which ReadBlock would take
  // to mean a sequential device.
  return std::max<qint64>(0, dev.size() - dev.pos());
}
