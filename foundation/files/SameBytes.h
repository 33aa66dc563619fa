// Whether two files hold the same bytes: the verdict of the batch mode, and of
// the window for pairs it shows as pictures.
#pragma once

#include <cstdint>
#include <string>

enum class ByteVerdict : std::uint8_t { Same, Different, Unknown };

// Same or Different by the files' contents. Unknown when a name is not a
// regular file (a pipe cannot be read twice), a read fails, or a file changed
// its size while it was read.
ByteVerdict CompareFileBytes(const std::string& a, const std::string& b);
