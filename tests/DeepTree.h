// Trees deeper than PATH_MAX for the tests: made, filled and removed relative
// to folder handles (mkdirat, openat, unlinkat), since no whole path reaches
// their bottom.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace deeptree {

// Makes `depth` nested folders named `name` inside the folder dirFd and
// returns a handle of the deepest (-1 on failure; the caller closes it).
inline int MakeChain(int dirFd, const std::string& name, int depth) {
  int fd = ::dup(dirFd);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    ::mkdirat(fd, name.c_str(), 0755);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  return fd;
}

// Writes a file inside the folder dirFd; false on failure.
inline bool WriteAt(int dirFd, const std::string& name, std::string_view bytes) {
  const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

// Sets a file's last-write time (seconds since 1970).
inline void SetTimeAt(int dirFd, const std::string& name, long sec) {
  struct timespec ts[2] = {{sec, 0}, {sec, 0}};
  ::utimensat(dirFd, name.c_str(), ts, 0);
}

// Removes name (a file or a whole tree) inside the folder dirFd.
inline void RemoveAt(int dirFd, const std::string& name) {
  if (::unlinkat(dirFd, name.c_str(), 0) == 0) return;
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* dir = ::fdopendir(fd)) {
    while (struct dirent* d = ::readdir(dir)) {
      const std::string n = d->d_name;
      if (n != "." && n != "..") RemoveAt(::dirfd(dir), n);
    }
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
}

// Removes path (a file or a whole tree, however deep).
inline void RemoveTree(const std::string& path) {
  const std::size_t slash = path.find_last_of('/', path.size() - 2);
  const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  RemoveAt(fd, name);
  ::close(fd);
}

}  // namespace deeptree
