// Character cells of a UTF-8 line. Every line and path inside the program is
// a std::string of UTF-8 bytes, while columns, widths, cut positions and
// in-line marks count characters: one code point is one cell of the
// monospaced pane. These helpers map between the two.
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
