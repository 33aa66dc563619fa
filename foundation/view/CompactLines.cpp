#include "foundation/view/CompactLines.h"

#include <algorithm>
#include <utility>

namespace {
constexpr std::size_t kFirstIndexSize = 4096;
}  // namespace

void CompactLines::Clear() {
  Text_.Clear();
  Index_ = LargeArray<std::string_view>();
  Count_ = 0;
}

void CompactLines::Restart(TextArena&& old) {
  Text_.Reuse(std::move(old));
  Index_ = LargeArray<std::string_view>();
  Count_ = 0;
}

TextArena CompactLines::TakeText() {
  Text_.DropSpare();
  TextArena text = std::move(Text_);
  Clear();
  return text;
}

void CompactLines::GrowIndex() {
  // Doubling, the places taken kept where they are (no copy): a short file
  // does not take the room of the longest.
  Index_.Grow(std::max<std::size_t>(Index_.size() * 2, kFirstIndexSize));
}

void CompactLines::Reserve(std::int32_t count) {
  Index_.Grow(static_cast<std::size_t>(std::max<std::int32_t>(count, 0)));
}

void CompactLines::Add(std::string_view line) {
  if (static_cast<std::size_t>(Count_) == Index_.size()) GrowIndex();
  Index_[static_cast<std::size_t>(Count_++)] = Text_.Add(line);
}
