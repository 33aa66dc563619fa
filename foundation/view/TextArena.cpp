/*
 * Hands out lasting copies of texts from large blocks. Reserve moves Next_ forward through the
 * newest block. When a request does not fit, it takes the last spare block or maps a new one,
 * whose size doubles with the number of blocks held. Blocks_ holds the blocks that carry texts;
 * Spare_ holds emptied blocks that Reuse passed over. A text stays put until Clear or Reuse.
 */
#include "foundation/view/TextArena.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {
// A small text takes little address space, a large one few blocks.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
// The step is 64 KiB shifted by min(blocks, 8), capped here: 64 KiB, 128 KiB and so on, reaching 8
// MiB at the eighth block.
constexpr std::size_t kMaxBlockBytes = std::size_t{8} << 20;
}  // namespace

TextArena::TextArena(TextArena&& other) noexcept
    : Blocks_(std::move(other.Blocks_)),
      Spare_(std::move(other.Spare_)),
      Next_(std::exchange(other.Next_, nullptr)),
      End_(std::exchange(other.End_, nullptr)) {
  // Cleared explicitly, so the source is empty whatever a moved-from vector holds.
  other.Blocks_.clear();
  other.Spare_.clear();
}

TextArena& TextArena::operator=(TextArena&& other) noexcept {
  if (this != &other) {
    Blocks_ = std::move(other.Blocks_);
    Spare_ = std::move(other.Spare_);
    Next_ = std::exchange(other.Next_, nullptr);
    End_ = std::exchange(other.End_, nullptr);
    other.Blocks_.clear();
    other.Spare_.clear();
  }
  return *this;
}

void TextArena::Clear() {
  Blocks_.clear();
  // shrink_to_fit also gives back the vectors' own arrays.
  Blocks_.shrink_to_fit();
  Spare_.clear();
  Spare_.shrink_to_fit();
  Next_ = End_ = nullptr;
}

void TextArena::Reuse(TextArena&& old) {
  // The first blocks are taken first, as a fresh arena would map them.
  for (TextArena* a : {this, &old}) {
    // Pushed in reverse, so each arena's first block ends last in Spare_, where Reserve takes
    // from.
    for (auto b = a->Blocks_.rbegin(); b != a->Blocks_.rend(); ++b)
      a->Spare_.push_back(std::move(*b));
    a->Blocks_.clear();
    a->Next_ = a->End_ = nullptr;
  }
  // The blocks of old go in front, so this arena's own blocks are taken first.
  Spare_.insert(Spare_.begin(), std::make_move_iterator(old.Spare_.begin()),
                std::make_move_iterator(old.Spare_.end()));
  old.Clear();
}

void TextArena::DropSpare() {
  Spare_.clear();
  Spare_.shrink_to_fit();
}

char* TextArena::Reserve(std::size_t bytes) {
  if (static_cast<std::size_t>(End_ - Next_) < bytes) {
    LargeBlock block;
    // Only the last spare is tried. If it is too small, a new block is mapped and the spares stay.
    // The unused rest of the current block is left behind.
    if (!Spare_.empty() && Spare_.back().size() >= bytes) {
      block = std::move(Spare_.back());
      Spare_.pop_back();
    } else {
      // A text longer than a block gets a block of its own size.
      const std::size_t step =
          std::min(kFirstBlockBytes << std::min<std::size_t>(Blocks_.size(), 8), kMaxBlockBytes);
      block = LargeBlock(std::max(step, bytes));
      if (block.data() == nullptr) throw std::bad_alloc();
    }
    Next_ = static_cast<char*>(block.data());
    End_ = Next_ + block.size();
    Blocks_.push_back(std::move(block));
  }
  char* at = Next_;
  Next_ += bytes;
  return at;
}

std::string_view TextArena::Add(std::string_view text) {
  // An empty text takes no room and never reaches Reserve.
  if (text.empty()) return std::string_view("", 0);
  char* at = Reserve(text.size());
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}
