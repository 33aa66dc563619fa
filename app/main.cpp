#include <string>
#include <vector>

#include "app/Startup.h"

int main(int argc, char** argv) {
  // Decided before any application object exists: the batch mode must run
  // where no display is.
  std::vector<std::string> args(argv, argv + argc);
  if (WantsWindow(args)) {
    // The window is not built yet; show how the command line is used.
    std::vector<char*> usage{argv[0], const_cast<char*>("/?"), nullptr};
    return RunBatchMode(2, usage.data());
  }
  return RunBatchMode(argc, argv);
}
