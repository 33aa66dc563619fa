// The command-line batch mode: compares two files or two folders without a
// window, writes the verdict to the console and returns the exit code.
#pragma once

#include <string>
#include <vector>

#include "batch/BatchParams.h"

// Exit codes of the batch mode.
inline constexpr int kBatchEqual = 0;
inline constexpr int kBatchNotEqual = 1;
inline constexpr int kBatchLeftFailed = 2;
inline constexpr int kBatchRightFailed = 3;
inline constexpr int kBatchOutOfMemory = 4;   // the compare needed more memory than it got
inline constexpr int kBatchOutputFailed = 5;  // the verdict or listing could not be written
inline constexpr int kBatchInvalid = 9;

// The whole run for the given arguments (args[0] is the program). Settings
// must be loaded and the file layer set up before. With leftovers, what the
// run would free at its end goes there (see BatchLeftovers).
int RunCommandLine(const std::vector<std::string>& args, BatchLeftovers* leftovers = nullptr);

// "/f": compares two files and prints the verdict (and "/ld" the rows).
// `packedText` reads text sides into packed lines rather than the view data;
// the output is the same either way. `streamBinary` compares binary pairs
// that the byte-wise compare does not take straight from the files instead of
// through the view data; the output is the same within the view's limits.
int BatchCompareFiles(BatchParams& params, bool packedText = true, bool streamBinary = true);
