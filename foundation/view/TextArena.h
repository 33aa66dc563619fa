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
  void Clear();
  // A copy of `text` that stays where it is until Clear(). Throws
  // std::bad_alloc when memory runs out.
  std::string_view Add(std::string_view text);

 private:
  char* Reserve(std::size_t bytes);

  std::vector<LargeBlock> Blocks_;
  char* Next_ = nullptr;  // free bytes of the newest block
  char* End_ = nullptr;
};
