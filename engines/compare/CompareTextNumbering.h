// Exact line numbering for the text compare, as a template over the way a
// line's text is read, so the view data's lines are read without an indirect
// call per line. EquivalenceNumbers (CompareTextCore.h) describes the result.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engines/compare/CompareTextCore.h"
#include "engines/compare/HashUnit.h"
#include "platform/LargeArray.h"

namespace textnumbering {

// Open addressing on the line hash; a hit counts only when the texts are
// equivalent, so two lines with the same CRC-32 get different numbers. A slot
// keeps the hash beside the number, so a probe touches one cache line.
template <class TextFn>
class LineClasses {
 public:
  LineClasses(const LineOptions& opt, const TextFn& text, size_t expected)
      : Opt_(opt), Text_(text) {
    // Room for `expected` numbers below the table's fill limit (3/4).
    size_t cap = 1024;
    while (cap * 3 < expected * 4) cap <<= 1;
    Slots_ = LargeArray<TableSlot>(cap, true);
  }

  uint32_t Hash(std::string_view line) const {
    return LineHash(line, Opt_.IgnoreCase, Opt_.IgnoreLeadingBlanks, Opt_.IgnoreAllBlanks);
  }
  void PrefetchSlot(uint32_t h) const { __builtin_prefetch(&Slots_[Home(h)]); }

  // The left line that first had number c, or -1 when a right line did.
  int32_t LeftRep(uint32_t c) const {
    return (Rep_[c] >> 31) ? -1 : static_cast<int32_t>(Rep_[c] & 0x7FFFFFFFu);
  }

  // The number of line `line` of `side` with text `text` and hash `h`.
  uint32_t Number(int side, int32_t line, std::string_view text, uint32_t h) {
    size_t i = Home(h);
    for (;; i = (i + 1) & (Slots_.size() - 1)) {
      const TableSlot& s = Slots_[i];
      if (s.Class1 == 0) break;
      if (s.Hash == h && LinesEquivalent(RepText(s.Class1 - 1), text, Opt_.IgnoreCase,
                                         Opt_.IgnoreLeadingBlanks, Opt_.IgnoreAllBlanks))
        return s.Class1 - 1;
    }
    const uint32_t c = static_cast<uint32_t>(Rep_.size());
    Rep_.push_back(static_cast<uint32_t>(line) | (side ? 0x80000000u : 0u));
    Slots_[i] = {h, c + 1};
    if (Rep_.size() * 4 > Slots_.size() * 3) Grow();
    return c;
  }

 private:
  // A slot is empty while Class1 (the number + 1) is 0: fresh pages are zero,
  // so a new table needs no pass to mark its slots empty.
  struct TableSlot {
    uint32_t Hash;
    uint32_t Class1;
  };
  size_t Home(uint32_t h) const { return (h * 0x9E3779B1u) & (Slots_.size() - 1); }
  std::string_view RepText(uint32_t c) const {
    const uint32_t r = Rep_[c];
    return Text_(static_cast<int>(r >> 31), static_cast<int32_t>(r & 0x7FFFFFFFu));
  }
  void Grow() {
    LargeArray<TableSlot> old(Slots_.size() * 2, true);
    std::swap(old, Slots_);
    for (size_t k = 0; k < old.size(); ++k) {
      const TableSlot& s = old[k];
      if (s.Class1 == 0) continue;
      size_t i = Home(s.Hash);
      while (Slots_[i].Class1 != 0) i = (i + 1) & (Slots_.size() - 1);
      Slots_[i] = s;
    }
  }

  LineOptions Opt_;
  const TextFn& Text_;
  LargeArray<TableSlot> Slots_;
  std::vector<uint32_t> Rep_;  // per number: its first line, the side in the top bit
};

// Numbers the left lines in batches: the hashes first and their slots
// prefetched, so the table's cache misses overlap. Numbers start at 1.
template <class TextFn>
void NumberLeft(LineClasses<TextFn>& classes, const TextFn& text, int32_t from, int32_t to,
                std::vector<uint32_t>& out) {
  constexpr int32_t kBatch = 32;
  uint32_t hashes[kBatch];
  std::string_view lines[kBatch];
  for (int32_t base = from; base < to; base += kBatch) {
    const int32_t n = std::min(kBatch, to - base);
    for (int32_t k = 0; k < n; ++k) {
      lines[k] = text(0, base + k);
      hashes[k] = classes.Hash(lines[k]);
      classes.PrefetchSlot(hashes[k]);
    }
    for (int32_t k = 0; k < n; ++k)
      out[base + k] = classes.Number(0, base + k, lines[k], hashes[k]) + 1;
  }
}

// Numbers the right lines, following the left numbering closely so the left
// lines it looks at are still in the cache. Most right lines equal the left
// line after the last one matched: such a line takes that line's number
// without being hashed. The others go through the table, and the cursor
// moves on to the left line with the number found (within a few lines, or
// the line that first had it).
template <class TextFn>
class RightNumbering {
 public:
  RightNumbering(LineClasses<TextFn>& classes, const TextFn& text, const LineOptions& opt,
                 int32_t from, int32_t end, const std::vector<uint32_t>& left,
                 std::vector<uint32_t>& out)
      : Classes_(classes),
        Text_(text),
        Opt_(opt),
        J_(from),
        Cursor_(from),
        Left_(left),
        Out_(out),
        End_(end) {}

