/*
 * Hashes text lines with zlib's CRC-32 and compares them under three ignore options: case (ASCII
 * letters only), leading blanks and all blanks, where a blank is only the space character.
 * LineHash and LinesEquivalent apply the same normalisation, so lines judged equivalent hash
 * alike. NormalizedLine builds a normalised copy, while TNormalCursor walks one lazily without
 * copying.
 */
#include "engines/HashUnit.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr char kBlank = ' ';

// Only A to Z are folded, by setting bit 0x20: 'A' (0x41) becomes 'a' (0x61), and every other byte
// passes unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

std::string_view SkipLeadingBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == kBlank) ++i;
  return s.substr(i);
}

// Walks the bytes of a line as the ignore options normalise it.
class TNormalCursor {
 public:
  TNormalCursor(std::string_view s, bool ignCase, bool ignAll)
      : S_(s), IgnCase_(ignCase), IgnAll_(ignAll) {}
  // Next byte of the normalised text; false at its end.
  bool Next(char& c) {
    // Spaces are skipped before each byte, so "a b" and "ab" yield the same sequence a, b.
    if (IgnAll_)
      while (Pos_ < S_.size() && S_[Pos_] == kBlank) ++Pos_;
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

uint32_t Crc32(const void* P, int64_t Len) {
  // Empty or null input gives 0 without calling zlib.
  if (Len <= 0 || P == nullptr) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* p = static_cast<const Bytef*>(P);
  // zlib takes at most a uInt per call.
  while (Len > 0) {
    // Each chunk is at most 2^30 bytes, so it fits a uInt; a 3 GiB buffer takes three calls, each
    // continuing the running crc.
    const uInt chunk = static_cast<uInt>(std::min<int64_t>(Len, 1 << 30));
    crc = crc32(crc, p, chunk);
    p += chunk;
    Len -= chunk;
  }
  return static_cast<uint32_t>(crc);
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
      if (c != kBlank) out.push_back(c);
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
  // Leading blanks are trimmed only when all blanks are not ignored, because the cursor drops
  // every blank in that case.
  if (!IgnoreAllBlanks && IgnoreLeadingBlanks) {
    S = SkipLeadingBlanks(S);
    T = SkipLeadingBlanks(T);
  }
  if (!IgnoreCase && !IgnoreAllBlanks) return S == T;
  TNormalCursor a(S, IgnoreCase, IgnoreAllBlanks);
  TNormalCursor b(T, IgnoreCase, IgnoreAllBlanks);
  // Both cursors advance in step; the lines match only if both end together with every byte pair
  // equal, so "Ab " and "ab" match with case and all blanks ignored.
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
