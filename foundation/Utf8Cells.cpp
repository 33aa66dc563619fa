/*
 * Maps between the bytes, characters and screen columns of UTF-8 lines, and turns tabs into blanks
 * and back for editing. Utf8ValidSeqLen is the one rule for a well-formed sequence; decoding,
 * validation and finding a cell's start build on it, and an ill-formed byte decodes as one
 * character of its own. Utf8CellIndex caches the start byte of each step of Utf8CellLen, and
 * Utf8CellGrid caches each character's byte and screen column. Both keep no tables for text that
 * is plain ASCII (and, for the grid, free of tabs) and map positions one to one.
 */
#include "foundation/Utf8Cells.h"

#include <QChar>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

inline unsigned char Byte(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// A continuation byte has the bit pattern 10xxxxxx.
inline bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Well-formed sequences only: no overlong forms, no surrogates, nothing above
// U+10FFFF (the ranges of the second byte below exclude them).
std::size_t Utf8ValidSeqLen(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const unsigned char b0 = Byte(s, pos);
  if (b0 < 0x80) return 1;
  const std::size_t left = s.size() - pos;
  // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && IsCont(Byte(s, pos + 1)) ? 2 : 0;
  unsigned char lo = 0x80, hi = 0xBF;
  std::size_t n = 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    // E0 needs A0..BF next so that it cannot be overlong, and ED needs 80..9F so that it cannot
    // encode a surrogate.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    // F0 needs 90..BF next so that it cannot be overlong, and F4 needs 80..8F so that it stays at
    // or below U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is not valid.
  if (left < n) return 0;
  const unsigned char b1 = Byte(s, pos + 1);
  if (b1 < lo || b1 > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (!IsCont(Byte(s, pos + k))) return 0;
  return n;
}

char32_t Utf8DecodeCell(std::string_view s, std::size_t pos, std::size_t* seqLen) {
  std::size_t n = pos < s.size() ? Utf8ValidSeqLen(s, pos) : 0;
  // An invalid byte reports a length of 1, so a caller always moves forward; a position past the
  // end reports 0.
  if (seqLen) *seqLen = pos < s.size() ? (n ? n : 1) : 0;
  if (pos >= s.size()) return 0;
  const unsigned char b0 = Byte(s, pos);
  switch (n) {
    case 1:
      return b0;
    case 2:
      // For C3 A9: (0x03 << 6) | 0x29 gives U+00E9.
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
    // memcpy reads eight bytes without needing them to be aligned; the mask tests the top bit of
    // each byte at once.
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
    // The same test as Utf8ValidSeqLen's two-byte branch, done inline to skip the call.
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
  // A cell past the end stops at s.size().
  for (; i < s.size() && cell > 0; --cell) i += Utf8CellLen(s, i);
  return i;
}

std::size_t Utf8ByteToCell(std::string_view s, std::size_t byte) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < s.size(); ++cells) {
    std::size_t n = Utf8CellLen(s, i);
    // Returns the cell that contains the byte, not only the cell that starts there; a byte at or
    // past the end gives the total count.
    if (byte < i + n) return cells;
    i += n;
  }
  return cells;
}

std::string_view Utf8CellSpan(std::string_view s, std::size_t first, std::size_t count) {
  std::size_t from = Utf8CellToByte(s, first);
  std::string_view rest = s.substr(from);
  // The count is taken from the first cell's start, and both ends are clamped to the string.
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
    // The first non-continuation byte found decides: its sequence either reaches byte or the byte
    // stands alone.
    return n > back ? lead : byte;
  }
  return byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above U+10FFFF are written as U+FFFD, so the output is always
  // well-formed.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC gives E2 82 AC.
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
  // For ASCII no table is kept and cell and byte indices are equal.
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
  // upper_bound finds the first start after byte, and the cell before it holds byte; cellStart_[0]
  // is 0, so the result is never negative.
  return static_cast<std::size_t>(it - cellStart_.begin()) - 1;
}

// ---- Cells on the screen -------------------------------------------------------

