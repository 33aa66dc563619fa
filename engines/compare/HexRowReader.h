// One file read forward as hex-dump lines of a fixed number of bytes, for a
// compare that streams through two files: only the lines from the first one
// still needed up to the last one asked for are kept, so memory follows the
// look-ahead of the compare and not the size of the file.
//
// Pointers handed out stay valid until the next call that may read
// (LineBytes, Span); callers fetch again rather than keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class HexRowReader {
 public:
  static constexpr int kMaxBytesPerLine = 64;  // the widest hex line
  // Reads the open descriptor `fd` (not owned) of a file of `size` bytes from
  // its start, `bytesPerLine` bytes to a line (1..kMaxBytesPerLine).
  HexRowReader(int fd, std::int64_t size, int bytesPerLine);

  std::int64_t Lines() const { return Lines_; }
  // Lines that hold bytesPerLine bytes (all but a shorter last one).
  std::int64_t FullLines() const { return Size_ / Bytes_; }
  int BytesPerLine() const { return Bytes_; }

  // The bytes of a line (0 <= line < Lines()); `length` gets their count.
  // Null after a read error, or when the file ended before its size.
  const std::uint8_t* LineBytes(std::int64_t line, int& length) {
    // A full line already in memory, the case of nearly every call.
    const std::int64_t start = line * Bytes_;
    if (line >= 0 && start >= BufStart_ && start + Bytes_ <= BufStart_ + BufLenSigned() &&
        start + Bytes_ <= Size_) {
      length = Bytes_;
      return Buf_.get() + (start - BufStart_);
    }
    return LoadLineBytes(line, length);
  }
  // The bytes from the start of `line` on that are in memory, reading when
  // none are; 0 after a read error or at the end.
  std::size_t Span(std::int64_t line, const std::uint8_t*& data);
  // Lines before `line` are not asked for again.
  void Release(std::int64_t line);

  // Bytes of memory the reader holds for the file.
  std::size_t Capacity() const { return Cap_; }

  // The error code of a failed read (the file layer's codes), 0 when none.
  int Error() const { return Error_; }

 private:
  const std::uint8_t* LoadLineBytes(std::int64_t line, int& length);
  std::int64_t BufLenSigned() const { return static_cast<std::int64_t>(BufLen_); }
  bool Load(std::int64_t endByte);
  void Compact();
  void Grow(std::size_t need);

  const int Fd_;
  const std::int64_t Size_;
  const int Bytes_;
  const std::int64_t Lines_;
  std::unique_ptr<std::uint8_t[]> Buf_;  // bytes are read in before they are used
  std::size_t Cap_ = 0;
  std::int64_t BufStart_ = 0;  // file offset of Buf_[0]
  std::size_t BufLen_ = 0;     // bytes of Buf_ that hold file data
  std::int64_t Keep_ = 0;      // file offset before which nothing is needed
  int Error_ = 0;
};
