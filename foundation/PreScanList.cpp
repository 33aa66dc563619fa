/*
 * Builds the flat pre-scan list of files and folder-pair headers that a folder compare walks
 * instead of the disk. Both adders refuse once MaxPreScanItems items are held; SetPreScanPairText
 * rewrites the right folder of headers already added.
 */
#include "foundation/PreScanList.h"

void AllocPreScanList(std::unique_ptr<TPreScanList>& list) {
  list = std::make_unique<TPreScanList>();
}

bool AddPreScanFile(std::uint32_t attr, const std::string& folder, const std::string& name,
                    TPreScanList& list, std::int64_t size, std::int64_t time) {
  // A full list leaves the list unchanged and returns false, so the caller can stop the scan.
  if (list.Items.size() >= MaxPreScanItems) return false;
  // The new item starts from its defaults: RootLen 0 and Flag 0 mark it as a file.
  TPreScanItem& item = list.Items.emplace_back();
  item.Attr = attr;
  item.Time = time;
  item.Size = size;
  item.Folder = folder;
  item.Name = name;
  return true;
}

bool AddPreScanFolderPair(std::int32_t rootLen, const std::string& masksText,
                          const std::string& rightFolder, TPreScanList& list,
                          const std::string& folder) {
  if (list.Items.size() >= MaxPreScanItems) return false;
  // A header keeps Attr, Time and Size at 0; Flag 1 tells it apart from files.
  TPreScanItem& item = list.Items.emplace_back();
  item.RootLen = rootLen;
  item.Flag = 1;
  item.Folder = folder;
  item.MasksText = masksText;
  item.PairText = rightFolder;
  return true;
}

void SetPreScanPairText(const std::string& text, TPreScanList& list) {
  for (TPreScanItem& item : list.Items)
    if (item.Flag != 0) item.PairText = text;
}

void FreePreScanList(std::unique_ptr<TPreScanList>& list) { list.reset(); }
