#include "foundation/view/TextArena.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// A small text takes little address space, a large one few blocks.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kMaxBlockBytes = std::size_t{8} << 20;
}  // namespace

void TextArena::Clear() {
  Blocks_.clear();
  Blocks_.shrink_to_fit();
  Next_ = End_ = nullptr;
}

char* TextArena::Reserve(std::size_t bytes) {
  if (static_cast<std::size_t>(End_ - Next_) < bytes) {
    // A text longer than a block gets a block of its own size.
    const std::size_t step =
        std::min(kFirstBlockBytes << std::min<std::size_t>(Blocks_.size(), 8), kMaxBlockBytes);
    LargeBlock block(std::max(step, bytes));
    if (block.data() == nullptr) throw std::bad_alloc();
    Next_ = static_cast<char*>(block.data());
    End_ = Next_ + block.size();
    Blocks_.push_back(std::move(block));
  }
  char* at = Next_;
  Next_ += bytes;
  return at;
}

std::string_view TextArena::Add(std::string_view text) {
  if (text.empty()) return std::string_view("", 0);
  char* at = Reserve(text.size());
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}
