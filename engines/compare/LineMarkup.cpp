#include "engines/compare/LineMarkup.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engines/compare/MyersDiff.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/view/ViewEntry.h"

namespace {

constexpr std::string_view kDelimiters = " :=,.()[]<>*/\\+-;'@";
constexpr int kQuoteClass = -1;  // a class no character has
// The filler that stands opposite a character only the other token has. It
// is kept apart from the text (the filler flags), so a real U+00A0 in a line
// still counts as a character of its own.
constexpr uint32_t kFillerChar = 0xA0;
constexpr uint32_t kOverA = 1, kOverB = 2;  // characters that never match
constexpr int32_t kNone = -1;

// Class of each ASCII character: 0 for a word character, else 1 + the
// delimiter's place. Every other character belongs to words.
constexpr std::array<int8_t, 128> kAsciiClass = [] {
  std::array<int8_t, 128> t{};
  for (size_t i = 0; i < kDelimiters.size(); ++i)
    t[static_cast<unsigned char>(kDelimiters[i])] = static_cast<int8_t>(i + 1);
  return t;
}();

int CharClass(uint32_t c) { return c < 128 ? kAsciiClass[c] : 0; }

struct Token {
  uint32_t Start = 0, Len = 0;  // characters of the line
};

// A token as the final pass sees it: its characters and, once aligned
// character by character, its filler flags.
struct Piece {
  const uint32_t* Chars = nullptr;
  const uint8_t* Filler = nullptr;  // none: no fillers
  size_t Len = 0;
  bool FillerAt(size_t i) const { return Filler != nullptr && Filler[i] != 0; }
};

bool SameAt(const Piece& a, const Piece& b, size_t i) {
  return !a.FillerAt(i) && !b.FillerAt(i) && a.Chars[i] == b.Chars[i];
}

}  // namespace

struct LineMarker::Scratch {
  struct Side {
    std::vector<uint32_t> Chars;  // code points, lower-cased when case is ignored
    std::vector<Token> Tokens;
    std::vector<uint32_t> Numbers;  // per token: equal texts, equal numbers
  };
  // One edit record of the token alignment.
  struct Pair {
    int32_t Index[2] = {kNone, kNone};  // tokens; none opposite an added or deleted one
    int32_t Aligned = kNone;            // offset of its character alignment, if any
    uint32_t AlignedLen = 0;
  };
  Side Sides[2];
  std::vector<uint32_t> Slots;                 // hash table: 0 free, else 1 + number
  std::vector<std::pair<int, uint32_t>> Keys;  // per number: its first token (side, index)
  std::vector<Pair> Pairs;
  std::vector<uint32_t> AlignedChars[2];
  std::vector<uint8_t> AlignedFiller[2];
  std::vector<uint8_t> Marks[2];  // of Mark
};

