#include "platform/WindowsErrors.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/DeepPath.h"

int MapErrno(int err) {
  switch (err) {
    case 0:
      return winerr::kSuccess;
    case ENOENT:
      return winerr::kFileNotFound;
    case ENOTDIR:
      return winerr::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return winerr::kAccessDenied;
    case EEXIST:
      return winerr::kAlreadyExists;
    case ENOSPC:
    case EDQUOT:
      return winerr::kDiskFull;
    case EROFS:
      return winerr::kWriteProtect;
    case ENAMETOOLONG:
      return winerr::kInvalidName;
    case ENOTEMPTY:
      return winerr::kDirNotEmpty;
    case EXDEV:
      return winerr::kNotSameDevice;
    case EIO:
      return winerr::kCrc;
    // Passed through, these numbers would read as table codes that mean
    // something else (112 "not enough space", 38 "end of the file" ...).
    case EHOSTDOWN:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
      return winerr::kBadNetPath;
    case ENOMEDIUM:
      return winerr::kNotReady;
    case ENFILE:
    case EMFILE:
      return winerr::kTooManyOpenFiles;
    case ENOSYS:
      return winerr::kInvalidFunction;
    case EBUSY:
    case EAGAIN:
      return winerr::kSharingViolation;  // a lock held elsewhere
    // A socket or a device without a driver: no file to open, as a FIFO or a
    // folder opened as a file.
    case ENXIO:
    case ENODEV:
      return winerr::kAccessDenied;
    default:
      return err;
  }
}

static bool ParentExists(const std::string& path) {
  std::string::size_type cut = path.find_last_of('/');
  if (cut == std::string::npos) return true;  // a bare name lives in the current folder
  std::string parent = cut == 0 ? std::string("/") : path.substr(0, cut);
  struct stat st {};
  return StatDeep(parent, st) && S_ISDIR(st.st_mode);
}

int MapErrnoForPath(int err, const std::string& path) {
  if (err == ENOENT && !ParentExists(path)) return winerr::kPathNotFound;
  return MapErrno(err);
}
