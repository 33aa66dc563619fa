// The window lives in a module installed beside the program and is loaded
// only when the window opens, so a batch run never loads the window's
// libraries (Qt Widgets, Gui, printing, network, image codecs).
#pragma once

#include <string>

#include "foundation/desktop/WindowModuleFile.h"

extern "C" {
using WindowEntry = int (*)(int argc, char** argv);
}

// The module's path: beside the running program (/proc/self/exe), so a copy
// of the program anywhere finds its own module.
std::string WindowModulePath();

// Loads the module at path for good (it is never unloaded) when it was built
// from this program's version; its entry, or nullptr with the reason in error.
WindowEntry LoadWindowEntry(const std::string& path, std::string& error);

// Loads the module beside the program and runs the window; its exit code.
// When the module cannot be loaded or is of another version, says why on
// stderr and returns kWindowModuleMissing.
inline constexpr int kWindowModuleMissing = 127;  // as a shell for a missing program
int RunWindowModule(int argc, char** argv);
