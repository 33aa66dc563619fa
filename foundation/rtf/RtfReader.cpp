#include "foundation/rtf/RtfReader.h"

#include <algorithm>
#include <array>

#include "foundation/text/Utf8Cells.h"
#include "foundation/text/Win1252.h"

namespace {

enum class RtfDestination : uint8_t { Text, FontTable, ColorTable, Generator, Skip };

// Formatting and destination that a '{' saves and the matching '}' restores.
struct GroupState {
  RtfDestination Dest = RtfDestination::Text;
  int Color = 0;
  bool Bold = false;
  // Half-points, so 24 is 12 point; \plain and a missing or non-positive \fs return to it.
  int FontSize2 = 24;
  int Uc = 1;
};

// Deeper nesting is counted but not kept: no sound document needs it, and
// it keeps a hostile file from costing memory per brace.
constexpr size_t kMaxDepth = 1000;
// Longer control words are treated as the empty word, which matches nothing.
constexpr size_t kMaxWordLen = 32;
constexpr int kMaxParam = 1000000000;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose text is not part of the document.
bool IsSkippedDestination(std::string_view w) {
  static constexpr std::array<std::string_view, 20> kWords = {"stylesheet", "info",
                                                              "pict",       "object",
                                                              "header",     "footer",
                                                              "headerl",    "headerr",
                                                              "headerf",    "footerl",
                                                              "footerr",    "footerf",
                                                              "listtable",  "listoverridetable",
                                                              "revtbl",     "rsidtbl",
                                                              "themedata",  "datastore",
                                                              "xmlnstbl",   "filetbl"};
  return std::find(kWords.begin(), kWords.end(), w) != kWords.end();
}

char32_t SymbolWord(std::string_view w) {
  if (w == "emdash") return 0x2014;
  if (w == "endash") return 0x2013;
  if (w == "bullet") return 0x2022;
  if (w == "lquote") return 0x2018;
  if (w == "rquote") return 0x2019;
  if (w == "ldblquote") return 0x201C;
  if (w == "rdblquote") return 0x201D;
  return 0;
}

class RtfParser {
 public:
  explicit RtfParser(std::string_view in) : In_(in) {}
  RtfDocument Run();

 private:
  void OpenGroup();
  void CloseGroup();
  void Backslash();
  void ControlWord();
  void HexEscape();
  void Word(std::string_view word, bool hasParam, int param);
  void TextWord(std::string_view word, bool hasParam, int param);
  void UnicodeUnit(int param);
  void PlainText();
  // Takes one character of text; fallback characters after \u are dropped.
  void Char(char32_t cp);
  void Bytes(std::string_view utf8);
  void FlushSurrogate();
  bool SkipFallback();

