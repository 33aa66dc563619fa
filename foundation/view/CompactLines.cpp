#include "foundation/view/CompactLines.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr std::size_t kFirstIndexSize = 4096;
}  // namespace

void CompactLines::Clear() {
  Text_.Clear();
  Index_ = LargeArray<std::string_view>();
  Count_ = 0;
}

TextArena CompactLines::TakeText() {
  TextArena text = std::move(Text_);
  Clear();
  return text;
}

void CompactLines::GrowIndex() {
  // Doubling: the copies of all steps together cost less than one reading of
  // the lines, and a short file does not take the room of the longest.
  const std::size_t want = std::max<std::size_t>(Index_.size() * 2, kFirstIndexSize);
  LargeArray<std::string_view> bigger(want);
  if (Count_ > 0) std::memcpy(bigger.data(), Index_.data(), Count_ * sizeof(std::string_view));
  Index_ = std::move(bigger);
}

void CompactLines::Reserve(std::int32_t count) {
  const std::size_t want = static_cast<std::size_t>(std::max<std::int32_t>(count, 0));
  if (want <= Index_.size()) return;
  LargeArray<std::string_view> bigger(want);
  if (Count_ > 0) std::memcpy(bigger.data(), Index_.data(), Count_ * sizeof(std::string_view));
  Index_ = std::move(bigger);
}

void CompactLines::Add(std::string_view line) {
  if (static_cast<std::size_t>(Count_) == Index_.size()) GrowIndex();
  Index_[static_cast<std::size_t>(Count_++)] = Text_.Add(line);
}
