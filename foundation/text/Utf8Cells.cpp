/*
 * Reads byte strings as UTF-8 and splits them into cells, one per valid sequence or per byte that
 * stands alone. It maps between cell, byte and screen-cell positions, measures screen widths and
 * carries edits of a tab-expanded line back to its raw form. Utf8ValidSeqLen decides what counts
 * as a valid sequence, and Utf8CellLen, the walkers, the counters and both index classes step with
 * it. Utf8CellIndex and Utf8CellGrid build their per-line tables once and leave them empty for
 * lines where positions coincide, which makes each lookup an identity. Screen widths come from two
 * sorted range tables searched by binary search.
 */
#include "foundation/text/Utf8Cells.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Reads the byte as unsigned, so compares with 0x80 and above work whether char is signed or not.
inline unsigned char Byte(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Continuation bytes have the form 10xxxxxx, so only the top two bits are tested.
inline bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Well-formed sequences only: no overlong forms, no surrogates, nothing above
// U+10FFFF (the ranges of the second byte below exclude them).
std::size_t Utf8ValidSeqLen(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const unsigned char b0 = Byte(s, pos);
  if (b0 < 0x80) return 1;
  const std::size_t left = s.size() - pos;
  // Leads 0xC0 and 0xC1 could only encode values below 0x80 (overlong), so two-byte leads start at
  // 0xC2; those two bytes reach the final else and give 0. For "\xC3\xA9" this returns 2.
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && IsCont(Byte(s, pos + 1)) ? 2 : 0;
  // The allowed range of the second byte; it stays 0x80..0xBF (any continuation byte) unless the
  // lead narrows it.
  unsigned char lo = 0x80, hi = 0xBF;
  std::size_t n = 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
    // encode a surrogate D800..DFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would pass
    // U+10FFFF. Leads 0xF5..0xFF give 0.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of s is invalid, so its lead becomes a byte of its own.
  if (left < n) return 0;
  const unsigned char b1 = Byte(s, pos + 1);
  if (b1 < lo || b1 > hi) return 0;
  // Only the second byte needs the narrowed range; the later bytes only need to be continuation
  // bytes.
  for (std::size_t k = 2; k < n; ++k)
    if (!IsCont(Byte(s, pos + k))) return 0;
  return n;
}

char32_t Utf8DecodeCell(std::string_view s, std::size_t pos, std::size_t* seqLen) {
  std::size_t n = pos < s.size() ? Utf8ValidSeqLen(s, pos) : 0;
  // An invalid byte reports length 1, so a caller stepping by seqLen always moves on; 0 comes only
  // past the end.
  if (seqLen) *seqLen = pos < s.size() ? (n ? n : 1) : 0;
  if (pos >= s.size()) return 0;
  const unsigned char b0 = Byte(s, pos);
  switch (n) {
    case 1:
      return b0;
    case 2:
      // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      return (char32_t(b0 & 0x1F) << 6) | (Byte(s, pos + 1) & 0x3F);
    case 3:
      return (char32_t(b0 & 0x0F) << 12) | (char32_t(Byte(s, pos + 1) & 0x3F) << 6) |
             (Byte(s, pos + 2) & 0x3F);
    case 4:
      return (char32_t(b0 & 0x07) << 18) | (char32_t(Byte(s, pos + 1) & 0x3F) << 12) |
             (char32_t(Byte(s, pos + 2) & 0x3F) << 6) | (Byte(s, pos + 3) & 0x3F);
    // n is 0 here, so the byte is invalid and is returned as its own value.
    default:
      return b0;  // a byte standing alone
  }
}

bool IsAscii(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  // Tests eight bytes per step; memcpy makes the read independent of alignment, and the mask finds
  // a high bit in any of the eight bytes.
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & 0x8080808080808080ull) return false;
    p += 8;
    n -= 8;
  }
  // The last zero to seven bytes, one at a time.
  while (n--)
    if (static_cast<unsigned char>(*p++) & 0x80) return false;
  return true;
}