namespace {

using Scratch = LineMarker::Scratch;

void Decode(std::string_view s, bool lower, std::vector<uint32_t>& out) {
  out.clear();
  for (size_t pos = 0; pos < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {  // most characters of most lines
      out.push_back(lower && b >= 'A' && b <= 'Z' ? b | 0x20u : b);
      ++pos;
      continue;
    }
    size_t len = 0;
    uint32_t c = Utf8DecodeCell(s, pos, &len);
    if (lower && c >= U'A' && c <= U'Z') c |= 0x20;
    out.push_back(c);
    pos += std::max<size_t>(len, 1);
  }
}

// Runs of word characters, runs of one delimiter, a quote alone (unless the
// line starts with it).
void SplitTokens(const std::vector<uint32_t>& line, std::vector<Token>& tokens) {
  tokens.clear();
  if (line.empty()) return;
  uint32_t start = 0;
  int cls = CharClass(line[0]);
  for (uint32_t i = 1; i < line.size(); ++i) {
    const int c = CharClass(line[i]);
    if (c == cls) continue;
    tokens.push_back({start, i - start});
    start = i;
    cls = line[i] == U'\'' ? kQuoteClass : c;
  }
  tokens.push_back({start, static_cast<uint32_t>(line.size()) - start});
}

uint64_t HashChars(const uint32_t* p, size_t n) {
  uint64_t h = 14695981039346656037ULL;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return h ^ (h >> 29);
}

// Exact numbers for the token texts of both sides, by order of first
// appearance (A's tokens first).
void NumberTokens(Scratch& s) {
  const size_t total = s.Sides[0].Tokens.size() + s.Sides[1].Tokens.size();
  size_t size = 16;
  while (size < 2 * total) size *= 2;
  const size_t mask = size - 1;
  s.Slots.assign(size, 0);
  s.Keys.clear();
  for (int side = 0; side < 2; ++side) {
    Scratch::Side& sd = s.Sides[side];
    sd.Numbers.resize(sd.Tokens.size());
    for (uint32_t t = 0; t < sd.Tokens.size(); ++t) {
      const uint32_t* chars = sd.Chars.data() + sd.Tokens[t].Start;
      const uint32_t len = sd.Tokens[t].Len;
      for (size_t at = HashChars(chars, len) & mask;; at = (at + 1) & mask) {
        if (s.Slots[at] == 0) {
          s.Slots[at] = static_cast<uint32_t>(s.Keys.size()) + 1;
          sd.Numbers[t] = static_cast<uint32_t>(s.Keys.size());
          s.Keys.emplace_back(side, t);
          break;
        }
        const auto [kside, kt] = s.Keys[s.Slots[at] - 1];
        const Scratch::Side& ks = s.Sides[kside];
        const Token& key = ks.Tokens[kt];
        if (key.Len == len && std::equal(chars, chars + len, ks.Chars.data() + key.Start)) {
          sd.Numbers[t] = s.Slots[at] - 1;
          break;
        }
      }
    }
  }
}

// Aligns two different tokens character by character with fillers; when the
// alignment is too poor the pair counts as different from its first
// difference (or entirely, when that lies in the first quarter).
void AlignTokenChars(MyersDiff& engine, Scratch& s, Scratch::Pair& pair) {
  const Token& ta = s.Sides[0].Tokens[pair.Index[0]];
  const Token& tb = s.Sides[1].Tokens[pair.Index[1]];
  const uint32_t* ca = s.Sides[0].Chars.data() + ta.Start;
  const uint32_t* cb = s.Sides[1].Chars.data() + tb.Start;
  if (!engine.DiffInts(ca, cb, static_cast<int32_t>(ta.Len), static_cast<int32_t>(tb.Len))) return;
  const size_t off = s.AlignedChars[0].size();
  for (const EditRecord& r : engine.Results()) {
    const bool fa = r.Kind == ekAdded, fb = r.Kind == ekDeleted;
    s.AlignedChars[0].push_back(fa ? kFillerChar : ca[r.IndexA]);
    s.AlignedFiller[0].push_back(fa);
    s.AlignedChars[1].push_back(fb ? kFillerChar : cb[r.IndexB]);
    s.AlignedFiller[1].push_back(fb);
  }
  engine.Clear();
  const size_t L = s.AlignedChars[0].size() - off;
  uint32_t* na = s.AlignedChars[0].data() + off;
  uint32_t* nb = s.AlignedChars[1].data() + off;
  const uint8_t* fa = s.AlignedFiller[0].data() + off;
  const uint8_t* fb = s.AlignedFiller[1].data() + off;
  size_t E = 0, S = 0, First = L + 1;
  bool equal = true;
  for (size_t i = 0; i < L; ++i) {
    const bool same = !fa[i] && !fb[i] && na[i] == nb[i];
    if (same) ++E;
    if (same != equal) ++S, equal = same;
    if (!same && First == L + 1) First = i + 1;
  }
  const bool stands =
      (L > 20 && L / 3 < E) || (S < 3 && L / 3 < E) || (S < 4 && First > 3 && L / 2 < E);
  if (!stands) {
    if (L / 4 >= First) First = 1;
    for (size_t i = First - 1; i < L; ++i) {
      if (!fa[i]) na[i] = kOverA;
      if (!fb[i]) nb[i] = kOverB;
    }
  }
  pair.Aligned = static_cast<int32_t>(off);
  pair.AlignedLen = static_cast<uint32_t>(L);
}

Piece PieceOf(const Scratch& s, const Scratch::Pair& pair, int side) {
  if (pair.Aligned != kNone)
    return {s.AlignedChars[side].data() + pair.Aligned, s.AlignedFiller[side].data() + pair.Aligned,
            pair.AlignedLen};
  if (pair.Index[side] == kNone) return {};
  const Scratch::Side& sd = s.Sides[side];
  const Token& t = sd.Tokens[pair.Index[side]];
  return {sd.Chars.data() + t.Start, nullptr, t.Len};
}

bool SameTokens(const Scratch& s, const Scratch::Pair& pair) {
  return pair.Index[0] != kNone && pair.Index[1] != kNone &&
         s.Sides[0].Numbers[pair.Index[0]] == s.Sides[1].Numbers[pair.Index[1]];
}

void StoreMarks(ViewEntry& rec, const std::vector<uint8_t>& marks) {
  if (rec.Filler) return;  // the shared filler never carries marks
  // The block follows the record's cells, as the view counts them.
  std::vector<uint8_t> block(Utf8CellCount(rec.Text) + 1, 0);
  std::copy_n(marks.begin(), std::min(marks.size(), block.size()), block.begin());
  SetEntryMarkup(rec, std::move(block));
}

}  // namespace

