#include "foundation/files/FileKind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

constexpr std::size_t kProbeSize = 512;

// Text bytes of the UTF tests: TAB, LF, CR and 32..127.
inline bool IsUtfTextByte(unsigned char b) {
  return b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 127);
}

// Text bytes of the final ANSI or binary decision (line ends are counted
// apart): every printable Windows-1252 character counts, so a short file with
// a few accented letters is text; control bytes and the five bytes the code
// page leaves undefined do not.
constexpr std::array<bool, 256> MakeAnsiTextBytes() {
  std::array<bool, 256> t{};
  t[9] = t[26] = true;
  for (int b = 32; b <= 255; ++b) t[b] = true;
  for (int b : {129, 141, 143, 144, 157}) t[b] = false;
  return t;
}
constexpr std::array<bool, 256> kAnsiText = MakeAnsiTextBytes();

// Reads up to kProbeSize bytes; -1 when the file cannot be opened as a
// regular file. O_NONBLOCK keeps a FIFO from blocking the open.
long ReadProbe(const std::string& fileName, unsigned char* buf) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  long got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    got = 0;
    while (got < static_cast<long>(kProbeSize)) {
      ssize_t n = ::pread(fd, buf + got, kProbeSize - got, got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
  }
  ::close(fd);
  return got;
}

// True when the last multi-byte sequence of buf has fewer bytes than its lead
// byte announces.
bool EndsCutOff(const unsigned char* buf, std::size_t n) {
  for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
    const unsigned char b = buf[n - back];
    if ((b & 0xC0) == 0x80) continue;
    const int len = Utf8SeqLen(b);
    return len > 1 && static_cast<std::size_t>(len) > back;
  }
  return false;
}

bool IsAnsiText(const unsigned char* buf, std::size_t n) {
  std::size_t lineEnds = n < kProbeSize ? 2 : 0;
  std::size_t odd = 0;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char b = buf[i];
    if (b == 10 || b == 13)
      ++lineEnds;
    else if (!kAnsiText[b])
      ++odd;
  }
  return lineEnds > 1 && n / 20 >= odd;
}

}  // namespace

int Utf8SeqLen(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC0 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF7) return 4;
  return -1;
}

FileKind IsUtf16Text(const unsigned char* buffer, std::size_t count) {
  const bool bom = count >= 4 && ((buffer[0] == 0xFF && buffer[1] == 0xFE) ||
                                  (buffer[0] == 0xFE && buffer[1] == 0xFF));
  // [0] counts for little-endian order (low byte first), [1] for big-endian.
  std::size_t odd[2] = {0, 0}, zeros[2] = {0, 0}, anyZero = 0;
  for (std::size_t i = bom ? 2 : 0; i < count; ++i) {
    const std::size_t order = i % 2;
    if (buffer[i] == 0) ++anyZero;
    if (!IsUtfTextByte(buffer[i])) ++odd[order];
    if (buffer[i] == 0) ++zeros[1 - order];
  }
  // With fewer than three bytes the zero-count test is empty: a one- or
  // two-byte text file would pass it without a single zero byte.
  if (count < 3 && anyZero == 0) return fkUnknown;
  for (int order = 0; order < 2; ++order)
    if (odd[order] <= 4 && zeros[order] >= count / 3) return bom ? fkUtf16Bom : fkUtf16;
  return fkUnknown;
}

FileKind BomKind(const unsigned char* buffer, std::size_t count) {
  if (count >= 3 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF) return fkUtf8Bom;
  if (count >= 2 &&
      ((buffer[0] == 0xFF && buffer[1] == 0xFE) || (buffer[0] == 0xFE && buffer[1] == 0xFF)))
    return fkUtf16Bom;
  return fkUnknown;
}

FileKind IsUtf8Text(const unsigned char* buffer, std::size_t count) {
  const bool bom = count >= 4 && buffer[0] == 0xEF && buffer[1] == 0xBB && buffer[2] == 0xBF;
  FileKind result = bom ? fkUtf8Bom : fkAnsi;
  std::size_t controls = 0;
  std::size_t i = bom ? 3 : 0;
  while (i < count) {
    int len = Utf8SeqLen(buffer[i]);
    if (len < 0) {
      result = fkUnknown;
      break;
    }
    if (len == 1 && !IsUtfTextByte(buffer[i])) ++controls;
    if (len > 1 && result == fkAnsi) result = fkUtf8;
    ++i;
    bool bad = false;
    for (int k = 1; k < len && i < count; ++k, ++i) {
      if ((buffer[i] & 0xC0) != 0x80) {
        bad = true;
        break;
      }
    }
    if (bad) {
      result = fkUnknown;
      break;
    }
  }
  return controls > 1 ? fkUnknown : result;
}

FileKind DetectFileKind(const std::string& fileName) {
  unsigned char buf[kProbeSize];
  long got = ReadProbe(fileName, buf);
  if (got < 0) return fkUnknown;
  std::size_t n = static_cast<std::size_t>(got);
  if (n == 0) return fkAnsi;
  if (FileKind k = BomKind(buf, n)) return k;
  if (FileKind k = IsUtf16Text(buf, n)) return k;
  // A sequence cut off by the end of a short file is cut off for good: not
  // UTF-8 (the probe only forgives a cut at its own end).
  if (FileKind k = IsUtf8Text(buf, n); k != fkUnknown && !(n < kProbeSize && EndsCutOff(buf, n)))
    return k;
  return IsAnsiText(buf, n) ? fkAnsi : fkBinary;
}

std::string FileKindName(int code) {
  static const char* const kNames[] = {"Unknown", "BINARY",      "ANSI",  "UTF-8(BOM)",
                                       "UTF-8",   "UTF-16(BOM)", "UTF-16"};
  int k = code & 0x7F;
  return k >= 1 && k <= 6 ? kNames[k] : kNames[0];
}
