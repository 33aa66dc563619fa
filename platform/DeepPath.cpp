/*
 * Lets open, stat and readlink work on paths of PATH_MAX characters or more: ResolveDeep opens
 * leading directories in pieces short enough for one call and leaves a directory descriptor plus a
 * short remainder in DeepPath, whose UniqueFd closes the last one opened. OpenBelowNoLinks instead
 * walks a relative path one name at a time and refuses symbolic links and "..".
 */
#include "platform/DeepPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int UniqueFd::Release() {
  const int fd = Fd_;
  Fd_ = -1;
  return fd;
}

void UniqueFd::Reset(int fd) {
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = fd;
}

bool ResolveDeep(int dirFd, const std::string& path, DeepPath& out) {
  out.Owned.Reset();
  out.Dir = dirFd;
  out.Rest = path;
  // Each round opens the longest leading run of whole names that one call
  // takes, and goes on below it.
  while (out.Rest.size() >= PATH_MAX) {
    // The slash is at most PATH_MAX-2, so the head plus its terminator stays under PATH_MAX; with
    // PATH_MAX 4096 a slash at 5000 is passed over for the last one at or before 4094.
    const std::size_t slash = out.Rest.rfind('/', PATH_MAX - 2);
    if (slash == std::string::npos) {
      errno = ENAMETOOLONG;  // a single name longer than any folder allows
      return false;
    }
    const std::string head = slash == 0 ? std::string("/") : out.Rest.substr(0, slash);
    const int fd = ::openat(out.Dir, head.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Reset closes the directory of the round before; Dir stays valid only while out keeps it.
    out.Owned.Reset(fd);
    out.Dir = fd;
    const std::size_t next = out.Rest.find_first_not_of('/', slash);
    // Repeated slashes are skipped; a path ending in slashes leaves ".".
    out.Rest = next == std::string::npos ? std::string(".") : out.Rest.substr(next);
  }
  return true;
}

int OpenAtDeep(int dirFd, const std::string& path, int flags, mode_t mode) {
  if (path.size() < PATH_MAX) return ::openat(dirFd, path.c_str(), flags, mode);
  DeepPath deep;
  if (!ResolveDeep(dirFd, path, deep)) return -1;
  return ::openat(deep.Dir, deep.Rest.c_str(), flags, mode);
}

int OpenDeep(const std::string& path, int flags, mode_t mode) {
  return OpenAtDeep(AT_FDCWD, path, flags, mode);
}

bool StatAtDeep(int dirFd, const std::string& path, struct stat& st, int flags) {
  if (path.size() < PATH_MAX) return ::fstatat(dirFd, path.c_str(), &st, flags) == 0;
  DeepPath deep;
  if (!ResolveDeep(dirFd, path, deep)) return false;
  return ::fstatat(deep.Dir, deep.Rest.c_str(), &st, flags) == 0;
}

bool StatDeep(const std::string& path, struct stat& st) { return StatAtDeep(AT_FDCWD, path, st); }

bool ReadLinkAtDeep(int dirFd, const std::string& path, std::string& target) {
  DeepPath deep;
  if (!ResolveDeep(dirFd, path, deep)) return false;
  // The size lstat gives may be 0 (some file systems) or stale: grow until
  // the text fits.
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(deep.Dir, deep.Rest.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      target = std::move(buf);
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

int OpenBelowNoLinks(int rootFd, const std::string& rel, int flags) {
  UniqueFd held;
  int dir = rootFd;
  std::size_t pos = 0;
  for (;;) {
    while (pos < rel.size() && rel[pos] == '/') ++pos;
    const std::size_t slash = rel.find('/', pos);
    const std::string name = rel.substr(pos, slash == std::string::npos ? slash : slash - pos);
    std::size_t next = slash == std::string::npos ? rel.size() : slash;
    while (next < rel.size() && rel[next] == '/') ++next;
    const bool last = next >= rel.size();
    if (name == "..") {
      errno = EACCES;  // never above the folder it started from
      return -1;
    }
    const std::string step = name.empty() ? std::string(".") : name;
    const int fd = ::openat(
        dir, step.c_str(),
        last ? (flags | O_NOFOLLOW | O_CLOEXEC) : (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd < 0) return -1;
    if (last) return fd;
    // held closes each directory once the next is open; rootFd itself is never closed.
    held.Reset(fd);
    dir = fd;
    pos = next;
  }
}
