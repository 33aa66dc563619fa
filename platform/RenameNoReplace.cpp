#include "platform/RenameNoReplace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SystemIo.h"

namespace {

int Failed(int err) {
  errno = err;
  return -1;
}

// The name is taken by an empty placeholder (a folder for a folder), made
// only where nothing is; the move then replaces nothing but that placeholder.
int MoveOntoPlaceholder(int fromDir, const char* from, int toDir, const char* to, bool folder) {
  if (folder) {
    if (::mkdirat(toDir, to, 0700) != 0) return -1;
  } else {
    const int fd = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    ::close(fd);
  }
  if (ffIo().Rename(fromDir, from, toDir, to, 0) == 0) return 0;
  const int err = errno;
  ::unlinkat(toDir, to, folder ? AT_REMOVEDIR : 0);
  return Failed(err);
}

// The new name as a hard link, then the old name's removal. A file system
// without hard links falls back to the placeholder.
int MoveAsHardLink(int fromDir, const char* from, int toDir, const char* to) {
  if (::linkat(fromDir, from, toDir, to, 0) != 0) {
    if (errno == EEXIST) return -1;
    return MoveOntoPlaceholder(fromDir, from, toDir, to, false);
  }
  if (::unlinkat(fromDir, from, 0) == 0) return 0;
  const int err = errno;
  ::unlinkat(toDir, to, 0);
  return Failed(err);
}

}  // namespace

int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  if (ffIo().Rename(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat st {};
  if (::fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (S_ISDIR(st.st_mode)) return MoveOntoPlaceholder(fromDir, from, toDir, to, true);
  return MoveAsHardLink(fromDir, from, toDir, to);
}
