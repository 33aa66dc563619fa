// The lines of one side packed into large blocks of text, for a compare that
// needs the texts but no view records (the batch mode). A line costs its bytes
// and one index place; nothing is allocated per line.
//
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/view/TextArena.h"
#include "platform/LargeArray.h"

class CompactLines {
 public:
  void Clear();
  // Forgets the lines (none may be referred to any more); the room their
  // texts took, and the room of `old` if given, serves the lines added next.
  void Restart(TextArena&& old = TextArena());
  // Appends a copy of `line`. Throws std::bad_alloc when memory runs out.
  void Add(std::string_view line);
  // Room for at least `count` lines in all, taken as address space only:
  // memory is used as lines come. A loader that knows a bound (a file of n
  // bytes has at most n + 1 lines) saves the copies of growing.
  void Reserve(std::int32_t count);
  std::int32_t Count() const { return Count_; }
  // Line i (0-based, below Count()).
  std::string_view operator[](std::int32_t i) const { return Index_[static_cast<std::size_t>(i)]; }
  // Hands over the storage of the texts, which stay where they are (views
  // taken from operator[] remain valid in the arena returned), and forgets
  // the lines; room that no text took is given back.
  TextArena TakeText();

 private:
  void GrowIndex();

  TextArena Text_;
  LargeArray<std::string_view> Index_;
  std::int32_t Count_ = 0;
};