LineMarker::LineMarker() : S_(std::make_unique<Scratch>()) {}
LineMarker::~LineMarker() = default;

bool LineMarker::Compute(MyersDiff& engine, std::string_view LineA, std::string_view LineB,
                         int Level, bool IgnoreCase, std::vector<uint8_t>& MarksA,
                         std::vector<uint8_t>& MarksB) {
  if (engine.Busy()) return false;
  engine.OnProgress = nullptr;
  engine.OnPoll = nullptr;
  Scratch& s = *S_;
  // Lower-casing the whole line first is the same as lower-casing each token:
  // no delimiter is a letter.
  Decode(LineA, IgnoreCase, s.Sides[0].Chars);
  Decode(LineB, IgnoreCase, s.Sides[1].Chars);
  SplitTokens(s.Sides[0].Chars, s.Sides[0].Tokens);
  SplitTokens(s.Sides[1].Chars, s.Sides[1].Tokens);
  NumberTokens(s);
  const std::vector<uint32_t>& ha = s.Sides[0].Numbers;
  const std::vector<uint32_t>& hb = s.Sides[1].Numbers;
  if (!engine.DiffInts(ha.data(), hb.data(), static_cast<int32_t>(ha.size()),
                       static_cast<int32_t>(hb.size())))
    return false;
  // One pair per record, no token opposite an added or deleted one.
  s.Pairs.clear();
  for (const EditRecord& r : engine.Results()) {
    Scratch::Pair& p = s.Pairs.emplace_back();
    if (r.Kind != ekAdded) p.Index[0] = r.IndexA;
    if (r.Kind != ekDeleted) p.Index[1] = r.IndexB;
  }
  engine.Clear();
  for (int side = 0; side < 2; ++side) s.AlignedChars[side].clear(), s.AlignedFiller[side].clear();
  if (Level == 2)
    for (Scratch::Pair& p : s.Pairs)
      if (p.Index[0] != kNone && p.Index[1] != kNone && !SameTokens(s, p))
        AlignTokenChars(engine, s, p);
  const size_t na = s.Sides[0].Chars.size(), nb = s.Sides[1].Chars.size();
  MarksA.assign(na + 1, 0);
  MarksB.assign(nb + 1, 0);
  size_t pa = 0, pb = 0;
  for (const Scratch::Pair& p : s.Pairs) {
    const Piece a = PieceOf(s, p, 0), b = PieceOf(s, p, 1);
    // Only a character alignment brings fillers, and only level 2 has one.
    const uint8_t flag = (Level == 2 || SameTokens(s, p)) ? 1 : 0;
    for (size_t i = 0; i < std::max(a.Len, b.Len); ++i) {
      if (i < std::min(a.Len, b.Len) && SameAt(a, b, i)) {
        if (pa < na) MarksA[pa] = flag;
        if (pb < nb) MarksB[pb] = flag;
        ++pa, ++pb;
        continue;
      }
      if (i < a.Len && !a.FillerAt(i)) ++pa;
      if (i < b.Len && !b.FillerAt(i)) ++pb;
    }
  }
  return true;
}

void LineMarker::Mark(MyersDiff& engine, int Level, bool IgnoreCase, ViewEntry& RecA,
                      ViewEntry& RecB) {
  if (!Compute(engine, RecA.Text, RecB.Text, Level, IgnoreCase, S_->Marks[0], S_->Marks[1])) return;
  StoreMarks(RecA, S_->Marks[0]);
  StoreMarks(RecB, S_->Marks[1]);
}
