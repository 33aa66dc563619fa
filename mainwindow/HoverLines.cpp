#include "mainwindow/HoverLines.h"

#include <algorithm>

#include "foundation/text/Utf8Cells.h"

namespace {

// n moved forward past the marks that sit on character n - 1, so that a cut
// never parts a character from its accents.
std::size_t ClusterBound(const Utf8CellGrid& grid, std::size_t n) {
  while (n > 0 && n < grid.CharCount() && grid.CharCells(n) == 0) ++n;
  return n;
}

}  // namespace

HoverLines WrapHoverText(const std::string& text, int x, int screenWidth,
                         const std::function<int(const std::string&)>& textWidth) {
  HoverLines out;
  out.Width = textWidth(text) + 5;
  if (x + out.Width <= screenWidth) {
    out.Lines.push_back(text);
    return out;
  }
  out.Width = std::max(screenWidth - x, 1);
  std::string rest = text;
  while (!rest.empty() && static_cast<int>(out.Lines.size()) < kHoverMaxLines) {
    const Utf8CellGrid grid(rest, 1);
    auto head = [&](std::size_t n) { return rest.substr(0, grid.CharByte(ClusterBound(grid, n))); };
    // Heads are tried from the whole remainder down in steps of two, never
    // below six characters; the last try is taken even when it is too wide.
    // A character is at least a pixel wide, so no head longer than the
    // width fits: long rows cost no more than short ones.
    std::size_t n = std::min(grid.CharCount(), static_cast<std::size_t>(out.Width));
    while (n > 6 && textWidth(head(n)) + 5 > out.Width) n -= 2;
    n = std::min(std::max<std::size_t>(n, 1), grid.CharCount());
    std::string line = head(n);
    rest.erase(0, line.size());
    out.Lines.push_back(std::move(line));
  }
  return out;
}
