/*
 * Maps a display mode to its stored row filter, and a filter number to its popup caption in folder
 * or file wording.
 */
#include "mainwindow/ViewFilters.h"

namespace {

const char* const kFolderFilterCaptions[5] = {" Show all files ", " Show different files ",
                                              " Show equal files ", " Show orphaned files ",
                                              " Hide orphaned files "};
const char* const kLineFilterCaptions[5] = {
    " Show all lines ", " Show different lines ", " Show equal lines ",
    " Show inserted and deleted lines ", " Hide inserted and deleted lines "};

}  // namespace

const char* FilterItemCaption(bool folderView, int filter) {
  // Out-of-range values fall back to caption 0, so filter 7, for example, shows the "all" caption.
  if (filter < 0 || filter > 4) filter = 0;
  return (folderView ? kFolderFilterCaptions : kLineFilterCaptions)[filter];
}

ViewFilter FilterOfMode(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::Folder:
      return FolderFilter;
    case DisplayMode::Text:
      return TextFilter;
    case DisplayMode::Hex:
      return HexFilter;
    // Picture, empty and any other mode report vfAll.
    default:
      return vfAll;
  }
}
