// Line pairs for the main window's core tests: each row a left and right
// text ("~" for a filler) and whether the row differs. Numbers count the
// real lines of each side from 1; times make one side newer where asked.
#pragma once

#include <string>
#include <vector>

#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"

struct LinePair {
  std::string left;
  std::string right;
  bool differs = false;
};

inline void MakeLinePairs(const std::vector<LinePair>& pairs) {
  InitViewData();
  FolderView = false;
  const int n = static_cast<int>(pairs.size());
  GrowLineSlots(n + 1);
  int number[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    for (int side = 1; side <= 2; ++side) {
      const std::string& text = side == 1 ? pairs[i].left : pairs[i].right;
      if (text == "~") continue;
      ViewEntry* rec = NewViewEntry();
      rec->Text = text;
      rec->Number = ++number[side];
      rec->Differs = pairs[i].differs ? 1 : 0;
      Lines[side][i] = rec;
    }
  }
  SideLineCount[1] = number[1];
  SideLineCount[2] = number[2];
  LineCount = n;
  BuildLineRowMap(vfAll);
}
