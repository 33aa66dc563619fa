// Decoding a side's picture file for the window. The file-pair session
// reaches it only through the loader the window gives it, so a run without a
// window (the batch mode) links no image library.
#pragma once

#include <string>

// Decodes the picture at path into PaneImage[side], the reader chosen by the
// extension (icons by the icon-frame setting); 0, kImageTooLarge for a
// picture larger than memory allows, or kImageLoadError when no picture came
// of it.
int LoadSidePicture(int side, const std::string& path);