namespace {

// Walks s and counts its valid multi-byte sequences; each stray byte (above
// 127 and in no valid sequence) is handed to stray(), whose false ends the walk.
template <class Stray>
std::size_t WalkUtf8(std::string_view s, Stray stray) {
  // Only multi-byte sequences are counted; ASCII bytes add nothing.
  std::size_t sequences = 0;
  const char* p = s.data();
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // The word skip applies only when eight bytes remain and all are ASCII; otherwise one byte is
    // handled and the skip is tried again at the next position.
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
    // Repeats the two-byte test inline to skip the call; leads C2..DF followed by a continuation
    // byte need no further check.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && IsCont(Byte(s, i + 1))) {  // the common case
      ++sequences;
      i += 2;
      continue;
    }
    if (const std::size_t len = Utf8ValidSeqLen(s, i)) {
      ++sequences;
      i += len;
      continue;
    }
    // The walk moves one byte past a stray byte, so a broken lead and each continuation byte after
    // it are reported one by one.
    if (!stray()) break;
    ++i;
  }
  return sequences;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  bool valid = true;
  // The assignment yields false, so the walk stops at the first stray byte.
  WalkUtf8(s, [&valid] { return valid = false; });
  return valid;
}

Utf8Tally TallyUtf8(std::string_view s) {
  Utf8Tally t;
  // Returning true keeps the walk going, so every stray byte is counted.
  t.Sequences = WalkUtf8(s, [&t] {
    ++t.Stray;
    return true;
  });
  return t;
}

std::size_t Utf8CellCount(std::string_view s) {
  if (IsAscii(s)) return s.size();  // one character per byte
  std::size_t cells = 0;
  // Utf8CellLen is at least 1 for any i inside s, so the loop always ends.
  for (std::size_t i = 0; i < s.size(); i += Utf8CellLen(s, i)) ++cells;
  return cells;
}

std::size_t Utf8CellToByte(std::string_view s, std::size_t cell) {
  std::size_t i = 0;
  // Stops at the end of s, which clamps a large cell; for "aé", cell 2 and cell 9 both give 3.
  for (; i < s.size() && cell > 0; --cell) i += Utf8CellLen(s, i);
  return i;
}

std::size_t Utf8ByteToCell(std::string_view s, std::size_t byte) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < s.size(); ++cells) {
    std::size_t n = Utf8CellLen(s, i);
    // A byte inside a cell returns that cell: for "aé", byte 2 (the second byte of é) sits in [1,
    // 3) and gives cell 1.
    if (byte < i + n) return cells;
    i += n;
  }
  return cells;
}

std::string_view Utf8CellSpan(std::string_view s, std::size_t first, std::size_t count) {
  // from is clamped to s.size(), so substr gives an empty rest rather than failing, and count is
  // measured from the span's first cell.
  std::size_t from = Utf8CellToByte(s, first);
  std::string_view rest = s.substr(from);
  return rest.substr(0, Utf8CellToByte(rest, count));
}

std::size_t Utf8CellStart(std::string_view s, std::size_t byte) {
  if (byte >= s.size()) return s.size();
  // A byte that is not a continuation byte always starts a cell: ASCII, a lead or a stray byte.
  if (!IsCont(Byte(s, byte))) return byte;
  // A lead byte is never a continuation byte, so the nearest valid sequence
  // that covers `byte` is the one a forward scan would find as well.
  for (std::size_t back = 1; back <= 3 && back <= byte; ++back) {
    std::size_t lead = byte - back;
    if (IsCont(Byte(s, lead))) continue;
    std::size_t n = Utf8ValidSeqLen(s, lead);
    // Only the first non-continuation byte found can be the lead; if its sequence reaches past
    // `byte` it covers it, else `byte` is a stray continuation byte. For "\xE2\x82\xAC" and byte
    // 2, the lead sits 2 back with length 3, so 0 is returned.
    return n > back ? lead : byte;
  }
  // Three continuation bytes in a row, or the start of s, leave no lead that could cover `byte`.
  return byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Example: U+00E9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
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
  // An ASCII line keeps cellStart_ empty; the lookups read that as cell == byte.
  if (IsAscii(s)) {
    cellCount_ = s.size();
    return;
  }
  // s.size() bounds the number of cells, so the vector never grows during the loop.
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
  // upper_bound finds the first start after `byte`, and the one before it holds `byte`;
  // cellStart_[0] is 0, so the result is never before the first entry.
  auto it = std::upper_bound(cellStart_.begin(), cellStart_.end(), byte);
  return static_cast<std::size_t>(it - cellStart_.begin()) - 1;
}

