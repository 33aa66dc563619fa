#include "foundation/Utf8Cells.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

inline unsigned char Byte(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

inline bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Well-formed sequences only: no overlong forms, no surrogates, nothing above
// U+10FFFF (the ranges of the second byte below exclude them).
std::size_t Utf8ValidSeqLen(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const unsigned char b0 = Byte(s, pos);
  if (b0 < 0x80) return 1;
  const std::size_t left = s.size() - pos;
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && IsCont(Byte(s, pos + 1)) ? 2 : 0;
  unsigned char lo = 0x80, hi = 0xBF;
  std::size_t n = 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (left < n) return 0;
  const unsigned char b1 = Byte(s, pos + 1);
  if (b1 < lo || b1 > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (!IsCont(Byte(s, pos + k))) return 0;
  return n;
}

char32_t Utf8DecodeCell(std::string_view s, std::size_t pos, std::size_t* seqLen) {
  std::size_t n = pos < s.size() ? Utf8ValidSeqLen(s, pos) : 0;
  if (seqLen) *seqLen = pos < s.size() ? (n ? n : 1) : 0;
  if (pos >= s.size()) return 0;
  const unsigned char b0 = Byte(s, pos);
  switch (n) {
    case 1:
      return b0;
    case 2:
      return (char32_t(b0 & 0x1F) << 6) | (Byte(s, pos + 1) & 0x3F);
    case 3:
      return (char32_t(b0 & 0x0F) << 12) | (char32_t(Byte(s, pos + 1) & 0x3F) << 6) |
             (Byte(s, pos + 2) & 0x3F);
    case 4:
      return (char32_t(b0 & 0x07) << 18) | (char32_t(Byte(s, pos + 1) & 0x3F) << 12) |
             (char32_t(Byte(s, pos + 2) & 0x3F) << 6) | (Byte(s, pos + 3) & 0x3F);
    default:
      return b0;  // a byte standing alone
  }
}

bool IsAscii(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & 0x8080808080808080ull) return false;
    p += 8;
    n -= 8;
  }
  while (n--)
    if (static_cast<unsigned char>(*p++) & 0x80) return false;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  const char* p = s.data();
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (i + 8 <= n) {  // runs of ASCII, eight bytes at a time
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (!(w & 0x8080808080808080ull)) {
        i += 8;
        continue;
      }
    }
    const unsigned char b = Byte(s, i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && IsCont(Byte(s, i + 1))) {  // the common case
      i += 2;
      continue;
    }
    std::size_t len = Utf8ValidSeqLen(s, i);
    if (!len) return false;
    i += len;
  }
  return true;
}

std::size_t Utf8CellCount(std::string_view s) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < s.size(); i += Utf8CellLen(s, i)) ++cells;
  return cells;
}

std::size_t Utf8CellToByte(std::string_view s, std::size_t cell) {
  std::size_t i = 0;
  for (; i < s.size() && cell > 0; --cell) i += Utf8CellLen(s, i);
  return i;
}

std::size_t Utf8ByteToCell(std::string_view s, std::size_t byte) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < s.size(); ++cells) {
    std::size_t n = Utf8CellLen(s, i);
    if (byte < i + n) return cells;
    i += n;
  }
  return cells;
}

std::string_view Utf8CellSpan(std::string_view s, std::size_t first, std::size_t count) {
  std::size_t from = Utf8CellToByte(s, first);
  std::string_view rest = s.substr(from);
  return rest.substr(0, Utf8CellToByte(rest, count));
}

std::size_t Utf8CellStart(std::string_view s, std::size_t byte) {
  if (byte >= s.size()) return s.size();
  if (!IsCont(Byte(s, byte))) return byte;
  // A lead byte is never a continuation byte, so the nearest valid sequence
  // that covers `byte` is the one a forward scan would find as well.
  for (std::size_t back = 1; back <= 3 && back <= byte; ++back) {
    std::size_t lead = byte - back;
    if (IsCont(Byte(s, lead))) continue;
    std::size_t n = Utf8ValidSeqLen(s, lead);
    return n > back ? lead : byte;
  }
  return byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

Utf8CellIndex::Utf8CellIndex(std::string_view s) : byteCount_(s.size()) {
  if (IsAscii(s)) {
    cellCount_ = s.size();
    return;
  }
  cellStart_.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); i += Utf8CellLen(s, i)) cellStart_.push_back(i);
  cellCount_ = cellStart_.size();
}

std::size_t Utf8CellIndex::CellToByte(std::size_t cell) const {
  if (cell >= cellCount_) return byteCount_;
  return cellStart_.empty() ? cell : cellStart_[cell];
}

std::size_t Utf8CellIndex::ByteToCell(std::size_t byte) const {
  if (byte >= byteCount_) return cellCount_;
  if (cellStart_.empty()) return byte;
  auto it = std::upper_bound(cellStart_.begin(), cellStart_.end(), byte);
  return static_cast<std::size_t>(it - cellStart_.begin()) - 1;
}
