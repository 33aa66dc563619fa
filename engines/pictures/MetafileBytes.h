// Little-endian reads from one bounded block of a metafile. Every read is
// checked against the block, so a record that lies about its layout reads
// zeros instead of memory beyond it; parsers still check sizes up front to
// tell such a record from a good one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class MfBytes {
 public:
  MfBytes() = default;
  MfBytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Size() const { return size_; }
  const unsigned char* Data() const { return data_; }
  bool Has(std::size_t at, std::size_t count) const { return at <= size_ && count <= size_ - at; }
  // The part [at, at + count), empty when it does not lie inside.
  MfBytes Sub(std::size_t at, std::size_t count) const {
    return Has(at, count) ? MfBytes(data_ + at, count) : MfBytes();
  }

  std::uint8_t U8(std::size_t at) const { return Has(at, 1) ? data_[at] : 0; }
  std::uint16_t U16(std::size_t at) const {
    return Has(at, 2) ? static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8) : 0;
  }
  std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const {
    if (!Has(at, 4)) return 0;
    return static_cast<std::uint32_t>(data_[at]) | static_cast<std::uint32_t>(data_[at + 1]) << 8 |
           static_cast<std::uint32_t>(data_[at + 2]) << 16 |
           static_cast<std::uint32_t>(data_[at + 3]) << 24;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  float F32(std::size_t at) const {
    const std::uint32_t bits = U32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};