// ---- Cells on the screen -------------------------------------------------------

namespace {

// Both bounds are inclusive.
struct CodeRange {
  char32_t First, Last;
};

// East Asian wide and fullwidth characters and the emoji shown wide by
// default (Unicode 15), as terminals count them.
constexpr CodeRange kWide[] = {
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

// The ranges must be sorted by First and must not overlap: the range before the first one starting
// above cp is the only candidate. For 0x231B that is {0x231A, 0x231B}, and 0x231B <= 0x231B gives
// true.
bool InRanges(char32_t cp, const CodeRange* first, const CodeRange* last) {
  const CodeRange* it =
      std::upper_bound(first, last, cp, [](char32_t c, const CodeRange& r) { return c < r.First; });
  return it != first && cp <= (it - 1)->Last;
}

// Combining marks (Mn, Me), format characters (Cf) and the Hangul vowels and
// finals that join the syllable before them, from U+0300 on; a table of our
// own, so that measuring a line needs no Unicode library.
constexpr CodeRange kZeroWidth[] = {
    {0x300, 0x36F},     {0x483, 0x489},     {0x591, 0x5BD},     {0x5BF, 0x5BF},
    {0x5C1, 0x5C2},     {0x5C4, 0x5C5},     {0x5C7, 0x5C7},     {0x600, 0x605},
    {0x610, 0x61A},     {0x61C, 0x61C},     {0x64B, 0x65F},     {0x670, 0x670},
    {0x6D6, 0x6DD},     {0x6DF, 0x6E4},     {0x6E7, 0x6E8},     {0x6EA, 0x6ED},
    {0x70F, 0x70F},     {0x711, 0x711},     {0x730, 0x74A},     {0x7A6, 0x7B0},
    {0x7EB, 0x7F3},     {0x7FD, 0x7FD},     {0x816, 0x819},     {0x81B, 0x823},
    {0x825, 0x827},     {0x829, 0x82D},     {0x859, 0x85B},     {0x890, 0x891},
    {0x898, 0x89F},     {0x8CA, 0x902},     {0x93A, 0x93A},     {0x93C, 0x93C},
    {0x941, 0x948},     {0x94D, 0x94D},     {0x951, 0x957},     {0x962, 0x963},
    {0x981, 0x981},     {0x9BC, 0x9BC},     {0x9C1, 0x9C4},     {0x9CD, 0x9CD},
    {0x9E2, 0x9E3},     {0x9FE, 0x9FE},     {0xA01, 0xA02},     {0xA3C, 0xA3C},
    {0xA41, 0xA42},     {0xA47, 0xA48},     {0xA4B, 0xA4D},     {0xA51, 0xA51},
    {0xA70, 0xA71},     {0xA75, 0xA75},     {0xA81, 0xA82},     {0xABC, 0xABC},
    {0xAC1, 0xAC5},     {0xAC7, 0xAC8},     {0xACD, 0xACD},     {0xAE2, 0xAE3},
    {0xAFA, 0xAFF},     {0xB01, 0xB01},     {0xB3C, 0xB3C},     {0xB3F, 0xB3F},
    {0xB41, 0xB44},     {0xB4D, 0xB4D},     {0xB55, 0xB56},     {0xB62, 0xB63},
    {0xB82, 0xB82},     {0xBC0, 0xBC0},     {0xBCD, 0xBCD},     {0xC00, 0xC00},
    {0xC04, 0xC04},     {0xC3C, 0xC3C},     {0xC3E, 0xC40},     {0xC46, 0xC48},
    {0xC4A, 0xC4D},     {0xC55, 0xC56},     {0xC62, 0xC63},     {0xC81, 0xC81},
    {0xCBC, 0xCBC},     {0xCBF, 0xCBF},     {0xCC6, 0xCC6},     {0xCCC, 0xCCD},
    {0xCE2, 0xCE3},     {0xD00, 0xD01},     {0xD3B, 0xD3C},     {0xD41, 0xD44},
    {0xD4D, 0xD4D},     {0xD62, 0xD63},     {0xD81, 0xD81},     {0xDCA, 0xDCA},
    {0xDD2, 0xDD4},     {0xDD6, 0xDD6},     {0xE31, 0xE31},     {0xE34, 0xE3A},
    {0xE47, 0xE4E},     {0xEB1, 0xEB1},     {0xEB4, 0xEBC},     {0xEC8, 0xECD},
    {0xF18, 0xF19},     {0xF35, 0xF35},     {0xF37, 0xF37},     {0xF39, 0xF39},
    {0xF71, 0xF7E},     {0xF80, 0xF84},     {0xF86, 0xF87},     {0xF8D, 0xF97},
    {0xF99, 0xFBC},     {0xFC6, 0xFC6},     {0x102D, 0x1030},   {0x1032, 0x1037},
    {0x1039, 0x103A},   {0x103D, 0x103E},   {0x1058, 0x1059},   {0x105E, 0x1060},
    {0x1071, 0x1074},   {0x1082, 0x1082},   {0x1085, 0x1086},   {0x108D, 0x108D},
    {0x109D, 0x109D},   {0x1160, 0x11FF},   {0x135D, 0x135F},   {0x1712, 0x1714},
    {0x1732, 0x1733},   {0x1752, 0x1753},   {0x1772, 0x1773},   {0x17B4, 0x17B5},
    {0x17B7, 0x17BD},   {0x17C6, 0x17C6},   {0x17C9, 0x17D3},   {0x17DD, 0x17DD},
    {0x180B, 0x180F},   {0x1885, 0x1886},   {0x18A9, 0x18A9},   {0x1920, 0x1922},
    {0x1927, 0x1928},   {0x1932, 0x1932},   {0x1939, 0x193B},   {0x1A17, 0x1A18},
    {0x1A1B, 0x1A1B},   {0x1A56, 0x1A56},   {0x1A58, 0x1A5E},   {0x1A60, 0x1A60},
    {0x1A62, 0x1A62},   {0x1A65, 0x1A6C},   {0x1A73, 0x1A7C},   {0x1A7F, 0x1A7F},
    {0x1AB0, 0x1ACE},   {0x1B00, 0x1B03},   {0x1B34, 0x1B34},   {0x1B36, 0x1B3A},
    {0x1B3C, 0x1B3C},   {0x1B42, 0x1B42},   {0x1B6B, 0x1B73},   {0x1B80, 0x1B81},
    {0x1BA2, 0x1BA5},   {0x1BA8, 0x1BA9},   {0x1BAB, 0x1BAD},   {0x1BE6, 0x1BE6},
    {0x1BE8, 0x1BE9},   {0x1BED, 0x1BED},   {0x1BEF, 0x1BF1},   {0x1C2C, 0x1C33},
    {0x1C36, 0x1C37},   {0x1CD0, 0x1CD2},   {0x1CD4, 0x1CE0},   {0x1CE2, 0x1CE8},
    {0x1CED, 0x1CED},   {0x1CF4, 0x1CF4},   {0x1CF8, 0x1CF9},   {0x1DC0, 0x1DFF},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0x20D0, 0x20F0},   {0x2CEF, 0x2CF1},   {0x2D7F, 0x2D7F},   {0x2DE0, 0x2DFF},
    {0x302A, 0x302D},   {0x3099, 0x309A},   {0xA66F, 0xA672},   {0xA674, 0xA67D},
    {0xA69E, 0xA69F},   {0xA6F0, 0xA6F1},   {0xA802, 0xA802},   {0xA806, 0xA806},
    {0xA80B, 0xA80B},   {0xA825, 0xA826},   {0xA82C, 0xA82C},   {0xA8C4, 0xA8C5},
    {0xA8E0, 0xA8F1},   {0xA8FF, 0xA8FF},   {0xA926, 0xA92D},   {0xA947, 0xA951},
    {0xA980, 0xA982},   {0xA9B3, 0xA9B3},   {0xA9B6, 0xA9B9},   {0xA9BC, 0xA9BD},
    {0xA9E5, 0xA9E5},   {0xAA29, 0xAA2E},   {0xAA31, 0xAA32},   {0xAA35, 0xAA36},
    {0xAA43, 0xAA43},   {0xAA4C, 0xAA4C},   {0xAA7C, 0xAA7C},   {0xAAB0, 0xAAB0},
    {0xAAB2, 0xAAB4},   {0xAAB7, 0xAAB8},   {0xAABE, 0xAABF},   {0xAAC1, 0xAAC1},
    {0xAAEC, 0xAAED},   {0xAAF6, 0xAAF6},   {0xABE5, 0xABE5},   {0xABE8, 0xABE8},
    {0xABED, 0xABED},   {0xFB1E, 0xFB1E},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x101FD, 0x101FD}, {0x102E0, 0x102E0},
    {0x10376, 0x1037A}, {0x10A01, 0x10A03}, {0x10A05, 0x10A06}, {0x10A0C, 0x10A0F},
    {0x10A38, 0x10A3A}, {0x10A3F, 0x10A3F}, {0x10AE5, 0x10AE6}, {0x10D24, 0x10D27},
    {0x10EAB, 0x10EAC}, {0x10F46, 0x10F50}, {0x10F82, 0x10F85}, {0x11001, 0x11001},
    {0x11038, 0x11046}, {0x11070, 0x11070}, {0x11073, 0x11074}, {0x1107F, 0x11081},
    {0x110B3, 0x110B6}, {0x110B9, 0x110BA}, {0x110BD, 0x110BD}, {0x110C2, 0x110C2},
    {0x110CD, 0x110CD}, {0x11100, 0x11102}, {0x11127, 0x1112B}, {0x1112D, 0x11134},
    {0x11173, 0x11173}, {0x11180, 0x11181}, {0x111B6, 0x111BE}, {0x111C9, 0x111CC},
    {0x111CF, 0x111CF}, {0x1122F, 0x11231}, {0x11234, 0x11234}, {0x11236, 0x11237},
    {0x1123E, 0x1123E}, {0x112DF, 0x112DF}, {0x112E3, 0x112EA}, {0x11300, 0x11301},
    {0x1133B, 0x1133C}, {0x11340, 0x11340}, {0x11366, 0x1136C}, {0x11370, 0x11374},
    {0x11438, 0x1143F}, {0x11442, 0x11444}, {0x11446, 0x11446}, {0x1145E, 0x1145E},
    {0x114B3, 0x114B8}, {0x114BA, 0x114BA}, {0x114BF, 0x114C0}, {0x114C2, 0x114C3},
    {0x115B2, 0x115B5}, {0x115BC, 0x115BD}, {0x115BF, 0x115C0}, {0x115DC, 0x115DD},
    {0x11633, 0x1163A}, {0x1163D, 0x1163D}, {0x1163F, 0x11640}, {0x116AB, 0x116AB},
    {0x116AD, 0x116AD}, {0x116B0, 0x116B5}, {0x116B7, 0x116B7}, {0x1171D, 0x1171F},
    {0x11722, 0x11725}, {0x11727, 0x1172B}, {0x1182F, 0x11837}, {0x11839, 0x1183A},
    {0x1193B, 0x1193C}, {0x1193E, 0x1193E}, {0x11943, 0x11943}, {0x119D4, 0x119D7},
    {0x119DA, 0x119DB}, {0x119E0, 0x119E0}, {0x11A01, 0x11A0A}, {0x11A33, 0x11A38},
    {0x11A3B, 0x11A3E}, {0x11A47, 0x11A47}, {0x11A51, 0x11A56}, {0x11A59, 0x11A5B},
    {0x11A8A, 0x11A96}, {0x11A98, 0x11A99}, {0x11C30, 0x11C36}, {0x11C38, 0x11C3D},
    {0x11C3F, 0x11C3F}, {0x11C92, 0x11CA7}, {0x11CAA, 0x11CB0}, {0x11CB2, 0x11CB3},
    {0x11CB5, 0x11CB6}, {0x11D31, 0x11D36}, {0x11D3A, 0x11D3A}, {0x11D3C, 0x11D3D},
    {0x11D3F, 0x11D45}, {0x11D47, 0x11D47}, {0x11D90, 0x11D91}, {0x11D95, 0x11D95},
    {0x11D97, 0x11D97}, {0x11EF3, 0x11EF4}, {0x13430, 0x13438}, {0x16AF0, 0x16AF4},
    {0x16B30, 0x16B36}, {0x16F4F, 0x16F4F}, {0x16F8F, 0x16F92}, {0x16FE4, 0x16FE4},
    {0x1BC9D, 0x1BC9E}, {0x1BCA0, 0x1BCA3}, {0x1CF00, 0x1CF2D}, {0x1CF30, 0x1CF46},
    {0x1D167, 0x1D169}, {0x1D173, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD},
    {0x1D242, 0x1D244}, {0x1DA00, 0x1DA36}, {0x1DA3B, 0x1DA6C}, {0x1DA75, 0x1DA75},
    {0x1DA84, 0x1DA84}, {0x1DA9B, 0x1DA9F}, {0x1DAA1, 0x1DAAF}, {0x1E000, 0x1E006},
    {0x1E008, 0x1E018}, {0x1E01B, 0x1E021}, {0x1E023, 0x1E024}, {0x1E026, 0x1E02A},
    {0x1E130, 0x1E136}, {0x1E2AE, 0x1E2AE}, {0x1E2EC, 0x1E2EF}, {0x1E8D0, 0x1E8D6},
    {0x1E944, 0x1E94A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

bool IsZeroWidth(char32_t cp) { return InRanges(cp, std::begin(kZeroWidth), std::end(kZeroWidth)); }

// A TAB is ASCII yet wider than one cell, so a line with one needs a grid; other ASCII control
// bytes count as one cell.
bool HasIdentityGrid(std::string_view s) {
  return IsAscii(s) && s.find('\t') == std::string_view::npos;
}

}  // namespace

int Utf8CharCells(char32_t cp, int tabSize) {
  // A tabSize below 1 still gives one cell.
  if (cp == U'\t') return std::max(tabSize, 1);
  // Both tables start at 0x300 or above, so lower code points, stray bytes 0x80..0xFF included,
  // are one cell without a search.
  if (cp < 0x300) return 1;  // Latin: neither marks nor wide characters
  // Tested before the wide table, so a code point in both, such as 0x16FE4, takes 0 cells.
  if (IsZeroWidth(cp)) return 0;
  return InRanges(cp, std::begin(kWide), std::end(kWide)) ? 2 : 1;
}

std::size_t Utf8LineCells(std::string_view s, int tabSize) {
  // No table is needed when byte, character and cell coincide.
  if (HasIdentityGrid(s)) return s.size();
  return Utf8CellGrid(s, tabSize).CellCount();
}

Utf8CellGrid::Utf8CellGrid(std::string_view s, int tabSize) : byteCount_(s.size()) {
  if (HasIdentityGrid(s)) {
    charCount_ = cellCount_ = s.size();
    return;
  }
  // One more entry than the byte count leaves room for the end entry pushed after the loop.
  byte_.reserve(s.size() + 1);
  cell_.reserve(s.size() + 1);
  std::size_t cell = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 0;
    // len is at least 1 inside s, so the loop moves on, and a stray byte decodes to 0x80..0xFF,
    // which is one cell wide.
    const char32_t cp = Utf8DecodeCell(s, i, &len);
    int width = Utf8CharCells(cp, tabSize);
    // Only the first character of a line can find byte_ empty: for U+0301 then "a", the mark takes
    // cell 0 and "a" cell 1.
    if (width == 0 && byte_.empty()) width = 1;  // a mark with nothing to sit on
    byte_.push_back(i);
    // A zero-width character gets the same cell as the character after it; CellChar, ByteToCell
    // and ClusterEnd find marks by this equality.
    cell_.push_back(cell);
    cell += static_cast<std::size_t>(width);
    i += len;
  }
  charCount_ = byte_.size();
  cellCount_ = cell;
  // The end entry makes cell_[ch + 1] valid for the last character, which CharCells and the
  // zero-width tests read.
  byte_.push_back(s.size());
  cell_.push_back(cell);
}

