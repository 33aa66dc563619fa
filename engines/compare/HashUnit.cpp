#include "engines/compare/HashUnit.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// White space for the ignore options: blanks and TABs, as GNU diff -w takes them.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

std::string_view SkipLeadingBlanks(std::string_view s) {
  size_t i = 0;
  // Indentation comes in runs of spaces: eight at a time while they last.
  constexpr uint64_t kSpaces = 0x2020202020202020ULL;
  for (uint64_t w; i + 8 <= s.size(); i += 8) {
    std::memcpy(&w, s.data() + i, 8);
    if (w != kSpaces) break;
  }
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

// Walks the bytes of a line as the ignore options normalise it.
class NormalCursor {
 public:
  NormalCursor(std::string_view s, bool ignCase, bool ignAll)
      : S_(s), IgnCase_(ignCase), IgnAll_(ignAll) {}
  // Next byte of the normalised text; false at its end.
  bool Next(char& c) {
    if (IgnAll_)
      while (Pos_ < S_.size() && IsBlank(S_[Pos_])) ++Pos_;
    if (Pos_ >= S_.size()) return false;
    c = IgnCase_ ? LowerAscii(S_[Pos_]) : S_[Pos_];
    ++Pos_;
    return true;
  }

 private:
  std::string_view S_;
  bool IgnCase_;
  bool IgnAll_;
  size_t Pos_ = 0;
};

}  // namespace

namespace {

// The standard table of the reflected polynomial 0xEDB88320 and seven more
// derived from it, so the loop takes eight bytes per step (lines are short,
// and a per-call set-up would cost more than the bytes).
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

}  // namespace

uint32_t Crc32(const void* P, int64_t Len) {
  if (Len <= 0 || P == nullptr) return 0;
  const auto* p = static_cast<const uint8_t*>(P);
  uint32_t c = 0xFFFFFFFFu;
  while (Len >= 8) {
    const uint32_t lo =
        c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    c = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
        kCrc[4][lo >> 24] ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
    p += 8;
    Len -= 8;
  }
  if (Len >= 4) {  // half a step: most lines end with a few bytes left
    const uint32_t lo =
        c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    c = kCrc[3][lo & 0xFF] ^ kCrc[2][(lo >> 8) & 0xFF] ^ kCrc[1][(lo >> 16) & 0xFF] ^
        kCrc[0][lo >> 24];
    p += 4;
    Len -= 4;
  }
  while (Len-- > 0) c = (c >> 8) ^ kCrc[0][(c ^ *p++) & 0xFF];
  return ~c;
}

void LowerCaseShort(std::string& S) {
  for (char& c : S) c = LowerAscii(c);
}

std::string NormalizedLine(std::string_view S, bool IgnoreCase, bool IgnoreLeadingBlanks,
                           bool IgnoreAllBlanks) {
  std::string out;
  if (IgnoreAllBlanks) {
    out.reserve(S.size());
    for (char c : S)
      if (!IsBlank(c)) out.push_back(c);
  } else {
    out = IgnoreLeadingBlanks ? SkipLeadingBlanks(S) : S;
  }
  if (IgnoreCase) LowerCaseShort(out);
  return out;
}

uint32_t LineHash(std::string_view S, bool IgnoreCase, bool IgnoreLeadingBlanks,
                  bool IgnoreAllBlanks) {
  // The common case hashes the stored bytes without a copy.
  if (!IgnoreCase && !IgnoreAllBlanks) {
    const std::string_view t = IgnoreLeadingBlanks ? SkipLeadingBlanks(S) : S;
    return Crc32(t.data(), static_cast<int64_t>(t.size()));
  }
  const std::string n = NormalizedLine(S, IgnoreCase, IgnoreLeadingBlanks, IgnoreAllBlanks);
  return Crc32(n.data(), static_cast<int64_t>(n.size()));
}

bool LinesEquivalent(std::string_view S, std::string_view T, bool IgnoreCase,
                     bool IgnoreLeadingBlanks, bool IgnoreAllBlanks) {
  // The same bytes are the same line whatever is ignored (most lines of a pair).
  if (S == T) return true;
  if (!IgnoreAllBlanks && IgnoreLeadingBlanks) {
    S = SkipLeadingBlanks(S);
    T = SkipLeadingBlanks(T);
  }
  if (!IgnoreCase && !IgnoreAllBlanks) return S == T;
  NormalCursor a(S, IgnoreCase, IgnoreAllBlanks);
  NormalCursor b(T, IgnoreCase, IgnoreAllBlanks);
  for (;;) {
    char ca = 0;
    char cb = 0;
    const bool ha = a.Next(ca);
    const bool hb = b.Next(cb);
    if (ha != hb) return false;
    if (!ha) return true;
    if (ca != cb) return false;
  }
}
