#include "engines/compare/HexRowReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

constexpr std::size_t kChunk = std::size_t{256} << 10;  // bytes per read

}  // namespace

HexRowReader::HexRowReader(int fd, std::int64_t size, int bytesPerLine)
    : Fd_(fd),
      Size_(std::max<std::int64_t>(size, 0)),
      Bytes_(std::clamp(bytesPerLine, 1, kMaxBytesPerLine)),
      Lines_((Size_ + Bytes_ - 1) / Bytes_) {}

void HexRowReader::Release(std::int64_t line) {
  Keep_ = std::max(Keep_, std::min(line * Bytes_, Size_));
}

// Drops the bytes before Keep_, so the buffer holds the look-ahead only.
void HexRowReader::Compact() {
  const std::int64_t drop = std::min<std::int64_t>(Keep_ - BufStart_, BufLen_);
  if (drop <= 0) return;
  const std::size_t d = static_cast<std::size_t>(drop);
  std::memmove(Buf_.get(), Buf_.get() + d, BufLen_ - d);
  BufLen_ -= d;
  BufStart_ += drop;
}

// Room for `need` bytes; the buffer grows only while the look-ahead does.
void HexRowReader::Grow(std::size_t need) {
  const std::size_t cap = std::max({need, 2 * Cap_, 2 * kChunk});
  auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(cap);
  if (BufLen_ > 0) std::memcpy(bigger.get(), Buf_.get(), BufLen_);
  Buf_ = std::move(bigger);
  Cap_ = cap;
}

// Makes the bytes up to endByte (exclusive) present; false after an error.
bool HexRowReader::Load(std::int64_t endByte) {
  endByte = std::min(endByte, Size_);
  if (BufStart_ + static_cast<std::int64_t>(BufLen_) >= endByte) return true;
  if (Error_ != 0) return false;
  Compact();
  while (BufStart_ + static_cast<std::int64_t>(BufLen_) < endByte) {
    const std::int64_t at = BufStart_ + static_cast<std::int64_t>(BufLen_);
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), Size_ - at));
    if (Cap_ < BufLen_ + want) Grow(BufLen_ + want);
    const ssize_t n = ffIo().PRead(Fd_, Buf_.get() + BufLen_, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A file that ends before the size it had when the compare began is not
      // read whole either.
      Error_ = n < 0 ? MapErrno(errno) : winerr::kHandleEof;
      if (Error_ == 0) Error_ = winerr::kCrc;
      return false;
    }
    BufLen_ += static_cast<std::size_t>(n);
  }
  return true;
}

const std::uint8_t* HexRowReader::LoadLineBytes(std::int64_t line, int& length) {
  length = 0;
  const std::int64_t start = line * Bytes_;
  if (line < 0 || start >= Size_ || start < BufStart_) return nullptr;
  const int len = static_cast<int>(std::min<std::int64_t>(Bytes_, Size_ - start));
  if (!Load(start + len)) return nullptr;
  length = len;
  return Buf_.get() + (start - BufStart_);
}

std::size_t HexRowReader::Span(std::int64_t line, const std::uint8_t*& data) {
  data = nullptr;
  const std::int64_t start = line * Bytes_;
  if (line < 0 || start >= Size_ || start < BufStart_) return 0;
  if (!Load(start + std::min<std::int64_t>(Bytes_, Size_ - start))) return 0;
  data = Buf_.get() + (start - BufStart_);
  return static_cast<std::size_t>(BufStart_ + static_cast<std::int64_t>(BufLen_) - start);
}
