// The program's version information: the key/value pairs that the build
// writes into the generated version table ("FileVersion", "LegalCopyright",
// "ReleaseDate" ...), as the about box, the settings dialog, the update check,
// the print header and the batch banner show them.
#pragma once

#include <array>
#include <span>
#include <string>

struct VersionInfo {
  static constexpr int kMaxPairs = 19;
  int Count = 0;
  std::array<std::string, 20> Keys;
  std::array<std::string, 20> Values;
};

// One entry of a version table: key and value.
using VersionEntry = const char* const[2];

// Fills info from the program's own version table.
void ReadVersionInfo(VersionInfo& info);
// Fills info from the given table: the pairs in their order, at most 19, each
// value cut at a TAB if it holds one.
void ReadVersionInfo(std::span<const VersionEntry> table, VersionInfo& info);

// The value of the first key "FileVersion", or "Unknown!".
std::string GetFileVersionString();
std::string GetFileVersionString(const VersionInfo& info);
