// The fold state of a folder row: a file, a collapsed or an expanded folder.
#pragma once

#include <cstdint>

using FolderStateCode = std::uint8_t;
inline constexpr FolderStateCode fsNotFolder = 0;
inline constexpr FolderStateCode fsCollapsed = 1;
inline constexpr FolderStateCode fsExpanded = 2;
