// Line reading of the file layer: text lines of byte kinds (ANSI, UTF-8),
// UTF-16 lines and hex-dump lines, with the block handling they share.
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/files/LineFile.h"
#include "foundation/files/LineFileSlot.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/text/Win1252.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

// Bytes that end a byte-kind line: LF and CR. TAB and ^Z are characters.
constexpr std::array<bool, 256> MakeStopBytes() {
  std::array<bool, 256> t{};
  t[10] = t[13] = true;
  return t;
}
constexpr std::array<bool, 256> kStop = MakeStopBytes();

#if defined(__SSE2__)
// Sixteen bytes at a time: only a byte below 32 can be a stop byte, and most
// lines have none but their end. True when pos is left on a stop byte; else
// fewer than sixteen bytes remain from pos.
inline bool SkipToStopWide(const unsigned char* buf, int& pos, int fill, bool& high) {
  const __m128i k31 = _mm_set1_epi8(31);
  unsigned highSeen = 0;
  while (pos + 16 <= fill) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + pos));
    unsigned low =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, k31), v)));
    const unsigned hi = static_cast<unsigned>(_mm_movemask_epi8(v));
    for (; low != 0; low &= low - 1) {
      const int t = __builtin_ctz(low);
      if (!kStop[buf[pos + t]]) continue;
      if ((highSeen | (hi & ((1u << t) - 1u))) != 0) high = true;
      pos += t;
      return true;
    }
    highSeen |= hi;
    pos += 16;
  }
  if (highSeen != 0) high = true;
  return false;
}
#endif

// Skips to the next stop byte (or fill) and returns its position; high is
// set when a skipped byte is above 127. Eight bytes at a time while none of
// them is below 32, which is nearly all text.
inline int SkipToStop(const unsigned char* buf, int pos, int fill, bool& high) {
#if defined(__SSE2__)
  if (SkipToStopWide(buf, pos, fill, high)) return pos;
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::uint64_t seen = 0;
  for (;;) {
    while (pos + 8 <= fill) {
      std::uint64_t w;
      std::memcpy(&w, buf + pos, 8);
      if ((w - 32 * kOnes) & ~w & kHigh) break;
      seen |= w;
      pos += 8;
    }
    const int limit = std::min(pos + 8, fill);
    while (pos < limit && !kStop[buf[pos]]) seen |= buf[pos++];
    if (pos < limit || pos == fill) break;
  }
  if (seen & kHigh) high = true;
  return pos;
}

const char kHex[] = "0123456789ABCDEF";

bool IsUtf8Kind(FileKind k) { return k == fkUtf8Bom || k == fkUtf8; }
bool IsUtf16Kind(FileKind k) { return k == fkUtf16Bom || k == fkUtf16; }

// UTF-16 without a mark: big-endian when the head has more zero bytes at
// even offsets (the high bytes of Latin text) than at odd ones.
bool LooksBigEndian(const unsigned char* b, int fill) {
  const int n = std::min(fill, 512);
  int even = 0, odd = 0;
  for (int i = 0; i < n; ++i)
    if (b[i] == 0) ++(i % 2 == 0 ? even : odd);
  return even > odd;
}

// The byte order mark is skipped only when it is there: reading a file
// without one as "UTF-8(BOM)" must not lose its first bytes.
void SkipBom(LineFileSlot& s) {
  s.BomPending = false;
  const unsigned char* b = s.Buffer.get();
  if (s.Kind == fkUtf8Bom && s.BufFill >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    s.BufPos = 3;
  if (!IsUtf16Kind(s.Kind)) return;
  if (s.BufFill >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)) &&
      s.Kind == fkUtf16Bom) {
    s.BigEndian = b[0] == 0xFE;
    s.BufPos = 2;
  } else if (s.Kind == fkUtf16) {
    s.BigEndian = LooksBigEndian(b, s.BufFill);
  }
}

