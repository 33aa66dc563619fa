// Text kept in large blocks that grow from small to large: many short texts
// cost their bytes and nothing per text. Texts are never freed one by one;
// Clear() gives all blocks back at once.
//
// Threads: one thread at a time.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/LargeBlock.h"

class TextArena {
 public:
  TextArena() = default;
  // A moved-from arena is empty.
  TextArena(TextArena&& other) noexcept;
  TextArena& operator=(TextArena&& other) noexcept;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  void Clear();
  // A copy of `text` that stays where it is until Clear(). Throws
  // std::bad_alloc when memory runs out.
  std::string_view Add(std::string_view text);
  // Forgets every text (none may be referred to any more) and keeps their
  // blocks, and the blocks of `old` (whose texts are forgotten as well), as
  // room for the texts added next: a side read again takes no new memory.
  void Reuse(TextArena&& old);
  // Gives back the room that no text took.
  void DropSpare();

 private:
  char* Reserve(std::size_t bytes);

  std::vector<LargeBlock> Blocks_;
  std::vector<LargeBlock> Spare_;  // room to take before asking for more, last first
  char* Next_ = nullptr;           // free bytes of the newest block
  char* End_ = nullptr;
};
