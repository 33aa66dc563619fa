#include "app/Startup.h"

#include <cstdio>
#include <new>

#include "foldercompare/TarvikBatch.h"
#include "foundation/Console.h"
#include "foundation/FCData.h"
#include "foundation/NetPath.h"
#include "foundation/NumFormat.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/ffAccess32.h"
#include "foundation/ffFileInfo.h"

bool WantsWindow(const std::vector<std::string>& args) {
  return args.size() < 2 || args[1] == "tweak";
}

void ApplyFileLayerOptions() {
  const TSettings& s = Settings;
  SetDateFormatIndex(s.GSDateTimeFmt);
  ffSetTabWidth(s.TCTabSize);
  SetTimeTolerance(s.FCIgnTimeDif);
  SetPingOptions(s.ESUsePing, s.ESMaxPings, s.ESPingTimeOut);
  // The size units too: otherwise metric units would show only after the
  // settings dialog had been applied once.
  if (s.GSBinaryUnits)
    SetBinaryUnits(s.GSForceMUnits);
  else
    SetDecimalUnits();
}

int RunBatchMode(int argc, char** argv) {
  ConsoleIgnoreBrokenPipe();
  std::vector<std::string> args(argv, argv + argc);
  try {
    PrgDir = std::make_unique<TPrgDir>();
    LoadSettings(PrgDir->GetIniFile());
    ApplyFileLayerOptions();
    // A file compare never shows a folder result: its arrays are left out. No
    // batch run shows a file pair from a folder result: the line arrays start
    // empty and grow as a side is loaded, and the entry arrays grow as a
    // folder compare adds entries.
    if (args.size() > 1 && args[1] == "/f")
      InitLineViewData(0);
    else
      InitViewData(0, 0);
  } catch (const std::bad_alloc&) {
    std::fputs("ERROR: Not enough memory to start the compare!\n", stderr);
    return kBatchOutOfMemory;
  }
  return RunCommandLine(args);
}
