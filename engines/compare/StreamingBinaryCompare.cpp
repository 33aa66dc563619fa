#include "engines/compare/StreamingBinaryCompare.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kFirstWindow = 640;  // characters a resynchronisation asks for first

// The characters of one hex line of `bytes` bytes per line, as the file layer
// makes it: "HH " per byte and the bytes as characters; at 64 bytes the last
// blank gives way to the characters.
int HexTextLength(int bytes) { return bytes == 64 ? 191 + 64 : 4 * bytes; }

// The first byte index where a and b differ, or n when they agree.
std::size_t FirstMismatch(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  constexpr std::size_t kBlock = 256;
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t wordA = 0, wordB = 0;
    std::memcpy(&wordA, a + i, sizeof wordA);
    std::memcpy(&wordB, b + i, sizeof wordB);
    if (wordA != wordB) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// A line of the other side that starts a run agreeing with the line searched
// for, and the characters of that run (counted up to the first window).
struct Candidate {
  std::int64_t Row;
  int Matched;
};

class StreamRun {
 public:
  StreamRun(HexRowReader& left, HexRowReader& right, const BinStreamParams& params,
            IBinRowSink& sink)
      : Reader_{&left, &right},
        Lines_{left.Lines(), right.Lines()},
        Full_{left.FullLines(), right.FullLines()},
        MatchChars_(params.MatchChars),
        ShiftLines_(std::max(params.ShiftLines, 0)),
        TextLength_(HexTextLength(left.BytesPerLine())),
        Sink_(sink) {}

  BinStreamResult Run();

 private:
  std::int64_t Count(int s) const { return Lines_[s] + Fillers_[s]; }
  std::int64_t LineCount() const { return std::max(Count(0), Count(1)); }
  std::int64_t MinCount() const { return std::min(Count(0), Count(1)); }
  // Rows from the last filler insertion on map to lines by the fillers so far.
  std::int64_t LineOf(int s, std::int64_t row) const { return row - Fillers_[s]; }
  bool Real(int s, std::int64_t row) const {
    const std::int64_t line = LineOf(s, row);
    return line >= 0 && line < Lines_[s];
  }
  bool Failed() const { return Reader_[0]->Error() != 0 || Reader_[1]->Error() != 0; }
  bool Stopped() const { return Stopped_ || Failed(); }

  bool SameLines(int s, std::int64_t lineS, int o, std::int64_t lineO);
  bool RowDiffers(std::int64_t row);
  std::int64_t EqualRun(int s, std::int64_t lineS, int o, std::int64_t lineO,
                        std::int64_t maxLines);
  std::int64_t FirstDifferentRow(std::int64_t start);
  void Candidates(int side, int other, std::int64_t row, std::vector<Candidate>& out);
  static std::int64_t Find(const std::vector<Candidate>& candidates, int window);
  void Resync();
  void InsertFillers(int side, std::int64_t fromRow, std::int64_t toRow);
  void EmitTo(std::int64_t row);
  void Emit(std::int64_t row, bool real0, bool real1);
  void ReleaseEmitted();

  HexRowReader* const Reader_[2];
  const std::int64_t Lines_[2];
  const std::int64_t Full_[2];
  const int MatchChars_;
  const int ShiftLines_;
  const int TextLength_;
  IBinRowSink& Sink_;
  std::int64_t Fillers_[2] = {0, 0};
  std::int64_t Emitted_ = 0;  // rows before this one went to the sink (or were equal)
  std::int64_t Cur_ = 0;
  std::int64_t SyncRow_ = -1;
  bool Stopped_ = false;
  std::vector<Candidate> LeftInRight_, RightInLeft_;
};

// Two hex lines are the same text when they hold the same bytes.
bool SameBytes(const std::uint8_t* a, int lengthA, const std::uint8_t* b, int lengthB) {
  if (a == nullptr || b == nullptr || lengthA != lengthB) return false;
  if (lengthA >= 8) {
    // Most lines that differ do so in their first bytes: one word tells.
    std::uint64_t wordA = 0, wordB = 0;
    std::memcpy(&wordA, a, sizeof wordA);
    std::memcpy(&wordB, b, sizeof wordB);
    if (wordA != wordB) return false;
  }
  return std::memcmp(a, b, static_cast<std::size_t>(lengthA)) == 0;
}

bool StreamRun::SameLines(int s, std::int64_t lineS, int o, std::int64_t lineO) {
  int lengthS = 0, lengthO = 0;
  const std::uint8_t* a = Reader_[s]->LineBytes(lineS, lengthS);
  const std::uint8_t* b = Reader_[o]->LineBytes(lineO, lengthO);
  return SameBytes(a, lengthS, b, lengthO);
}

// As the view marks a row: a filler on either side, or different lines.
bool StreamRun::RowDiffers(std::int64_t row) {
  const bool real0 = Real(0, row), real1 = Real(1, row);
  if (real0 != real1) return true;
  return real0 && !SameLines(0, LineOf(0, row), 1, LineOf(1, row));
}

void StreamRun::ReleaseEmitted() {
  for (int s = 0; s < 2; ++s) Reader_[s]->Release(std::max<std::int64_t>(LineOf(s, Emitted_), 0));
}

// How many lines agree from lineS of side s and lineO of side o on, up to
// maxLines; both sides must have that many lines.
std::int64_t StreamRun::EqualRun(int s, std::int64_t lineS, int o, std::int64_t lineO,
                                 std::int64_t maxLines) {
  const int bytes = Reader_[s]->BytesPerLine();
  std::int64_t done = 0;
  while (done < maxLines && !Failed()) {
    const std::int64_t full = std::min(Full_[s] - (lineS + done), Full_[o] - (lineO + done));
    if (full <= 0) {  // a shorter last line on a side
      if (!SameLines(s, lineS + done, o, lineO + done)) return done;
      ++done;
      continue;
    }
    const std::uint8_t *a = nullptr, *b = nullptr;
    const std::size_t spanA = Reader_[s]->Span(lineS + done, a);
    const std::size_t spanB = Reader_[o]->Span(lineO + done, b);
    const std::int64_t lines = std::min(
        {maxLines - done, full, static_cast<std::int64_t>(std::min(spanA, spanB) / bytes)});
    if (a == nullptr || b == nullptr || lines <= 0) return done;  // a read error: stop
    const std::size_t n = static_cast<std::size_t>(lines) * static_cast<std::size_t>(bytes);
    const std::size_t at = FirstMismatch(a, b, n);
    done += static_cast<std::int64_t>(at / static_cast<std::size_t>(bytes));
    if (at < n) return done;
  }
  return done;
}

// The first row from `start` on whose sides differ, or -1. The rows passed
// are equal, so they need no emitting.
std::int64_t StreamRun::FirstDifferentRow(std::int64_t start) {
  constexpr std::int64_t kStep = 1 << 12;  // rows between releases of what was read
  std::int64_t row = std::max<std::int64_t>(start, 0);
  const std::int64_t end = LineCount();
  while (row < end && !Stopped()) {
    const std::int64_t l0 = LineOf(0, row), l1 = LineOf(1, row);
    if (l0 < 0 || l1 < 0 || l0 >= Lines_[0] || l1 >= Lines_[1]) return row;  // a filler
    const std::int64_t count = std::min({Lines_[0] - l0, Lines_[1] - l1, kStep});
    const std::int64_t same = EqualRun(0, l0, 1, l1, count);
    row += same;
    Emitted_ = row;
    ReleaseEmitted();
    if (same < count) return Stopped() ? -1 : row;
  }
  return Stopped() ? -1 : (row < end ? row : -1);
}

// The other side's rows row..row+ShiftLines whose line equals this side's line
// at `row`, each with the characters of the agreeing run from there.
void StreamRun::Candidates(int side, int other, std::int64_t row, std::vector<Candidate>& out) {
  out.clear();
  if (!Real(side, row)) return;
  const std::int64_t lineS = LineOf(side, row);
  // Lines enough for the first window; a run is not counted further.
  const std::int64_t want = (kFirstWindow + TextLength_ - 1) / TextLength_;
  const std::int64_t last = std::min(row + ShiftLines_, Count(other) - 1);
  // The line searched for, kept aside: reading the other side's lines must
  // not move it.
  std::uint8_t line[HexRowReader::kMaxBytesPerLine];
  int length = 0;
  const std::uint8_t* bytes = Reader_[side]->LineBytes(lineS, length);
  if (bytes == nullptr) return;
  std::memcpy(line, bytes, static_cast<std::size_t>(length));
  const int bytesPerLine = Reader_[other]->BytesPerLine();
  std::int64_t r = row;
  while (r <= last && Real(other, r)) {
    // The candidates' lines side by side in the buffer: most differ from the
    // line searched for in their first word.
    const std::uint8_t* span = nullptr;
    const std::size_t bytesIn = Reader_[other]->Span(LineOf(other, r), span);
    if (span == nullptr) return;  // a read error
    const std::int64_t inSpan =
        std::min<std::int64_t>(last - r + 1, static_cast<std::int64_t>(bytesIn / bytesPerLine));
    std::int64_t i = 0;
    int lengthO = bytesPerLine;
    const std::uint8_t* bytesO = span;
    if (inSpan <= 0) {  // the other side's shorter last line
      bytesO = Reader_[other]->LineBytes(LineOf(other, r), lengthO);
      i = SameBytes(line, length, bytesO, lengthO) ? 0 : 1;
    } else {
      while (i < inSpan && !SameBytes(line, length, span + i * bytesPerLine, bytesPerLine)) ++i;
    }
    r += i;
    if (i == std::max<std::int64_t>(inSpan, 1)) continue;  // none in this stretch
    const std::int64_t lineO = LineOf(other, r);
    const std::int64_t room =
        std::min({want - 1, Lines_[side] - lineS - 1, Lines_[other] - lineO - 1});
    const std::int64_t run = 1 + EqualRun(side, lineS + 1, other, lineO + 1, room);
    out.push_back({r, static_cast<int>(run) * TextLength_});
    ++r;
  }
}

// The first candidate whose run reaches the window, or -1.
std::int64_t StreamRun::Find(const std::vector<Candidate>& candidates, int window) {
  for (const Candidate& c : candidates)
    if (c.Matched >= window) return c.Row;
  return -1;
}

void StreamRun::Resync() {
  auto nearer = [](std::int64_t a, std::int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
  };
  // A row that starts a run of equal lines as long as the first window is
  // found at once in both directions and stays where it is; after a single
  // changed line this is the usual case.
  const std::int64_t want = (kFirstWindow + TextLength_ - 1) / TextLength_;
  if (Real(0, Cur_) && Real(1, Cur_)) {
    const std::int64_t l0 = LineOf(0, Cur_), l1 = LineOf(1, Cur_);
    const std::int64_t room = std::min({want, Lines_[0] - l0, Lines_[1] - l1});
    if (room == want && EqualRun(0, l0, 1, l1, want) == want) {
      SyncRow_ = Cur_;
      return;
    }
  }
  // A run counted up to the first window tells every smaller window too.
  Candidates(0, 1, Cur_, LeftInRight_);
  Candidates(1, 0, Cur_, RightInLeft_);
  int window = kFirstWindow;
  std::int64_t best = -1;
  int bestWindow = kFirstWindow;
  for (;;) {
    const std::int64_t found = nearer(Find(LeftInRight_, window), Find(RightInLeft_, window));
    if (found >= 0 && (best < 0 || found < best)) {
      best = found;
      bestWindow = window;
    }
    const int next = window - window / 2;
    if (next == window || next < MatchChars_) break;
    window = next;
  }
  const std::int64_t L = Find(LeftInRight_, bestWindow);
  const std::int64_t R = Find(RightInLeft_, bestWindow);
  if (L >= 0 && (R < 0 || L < R)) {
    SyncRow_ = L;
    if (L != Cur_) InsertFillers(0, Cur_, L);  // the right side has extra lines
  } else {
    SyncRow_ = R;
    if (R < 0)
      ++Cur_;  // the row stays a plain difference
    else if (R != Cur_)
      InsertFillers(1, Cur_, R);
  }
}

void StreamRun::InsertFillers(int side, std::int64_t fromRow, std::int64_t toRow) {
  EmitTo(fromRow);
  // The filler rows face lines of the other side.
  for (std::int64_t row = fromRow; row < toRow && !Stopped(); ++row)
    Emit(row, side != 0, side != 1);
  Fillers_[side] += toRow - fromRow;
  Emitted_ = toRow;
  ReleaseEmitted();
}

void StreamRun::Emit(std::int64_t row, bool real0, bool real1) {
  BinDiffRow out;
  out.Row = row;
  const bool real[2] = {real0, real1};
  for (int s = 0; s < 2; ++s) {
    if (!real[s]) continue;
    out.Line[s] = LineOf(s, row);
    out.Bytes[s] = Reader_[s]->LineBytes(out.Line[s], out.Length[s]);
  }
  if (Failed()) return;
  if (!Sink_.DifferentRow(out)) Stopped_ = true;
}

// Hands the differing rows before `row` to the sink; their lines are final.
void StreamRun::EmitTo(std::int64_t row) {
  while (Emitted_ < row && !Stopped()) {
    if (RowDiffers(Emitted_)) Emit(Emitted_, Real(0, Emitted_), Real(1, Emitted_));
    ++Emitted_;
    ReleaseEmitted();
  }
}

BinStreamResult StreamRun::Run() {
  std::int64_t start = 0;
  for (;;) {
    EmitTo(start);
    Cur_ = FirstDifferentRow(start);
    if (Cur_ >= 0) {
      do {
        EmitTo(Cur_);
        Resync();
      } while (SyncRow_ <= 0 && Cur_ < MinCount() && !Stopped());
      start = std::max(SyncRow_, Cur_);
    }
    if (start >= MinCount() || Cur_ < 0 || Stopped()) break;
  }
  EmitTo(LineCount());
  BinStreamResult result;
  result.Rows = LineCount();
  for (int s = 0; s < 2; ++s) {
    result.Fillers[s] = Fillers_[s];
    result.ReadError[s] = Reader_[s]->Error();
  }
  result.Stopped = Stopped_;
  return result;
}

}  // namespace

BinStreamResult CompareBinaryStreams(HexRowReader& left, HexRowReader& right,
                                     const BinStreamParams& params, IBinRowSink& sink) {
  StreamRun run(left, right, params, sink);
  return run.Run();
}