// Notes a line's terminator: the first line end decides how the side is
// written back; a lone CR, or a line end of another kind, is told as a change.
void NoteLineEnd(LineFileSlot& s, unsigned term, bool crlf) {
  s.LastTerm = static_cast<std::uint8_t>(term);
  if (term != 10 && term != 13) return;
  if (s.FirstLineEnd == 0) s.FirstLineEnd = static_cast<std::uint8_t>(term);
  const std::uint8_t bit = crlf ? 1 : term == 10 ? 2 : 4;
  s.LineEndsSeen |= bit;
  if (bit == 4 || s.LineEndsSeen != bit) s.Changes |= ffLineEndsChanged;
}

// MaxLineLen keeps the longest line's byte count (capped: lines have no limit).
void NoteLineLength(LineFileSlot& s, std::size_t bytes) {
  const std::size_t cap = static_cast<std::size_t>(std::numeric_limits<int>::max());
  s.MaxLineLen = std::max(s.MaxLineLen, static_cast<int>(std::min(bytes, cap)));
}

// Ends the slot's reading: the code repeated by every later call.
int Finish(LineFileSlot& s, int code) {
  s.Finished = true;
  s.FinalCode = code;
  return code;
}

// The code of a line after its end: 0 while more data follows, else the
// read error or 38. A line ending at the last byte of a full block looks one
// block ahead, so the end of the file is known with the last line.
int CodeAfterLine(LineFileSlot& s, int unitSize) {
  if (s.BufFill - s.BufPos >= unitSize) return 0;
  if (s.BufFill == s.BufPos && ffMayHaveMore(s)) {
    ffReadBlock(s);
    if (s.BufFill - s.BufPos >= unitSize) return 0;
  }
  // An odd trailing byte is a line of its own, read by the next call.
  if (s.BufFill > s.BufPos) return 0;
  return Finish(s, s.ReadError ? s.ReadError : ffErrEndOfFile);
}

// The line as gathered so far: Raw when the line spans blocks or holds TABs,
// else a view of the current segment of the block (no copy).
class LineParts {
 public:
  explicit LineParts(LineFileSlot& s) : s_(s) { s_.Raw.clear(); }
  void Begin(int pos) { start_ = end_ = pos; }
  void Extend(int pos) { end_ = pos; }
  // Moves the segment into Raw, before the block is replaced.
  void Spill() {
    s_.Raw.append(reinterpret_cast<const char*>(s_.Buffer.get()) + start_,
                  static_cast<std::size_t>(end_ - start_));
    start_ = end_;
    spilled_ = true;
  }
  std::string_view Finish() {
    if (!spilled_)
      return {reinterpret_cast<const char*>(s_.Buffer.get()) + start_,
              static_cast<std::size_t>(end_ - start_)};
    Spill();
    return s_.Raw;
  }

 private:
  LineFileSlot& s_;
  int start_ = 0;
  int end_ = 0;
  bool spilled_ = false;
};

// Makes a byte available at pos when more may follow; a block read first
// moves the segment gathered so far out of the block.
bool EnsureByte(LineFileSlot& s, LineParts& parts, int& pos) {
  if (pos < s.BufFill) return true;
  if (!ffMayHaveMore(s)) return false;
  parts.Spill();
  ffReadBlock(s);
  pos = s.BufPos;
  parts.Begin(pos);
  return pos < s.BufFill;
}

// A line of a side that may be UTF-8 (a UTF-8 kind, or a kind the reader
// settles): each valid sequence is its character and each stray byte its
// Windows-1252 character, which is what either settled kind makes of the
// line unless it holds both. The counts weigh the kind; the lines that the
// other outcome would read otherwise are noted, so that no line is read twice.
std::string_view DecodeMaybeUtf8(LineFileSlot& s, std::string_view raw) {
  const Utf8Tally t = TallyUtf8(raw);
  const std::int32_t line = s.LinesOut - 1;
  if (s.AutoText) {
    s.Utf8Seqs += static_cast<std::int64_t>(t.Sequences);
    if (t.Sequences) AddLineToRuns(s.Utf8Lines, line);
  }
  if (t.Stray == 0) return raw;
  s.StrayBytes += static_cast<std::int64_t>(t.Stray);
  AddLineToRuns(s.StrayLines, line);
  s.Text.clear();
  if (t.Sequences == 0) {
    AppendWin1252AsUtf8(s.Text, raw);
    return s.Text;
  }
  s.MixedLines.emplace_back(line, std::string(raw));
  AppendUtf8Mended(s.Text, raw);
  return s.Text;
}

