// The sides' pictures, apart from the other view data: only what shows a
// picture links the image library.
#include <QImage>

#include "foundation/view/ViewModel.h"

struct PaneImageStore {
  PerSide<QImage> Images;
  PaneImageStore() {
    PaneImages::Clear_ = [](int side) { PaneImage[side] = QImage(); };
  }
};

QImage& PaneImages::operator[](int side) const {
  static PaneImageStore store;
  return store.Images[static_cast<std::size_t>(side)];
}
