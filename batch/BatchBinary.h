// The batch mode's compare of two binary files that the byte-wise compare
// does not take: the hex lines are aligned as the view aligns them, but
// streamed from the files, so a pair of any size gets its verdict from all of
// its bytes with memory that does not grow with the files. The "/ld" listing
// shows the same rows as the view would; it stops at the view's line limit.
#pragma once

#include <functional>
#include <string>

// The exit code of the compare of the two files (paths as the listing shows
// them), or -1 when the pair is not one for this compare (not two binary
// regular files that open, or small enough for the byte-wise compare); the
// caller then compares it as usual. The verdict and listing go line by line
// to writeLine, error lines to writeError.
int BatchCompareBinaryStream(const std::string& left, const std::string& right, bool list,
                             const std::function<void(const std::string&)>& writeLine,
                             const std::function<void(const std::string&)>& writeError);