std::string_view DecodeBytes(LineFileSlot& s, std::string_view raw, bool high) {
  if (!high) return raw;
  s.SawHigh = true;
  if (s.AutoText || IsUtf8Kind(s.Kind)) return DecodeMaybeUtf8(s, raw);
  s.Text.clear();
  AppendWin1252AsUtf8(s.Text, raw);
  return s.Text;
}

// Scans one line of an ANSI or UTF-8 slot into parts; returns its
// terminator (13, 10, or 0 at the end of the data).
unsigned char ScanByteLine(LineFileSlot& s, LineParts& parts, int& pos, bool& high) {
  parts.Begin(pos);
  for (;;) {
    pos = SkipToStop(s.Buffer.get(), pos, s.BufFill, high);
    if (pos < s.BufFill) {
      unsigned char b = s.Buffer[static_cast<std::size_t>(pos)];
      parts.Extend(pos++);
      return b;
    }
    parts.Extend(pos);
    if (!EnsureByte(s, parts, pos)) return 0;
  }
}

// One line of an ANSI or UTF-8 slot.
std::string_view ReadByteLine(LineFileSlot& s, int& code) {
  LineParts parts(s);
  int pos = s.BufPos;
  bool high = false;
  unsigned char term = ScanByteLine(s, parts, pos, high);
  bool crlf = false;
  if (term == 13 && EnsureByte(s, parts, pos) && s.Buffer[static_cast<std::size_t>(pos)] == 10) {
    ++pos;  // CR LF is one line end, also across a block boundary
    crlf = true;
  }
  NoteLineEnd(s, term, crlf);
  std::string_view raw = parts.Finish();
  s.BufPos = pos;
  NoteLineLength(s, raw.size());
  std::string_view line = DecodeBytes(s, raw, high);
  if (s.BufPos >= s.BufFill && ffMayHaveMore(s) && line.data() != s.Raw.data() &&
      line.data() != s.Text.data()) {
    s.Text.assign(line);  // the look ahead replaces the block the view points into
    line = s.Text;
  }
  code = CodeAfterLine(s, 1);
  return line;
}

void AppendUnitsAsUtf8(LineFileSlot& s, const std::u16string& units) {
  s.Text.clear();
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    if (u < 0x80) {
      s.Text.push_back(static_cast<char>(u));
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      s.Changes |= ffBytesMended;  // a lone surrogate becomes U+FFFD
    }
    AppendUtf8(s.Text, u);
  }
}

// Makes a whole UTF-16 unit available at BufPos when more may follow.
bool EnsureUnit(LineFileSlot& s) {
  if (s.BufFill - s.BufPos >= 2) return true;
  if (s.BufFill == s.BufPos && ffMayHaveMore(s)) ffReadBlock(s);
  return s.BufFill - s.BufPos >= 2;
}

char16_t UnitAt(const unsigned char* b, bool bigEndian) {
  return static_cast<char16_t>(bigEndian ? (b[0] << 8) | b[1] : b[0] | (b[1] << 8));
}

// Collects the units of one UTF-16 line into s.Units; returns its terminator
// (13, 10, or 0 at the end of the data).
char16_t ScanUtf16Line(LineFileSlot& s) {
  char16_t term = 0;
  while (term == 0 && EnsureUnit(s)) {
    // The whole units of this block, without a call per unit.
    const unsigned char* b = s.Buffer.get();
    int pos = s.BufPos;
    const int last = s.BufFill - 2;
    while (pos <= last) {
      const char16_t u = UnitAt(b + pos, s.BigEndian);
      pos += 2;
      if (u == 10 || u == 13) {
        term = u;
        break;
      }
      s.Units.push_back(u);
    }
    s.BufPos = pos;
  }
  return term;
}

