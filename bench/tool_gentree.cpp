// tool_gentree: writes two folder trees for the folder-compare benchmark,
// deterministically (the same options always give the same bytes).
//
//   tool_gentree [--files N] [--seed S] [--empty] LEFT RIGHT
//
// N files (default 100000) in folders of 100 files, two levels deep. Sizes
// run from 1 KiB to 1 MiB, most of them small (the size is 1 KiB x
// 1024^(u^3) for u uniform in 0..1, about 50 KiB on average). About 1% of
// the pairs differ in one byte at a random place (so only a compare that
// reads whole files finds them), 0.5% exist only on the left and 0.5% only on
// the right. Every file of a pair gets the same modification time.
//
// --empty writes files of 0 bytes, and RIGHT "-" writes no right tree (for
// the pre-scan benchmark, which needs many files and no data).
//
// It prints the relative names of the pairs that differ, one a line, sorted,
// on stdout: the expected result.
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct SplitMix {
  std::uint64_t s;
  std::uint64_t Next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

bool WriteFile(const std::string& path, const std::vector<char>& data, long mtime) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fclose(f) == 0 && ok;
  struct timeval tv[2] = {{mtime, 0}, {mtime, 0}};
  ::utimes(path.c_str(), tv);
  return ok;
}

int Usage() {
  std::fprintf(stderr, "usage: tool_gentree [--files N] [--seed S] LEFT RIGHT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long files = 100000;
  std::uint64_t seed = 1;
  bool empty = false;
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--files") && i + 1 < argc)
      files = std::atol(argv[++i]);
    else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--empty"))
      empty = true;
    else
      dirs.push_back(argv[i]);
  }
  if (dirs.size() != 2 || files <= 0) return Usage();
  SplitMix rng{seed};
  std::vector<std::string> differing;
  std::vector<char> data;
  for (long i = 0; i < files; ++i) {
    char rel[64];
    std::snprintf(rel, sizeof rel, "d%03ld/e%02ld/f%06ld.bin", i / 10000, (i / 100) % 100, i);
    const double u = rng.Unit();
    const std::size_t size =
        empty ? 0 : static_cast<std::size_t>(1024.0 * std::pow(1024.0, u * u * u));
    data.resize(size);
    for (std::size_t k = 0; k < size; k += 8) {
      std::uint64_t v = rng.Next();
      std::memcpy(data.data() + k, &v, std::min<std::size_t>(8, size - k));
    }
    const double kind = rng.Unit();
    const long mtime = 1600000000 + static_cast<long>(i);
    const bool left = kind >= 0.005, right = kind < 0.005 || kind >= 0.01;
    for (int side = 0; side < 2; ++side) {
      if (!(side == 0 ? left : right) || dirs[side] == "-") continue;
      std::filesystem::path p = std::filesystem::path(dirs[side]) / rel;
      std::filesystem::create_directories(p.parent_path());
      if (side == 1 && kind >= 0.01 && kind < 0.02 && size > 0) data[rng.Next() % size] ^= 0x5A;
      if (!WriteFile(p.string(), data, mtime)) {
        std::perror(p.c_str());
        return 1;
      }
    }
    if (!(left && right) || kind < 0.02) differing.push_back(rel);
  }
  std::sort(differing.begin(), differing.end());
  for (const std::string& d : differing) std::printf("%s\n", d.c_str());
  return 0;
}
