// What the program does before it compares anything: the choice between the
// window and the batch mode.
#pragma once

#include <string>
#include <vector>

#include "batch/BatchParams.h"

// True when the arguments ask for the window: none, or "tweak" first (exact).
bool WantsWindow(const std::vector<std::string>& args);

// The batch mode: settings read (never written), file layer set up, the run,
// its exit code. Needs no display and no Qt library. With leftovers, what
// the run would free at its end goes there (see BatchLeftovers).
int RunBatchMode(int argc, char** argv, BatchLeftovers* leftovers = nullptr);
