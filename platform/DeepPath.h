// Paths of any length. The kernel refuses a path of PATH_MAX bytes or more in
// one call (ENAMETOOLONG), so a tree deeper than that cannot be walked by
// whole paths. These helpers take such a path in pieces, each piece opened
// relative to the handle of the folder before it, so depth is no limit. A
// path short enough for one call costs exactly the one call it always did.
//
// Links are followed inside the path as the kernel follows them in one call.
// Errors are errno values (errno is set, the call returns false or -1).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// An owned file handle, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : Fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : Fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return Fd_; }
  bool Valid() const { return Fd_ >= 0; }
  int Release();
  void Reset(int fd = -1);

 private:
  int Fd_ = -1;
};

// A folder handle and the rest of a path below it, short enough for one
// *at() call. Dir is Owned's handle, or the caller's dirFd when the path was
// short enough already.
struct DeepPath {
  UniqueFd Owned;
  int Dir = -1;
  std::string Rest;
};

// Splits path (taken relative to dirFd, AT_FDCWD for the current folder, as
// *at() calls take it) so that out.Rest can be passed with out.Dir to any
// *at() call (openat, fstatat, mkdirat, unlinkat, renameat2 ...). False with
// errno set when a folder on the way cannot be opened.
bool ResolveDeep(int dirFd, const std::string& path, DeepPath& out);

// openat(dirFd, path, flags, mode) for a path of any length; -1 with errno.
int OpenAtDeep(int dirFd, const std::string& path, int flags, mode_t mode = 0);
// open(path, flags, mode) for a path of any length.
int OpenDeep(const std::string& path, int flags, mode_t mode = 0);
// fstatat(dirFd, path, st, flags) for a path of any length; false with errno.
bool StatAtDeep(int dirFd, const std::string& path, struct stat& st, int flags = 0);
// stat(path, st) for a path of any length (links followed).
bool StatDeep(const std::string& path, struct stat& st);

// readlinkat(dirFd, path) for a path of any length: the link's target text.
// False with errno set (EINVAL when path is not a link).
bool ReadLinkAtDeep(int dirFd, const std::string& path, std::string& target);

// Opens rel (a relative path, "a/b" or "a/b/") below the folder handle
// rootFd without following any symbolic link on the way, the last name
// included: a link where a folder is expected fails with ELOOP or ENOTDIR.
// flags are those of the last name's open (O_NOFOLLOW is added); the folders
// on the way are opened as O_PATH handles. An empty rel opens rootFd's
// folder itself ("."). -1 with errno.
int OpenBelowNoLinks(int rootFd, const std::string& rel, int flags);
