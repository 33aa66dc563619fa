// The row filter of each display mode and the captions the view popup gives
// the filters; the window caption and the filter button's hint show them.
#pragma once

#include "foundation/view/ViewModel.h"

// The filter of a display mode (folder, text or hex); the picture view and
// the empty view have no rows and count as "all".
ViewFilter FilterOfMode(DisplayMode mode);

// The item caption of a filter (0 all .. 4 hide orphans) in the folder view
// or in the file views; an unknown filter gives the caption of "all".
const char* FilterItemCaption(bool folderView, int filter);
