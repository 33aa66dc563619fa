/*
 * Allocates and frees the storage of an owned LineText; the top bit of size_ marks the copy and is
 * masked off so that deallocate gets the count that allocate got.
 */
#include "foundation/view/LineText.h"

#include <cstring>
#include <memory>
#include <ostream>

void LineText::Own(std::string_view text) {
  // Empty texts own nothing.
  if (text.empty()) {
    // The owned bit stays clear, so Release never frees this text.
    data_ = "";
    size_ = 0;
    return;
  }
  char* copy = std::allocator<char>().allocate(text.size());
  std::memcpy(copy, text.data(), text.size());
  data_ = copy;
  size_ = text.size() | kOwned;
}

void LineText::Free() noexcept {
  std::allocator<char>().deallocate(const_cast<char*>(data_),
                                    static_cast<std::size_t>(size_ & kSizeMask));
}

std::ostream& operator<<(std::ostream& out, const LineText& text) { return out << text.view(); }
