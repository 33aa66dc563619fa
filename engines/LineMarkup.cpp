#include "engines/LineMarkup.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engines/MyersDiff.h"
#include "foundation/Utf8Cells.h"
#include "foundation/ViewEntry.h"

namespace {

constexpr std::u32string_view kDelimiters = U" :=,.()[]<>*/\\+-;'@";
constexpr int kQuoteClass = -1;  // a class no character has
// The filler that stands opposite a character only the other token has. It
// is kept apart from the text (the Filler flags), so a real U+00A0 in a line
// still counts as a character of its own.
constexpr char32_t kFillerChar = 0xA0;
constexpr char32_t kOverA = 1, kOverB = 2;  // characters that never match

int CharClass(char32_t c) {
  const size_t p = kDelimiters.find(c);
  return p == std::u32string_view::npos ? 0 : static_cast<int>(p) + 1;
}

struct MarkupToken {
  std::u32string Chars;
  std::vector<uint8_t> Filler;  // per character: 1 = a filler
  size_t Size() const { return Chars.size(); }
  bool SameAt(const MarkupToken& o, size_t i) const {
    return !Filler[i] && !o.Filler[i] && Chars[i] == o.Chars[i];
  }
  bool operator==(const MarkupToken& o) const { return Chars == o.Chars && Filler == o.Filler; }
};

std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    size_t len = 0;
    out.push_back(Utf8DecodeCell(s, pos, &len));
    pos += std::max<size_t>(len, 1);
  }
  return out;
}

// Runs of word characters, runs of one delimiter, a quote alone (unless the
// line starts with it).
std::vector<MarkupToken> SplitTokens(const std::u32string& line) {
  std::vector<MarkupToken> tokens;
  if (line.empty()) return tokens;
  size_t start = 0;
  int cls = CharClass(line[0]);
  for (size_t i = 1; i < line.size(); ++i) {
    const int c = CharClass(line[i]);
    if (c == cls) continue;
    tokens.push_back({line.substr(start, i - start), std::vector<uint8_t>(i - start, 0)});
    start = i;
    cls = line[i] == U'\'' ? kQuoteClass : c;
  }
  tokens.push_back({line.substr(start), std::vector<uint8_t>(line.size() - start, 0)});
  return tokens;
}

void LowerTokens(std::vector<MarkupToken>& tokens) {
  for (MarkupToken& t : tokens)
    for (char32_t& c : t.Chars)
      if (c >= U'A' && c <= U'Z') c |= 0x20;
}

// Exact numbers for the token texts (lower-cased first when case is ignored),
// by order of first appearance. The keys look into the tokens (or into
// `lowered`), which outlive the numbering.
struct TokenClasses {
  std::unordered_map<std::u32string_view, uint32_t> Numbers;
  std::deque<std::u32string> Lowered;  // keys of a compare that ignores case
};

std::vector<uint32_t> TokenNumbers(const std::vector<MarkupToken>& tokens, bool ignoreCase,
                                   TokenClasses& classes) {
  std::vector<uint32_t> out;
  out.reserve(tokens.size());
  for (const MarkupToken& t : tokens) {
    std::u32string_view key = t.Chars;
    if (ignoreCase) {
      std::u32string lowered = t.Chars;
      for (char32_t& c : lowered)
        if (c >= U'A' && c <= U'Z') c |= 0x20;
      if (const auto it = classes.Numbers.find(lowered); it != classes.Numbers.end()) {
        out.push_back(it->second);
        continue;
      }
      key = classes.Lowered.emplace_back(std::move(lowered));
    }
    const uint32_t next = static_cast<uint32_t>(classes.Numbers.size());
    out.push_back(classes.Numbers.emplace(key, next).first->second);
  }
  return out;
}

