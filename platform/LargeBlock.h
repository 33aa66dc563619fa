// Large zero-filled blocks of memory straight from the kernel, for pools and
// tables that hold millions of small values. Pages are touched only when used,
// unless the block is populated at once. Huge pages are not asked for: on
// virtual machines a fresh huge page often costs more to clear than the
// faults it saves.
#pragma once

#include <cstddef>

class LargeBlock {
 public:
  LargeBlock() = default;
  // An empty block (data() == nullptr) when the kernel refuses the memory.
  // `populate` maps every page at once, which costs less than faulting them
  // in one by one when the whole block will be used anyway.
  explicit LargeBlock(std::size_t bytes, bool populate = false);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  // Makes the block `bytes` long (at least its present size), keeping its
  // contents without copying them (the kernel moves the pages where it must);
  // the new bytes are 0. False, and the block as it was, when the kernel
  // refuses the memory.
  bool Grow(std::size_t bytes);

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release();

  void* data_ = nullptr;
  std::size_t size_ = 0;
};
