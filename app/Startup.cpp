#include "app/Startup.h"

#include <cstdio>
#include <new>

#include "batch/BatchMode.h"
#include "foundation/desktop/Console.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsPublish.h"
#include "foundation/view/ViewModel.h"

bool WantsWindow(const std::vector<std::string>& args) {
  return args.size() < 2 || args[1] == "tweak";
}

int RunBatchMode(int argc, char** argv, BatchLeftovers* leftovers) {
  ConsoleIgnoreBrokenPipe();
  ConsoleGuardStandardStreams();
  std::vector<std::string> args(argv, argv + argc);
  try {
    ProgramDirectory = std::make_unique<ProgramDir>();
    LoadSettings();
    PublishSettings(Settings);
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
  return RunCommandLine(args, leftovers);
}