  // Numbers right lines up to `to` while their left partners below `leftDone`
  // have numbers (all of them when leftDone is the end of the left lines).
  void Advance(int32_t to, int32_t leftDone, bool leftFinished) {
    for (; J_ < to && (leftFinished || Cursor_ < leftDone); ++J_) Step(leftDone);
  }

 private:
  static constexpr int32_t kResyncWindow = 8;
  static constexpr int32_t kAhead = 8;

  void Step(int32_t leftDone) {
    const std::string_view line = Text_(1, J_);
    if (Cursor_ < leftDone && LinesEquivalent(Text_(0, Cursor_), line, Opt_.IgnoreCase,
                                              Opt_.IgnoreLeadingBlanks, Opt_.IgnoreAllBlanks)) {
      Out_[J_] = Left_[Cursor_++];
      return;
    }
    const uint32_t h =
        AheadLine_[J_ % kAhead] == J_ ? AheadHash_[J_ % kAhead] : Classes_.Hash(line);
    // Within a run of lines the table must number, the line kAhead further
    // on is hashed now and its slot fetched while these lines are numbered.
    const int32_t next = J_ + kAhead;
    if (next < End_) {
      AheadHash_[next % kAhead] = Classes_.Hash(Text_(1, next));
      AheadLine_[next % kAhead] = next;
      Classes_.PrefetchSlot(AheadHash_[next % kAhead]);
    }
    const uint32_t c = Classes_.Number(1, J_, line, h);
    Out_[J_] = c + 1;
    for (int32_t d = 0; d < kResyncWindow && Cursor_ + d < leftDone; ++d) {
      if (Left_[Cursor_ + d] == c + 1) {
        Cursor_ += d + 1;
        return;
      }
    }
    const int32_t rep = Classes_.LeftRep(c);
    if (rep >= Cursor_ && rep < leftDone) Cursor_ = rep + 1;
  }

  LineClasses<TextFn>& Classes_;
  const TextFn& Text_;
  const LineOptions& Opt_;
  int32_t J_;
  int32_t Cursor_;
  const std::vector<uint32_t>& Left_;
  std::vector<uint32_t>& Out_;
  int32_t End_;  // the first right line not to number
  // Hashes of lines ahead, each at its line's place modulo kAhead.
  uint32_t AheadHash_[kAhead] = {};
  int32_t AheadLine_[kAhead] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// text(side, line) gives the stored text of a line (side 0 left, 1 right).
// keepGoing, when given, is asked between chunks of lines; false stops the
// numbering (the numbers are then incomplete) and false comes back.
template <class TextFn>
bool Numbers(const TextFn& text, int32_t leftCount, int32_t rightCount, const LineOptions& opt,
             std::vector<uint32_t>& a, std::vector<uint32_t>& b,
             const std::function<bool()>& keepGoing = {}) {
  // The common suffix, then the common prefix, compared as texts: the diff
  // takes them off first (in this order), so they need no numbers; they get
  // 0, the middle lines their number + 1.
  auto same = [&](int32_t i, int32_t j) {
    return LinesEquivalent(text(0, i), text(1, j), opt.IgnoreCase, opt.IgnoreLeadingBlanks,
                           opt.IgnoreAllBlanks);
  };
  int32_t suffix = 0, prefix = 0;
  while (suffix < leftCount && suffix < rightCount &&
         same(leftCount - 1 - suffix, rightCount - 1 - suffix))
    ++suffix;
  while (prefix < leftCount - suffix && prefix < rightCount - suffix && same(prefix, prefix))
    ++prefix;
  a.assign(leftCount, 0);
  b.assign(rightCount, 0);
  // Sized for the lines of both sides: growing means a second table beside
  // the first and a pass over it, where the pages of one that turns out too
  // large cost less than that.
  const size_t middle = static_cast<size_t>(leftCount - prefix - suffix) +
                        static_cast<size_t>(rightCount - prefix - suffix);
  LineClasses<TextFn> classes(opt, text, middle + 1);
  // Left lines in chunks, the right lines that follow them after each chunk.
  constexpr int32_t kChunk = 2048;
  const int32_t leftEnd = leftCount - suffix, rightEnd = rightCount - suffix;
  RightNumbering<TextFn> right(classes, text, opt, prefix, rightEnd, a, b);
  for (int32_t done = prefix; done < leftEnd;) {
    const int32_t to = std::min(leftEnd, done + kChunk);
    NumberLeft(classes, text, done, to, a);
    done = to;
    right.Advance(rightEnd, done, false);
    if (keepGoing && !keepGoing()) return false;
  }
  right.Advance(rightEnd, leftEnd, true);
  return true;
}

}  // namespace textnumbering
