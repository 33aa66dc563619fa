/*
 * Maps an x position to a header section by the sections' left edges, and gives each section's
 * hint text; sections 1–4 and 7–10 share their texts pairwise, one of each pair per side.
 */
#include "mainwindow/HeaderHints.h"

int HeaderSectionAt(const std::array<int, kSectionCount>& columnX, int x) {
  // Scanning from the right, the first edge at or left of x wins. Example: with ColumnX[1] = 40
  // and the next edge at 200, x = 150 gives section 1. Section 0 is never tested.
  for (int i = kSectionCount - 1; i >= 1; --i)
    if (x >= columnX[i]) return i;
  return 0;
}

std::string HeaderSectionHint(int section) {
  switch (section) {
    case 1:
    case 7:
      return " Name of files or folders ";
    case 2:
    case 8:
      return " Size of files or folders:\n     For folders, only the accumulated size of the "
             "currently compared files in this folder is shown! \n     Please use menu \"Folder "
             "Properties\" to show the real size of folders";
    case 3:
    case 9:
      return " Timestamp of last modification ";
    case 4:
    case 10:
      return " Attributes of files or folders:\n R=Read-only, H=Hidden,S=System ";
    // Sections 0, 5, 6 and 11 get an empty hint.
    default:
      return {};
  }
}