namespace {

struct TRange {
  char32_t First, Last;
};

// East Asian wide and fullwidth characters and the emoji shown wide by
// default (Unicode 15), as terminals count them.
constexpr TRange kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x16FF0, 0x16FF1}, {0x17000, 0x18CD5}, {0x18D00, 0x18D08}, {0x1AFF0, 0x1B2FB},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251},
    {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C},
    {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0},
    {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
    {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5},
    {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF},
    {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool InRanges(char32_t cp, const TRange* first, const TRange* last) {
  // Finds the first range starting after cp; only the range before it can contain cp, for example
  // 0x3042 falls in {0x3041, 0x33FF}.
  const TRange* it =
      std::upper_bound(first, last, cp, [](char32_t c, const TRange& r) { return c < r.First; });
  return it != first && cp <= (it - 1)->Last;
}

// Combining marks, format characters and the Hangul vowels and finals that
// join the syllable before them.
bool IsZeroWidth(char32_t cp) {
  // These Hangul jamo and U+200B are taken as zero width here whatever their Unicode category.
  if ((cp >= 0x1160 && cp <= 0x11FF) || cp == 0x200B) return true;
  // Uses Qt's Unicode general category of the code point.
  switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
      return true;
    default:
      return false;
  }
}

bool HasIdentityGrid(std::string_view s) {
  // Without non-ASCII bytes or tabs every byte is one character and one cell.
  return IsAscii(s) && s.find('\t') == std::string_view::npos;
}

}  // namespace

int Utf8CharCells(char32_t cp, int tabSize) {
  // A tab takes tabSize cells, at least one, rather than running to the next tab stop.
  if (cp == U'\t') return std::max(tabSize, 1);
  // Combining marks start at U+0300, so nothing below it is zero width or wide.
  if (cp < 0x300) return 1;  // Latin: neither marks nor wide characters
  if (IsZeroWidth(cp)) return 0;
  return InRanges(cp, std::begin(kWide), std::end(kWide)) ? 2 : 1;
}

std::size_t Utf8LineCells(std::string_view s, int tabSize) {
  if (HasIdentityGrid(s)) return s.size();
  return Utf8CellGrid(s, tabSize).CellCount();
}

Utf8CellGrid::Utf8CellGrid(std::string_view s, int tabSize) : byteCount_(s.size()) {
  if (HasIdentityGrid(s)) {
    charCount_ = cellCount_ = s.size();
    return;
  }
  // Both arrays get one entry per character plus an end entry (s.size() and the total cell count),
  // so index ch + 1 is valid for every character.
  byte_.reserve(s.size() + 1);
  cell_.reserve(s.size() + 1);
  std::size_t cell = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 0;
    const char32_t cp = Utf8DecodeCell(s, i, &len);
    int width = Utf8CharCells(cp, tabSize);
    // Only a zero-width character at the very start of the line gets one cell.
    if (width == 0 && byte_.empty()) width = 1;  // a mark with nothing to sit on
    byte_.push_back(i);
    cell_.push_back(cell);
    // For "e" plus U+0301 plus "x", byte_ becomes [0,1,3,4] and cell_ becomes [0,1,1,2]: the mark
    // shares cell 1 with the x.
    cell += static_cast<std::size_t>(width);
    i += len;
  }
  charCount_ = byte_.size();
  cellCount_ = cell;
  byte_.push_back(s.size());
  cell_.push_back(cell);
}

std::size_t Utf8CellGrid::CharByte(std::size_t ch) const {
  if (ch >= charCount_) return byteCount_;
  return byte_.empty() ? ch : byte_[ch];
}

std::size_t Utf8CellGrid::CharCell(std::size_t ch) const {
  if (ch >= charCount_) return cellCount_;
  return cell_.empty() ? ch : cell_[ch];
}

