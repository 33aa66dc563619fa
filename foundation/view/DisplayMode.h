// What the panes show: the rows of a folder compare, the lines of a text or
// a hex compare, the two pictures of an image pair, or nothing at all.
#pragma once

#include <cstdint>

enum class DisplayMode : std::uint8_t { Folder, Text, Hex, Picture, Empty };

// The folder, text and hex views show rows; the picture and empty views do not.
constexpr bool ShowsRows(DisplayMode mode) {
  return mode == DisplayMode::Folder || mode == DisplayMode::Text || mode == DisplayMode::Hex;
}

// The lines of a file pair, as text or as hex.
constexpr bool ShowsFileLines(DisplayMode mode) {
  return mode == DisplayMode::Text || mode == DisplayMode::Hex;
}

// A file pair is shown: its lines or its pictures.
constexpr bool ShowsFilePair(DisplayMode mode) {
  return ShowsFileLines(mode) || mode == DisplayMode::Picture;
}
