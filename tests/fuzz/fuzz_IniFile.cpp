// libFuzzer target for the INI reader/writer.
// Built with -DTARVIK_FUZZ=ON (clang) and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/IniFile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Takes a piece of up to 'max' bytes off the front of the input.
std::string_view Take(std::string_view& in, std::size_t max) {
  std::size_t n = in.empty() ? 0 : static_cast<unsigned char>(in.front()) % (max + 1);
  if (!in.empty()) in.remove_prefix(1);
  n = n < in.size() ? n : in.size();
  std::string_view piece = in.substr(0, n);
  in.remove_prefix(n);
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string_view section = Take(in, 16);
  const std::string_view key = Take(in, 16);
  const std::string_view value = Take(in, 64);

  IniFile ini;
  ini.Parse(in);
  const std::string text = ini.Text();
  // A file that is only read is written out byte for byte.
  Check(text == in);

  // A write that is accepted reads back as written, before and after a
  // trip through the file's bytes, and no line is lost.
  const std::size_t lines = ini.LineCount();
  if (ini.WriteString(section, key, value)) {
    Check(ini.ReadString(section, key, "\n") == value);
    Check(ini.LineCount() >= lines);
    IniFile back;
    back.Parse(ini.Text());
    Check(back.ReadString(section, key, "\n") == value);
    back.DeleteSection(section);
    Check(!back.HasSection(section));
  } else {
    Check(ini.Text() == text);
  }

  // Numbers never crash, and a 64-bit number prints back to itself.
  (void)ParseIniInteger(value);
  if (auto v = ParseIniInt64(value)) Check(ParseIniInt64(std::to_string(*v)) == v);
  return 0;
}
