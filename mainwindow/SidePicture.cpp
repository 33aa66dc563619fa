/*
 * Picks a decoder by the file's lowercased extension and stores its image into PaneImage[side],
 * even an empty one. It then returns 0 for a picture, or else the loader's own error, falling back
 * to kImageLoadError.
 */
#include "mainwindow/SidePicture.h"

#include "engines/pictures/ImageLoader.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FilePairSession.h"

int LoadSidePicture(int side, const std::string& path) {
  const std::string ext = LowerExtension(path);
  ImageLoadResult loaded;
  if (ext == ".ico") {
    // The frame index passed to the icon loader is -1 when ImageIconLastFrame is set, and -2
    // otherwise.
    int index = Settings.ImageIconLastFrame ? -1 : -2;
    loaded = LoadIconAsBitmap(path, index);
  } else if (ext == ".wmf" || ext == ".emf") {
    loaded = LoadMetafileAsBitmap(path);
  } else if (ext == ".tif" || ext == ".tiff") {
    loaded = LoadTiffAsBitmap(path);
  } else {
    loaded = LoadGraphicFromFile(path);
  }
  PaneImage[side] = loaded.Image;
  if (!loaded.Image.isNull()) return 0;
  return loaded.Error != 0 ? loaded.Error : kImageLoadError;
}
