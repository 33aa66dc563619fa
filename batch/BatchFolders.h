// The batch command "/d": compares two folders with no window and no
// question, writes the verdict (and with "/ld" the differences) and returns
// the exit code: 0 equal, 1 not equal, 2 the left folder or an entry below it
// cannot be read, 3 the same on the right, 9 a missing folder name. Each
// entry that could not be read is named on its own "WARNING:" error line.
#pragma once

#include <functional>
#include <string>

#include "batch/BatchParams.h"

// Options ("/ia", "/it", "/cs", "/ip", "/ep", "/ef", "/ld") change the
// settings in memory only. The pair of the command line is compared whatever
// the settings say about folder pair lists. The verdict and listing go line
// by line to writeLine, error lines to writeError. With leftovers, the walk's
// listings go there at the end instead of being freed.
int BatchCompareFolders(BatchParams& params, std::function<void(const std::string&)> writeLine,
                        std::function<void(const std::string&)> writeError,
                        BatchLeftovers* leftovers = nullptr);
