// Characters and cells of a UTF-8 line. Every line and path inside the
// program is a std::string of UTF-8 bytes. In-line marks and character
// compares count characters (one code point each); columns, widths, cut
// positions and painting count cells of the monospaced pane, where a
// character takes 0, 1 or 2 cells and a TAB a set number (Utf8CellGrid).
// The first group of helpers (Utf8Cell*) steps over characters: their
// "cell" is one character, whatever its width on the screen.
//
// A byte that does not start a valid UTF-8 sequence (a stray continuation
// byte, a cut-off or overlong sequence, a surrogate, anything above U+10FFFF)
// counts as one cell of its own, so every byte belongs to exactly one cell
// and no input makes a mapping fail.
//
// Cell and byte positions are 0-based. Positions past the end are clamped:
// a cell index >= the cell count maps to the byte length, a byte offset >=
// the length maps to the cell count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Length of the valid UTF-8 sequence that starts at s[pos] (1..4), or 0 when
// the byte there does not start one (or pos is past the end).
std::size_t Utf8ValidSeqLen(std::string_view s, std::size_t pos);

// Byte count of the cell that starts at s[pos]: the valid sequence's length,
// else 1. 0 only when pos is past the end.
inline std::size_t Utf8CellLen(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  if (static_cast<unsigned char>(s[pos]) < 0x80) return 1;
  std::size_t n = Utf8ValidSeqLen(s, pos);
  return n ? n : 1;
}

// The code point of the cell at s[pos]; a byte that stands alone gives the
// byte's value in 0x80..0xFF (its Latin-1 reading), so callers that only need
// "which character" never see a failure. seqLen (optional) receives the
// cell's byte count.
char32_t Utf8DecodeCell(std::string_view s, std::size_t pos, std::size_t* seqLen = nullptr);

// True when every byte of s is part of a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view s);

// What bytes read as UTF-8 hold: their valid multi-byte sequences and their
// stray bytes (bytes above 127 that belong to no valid sequence).
struct Utf8Tally {
  std::size_t Sequences = 0;
  std::size_t Stray = 0;
};
Utf8Tally TallyUtf8(std::string_view s);

// True when s holds only bytes below 0x80 (then cells and bytes coincide).
bool IsAscii(std::string_view s);

// Number of cells in s.
std::size_t Utf8CellCount(std::string_view s);

// Byte offset where cell number `cell` starts (s.size() when cell >= count).
std::size_t Utf8CellToByte(std::string_view s, std::size_t cell);

// Cell number that holds byte offset `byte` (a byte inside a multi-byte
// character gives that character's cell); the cell count when byte >= size.
std::size_t Utf8ByteToCell(std::string_view s, std::size_t byte);

// The bytes of `count` cells starting at cell `first` (clamped to the line).
std::string_view Utf8CellSpan(std::string_view s, std::size_t first, std::size_t count);

// Byte offset of the start of the cell that holds byte offset `byte`
// (moves back over continuation bytes of a valid sequence).
std::size_t Utf8CellStart(std::string_view s, std::size_t byte);

// Appends the UTF-8 form of code point cp (U+FFFD for a surrogate or a value
// above U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

// For many lookups on one line: the byte offset of every cell, built once in
// one pass (nothing is stored for an ASCII line, where cell == byte). The
// index refers to the text it was built from; it does not own it.
class Utf8CellIndex {
 public:
  explicit Utf8CellIndex(std::string_view s);

  std::size_t CellCount() const { return cellCount_; }
  std::size_t ByteCount() const { return byteCount_; }
  // Byte offset of cell `cell`; ByteCount() when cell >= CellCount().
  std::size_t CellToByte(std::size_t cell) const;
  // Cell that holds byte offset `byte`; CellCount() when byte >= ByteCount().
  std::size_t ByteToCell(std::size_t byte) const;

 private:
  std::size_t byteCount_ = 0;
  std::size_t cellCount_ = 0;
  std::vector<std::size_t> cellStart_;  // empty for an ASCII line
};

// ---- Cells on the screen ---------------------------------------------------

// Cells a character takes in a pane, as terminals show it: 2 for East Asian
// wide and fullwidth characters and emoji, 0 for combining marks and other
// zero-width characters (they sit on the character before them), tabSize
// (at least 1) for a TAB, 1 for everything else, a byte standing alone
// included.
int Utf8CharCells(char32_t cp, int tabSize);

// Cells of a whole line.
std::size_t Utf8LineCells(std::string_view s, int tabSize);

// Where each character of one line stands on the cell grid. Characters are
// counted as by Utf8CellLen; a zero-width character with no character before
// it (at the start of the line) takes one cell of its own, so every mark is
// seen. The grid refers to the text it was built from; it does not own it.
// Nothing is stored for an ASCII line without TABs, where character, byte and
// cell coincide.
class Utf8CellGrid {
 public:
  Utf8CellGrid(std::string_view s, int tabSize);

  std::size_t CharCount() const { return charCount_; }
  std::size_t CellCount() const { return cellCount_; }
  std::size_t ByteCount() const { return byteCount_; }
  // Byte offset of character ch; ByteCount() when ch >= CharCount().
  std::size_t CharByte(std::size_t ch) const;
  // First cell of character ch; CellCount() when ch >= CharCount().
  std::size_t CharCell(std::size_t ch) const;
  // Cells of character ch (0 for a mark on its base, 0 past the end).
  std::size_t CharCells(std::size_t ch) const { return CharCell(ch + 1) - CharCell(ch); }
  // The character whose cells cover `cell` (never a zero-width one);
  // CharCount() when cell >= CellCount().
  std::size_t CellChar(std::size_t cell) const;
  // Cell of the character that holds byte offset `byte` (a mark's bytes give
  // its base's cell); CellCount() past the end.
  std::size_t ByteToCell(std::size_t byte) const;
  // Byte offset of the character that covers `cell`; ByteCount() past the end.
  std::size_t CellToByte(std::size_t cell) const { return CharByte(CellChar(cell)); }
  // End of the cluster that starts at character ch: ch + 1 plus the
  // zero-width characters that follow it.
  std::size_t ClusterEnd(std::size_t ch) const;

 private:
  std::size_t byteCount_ = 0;
  std::size_t charCount_ = 0;
  std::size_t cellCount_ = 0;
  std::vector<std::size_t> byte_;  // per character, plus the end; empty when identity
  std::vector<std::size_t> cell_;  // per character, plus the end; empty when identity
};

// TABs on the cell grid. A line keeps its TABs (the compare, the in-line
// marks and saving see them); where it is shown, each TAB is `tabCells` blank
// cells, a fixed count and not a tab stop.
// s with every TAB replaced by tabCells blanks.
std::string Utf8ExpandTabs(std::string_view s, int tabCells);

// Marks made per cell of s (one entry per character, plus any entries past
// the end) spread over the shown cells: a TAB's mark covers its blanks.
std::vector<unsigned char> Utf8ExpandTabMarks(std::string_view s,
                                              const std::vector<unsigned char>& marks,
                                              int tabCells);

// The line after an edit of its shown form: `edited` is what the user made of
// Utf8ExpandTabs(raw, tabCells). The unchanged head and tail keep raw's bytes,
// TABs included; only the changed middle is taken from `edited`.
std::string Utf8UnexpandEdit(std::string_view raw, std::string_view edited, int tabCells);
