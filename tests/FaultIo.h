// Helpers for test doubles of the system calls (platform/SystemIo.h): a
// double breaks a call only for the file or folder a test names, found by
// the path its handle is open on.
#pragma once

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/SystemIo.h"

namespace faultio {

// The path fd is open on; empty when unknown.
inline std::string PathOf(int fd) {
  char link[40];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink(link, path.data(), path.size());
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return path;
}

// True when fd is open on a path ending with tail ("/L" for a folder L).
inline bool OpenOn(int fd, const std::string& tail) {
  const std::string path = PathOf(fd);
  return path.size() >= tail.size() &&
         path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

// The path that name names relative to the folder handle dir.
inline std::string PathAt(int dir, const char* name) {
  if (name[0] == '/') return name;
  if (dir != AT_FDCWD) return PathOf(dir) + "/" + name;
  char cwd[PATH_MAX];
  return std::string(::getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + name;
}

// Flushes that fail with FsyncErr, and the first RenameFails renames onto a
// path ending with RenameTo that fail with RenameErr; keeps whether the file
// first renamed onto RenameTo had been flushed before. Set the fields before
// installing it.
class FlushRenameFaults : public ISystemIo {
 public:
  int FsyncErr = 0;
  std::string RenameTo;
  int RenameErr = 0;
  std::atomic<int> RenameFails{0};

  int Fsync(int fd) override {
    {
      std::lock_guard lock(Mutex_);
      Flushed_.insert(PathOf(fd));
    }
    if (FsyncErr != 0) {
      errno = FsyncErr;
      return -1;
    }
    return ISystemIo::Fsync(fd);
  }
  int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
    const std::string target = PathAt(toDir, to);
    if (target.size() >= RenameTo.size() &&
        target.compare(target.size() - RenameTo.size(), RenameTo.size(), RenameTo) == 0) {
      {
        std::lock_guard lock(Mutex_);
        if (FirstOnto_ < 0) FirstOnto_ = Flushed_.count(PathAt(fromDir, from)) > 0;
      }
      if (RenameFails.fetch_sub(1) > 0) {
        errno = RenameErr;
        return -1;
      }
    }
    return ISystemIo::Rename(fromDir, from, toDir, to, flags);
  }
  // 1 when the first file renamed onto RenameTo was flushed before, 0 when
  // not, -1 when nothing was renamed onto it.
  int FlushedBeforeRename() {
    std::lock_guard lock(Mutex_);
    return FirstOnto_;
  }

 private:
  std::mutex Mutex_;
  std::set<std::string> Flushed_;
  int FirstOnto_ = -1;
};

// Installs io while in scope.
class Installed {
 public:
  explicit Installed(ISystemIo& io) { ffSetIo(&io); }
  ~Installed() { ffSetIo(nullptr); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

}  // namespace faultio
