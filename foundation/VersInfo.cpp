/*
 * Copies the name/value pairs of the built-in version table into a TVersInfo and looks up its
 * FileVersion, falling back to "Unknown!" when the table has no such key.
 */
#include "foundation/VersInfo.h"

#include "VersionTable.h"

void ReadVersionInfo(std::span<const TVersEntry> table, TVersInfo& info) {
  info.Count = 0;
  for (const TVersEntry& entry : table) {
    if (info.Count >= TVersInfo::kMaxPairs) break;
    std::string value = entry[1] ? entry[1] : "";
    // Only the text before the first tab is kept; a value with no tab stays whole.
    if (std::size_t tab = value.find('\t'); tab != std::string::npos) value.resize(tab);
    info.Keys[info.Count] = entry[0] ? entry[0] : "";
    info.Values[info.Count] = value;
    ++info.Count;
  }
}

void ReadVersionInfo(TVersInfo& info) { ReadVersionInfo(version_table::kEntries, info); }

std::string GetFileVersionString(const TVersInfo& info) {
  for (int i = 0; i < info.Count; ++i)
    if (info.Keys[i] == "FileVersion") return info.Values[i];
  return "Unknown!";
}

std::string GetFileVersionString() {
  TVersInfo info;
  ReadVersionInfo(info);
  return GetFileVersionString(info);
}