// Aligns two different tokens character by character with fillers; when the
// alignment is too poor the pair counts as different from its first
// difference (or entirely, when that lies in the first quarter).
void DiffTokenChars(MyersDiff& engine, MarkupToken& a, MarkupToken& b) {
  std::vector<uint32_t> ca(a.Chars.begin(), a.Chars.end()), cb(b.Chars.begin(), b.Chars.end());
  if (!engine.DiffInts(ca.data(), cb.data(), static_cast<int32_t>(ca.size()),
                       static_cast<int32_t>(cb.size())))
    return;
  MarkupToken na, nb;
  for (const EditRecord& r : engine.Results()) {
    const bool fa = r.Kind == ekAdded, fb = r.Kind == ekDeleted;
    na.Chars.push_back(fa ? kFillerChar : a.Chars[r.IndexA]);
    na.Filler.push_back(fa);
    nb.Chars.push_back(fb ? kFillerChar : b.Chars[r.IndexB]);
    nb.Filler.push_back(fb);
  }
  engine.Clear();
  const size_t L = na.Size();
  size_t E = 0, S = 0, First = L + 1;
  bool equal = true;
  for (size_t i = 0; i < L; ++i) {
    const bool same = na.SameAt(nb, i);
    if (same) ++E;
    if (same != equal) ++S, equal = same;
    if (!same && First == L + 1) First = i + 1;
  }
  const bool stands =
      (L > 20 && L / 3 < E) || (S < 3 && L / 3 < E) || (S < 4 && First > 3 && L / 2 < E);
  if (!stands) {
    if (L / 4 >= First) First = 1;
    for (size_t i = First - 1; i < L; ++i) {
      if (!na.Filler[i]) na.Chars[i] = kOverA;
      if (!nb.Filler[i]) nb.Chars[i] = kOverB;
    }
  }
  a = std::move(na);
  b = std::move(nb);
}

}  // namespace

bool ComputeLineMarks(MyersDiff& engine, std::string_view LineA, std::string_view LineB, int Level,
                      bool IgnoreCase, std::vector<uint8_t>& MarksA, std::vector<uint8_t>& MarksB) {
  if (engine.Busy()) return false;
  engine.OnProgress = nullptr;
  engine.OnPoll = nullptr;
  const std::u32string ua = Decode(LineA), ub = Decode(LineB);
  std::vector<MarkupToken> ta = SplitTokens(ua), tb = SplitTokens(ub);
  TokenClasses classes;
  classes.Numbers.reserve(ta.size() + tb.size());
  const std::vector<uint32_t> ha = TokenNumbers(ta, IgnoreCase, classes);
  const std::vector<uint32_t> hb = TokenNumbers(tb, IgnoreCase, classes);
  if (!engine.DiffInts(ha.data(), hb.data(), static_cast<int32_t>(ha.size()),
                       static_cast<int32_t>(hb.size())))
    return false;
  // One pair per record, an empty token opposite an added or deleted one.
  std::vector<std::pair<MarkupToken, MarkupToken>> pairs;
  pairs.reserve(engine.Results().size());
  for (const EditRecord& r : engine.Results()) {
    pairs.emplace_back(r.Kind == ekAdded ? MarkupToken{} : std::move(ta[r.IndexA]),
                       r.Kind == ekDeleted ? MarkupToken{} : std::move(tb[r.IndexB]));
  }
  engine.Clear();
  if (IgnoreCase)
    for (auto& [a, b] : pairs) {
      std::vector<MarkupToken> two{std::move(a), std::move(b)};
      LowerTokens(two);
      a = std::move(two[0]), b = std::move(two[1]);
    }
  if (Level == 2)
    for (auto& [a, b] : pairs)
      if (a.Size() > 0 && b.Size() > 0 && !(a == b)) DiffTokenChars(engine, a, b);
  MarksA.assign(ua.size() + 1, 0);
  MarksB.assign(ub.size() + 1, 0);
  size_t pa = 0, pb = 0;
  for (const auto& [a, b] : pairs) {
    const uint8_t flag = (Level == 2 || a == b) ? 1 : 0;
    const size_t la = a.Size(), lb = b.Size();
    for (size_t i = 0; i < std::max(la, lb); ++i) {
      if (i < std::min(la, lb) && a.SameAt(b, i)) {
        if (pa < ua.size()) MarksA[pa] = flag;
        if (pb < ub.size()) MarksB[pb] = flag;
        ++pa, ++pb;
        continue;
      }
      if (i < la && !a.Filler[i]) ++pa;
      if (i < lb && !b.Filler[i]) ++pb;
    }
  }
  return true;
}

namespace {

void StoreMarks(ViewEntry& rec, const std::vector<uint8_t>& marks) {
  if (rec.Filler) return;  // the shared filler never carries marks
  // The block follows the record's cells, as the view counts them.
  std::vector<uint8_t> block(Utf8CellCount(rec.Text) + 1, 0);
  std::copy_n(marks.begin(), std::min(marks.size(), block.size()), block.begin());
  SetEntryMarkup(rec, std::move(block));
}

}  // namespace

void MarkLineDifferences(MyersDiff& engine, int Level, bool IgnoreCase, ViewEntry& RecA,
                         ViewEntry& RecB) {
  std::vector<uint8_t> ma, mb;
  if (!ComputeLineMarks(engine, RecA.Text, RecB.Text, Level, IgnoreCase, ma, mb)) return;
  StoreMarks(RecA, ma);
  StoreMarks(RecB, mb);
}
