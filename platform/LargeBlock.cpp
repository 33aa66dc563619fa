/*
 * Owns one anonymous private mapping, which the kernel hands out zero-filled, and returns it with
 * munmap on Release, on destruction or on move assignment. Moves pass the mapping over and leave
 * the source empty. Grow extends the mapping with mremap, which may move it, so pointers into
 * data() are no longer valid after a Grow.
 */
#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <utility>

LargeBlock::LargeBlock(std::size_t bytes, bool populate) {
  // A zero-byte block maps nothing and stays empty.
  if (bytes == 0) return;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // A refused mapping leaves data_ null, which is what callers test for.
  if (p == MAP_FAILED) return;
  // Only advice: where the kernel declines, the pages fault in one by one.
  if (populate) madvise(p, bytes, MADV_POPULATE_WRITE);
  data_ = p;
  size_ = bytes;
}
LargeBlock::~LargeBlock() { Release(); }

bool LargeBlock::Grow(std::size_t bytes) {
  if (bytes <= size_) return true;
  if (data_ == nullptr) {
    // An empty block grows by mapping a fresh, unpopulated block and taking it over.
    LargeBlock fresh(bytes);
    if (fresh.data_ == nullptr) return false;
    *this = std::move(fresh);
    return true;
  }
  void* p = mremap(data_, size_, bytes, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) return false;
  data_ = p;
  size_ = bytes;
  return true;
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void LargeBlock::Release() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}
