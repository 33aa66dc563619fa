/*
 * Copies key/value pairs from a version table into VersionInfo and finds the file version among
 * them.
 */
#include "foundation/desktop/VersionInfo.h"

#include "VersionTable.h"

void ReadVersionInfo(std::span<const VersionEntry> table, VersionInfo& info) {
  // Resetting Count first lets a filled VersionInfo be reused.
  info.Count = 0;
  for (const VersionEntry& entry : table) {
    if (info.Count >= VersionInfo::kMaxPairs) break;
    // A null key or value becomes empty; a value of "1.2\tx" keeps only "1.2".
    std::string value = entry[1] ? entry[1] : "";
    if (std::size_t tab = value.find('\t'); tab != std::string::npos) value.resize(tab);
    info.Keys[info.Count] = entry[0] ? entry[0] : "";
    info.Values[info.Count] = value;
    ++info.Count;
  }
}

void ReadVersionInfo(VersionInfo& info) { ReadVersionInfo(version_table::kEntries, info); }

std::string GetFileVersionString(const VersionInfo& info) {
  for (int i = 0; i < info.Count; ++i)
    if (info.Keys[i] == "FileVersion") return info.Values[i];
  return "Unknown!";
}

std::string GetFileVersionString() {
  VersionInfo info;
  ReadVersionInfo(info);
  return GetFileVersionString(info);
}
