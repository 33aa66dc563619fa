// libFuzzer target for the RTF reader.
// Built with -DTARVIK_FUZZ=ON (clang) and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/rtf/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RtfDocument d = ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  // The runs cover the text without gaps or overlaps.
  size_t covered = 0;
  for (const RtfRun& r : d.Runs) {
    if (r.Start != covered || r.Length == 0) std::abort();
    covered += r.Length;
  }
  if (covered != d.Text.size()) std::abort();
  return 0;
}