  std::string_view In_;
  size_t Pos_ = 0;
  std::vector<GroupState> Stack_;
  GroupState Cur_;
  // Braces opened past kMaxDepth and not yet closed; their closes must not pop real levels.
  size_t Overflow_ = 0;
  bool GroupStart_ = false;  // nothing read yet in the current group
  bool Star_ = false;        // "\*" at the start of the group
  int Fallback_ = 0;         // characters still to drop after \u
  char32_t HighSurrogate_ = 0;
  std::string FontBuf_;
  // The colour-table entry being built; it stays Auto until \red, \green or \blue sets a channel.
  RtfColor ColorBuf_{0, 0, 0, true};
  RtfDocument Doc_;
};

RtfDocument RtfParser::Run() {
  while (Pos_ < In_.size()) {
    char c = In_[Pos_];
    if (c == '{') {
      ++Pos_;
      OpenGroup();
    } else if (c == '}') {
      ++Pos_;
      CloseGroup();
    } else if (c == '\\') {
      Backslash();
    } else {
      PlainText();
    }
  }
  // A high surrogate left at the end of the input becomes U+FFFD.
  FlushSurrogate();
  return std::move(Doc_);
}

void RtfParser::OpenGroup() {
  FlushSurrogate();
  Fallback_ = 0;
  if (Stack_.size() >= kMaxDepth) {
    ++Overflow_;
    return;
  }
  Stack_.push_back(Cur_);
  GroupStart_ = true;
  Star_ = false;
}

void RtfParser::CloseGroup() {
  FlushSurrogate();
  Fallback_ = 0;
  GroupStart_ = false;
  if (Overflow_ > 0) {
    --Overflow_;
    return;
  }
  if (Stack_.empty()) return;
  Cur_ = Stack_.back();
  Stack_.pop_back();
}

bool RtfParser::SkipFallback() {
  if (Fallback_ <= 0) return false;
  --Fallback_;
  return true;
}

void RtfParser::Backslash() {
  ++Pos_;
  if (Pos_ >= In_.size()) return;
  char c = In_[Pos_];
  if (IsLetter(c)) {
    ControlWord();
    return;
  }
  ++Pos_;
  if (c == '*') {
    // \* counts only as the group's first token, and it leaves GroupStart_ set so the following
    // word can still name the destination.
    if (GroupStart_) Star_ = true;
    return;
  }
  if (c == '\'') {
    HexEscape();
    return;
  }
  GroupStart_ = false;
  if (SkipFallback()) return;
  switch (c) {
    case '\\':
    case '{':
    case '}':
      Char(static_cast<unsigned char>(c));
      break;
    case '~':
      Char(0xA0);
      break;
    case '_':
      Char(0x2011);
      break;
    case '\r':
    case '\n':
      if (Cur_.Dest == RtfDestination::Text) Char('\n');
      break;
    default:
      break;  // optional hyphen and unknown symbols show nothing
  }
}

void RtfParser::HexEscape() {
  GroupStart_ = false;
  int value = 0, digits = 0;
  // Takes at most two hex digits: \'e9x reads e9 and leaves x as text, and \'4 alone gives 0x04.
  while (digits < 2 && Pos_ < In_.size() && HexValue(In_[Pos_]) >= 0) {
    value = value * 16 + HexValue(In_[Pos_++]);
    ++digits;
  }
  if (digits == 0 || SkipFallback()) return;
  Char(Win1252ToCodePoint(static_cast<unsigned char>(value)));
}

void RtfParser::ControlWord() {
  size_t start = Pos_;
  while (Pos_ < In_.size() && IsLetter(In_[Pos_])) ++Pos_;
  std::string_view word = In_.substr(start, Pos_ - start);
  bool negative = false, hasParam = false;
  // A '-' counts as a sign only when a digit follows it.
  if (Pos_ + 1 < In_.size() && In_[Pos_] == '-' && IsDigit(In_[Pos_ + 1])) {
    negative = true;
    ++Pos_;
  }
  int param = 0;
  while (Pos_ < In_.size() && IsDigit(In_[Pos_])) {
    hasParam = true;
    // Saturates at kMaxParam: the test keeps param*10+9 below 10^9, so a twelve-digit number
    // yields 1000000000.
    param = param <= (kMaxParam - 9) / 10 ? param * 10 + (In_[Pos_] - '0') : kMaxParam;
    ++Pos_;
  }
  if (negative) param = -param;
  if (Pos_ < In_.size() && In_[Pos_] == ' ') ++Pos_;
  if (word.size() > kMaxWordLen) word = {};
  Word(word, hasParam, param);
}

void RtfParser::Word(std::string_view word, bool hasParam, int param) {
  if (word == "bin") {
    // Raw bytes follow; they may hold braces and backslashes of any kind.
    if (hasParam && param > 0) Pos_ += std::min<size_t>(param, In_.size() - Pos_);
    GroupStart_ = false;
    return;
  }
  if (GroupStart_) {
    GroupStart_ = false;
    if (word == "fonttbl") {
      Cur_.Dest = RtfDestination::FontTable;
      return;
    }
    if (word == "colortbl") {
      Cur_.Dest = RtfDestination::ColorTable;
      ColorBuf_ = RtfColor{0, 0, 0, true};
      return;
    }
    if (Star_ && word == "generator") {
      Cur_.Dest = RtfDestination::Generator;
      return;
    }
    // An unknown destination marked \* is dropped together with its nested groups, since they
    // inherit Skip.
    if (Star_ || IsSkippedDestination(word)) {
      Cur_.Dest = RtfDestination::Skip;
      return;
    }
  }
  if (Cur_.Dest == RtfDestination::Skip) return;
  if (word == "u") {
    UnicodeUnit(param);
    return;
  }
  if (SkipFallback()) return;
  if (Cur_.Dest == RtfDestination::ColorTable) {
    // Channels clamp to 0..255, so \red300 stores 255; other words in the table are ignored.
    uint8_t v = static_cast<uint8_t>(std::clamp(param, 0, 255));
    if (word == "red") ColorBuf_.R = v, ColorBuf_.Auto = false;
    if (word == "green") ColorBuf_.G = v, ColorBuf_.Auto = false;
    if (word == "blue") ColorBuf_.B = v, ColorBuf_.Auto = false;
    return;
  }
  TextWord(word, hasParam, param);
}

void RtfParser::TextWord(std::string_view word, bool hasParam, int param) {
  if (word == "par" || word == "line") {
    // In tables and the generator a \par adds nothing, unlike \tab, which goes through Char to any
    // destination.
    if (Cur_.Dest == RtfDestination::Text) Char('\n');
  } else if (word == "tab") {
    Char('\t');
  } else if (word == "cf") {
    Cur_.Color = std::max(param, 0);
  } else if (word == "b") {
    Cur_.Bold = !hasParam || param != 0;
  } else if (word == "fs") {
    Cur_.FontSize2 = hasParam && param > 0 ? param : 24;
  } else if (word == "plain") {
    Cur_.Color = 0;
    Cur_.Bold = false;
    Cur_.FontSize2 = 24;
  } else if (word == "uc") {
    Cur_.Uc = std::clamp(param, 0, 16);
  } else if (char32_t cp = SymbolWord(word)) {
    Char(cp);
  }
}

void RtfParser::UnicodeUnit(int param) {
  char32_t unit = static_cast<char32_t>(param < 0 ? param + 0x10000 : param) & 0xFFFF;
  if (unit >= 0xD800 && unit < 0xDC00) {
    FlushSurrogate();
    HighSurrogate_ = unit;
  } else if (unit >= 0xDC00 && unit < 0xE000) {
    if (HighSurrogate_) {
      // Pairs the halves: 0xD83D then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      char32_t cp = 0x10000 + ((HighSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      HighSurrogate_ = 0;
      Char(cp);
    } else {
      Char(0xFFFD);
    }
  } else {
    Char(unit);
  }
  // Set after Char, so the unit is not taken as its own fallback.
  Fallback_ = Cur_.Uc;
}

void RtfParser::FlushSurrogate() {
  if (!HighSurrogate_) return;
  HighSurrogate_ = 0;
  Char(0xFFFD);
}

void RtfParser::PlainText() {
  GroupStart_ = false;
  size_t start = Pos_;
  while (Pos_ < In_.size()) {
    unsigned char b = static_cast<unsigned char>(In_[Pos_]);
    if (b == '\\' || b == '{' || b == '}' || b < 0x20 || b >= 0x80) break;
    ++Pos_;
  }
  if (Pos_ > start) {
    std::string_view run = In_.substr(start, Pos_ - start);
    // While fallback or a surrogate is pending, bytes go one at a time through Char so each is
    // counted or settles it; the rest is appended at once.
    while (!run.empty() && (Fallback_ > 0 || HighSurrogate_)) {
      Char(static_cast<unsigned char>(run[0]));
      run.remove_prefix(1);
    }
    Bytes(run);
    return;
  }
  unsigned char b = static_cast<unsigned char>(In_[Pos_]);
  if (b >= 0x80) {
    size_t len = 0;
    char32_t cp = Utf8DecodeCell(In_, Pos_, &len);
    // A byte that starts no valid UTF-8 sequence is read as Windows-1252; at least one byte is
    // always consumed.
    if (Utf8ValidSeqLen(In_, Pos_) == 0) cp = Win1252ToCodePoint(b);
    Pos_ += len ? len : 1;
    Char(cp);
    return;
  }
  ++Pos_;
  if (b == '\t') Char('\t');  // other control bytes, CR and LF carry no text
}

void RtfParser::Char(char32_t cp) {
  if (Fallback_ > 0) {
    --Fallback_;
    return;
  }
  // A pending high surrogate followed by anything but its low half becomes U+FFFD first.
  if (HighSurrogate_) FlushSurrogate();
  std::string utf8;
  AppendUtf8(utf8, cp);
  Bytes(utf8);
}

void RtfParser::Bytes(std::string_view utf8) {
  if (utf8.empty()) return;
  switch (Cur_.Dest) {
    case RtfDestination::Skip:
      return;
    case RtfDestination::Generator:
      Doc_.Generator += utf8;
      return;
    case RtfDestination::ColorTable:
      for (char c : utf8) {
        // Each ';' closes one entry, so the leading ';' of "{\colortbl ;...}" yields an Auto entry
        // at index 0.
        if (c != ';') continue;
        Doc_.Colors.push_back(ColorBuf_);
        ColorBuf_ = RtfColor{0, 0, 0, true};
      }
      return;
    case RtfDestination::FontTable:
      for (char c : utf8) {
        if (c != ';') {
          FontBuf_ += c;
          continue;
        }
        // Control words and their delimiting spaces never reach here, so "{\f0\fswiss Name;}"
        // leaves "Name"; only the first font is kept.
        if (Doc_.FontName.empty()) Doc_.FontName = FontBuf_;
        FontBuf_.clear();
      }
      return;
    case RtfDestination::Text:
      break;
  }
  std::vector<RtfRun>& runs = Doc_.Runs;
  // A new run starts only when colour, bold or size differ: "ab" in \cf1 then "c" in \cf2 give
  // runs {0,2} and {2,1}.
  if (runs.empty() || runs.back().Color != Cur_.Color || runs.back().Bold != Cur_.Bold ||
      runs.back().FontSize2 != Cur_.FontSize2) {
    runs.push_back({Doc_.Text.size(), 0, Cur_.Color, Cur_.Bold, Cur_.FontSize2});
  }
  Doc_.Text += utf8;
  runs.back().Length += utf8.size();
}

}  // namespace

RtfDocument ReadRtf(std::string_view rtf) { return RtfParser(rtf).Run(); }
