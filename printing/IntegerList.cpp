/*
 * Writes the list as a 32-bit count followed by each item, and reads it back by decoding all the
 * items from one block as little-endian bytes.
 */
#include "printing/IntegerList.h"

#include <QByteArray>

#include "printing/StreamIo.h"

bool IntegerList::LoadFromStream(QIODevice& stream) {
  Items.clear();
  std::int32_t count = 0;
  if (!ReadInt32(stream, count) || count < 0) return false;
  QByteArray raw;
  // The byte count is computed in 64 bits, so a count near the 32-bit maximum cannot overflow. A
  // short stream fails here with the list already cleared.
  if (!ReadBlock(stream, static_cast<qint64>(count) * 4, raw)) return false;
  Items.resize(static_cast<std::size_t>(count));
  const auto* b = reinterpret_cast<const unsigned char*>(raw.constData());
  // The bytes 01 00 00 80 decode to 0x80000001, a negative item. The top byte is shifted as
  // unsigned.
  for (std::size_t i = 0; i < Items.size(); ++i, b += 4)
    Items[i] = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                         (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

void IntegerList::SaveToStream(QIODevice& stream) const {
  WriteInt32(stream, Count());
  for (std::int32_t v : Items) WriteInt32(stream, v);
}
