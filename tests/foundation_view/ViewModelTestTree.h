// Folder results for the view data tests, made through the entry adders the
// way the folder compare makes them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"

struct TreeItem {
  std::string name;  // relative name, "/" between levels
  bool folder = false;
  bool differs = false;
  EntryStatus left = esOK;  // esOK / esFolder for present, else the missing status
  EntryStatus right = esOK;
};

namespace fcdata_tree_detail {

inline int LevelOf(const std::string& name) {
  return static_cast<int>(std::count(name.begin() + (name.empty() ? 0 : 1), name.end(), '/'));
}

inline void AddSide(int side, int index, const TreeItem& item) {
  const EntryStatus status = side == 1 ? item.left : item.right;
  EntryArray& array = Entries[side];
  const bool present = status == esOK || status == esFolder;
  if (!present) {
    AddMissingEntry(index, status, item.name, array);
  } else if (item.folder) {
    AddFolderEntry(LevelOf(item.name), index, 16, array, item.name, 1000 + index);
  } else {
    AddFileEntry(index, 0, item.name, array, 10 * (index + 1), 1000 + index);
  }
  if (item.differs) array[index]->Differs = 1;
}

}  // namespace fcdata_tree_detail

inline void MakeTree(const std::vector<TreeItem>& items) {
  using namespace fcdata_tree_detail;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const TreeItem& item = items[i];
    // Both sides share LevelParent, as in the folder compare: the present
    // side of a folder sets it.
    AddSide(1, i, item);
    AddSide(2, i, item);
    if (item.folder) {
      // A folder missing on one side still has a folder entry on the other;
      // the missing side's record must read as a folder for the tree.
      for (int side = 1; side <= 2; ++side) Entries[side][i]->FolderState = fsCollapsed;
      FolderList[FolderListCount++] = i;
    }
  }
  EntryCount = static_cast<int>(items.size());
}

inline void ResetFolderView(bool treeMode) {
  InitViewData();
  ViewDataHooks = {};
  FolderView = true;
  FolderFilter = vfAll;
  Settings.FolderTreeView = treeMode;
}

inline std::vector<int> MapRows() {
  return std::vector<int>(FolderRowMap.begin(), FolderRowMap.begin() + FolderRowCount);
}
