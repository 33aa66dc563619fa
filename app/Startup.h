// What the program does before it compares anything: the choice between the
// window and the batch mode, and the options the file layer keeps.
#pragma once

#include <string>
#include <vector>

// True when the arguments ask for the window: none, or "tweak" first (exact).
bool WantsWindow(const std::vector<std::string>& args);

// Hands the settings that the file layer and the number texts keep to them
// (date format, TAB width, time tolerance, ping options, size units).
void ApplyFileLayerOptions();

// The batch mode: settings read (never written), file layer set up, the run,
// its exit code. Needs no display and no Qt library.
int RunBatchMode(int argc, char** argv);
