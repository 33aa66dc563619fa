#include "foundation/CompactLines.h"

#include <algorithm>
#include <cstring>

namespace {
// Blocks grow from small to large, so that a small file takes little address
// space and a large one few blocks.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kMaxBlockBytes = std::size_t{8} << 20;
constexpr std::size_t kFirstIndexSize = 4096;
}  // namespace

void CompactLines::Clear() {
  Blocks_.clear();
  Next_ = End_ = nullptr;
  Index_ = LargeArray<std::string_view>();
  Count_ = 0;
}

char* CompactLines::Reserve(std::size_t bytes) {
  if (static_cast<std::size_t>(End_ - Next_) < bytes) {
    // A line longer than a block gets a block of its own size.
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

void CompactLines::GrowIndex() {
  // Doubling: the copies of all steps together cost less than one reading of
  // the lines, and a short file does not take the room of the longest.
  const std::size_t want = std::max<std::size_t>(Index_.size() * 2, kFirstIndexSize);
  LargeArray<std::string_view> bigger(want);
  if (Count_ > 0) std::memcpy(bigger.data(), Index_.data(), Count_ * sizeof(std::string_view));
  Index_ = std::move(bigger);
}

void CompactLines::Add(std::string_view line) {
  if (static_cast<std::size_t>(Count_) == Index_.size()) GrowIndex();
  const char* text = "";
  if (!line.empty()) {
    char* at = Reserve(line.size());
    std::memcpy(at, line.data(), line.size());
    text = at;
  }
  Index_[static_cast<std::size_t>(Count_++)] = std::string_view(text, line.size());
}
