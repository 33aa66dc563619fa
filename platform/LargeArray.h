// A fixed-size array of trivially copyable values in a LargeBlock: zero-filled
// pages from the kernel, so a large table needs no pass to clear it, and only
// the pages in use are touched.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/LargeBlock.h"

template <class T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeArray() = default;
  // `count` values, every byte 0. Throws std::bad_alloc when the memory is refused.
  explicit LargeArray(std::size_t count, bool populate = false)
      : block_(count * sizeof(T), populate), size_(count) {
    if (count != 0 && block_.data() == nullptr) throw std::bad_alloc();
  }

  LargeArray(LargeArray&& other) noexcept
      : block_(std::move(other.block_)), size_(std::exchange(other.size_, 0)) {}
  LargeArray& operator=(LargeArray&& other) noexcept {
    if (this != &other) {
      block_ = std::move(other.block_);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }

  // Makes the array `count` values long (at least its present size), keeping
  // its values without copying them; the new values are 0. Throws
  // std::bad_alloc (the array as it was) when the memory is refused.
  void Grow(std::size_t count) {
    if (count <= size_) return;
    if (!block_.Grow(count * sizeof(T))) throw std::bad_alloc();
    size_ = count;
  }

  std::size_t size() const { return size_; }
  T* data() { return static_cast<T*>(block_.data()); }
  const T* data() const { return static_cast<const T*>(block_.data()); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }

 private:
  LargeBlock block_;
  std::size_t size_ = 0;
};
