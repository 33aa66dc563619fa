/*
 * Compares two regular files byte for byte, reading both at the same offsets into equal buffers
 * and stopping at the first block that differs.
 */
#include "foundation/files/SameBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/DeepPath.h"
#include "platform/SystemIo.h"

ByteVerdict CompareFileBytes(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return ByteVerdict::Unknown;
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode)) return ByteVerdict::Unknown;
  // Different sizes give Different without reading a byte.
  if (sa.st_size != sb.st_size) return ByteVerdict::Different;
  UniqueFd fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
  UniqueFd fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fa.Valid() || !fb.Valid()) return ByteVerdict::Unknown;
  // Buffers in proportion to the files: a small pair takes little memory.
  const std::size_t bufSize =
      static_cast<std::size_t>(std::clamp<off_t>(sa.st_size, 1, off_t{1} << 20));
  // Example: a 10-byte pair reads into 10-byte buffers, and larger files into 1 MiB buffers. An
  // empty pair still gets 1 byte, so its first reads return 0 and the loop ends.
  std::vector<char> ba(bufSize), bb(bufSize);
  off_t total = 0;
  while (true) {
    const ssize_t na = ffPReadFull(fa.Get(), ba.data(), ba.size(), total);
    const ssize_t nb = ffPReadFull(fb.Get(), bb.data(), ba.size(), total);
    if (na < 0 || nb < 0) return ByteVerdict::Unknown;
    if (na != nb || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0)
      return ByteVerdict::Different;
    // Both reads returned 0 at the same offset: the end of both files.
    if (na == 0) break;
    total += na;
  }
  // A total that differs from the size stat reported means a file changed while it was read.
  // Example: 10 bytes are read once, then 0, so total 10 gives Same.
  return total == sa.st_size ? ByteVerdict::Same : ByteVerdict::Unknown;
}
