// In-line difference marking of a modified row: every character of the two
// lines gets 1 when it has a matching counterpart on the other side, else 0,
// by words (level 1) or by characters inside changed words (level 2).
// Characters are code points: mark i belongs to character i of the line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MyersDiff;
struct ViewEntry;

// Marks line pairs one after another. Its working buffers are kept from one
// pair to the next, so marking many rows allocates next to nothing per row.
class LineMarker {
 public:
  LineMarker();
  ~LineMarker();
  LineMarker(const LineMarker&) = delete;
  LineMarker& operator=(const LineMarker&) = delete;

  // The marks of two lines (one byte per character, 0 or 1, plus a trailing
  // 0). Level 1 words, 2 characters; IgnoreCase compares 'A'..'Z' as
  // 'a'..'z'. Uses the engine given. False (marks untouched) when the engine
  // is busy with another run.
  bool Compute(MyersDiff& engine, std::string_view LineA, std::string_view LineB, int Level,
               bool IgnoreCase, std::vector<uint8_t>& MarksA, std::vector<uint8_t>& MarksB);

  // Marks the two records of a modified row with Compute on their texts:
  // each gets a new block of marks, one per character plus the trailing 0 (a
  // filler record gets none). Does nothing while the engine is busy with
  // another run.
  void Mark(MyersDiff& engine, int Level, bool IgnoreCase, ViewEntry& RecA, ViewEntry& RecB);

  struct Scratch;

 private:
  std::unique_ptr<Scratch> S_;
};
