// The sides' pictures, apart from the other view data: only what shows a
// picture links the image library.
#include <QImage>

#include "foundation/FCData.h"

struct TPaneImageStore {
  TPerSide<QImage> Images;
  TPaneImageStore() {
    TPaneImages::Clear_ = [](int side) { PaneImage[side] = QImage(); };
  }
};

QImage& TPaneImages::operator[](int side) const {
  static TPaneImageStore store;
  return store.Images[static_cast<std::size_t>(side)];
}
