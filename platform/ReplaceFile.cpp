/*
 * Replaces a file by writing a temporary file beside it and renaming it over the target, resolving
 * paths of any length through ResolveDeep. ReplacingFile::Open creates the temporary file, Commit
 * closes it (flushing it first when asked) and renames it, and Abort closes and removes it. A
 * failed Commit removes it as well.
 */
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/DeepPath.h"
#include "platform/SystemIo.h"

namespace {

// Example: "a/b.ini" gives "a/" with its slash, and "b.ini" gives "".
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An *at() call on a path of any length: f(dir, rest).
template <class F>
int AtDeep(const std::string& path, F f) {
  DeepPath deep;
  if (!ResolveDeep(AT_FDCWD, path, deep)) return errno;
  // Returns an errno value rather than -1, and 0 on success.
  return f(deep.Dir, deep.Rest.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string ReplaceTarget(const std::string& path) {
  struct stat st {};
  // Only a symbolic link is resolved; when realpath fails, for a link to nothing for one, path is
  // returned as it is.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

std::string TempNameBeside(const std::string& target, unsigned attempt) {
  const std::string folder = FolderPart(target);
  std::string name = target.substr(folder.size());
  char tag[40];
  // Example: target "cfg/a.ini" in process 0x1f at attempt 2 gives "cfg/.a.ini.~tvk1f-2~"; a name
  // too long for that gives ".tarvik" plus the tag instead.
  std::snprintf(tag, sizeof tag, ".~tvk%x-%x~", static_cast<unsigned>(::getpid()), attempt);
  // The temporary name must fit where the target's name fits.
  constexpr std::size_t kNameMax = 255;
  if (1 + name.size() + std::char_traits<char>::length(tag) > kNameMax) name = "tarvik";
  return folder + "." + name + tag;
}

int RenameDeep(const std::string& from, const std::string& to) {
  DeepPath a, b;
  if (!ResolveDeep(AT_FDCWD, from, a) || !ResolveDeep(AT_FDCWD, to, b)) return errno;
  return ffIo().Rename(a.Dir, a.Rest.c_str(), b.Dir, b.Rest.c_str(), 0) == 0 ? 0 : errno;
}

int UnlinkDeep(const std::string& path) {
  return AtDeep(path, [](int dir, const char* rest) { return ::unlinkat(dir, rest, 0); });
}

int RemoveFolderDeep(const std::string& path) {
  return AtDeep(path,
                [](int dir, const char* rest) { return ::unlinkat(dir, rest, AT_REMOVEDIR); });
}

int SyncAndClose(int fd) {
  // The handle is closed even after a failed fsync, and the fsync error is the one returned.
  int err = ffIo().Fsync(fd) == 0 ? 0 : errno;
  // A file system without flushes (a pipe, some FUSE mounts) has nothing to lose.
  if (err == EINVAL || err == EROFS) err = 0;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

int ReplacingFile::Open(const std::string& target, mode_t mode) {
  Abort();
  Target_ = target;
  // O_EXCL never reuses an existing name. On EEXIST the next attempt number is tried, up to 101
  // names, and any other error ends the loop at once with Temp_ empty.
  for (unsigned attempt = 0;; ++attempt) {
    Temp_ = TempNameBeside(target, attempt);
    Fd_ = OpenDeep(Temp_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (Fd_ >= 0) return 0;
    if (errno != EEXIST || attempt >= 100) {
      const int err = errno;
      Temp_.clear();
      return err;
    }
  }
}

int ReplacingFile::Commit(bool flush) {
  if (Fd_ < 0) return EBADF;
  int err = flush ? SyncAndClose(Fd_) : (::close(Fd_) == 0 ? 0 : errno);
  // The handle was closed in either branch, so it is cleared before the rename and a later Abort
  // does not close it again.
  Fd_ = -1;
  if (err == 0) err = RenameDeep(Temp_, Target_);
  if (err != 0) {
    UnlinkDeep(Temp_);
  }
  Temp_.clear();
  return err;
}

void ReplacingFile::Abort() {
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = -1;
  if (!Temp_.empty()) UnlinkDeep(Temp_);
  Temp_.clear();
}