// One line of a UTF-16 slot.
std::string_view ReadUtf16Line(LineFileSlot& s, int& code) {
  s.Units.clear();
  const char16_t term = ScanUtf16Line(s);
  bool crlf = false;
  if (term == 13 && EnsureUnit(s) && UnitAt(s.Buffer.get() + s.BufPos, s.BigEndian) == 10) {
    s.BufPos += 2;
    crlf = true;
  }
  NoteLineEnd(s, term, crlf);
  if (term == 0 && s.BufFill - s.BufPos == 1 && !ffMayHaveMore(s)) {
    // A lone last byte is no character: it reads as a replacement mark and
    // its value in hex, so that it differs from a text without it ("a\0b"
    // is not "ab"), files differing only there still differ, and a lone LF
    // or CR puts no line end into the line.
    const unsigned char lone = s.Buffer[static_cast<std::size_t>(s.BufPos++)];
    s.Units.push_back(0xFFFD);
    s.Units.push_back(static_cast<char16_t>(kHex[lone >> 4]));
    s.Units.push_back(static_cast<char16_t>(kHex[lone & 15]));
    s.Changes |= ffBytesMended;
  }
  NoteLineLength(s, 2 * s.Units.size());
  AppendUnitsAsUtf8(s, s.Units);
  code = CodeAfterLine(s, 2);
  return s.Text;
}

// One hex-dump line of a binary slot: W bytes as "HH " groups, then the bytes
// as characters ("." outside 32..126); the last line is padded with blanks.
std::string_view ReadHexLine(LineFileSlot& s, int& code) {
  const int w = ffHexBytesPerLineNow();
  const int h = w == 64 ? 191 : 3 * w;  // at 64 the last blank gives way to the text part
  s.Text.assign(static_cast<std::size_t>(h + w), ' ');
  s.MaxLineLen = h + w + 1;
  for (int i = 0; i < w; ++i) {
    unsigned char b = s.Buffer[static_cast<std::size_t>(s.BufPos++)];
    s.Text[static_cast<std::size_t>(3 * i)] = kHex[b >> 4];
    s.Text[static_cast<std::size_t>(3 * i + 1)] = kHex[b & 15];
    s.Text[static_cast<std::size_t>(h + i)] = b >= 32 && b <= 126 ? static_cast<char>(b) : '.';
    if (s.BufPos < s.BufFill) continue;
    if (!ffMayHaveMore(s)) break;
    ffReadBlock(s);
    if (s.BufPos >= s.BufFill) break;
  }
  code = CodeAfterLine(s, 1);
  return s.Text;
}

// A side whose kind the reader settles is UTF-8 when its valid multi-byte
// sequences are at least as many as its stray bytes: a UTF-8 file with a few
// stray bytes (an edit, a cut copy) stays UTF-8, while in Windows-1252 text
// an accented letter is a stray byte and a valid pair is rare.
FileKind SettledKind(const LineFileSlot& s) {
  if (!s.AutoText) return s.Kind;
  return s.Utf8Seqs > 0 && s.Utf8Seqs >= s.StrayBytes ? fkUtf8 : fkAnsi;
}

std::string_view ReadOneLine(LineFileSlot& s, int& code) {
  code = 0;
  if (s.Finished) {
    code = s.FinalCode;
    return {};
  }
  if (s.BufPos >= s.BufFill && ffMayHaveMore(s)) ffReadBlock(s);
  if (s.BufPos >= s.BufFill) {
    code = Finish(s, s.ReadError ? s.ReadError : ffErrEndOfFile);
    return {};
  }
  ++s.LinesOut;
  if (s.Kind == fkBinary) return ReadHexLine(s, code);
  if (IsUtf16Kind(s.Kind)) return ReadUtf16Line(s, code);
  return ReadByteLine(s, code);
}

}  // namespace

