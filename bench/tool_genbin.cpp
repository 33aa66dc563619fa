// tool_genbin: writes large binary files for the benchmarks, deterministically
// (the same options always give the same bytes).
//
//   tool_genbin [options] OUTPUT
//
//   --bytes N          size of the base file (default 15999984: 999,999 hex
//                      lines of 16 bytes)
//   --seed S           seed of the base bytes (default 1)
// An edited variant of the same base (give the base's --bytes and --seed):
//   --modify-every K   change one byte in every K bytes (at a random place)
//   --insert-every K   insert one hex line (16 new bytes) at a line start in
//                      every K bytes, as a patched table or section would
//   --edit-seed S      seed of the edits (default 2)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/SplitMix64.h"

namespace {

using Rng = SplitMix64;

struct Options {
  std::uint64_t Bytes = 15999984;
  std::uint64_t Seed = 1;
  std::uint64_t ModifyEvery = 0;
  std::uint64_t InsertEvery = 0;
  std::uint64_t EditSeed = 2;
  const char* Output = nullptr;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    auto value = [&](std::uint64_t& v) {
      if (i + 1 >= argc) return false;
      v = std::strtoull(argv[++i], nullptr, 10);
      return true;
    };
    bool ok = true;
    if (!std::strcmp(argv[i], "--bytes"))
      ok = value(o.Bytes);
    else if (!std::strcmp(argv[i], "--seed"))
      ok = value(o.Seed);
    else if (!std::strcmp(argv[i], "--modify-every"))
      ok = value(o.ModifyEvery);
    else if (!std::strcmp(argv[i], "--insert-every"))
      ok = value(o.InsertEvery);
    else if (!std::strcmp(argv[i], "--edit-seed"))
      ok = value(o.EditSeed);
    else if (argv[i][0] != '-' && !o.Output)
      o.Output = argv[i];
    else
      ok = false;
    if (!ok) return false;
  }
  return o.Output != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: tool_genbin [--bytes N] [--seed S] [--modify-every K] "
                 "[--insert-every K] [--edit-seed S] OUTPUT\n");
    return 2;
  }
  std::vector<unsigned char> data(o.Bytes);
  Rng base(o.Seed);
  for (std::size_t i = 0; i < data.size(); i += 8) {
    const std::uint64_t v = base.Next();
    std::memcpy(data.data() + i, &v, std::min<std::size_t>(8, data.size() - i));
  }
  Rng edit(o.EditSeed);
  if (o.ModifyEvery > 0)
    for (std::uint64_t at = 0; at + o.ModifyEvery <= data.size(); at += o.ModifyEvery)
      data[at + edit.Below(o.ModifyEvery)] ^= static_cast<unsigned char>(1 + edit.Below(255));
  std::FILE* out = std::fopen(o.Output, "wb");
  if (!out) {
    std::perror(o.Output);
    return 1;
  }
  std::uint64_t written = 0;
  while (written < data.size()) {
    std::uint64_t n = data.size() - written;
    if (o.InsertEvery > 0) {
      n = std::min<std::uint64_t>(n, o.InsertEvery);
      n -= n % 16;
      if (n == 0) n = data.size() - written;
    }
    std::fwrite(data.data() + written, 1, n, out);
    written += n;
    if (o.InsertEvery > 0 && written < data.size()) {
      unsigned char line[16];
      for (unsigned char& c : line) c = static_cast<unsigned char>(edit.Next());
      std::fwrite(line, 1, sizeof line, out);
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
