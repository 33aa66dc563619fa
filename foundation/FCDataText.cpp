/*
 * Derives column widths from the current view and the settings, and writes them into the shared
 * globals LineNumWidth, InfoLayout and InfoColWidth.
 */
#include "foundation/FCDataText.h"

#include <algorithm>
#include <cstdint>

#include "foundation/FCData.h"
#include "foundation/Settings.h"

namespace {

// Divides until the value drops below base, so 0 and negatives give 1 digit and 255 in base 16
// gives 2.
int DigitCount(std::int64_t value, unsigned base) {
  int digits = 1;
  for (std::uint64_t v = value < 0 ? 0 : static_cast<std::uint64_t>(value); v >= base; v /= base)
    ++digits;
  return digits;
}

bool HexOffsetsShown() { return !FolderView && HexPair && Settings.BCOffsetAddr; }

// The larger Number of the two sides in the last line slot; 0 without lines.
std::int64_t LastLineNumber() {
  const int slot = LineCount - 1;
  if (slot < 0) return 0;
  std::int64_t largest = 0;
  for (int side = 1; side <= 2; ++side)
    if (static_cast<std::size_t>(slot) < Lines[side].size())
      largest = std::max<std::int64_t>(largest, Lines[side][slot]->Number);
  return largest;
}

}  // namespace

void CalcLineNumberWidth() {
  int width;
  if (FolderView)
    width = DigitCount(FolderRowCount, 10);
  else if (HexOffsetsShown())
    width = std::max(DigitCount(LastLineNumber(), 16), 4);
  else
    width = DigitCount(LineRowCount, 10);
  LineNumWidth = std::clamp(width, 3, 8);
}

void UpdateInfoColumnWidth() {
  // Indexed by InfoLayout, with bit 1 for size, bit 2 for date and bit 4 for attributes. For
  // example, size plus date gives 3, and 3 gives width 43.
  static constexpr int kWidths[8] = {2, 23, 23, 43, 8, 28, 28, 48};
  InfoLayout =
      (Settings.FCShowSize ? 1 : 0) + (Settings.FCShowDT ? 2 : 0) + (Settings.FCShowAttr ? 4 : 0);
  InfoColWidth = kWidths[InfoLayout];
}
