#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/WindowModule.h"

int main(int argc, char** argv) {
  // Decided before anything is loaded: the batch mode must run where no
  // display is, and never pays for the window's libraries.
  std::vector<std::string> args(argv, argv + argc);
  if (WantsWindow(args)) return RunWindowModule(argc, argv);
  // The batch mode is done once its verdict is written: the system takes back
  // a million line records, or a folder walk's listings, at once, where
  // freeing them one by one would cost a noticeable part of the run.
  BatchLeftovers leftovers;
  int code = RunBatchMode(argc, argv, &leftovers);
  std::fflush(nullptr);
  std::_Exit(code);
}
