// Windows error numbers that the file layer keeps in ffLastError. The texts
// shown to the user are keyed by these numbers, so the POSIX errors of this
// system are translated into them in one place.
#pragma once

#include <string>

namespace winerr {
inline constexpr int kSuccess = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kWriteProtect = 19;
inline constexpr int kNotReady = 21;
inline constexpr int kCrc = 23;
inline constexpr int kSharingViolation = 32;
inline constexpr int kHandleEof = 38;
inline constexpr int kBadNetPath = 53;
inline constexpr int kDiskFull = 112;
inline constexpr int kInvalidName = 123;
inline constexpr int kDirNotEmpty = 145;
inline constexpr int kAlreadyExists = 183;
}  // namespace winerr

// Translates an errno value into the Windows number of the table above.
// Unknown errno values are passed through unchanged, so no failure reads as 0.
int MapErrno(int err);

// As MapErrno, but ENOENT becomes "path not found" (3) when the parent folder
// of path is missing, and "file not found" (2) when only the file is.
int MapErrnoForPath(int err, const std::string& path);
