#include "foundation/files/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "foundation/desktop/Notifier.h"
#include "foundation/desktop/Trash.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/LastError.h"
#include "platform/DeepPath.h"
#include "platform/RenameNoReplace.h"
#include "platform/ReplaceFile.h"
#include "platform/WindowsErrors.h"

namespace {

bool SystemTrash(const std::string& name) { return ffMoveToTrash(name); }

std::atomic<TrashFunc> g_trash{nullptr};

bool Fail(int code) {
  ffLastError = code;
  return false;
}

bool Exists(const std::string& name) {
  struct stat st {};
  return StatAtDeep(AT_FDCWD, name, st, AT_SYMLINK_NOFOLLOW);
}

bool BackupFailed() {
  NotifyMessage(
      MessageKind::Error, "Application",
      "Error: Backup file could not be created!\r\n" + FileErrorText(-ffLastError, ffoReName));
  return false;
}

// Removes the oldest generation: to the trash, or for good when there is none.
bool DropOldestGeneration(const std::string& name) {
  if (DeleteFileOrRecycle(name, true)) return true;
  return DeleteFileOrRecycle(name, false);
}

// Leaves an empty file with the original's permission bits, so that the save
// (which truncates an existing file) keeps them.
void LeavePlaceholder(const std::string& fileName, mode_t mode) {
  int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
  if (fd < 0) return;  // the save creates the file itself, with default bits
  ::fchmod(fd, mode & 07777);
  ::close(fd);
}

}  // namespace

bool ffRenameFile(const std::string& oldName, const std::string& newName) {
  const int err =
      RenameNoReplace(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str()) == 0 ? 0 : errno;
  if (err == 0) {
    ffLastError = 0;
    return true;
  }
  // A missing source reads as "file not found", a missing target folder as "path not found".
  if (err == ENOENT && Exists(oldName)) return Fail(winerr::kPathNotFound);
  return Fail(MapErrnoForPath(err, oldName));
}

void ffSetTrashFunction(TrashFunc fn) { g_trash.store(fn); }

bool DeleteFileOrRecycle(const std::string& name, bool toRecycleBin) {
  if (!toRecycleBin) {
    if (const int err = UnlinkDeep(name); err != 0) return Fail(MapErrnoForPath(err, name));
    ffLastError = 0;
    return true;
  }
  if (!Exists(name)) return Fail(MapErrnoForPath(errno, name));
  TrashFunc fn = g_trash.load();
  errno = 0;
  if (!(fn ? fn(name) : SystemTrash(name)))
    return Fail(errno ? MapErrno(errno) : winerr::kAccessDenied);
  ffLastError = 0;
  return true;
}

bool ForceDirectoriesA(std::string& path) {
  if (path.empty()) return Fail(winerr::kPathNotFound);
  if (path.back() != '/') path += '/';
  // Each folder is looked up, made and entered relative to the one above it,
  // so the depth of the path is no limit.
  UniqueFd dir(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return Fail(MapErrno(errno));
  for (std::size_t start = 0, end; start < path.size(); start = end + 1) {
    end = path.find('/', start);
    if (end == start) continue;  // "//" adds no component
    const std::string name = path.substr(start, end - start);
    struct stat st {};
    if (::fstatat(dir.Get(), name.c_str(), &st, 0) == 0) {
      if (!S_ISDIR(st.st_mode)) return Fail(winerr::kPathNotFound);
    } else if (errno != ENOENT) {
      return Fail(MapErrnoForPath(errno, path.substr(0, end)));
    } else if (::mkdirat(dir.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
      return Fail(MapErrnoForPath(errno, path.substr(0, end)));
    }
    const int next = ::openat(dir.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) return Fail(errno == ENOTDIR ? winerr::kPathNotFound : MapErrno(errno));
    dir.Reset(next);
  }
  ffLastError = 0;
  return true;
}

std::string ffBackupName(const std::string& fileName, int generation) {
  return fileName + ".~" + std::to_string(generation) + "~";
}

bool MakeBackupFile(const std::string& fileName) {
  struct stat st {};
  // Only a file is kept. A folder, a FIFO or a device under the name is left
  // where it is; the save that follows reports that it cannot write there.
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  const mode_t mode = st.st_mode;
  for (int n = 9; n >= 1; --n) {
    std::string gen = ffBackupName(fileName, n);
    if (!Exists(gen)) continue;
    bool ok = n == 9 ? DropOldestGeneration(gen) : ffRenameFile(gen, ffBackupName(fileName, n + 1));
    if (!ok) return BackupFailed();
  }
  if (!ffRenameFile(fileName, ffBackupName(fileName, 1))) return BackupFailed();
  LeavePlaceholder(fileName, mode);
  ffLastError = 0;
  return true;
}
