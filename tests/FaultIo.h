// Helpers for test doubles of the system calls (platform/SystemIo.h): a
// double breaks a call only for the file or folder a test names, found by
// the path its handle is open on.
#pragma once

#include <limits.h>
#include <unistd.h>

#include <cstdio>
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

// Installs io while in scope.
class Installed {
 public:
  explicit Installed(ISystemIo& io) { ffSetIo(&io); }
  ~Installed() { ffSetIo(nullptr); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

}  // namespace faultio
