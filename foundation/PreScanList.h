// The pre-scan list: the left tree (or every left tree of a folder pair list)
// listed flat before a folder compare, which then walks this list instead of
// the disk. The pre-scan thread fills it through the adders while the GUI
// thread waits for it; the folder-compare dialog makes and drops it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Items a list holds at most; the pre-scan stops well before.
inline constexpr std::size_t MaxPreScanItems = 1100019;

// One file found, or the header of a folder pair (Flag 1).
struct TPreScanItem {
  std::uint32_t Attr = 0;    // file: attributes
  std::int64_t Time = 0;     // file: last-write FILETIME
  std::int64_t Size = 0;     // file: size in bytes
  std::int32_t RootLen = 0;  // header: length of the root prefix of the pair's folder
  std::uint8_t Flag = 0;     // 0 file (the pre-scan may set 2), 1 folder-pair header
  std::string Folder;        // file: its folder; header: the pair's left folder
  std::string Name;          // file: its name
  std::string MasksText;     // header from a folder pair list: the pair's masks
  std::string PairText;      // header: the pair's right folder
};

struct TPreScanList {
  std::vector<TPreScanItem> Items;
  int Count() const { return static_cast<int>(Items.size()); }
};

// A new empty list in `list` (a list that was there is dropped).
void AllocPreScanList(std::unique_ptr<TPreScanList>& list);
// Appends a file item; false (nothing added) when the list is full.
bool AddPreScanFile(std::uint32_t attr, const std::string& folder, const std::string& name,
                    TPreScanList& list, std::int64_t size, std::int64_t time);
// Appends a folder-pair header; false (nothing added) when the list is full.
bool AddPreScanFolderPair(std::int32_t rootLen, const std::string& masksText,
                          const std::string& rightFolder, TPreScanList& list,
                          const std::string& folder);
// Every item whose Flag is not 0 gets `text` as its PairText.
void SetPreScanPairText(const std::string& text, TPreScanList& list);
// Drops the list; `list` becomes null (a null list stays null).
void FreePreScanList(std::unique_ptr<TPreScanList>& list);