void ffReadBlock(LineFileSlot& s) {
  unsigned char* buf = s.Buffer.get();
  int got = 0;
  while (got < ffBlockSize) {
    ssize_t n = ffIo().PRead(s.Handle, buf + got, static_cast<std::size_t>(ffBlockSize - got),
                             s.Offset + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      s.ReadError = MapErrno(errno);
      if (s.ReadError == 0) s.ReadError = winerr::kCrc;
      break;
    }
    if (n == 0) break;
    got += static_cast<int>(n);
  }
  s.Offset += got;
  s.BufFill = got;
  s.BufPos = 0;
  if (s.BomPending) SkipBom(s);
}

void ffReadLn(int slot, std::string& line) {
  LineFileSlot* s = ffSlotOf(slot, 0);
  if (!s) {
    ffLastError = ffErrBadSlot;
    return;
  }
  int code = 0;
  std::string_view text = ReadOneLine(*s, code);
  line.assign(text.data(), text.size());
  ffLastError = code;
}

void ffReadLinesTo(int slot, LineSink sink, void* context) {
  LineFileSlot* s = ffSlotOf(slot, 0);
  if (!s) {
    ffLastError = ffErrBadSlot;
    return;
  }
  int code = 0;
  do {
    std::string_view text = ReadOneLine(*s, code);
    ffLastError = code;
    if (!sink(context, text)) return;
  } while (code == 0);
}

int ffMaxLineLength(int slot) {
  LineFileSlot* s = ffSlotOf(slot, 0);
  if (!s) s = ffSlotOf(slot, 1);
  return s ? s->MaxLineLen : -1;
}

LineEndStyle ffReadLineEnd(int slot) {
  LineFileSlot* s = ffSlotOf(slot, 0);
  return s && s->FirstLineEnd == 10 ? LineEndStyle::Lf : LineEndStyle::CrLf;
}

unsigned ffReadChanges(int slot) {
  LineFileSlot* s = ffSlotOf(slot, 0);
  return s ? s->Changes : 0;
}

ReadInfo ffReadInfoOf(int slot) {
  ReadInfo info;
  LineFileSlot* s = ffSlotOf(slot, 0);
  if (!s) return info;
  info.Kind = SettledKind(*s);
  info.BigEndian = s->BigEndian;
  info.HighBytes = s->SawHigh;
  info.FinalLineEnd = s->LastTerm == 10 || s->LastTerm == 13;
  return info;
}

std::vector<LineFix> ffLineFixes(int slot) {
  std::vector<LineFix> fixes;
  LineFileSlot* s = ffSlotOf(slot, 0);
  if (!s) return fixes;
  const FileKind kind = SettledKind(*s);
  // Settled as Windows-1252: the lines read as UTF-8; a UTF-8 side: the
  // lines whose bytes are not their text.
  const std::vector<LineRun>* runs = s->AutoText && kind == fkAnsi ? &s->Utf8Lines
                                     : IsUtf8Kind(kind)            ? &s->StrayLines
                                                                   : nullptr;
  if (!runs) return fixes;
  auto mixed = s->MixedLines.begin();
  for (const LineRun& run : *runs) {
    for (std::int32_t line = run.First; line < run.First + run.Count; ++line) {
      LineFix& fix = fixes.emplace_back();
      fix.Line = line;
      while (mixed != s->MixedLines.end() && mixed->first < line) ++mixed;
      if (mixed != s->MixedLines.end() && mixed->first == line) fix.Bytes = mixed->second;
    }
  }
  return fixes;
}

std::string ffFixedLineText(const LineFix& fix, std::string_view delivered) {
  return Win1252ToUtf8(fix.Bytes.empty() ? delivered : std::string_view(fix.Bytes));
}

std::string ffFixedLineBytes(const LineFix& fix, std::string_view delivered) {
  if (!fix.Bytes.empty()) return fix.Bytes;
  std::string bytes;
  AppendUtf8AsWin1252(bytes, delivered);
  return bytes;
}
