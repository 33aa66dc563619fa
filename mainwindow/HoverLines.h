// How the hover window cuts a row text into lines: one line when it fits
// beside the mouse, otherwise the longest heads that fit the rest of the
// screen, at most seven lines. Widths come from the caller (the window's
// font); lengths count characters, never bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

inline constexpr int kHoverMaxLines = 7;

struct HoverLines {
  std::vector<std::string> Lines;
  int Width = 0;  // of the window
};

HoverLines WrapHoverText(const std::string& text, int x, int screenWidth,
                         const std::function<int(const std::string&)>& textWidth);