std::size_t Utf8CellGrid::CellChar(std::size_t cell) const {
  if (cell >= cellCount_) return charCount_;
  if (cell_.empty()) return cell;
  // The last character starting at or before `cell`: a zero-width character
  // starts where the one after it does, so it is never the last of them.
  auto it = std::upper_bound(cell_.begin(), cell_.end() - 1, cell);
  return static_cast<std::size_t>(it - cell_.begin()) - 1;
}

std::size_t Utf8CellGrid::ByteToCell(std::size_t byte) const {
  if (byte >= byteCount_) return cellCount_;
  if (byte_.empty()) return byte;
  // The end entry is left out of the search, so a byte inside the last character maps to it.
  auto it = std::upper_bound(byte_.begin(), byte_.end() - 1, byte);
  std::size_t ch = static_cast<std::size_t>(it - byte_.begin()) - 1;
  while (ch > 0 && cell_[ch + 1] == cell_[ch]) --ch;  // a mark shows on its base
  return cell_[ch];
}

std::size_t Utf8CellGrid::ClusterEnd(std::size_t ch) const {
  if (ch >= charCount_) return charCount_;
  std::size_t end = ch + 1;
  if (cell_.empty()) return end;
  while (end < charCount_ && cell_[end + 1] == cell_[end]) ++end;
  return end;
}

bool HasTab(std::string_view s) { return s.find('\t') != std::string_view::npos; }

std::string Utf8ExpandTabs(std::string_view s, int tabCells) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\t')
      out.append(static_cast<std::size_t>(std::max(tabCells, 1)), ' ');
    else
      out.push_back(c);
  }
  return out;
}

std::vector<unsigned char> Utf8ExpandTabMarks(std::string_view s,
                                              const std::vector<unsigned char>& marks,
                                              int tabCells) {
  std::vector<unsigned char> out;
  out.reserve(marks.size() + s.size());
  std::size_t cell = 0;
  // Marks are taken one per character step; each tab's mark is repeated for every blank it expands
  // to.
  for (std::size_t pos = 0; pos < s.size() && cell < marks.size(); pos += Utf8CellLen(s, pos)) {
    const std::size_t width = s[pos] == '\t' ? static_cast<std::size_t>(std::max(tabCells, 1)) : 1;
    out.insert(out.end(), width, marks[cell++]);
  }
  // Marks beyond the last character are copied unchanged; "a\tb" with marks [1,2,3] and 4 cells
  // gives [1,2,2,2,2,3].
  out.insert(out.end(), marks.begin() + static_cast<std::ptrdiff_t>(cell), marks.end());
  return out;
}

// Keeps the raw line's tabs in the unchanged head and tail and takes the changed middle from the
// edited text, where tabs appear as blanks.
std::string Utf8UnexpandEdit(std::string_view raw, std::string_view edited, int tabCells) {
  const std::size_t n = static_cast<std::size_t>(std::max(tabCells, 1));
  auto blanks = [&](std::size_t at) {
    return edited.substr(at, n).find_first_not_of(' ') == std::string_view::npos &&
           at + n <= edited.size();
  };
  // The head both forms share (a TAB matches its blanks whole or not at all).
  std::size_t i = 0, j = 0;
  while (i < raw.size()) {
    if (raw[i] == '\t' ? !blanks(j) : j >= edited.size() || raw[i] != edited[j]) break;
    j += raw[i] == '\t' ? n : 1;
    ++i;
  }
  // The tail, not reaching into the head.
  std::size_t ri = raw.size(), ej = edited.size();
  // The tail scan stops at i and j, so head and tail never take the same characters.
  while (ri > i) {
    const char c = raw[ri - 1];
    if (c == '\t' ? ej < j + n || !blanks(ej - n) : ej <= j || edited[ej - 1] != c) break;
    ej -= c == '\t' ? n : 1;
    --ri;
  }
  // For raw "\tx=1", edited "    x=2" and 4 cells: the head covers "\tx=", the tail is empty and
  // the middle is "2", giving "\tx=2".
  std::string out(raw.substr(0, i));
  out.append(edited.substr(j, ej - j));
  out.append(raw.substr(ri));
  return out;
}
