// libFuzzer target for the image loaders.
// Built with -DTARVIK_FUZZ=ON (clang) and run by scripts/fuzz.sh.
//
// Every input goes through each loader by way of an in-memory file, so the
// signature dispatch, libtiff and the icon directory parser all see it.
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engines/pictures/ImageLoader.h"

namespace {

// The bound on a decoded picture: sanitizers and the fuzzer's memory limit
// cannot take what a large machine allows.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{64} << 20;

// One anonymous in-memory file, reused for every input.
int MemFile() {
  static const int fd = memfd_create("fuzz_image", 0);
  return fd;
}

bool Store(const std::uint8_t* data, std::size_t size) {
  const int fd = MemFile();
  if (fd < 0 || ftruncate(fd, 0) != 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!Store(data, size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(MemFile());

  (void)LoadGraphicFromFile(path, nullptr, kMaxImageBytes);
  (void)LoadTiffAsBitmap(path, kMaxImageBytes);
  for (int index : {-2, -1, 0, 3}) {
    int i = index;
    (void)LoadIconAsBitmap(path, i, kMaxImageBytes);
  }
  int count = 0;
  (void)BuildSingleIconFile(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
      -2, count);
  return 0;
}