std::size_t Utf8CellGrid::CharByte(std::size_t ch) const {
  if (ch >= charCount_) return byteCount_;
  // Empty tables mean an identity line, where character and byte are one.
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
  // The end entry is left out of the search. For "中a", cell_ is {0, 2, 3}; cell 1 finds index 1 in
  // {0, 2}, and 1 - 1 gives character 0.
  return static_cast<std::size_t>(it - cell_.begin()) - 1;
}

std::size_t Utf8CellGrid::ByteToCell(std::size_t byte) const {
  if (byte >= byteCount_) return cellCount_;
  if (byte_.empty()) return byte;
  // The last character starting at or before `byte`, with the end entry left out.
  auto it = std::upper_bound(byte_.begin(), byte_.end() - 1, byte);
  std::size_t ch = static_cast<std::size_t>(it - byte_.begin()) - 1;
  while (ch > 0 && cell_[ch + 1] == cell_[ch]) --ch;  // a mark shows on its base
  // For "e" plus U+0301, cell_ is {0, 1, 1}; byte 1 finds the mark, character 1, whose next entry
  // equals its own, so ch steps back to 0 and cell 0 is returned.
  return cell_[ch];
}

std::size_t Utf8CellGrid::ClusterEnd(std::size_t ch) const {
  if (ch >= charCount_) return charCount_;
  std::size_t end = ch + 1;
  // An identity line has no zero-width characters, so each cluster is one character.
  if (cell_.empty()) return end;
  while (end < charCount_ && cell_[end + 1] == cell_[end]) ++end;
  // For "e" plus U+0301 and U+0302, then "x", cell_ is {0, 1, 1, 1, 2}; ClusterEnd(0) steps over
  // both marks and returns 3.
  return end;
}

