// libFuzzer target for the settings read from a settings file and for the
// stored folder-compare sessions (built with -DTARVIK_FUZZ=ON; scripts/fuzz.sh).
//
// Any bytes as the settings file: every setting and colour set is read from
// them (values out of range, malformed numbers, colour sets with missing
// keys), written back and read again, and must come out the same. The same
// bytes as a session text must survive a trip through BuildSessionData.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foldercompare/Sessions.h"
#include "foundation/settings/Settings.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniFile ini;
  ini.Parse(bytes);
  ProgramSettings s;
  ReadSettings(s, ini);
  IniFile written;
  WriteSettings(s, written);
  ProgramSettings again;
  ReadSettings(again, written);
  IniFile rewritten;
  WriteSettings(again, rewritten);
  if (rewritten.Text() != written.Text()) std::abort();

  const FolderSessionState state = ParseSessionData(bytes);
  if (ParseSessionData(BuildSessionData(state)) != state) std::abort();
  return 0;
}
