// The line-wise binary compare (CompareBinStd) run over two files as they are
// read, without hex lines in the view data: the rows come out in order, each
// with the line of either side or a filler, exactly as the view would align
// them, while memory holds only the compare's look-ahead. Two hex lines are
// equal when their bytes are, so no line is formatted to be compared.
//
// Threads: any; a run uses nothing but its two readers.
#pragma once

#include <cstdint>

#include "engines/compare/HexRowReader.h"

struct BinStreamParams {
  int MatchChars = 32;  // BinaryMatchChars
  int ShiftLines = 20;  // BinaryShiftLines
};

// A row of the aligned dump whose two sides differ. Line is the line index of
// each side ([0] left, [1] right), -1 where that side has a filler; Bytes and
// Length are that line's bytes, valid during the call only.
struct BinDiffRow {
  std::int64_t Row = 0;
  std::int64_t Line[2] = {-1, -1};
  const std::uint8_t* Bytes[2] = {nullptr, nullptr};
  int Length[2] = {0, 0};
};

class IBinRowSink {
 public:
  virtual ~IBinRowSink() = default;
  // Each differing row in order; false stops the run (the rest is not read).
  virtual bool DifferentRow(const BinDiffRow& row) = 0;
};

struct BinStreamResult {
  std::int64_t Rows = 0;             // rows of the aligned dump
  std::int64_t Fillers[2] = {0, 0};  // filler rows of each side
  int ReadError[2] = {0, 0};         // a side's read error (the run stopped there)
  bool Stopped = false;              // the sink ended the run
};

// Aligns and walks the lines of the two readers (same bytes per line).
BinStreamResult CompareBinaryStreams(HexRowReader& left, HexRowReader& right,
                                     const BinStreamParams& params, IBinRowSink& sink);