std::string Utf8ExpandTabs(std::string_view s, int tabCells) {
  std::string out;
  out.reserve(s.size());
  // Works byte by byte: the TAB byte 0x09 never occurs inside a multi-byte sequence, so other
  // bytes are copied unchanged.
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
  // Steps by character and stops when either s or marks runs out; characters with no mark get no
  // entries.
  for (std::size_t pos = 0; pos < s.size() && cell < marks.size(); pos += Utf8CellLen(s, pos)) {
    // Only a TAB spreads; a wide character keeps a single entry.
    const std::size_t width = s[pos] == '\t' ? static_cast<std::size_t>(std::max(tabCells, 1)) : 1;
    // Example: "a\tb" with marks {1, 2, 3, 4} and tabCells 4 gives 1, 2, 2, 2, 2, 3, 4, the 4
    // coming from the step below.
    out.insert(out.end(), width, marks[cell++]);
  }
  // Entries past the last character are copied as they are.
  out.insert(out.end(), marks.begin() + static_cast<std::ptrdiff_t>(cell), marks.end());
  return out;
}

std::string Utf8UnexpandEdit(std::string_view raw, std::string_view edited, int tabCells) {
  const std::size_t n = static_cast<std::size_t>(std::max(tabCells, 1));
  // True only when a whole run of n blanks starts at `at`; a shorter run at the end of edited does
  // not match a TAB.
  auto blanks = [&](std::size_t at) {
    return edited.substr(at, n).find_first_not_of(' ') == std::string_view::npos &&
           at + n <= edited.size();
  };
  // The head both forms share (a TAB matches its blanks whole or not at all).
  std::size_t i = 0, j = 0;
  // Walks raw and edited together, a TAB matching n blanks. Example: raw "a\tb", edited "a  xb",
  // tabCells 2: "a" and the TAB match, "b" meets "x", so i is 2 and j is 3.
  while (i < raw.size()) {
    if (raw[i] == '\t' ? !blanks(j) : j >= edited.size() || raw[i] != edited[j]) break;
    j += raw[i] == '\t' ? n : 1;
    ++i;
  }
  // The tail, not reaching into the head.
  std::size_t ri = raw.size(), ej = edited.size();
  // In the same example the trailing "b" matches, so ri becomes 2 and ej 4, and the loop stops at
  // i.
  while (ri > i) {
    const char c = raw[ri - 1];
    // The j and j + n bounds keep the tail out of the bytes the head already took, so an inserted
    // copy of a nearby character is not matched twice.
    if (c == '\t' ? ej < j + n || !blanks(ej - n) : ej <= j || edited[ej - 1] != c) break;
    ej -= c == '\t' ? n : 1;
    --ri;
  }
  // The example gives "a\t" + "x" + "b" = "a\txb": the TAB survives and only the typed "x" comes
  // from edited.
  std::string out(raw.substr(0, i));
  out.append(edited.substr(j, ej - j));
  out.append(raw.substr(ri));
  return out;
}
