// libFuzzer target for the RTF reader (not part of the normal build):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     tests/fuzz/fuzz_RtfReader.cpp foldercompare/RtfReader.cpp \
//     foundation/Utf8Cells.cpp foundation/Win1252.cpp -o fuzz_RtfReader
//   ./fuzz_RtfReader -max_len=65536 -max_total_time=300
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foldercompare/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRtfDocument d = ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  // The runs cover the text without gaps or overlaps.
  size_t covered = 0;
  for (const TRtfRun& r : d.Runs) {
    if (r.Start != covered || r.Length == 0) std::abort();
    covered += r.Length;
  }
  if (covered != d.Text.size()) std::abort();
  return 0;
}
