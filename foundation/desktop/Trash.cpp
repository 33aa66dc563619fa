#include "foundation/desktop/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/DeepPath.h"
#include "platform/RenameNoReplace.h"
#include "platform/SystemIo.h"

namespace {

constexpr mode_t kPrivate = 0700;

struct TrashFolder {
  UniqueFd Files;
  UniqueFd Info;
  std::string TopDir;  // empty for the home trash
};

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd(4096, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return {};
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

std::string WithoutTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Opens (and first makes, with mode, when missing) the folder name in dir.
// Links are not followed when noFollow is set. -1 with errno.
int MakeAndOpen(int dir, const std::string& name, mode_t mode, bool noFollow) {
  if (::mkdirat(dir, name.c_str(), mode) != 0 && errno != EEXIST) return -1;
  return ::openat(dir, name.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
}

// Opens the absolute folder path, making every missing folder on the way
// with mode. -1 with errno.
int MakeFolders(const std::string& path, mode_t mode) {
  UniqueFd dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return -1;
  for (std::size_t start = 1, end; start < path.size(); start = end + 1) {
    end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end == start) continue;
    const int next = MakeAndOpen(dir.Get(), path.substr(start, end - start), mode, false);
    if (next < 0) return -1;
    dir.Reset(next);
  }
  return dir.Release();
}

bool OpenSubfolders(int trash, TrashFolder& t) {
  t.Files.Reset(MakeAndOpen(trash, "files", kPrivate, true));
  if (!t.Files.Valid()) return false;
  t.Info.Reset(MakeAndOpen(trash, "info", kPrivate, true));
  return t.Info.Valid();
}

bool OpenHomeTrash(TrashFolder& t, dev_t& device) {
  const std::string folder = ffHomeTrashFolder();
  if (folder.empty()) {
    errno = ENOENT;
    return false;
  }
  const std::size_t slash = folder.rfind('/');
  UniqueFd dataHome(MakeFolders(folder.substr(0, slash), kPrivate));
  if (!dataHome.Valid()) return false;
  UniqueFd trash(MakeAndOpen(dataHome.Get(), folder.substr(slash + 1), kPrivate, false));
  struct stat st {};
  if (!trash.Valid() || ::fstat(trash.Get(), &st) != 0) return false;
  device = st.st_dev;
  t.TopDir.clear();
  return OpenSubfolders(trash.Get(), t);
}

// The top folder of the file system that holds path (absolute).
std::string TopDirOf(const std::string& path, dev_t device) {
  std::string top = path;
  for (;;) {
    const std::size_t slash = top.rfind('/');
    if (slash == std::string::npos || top == "/") return "/";
    const std::string parent = slash == 0 ? std::string("/") : top.substr(0, slash);
    struct stat st {};
    if (!StatDeep(parent, st) || st.st_dev != device) return top;
    top = parent;
  }
}

// The trash at the top of another file system: an administrator's ".Trash"
// (a real folder with the sticky bit) with the user's folder in it, else
// the user's own ".Trash-<uid>".
bool OpenTopDirTrash(const std::string& topDir, TrashFolder& t) {
  UniqueFd top(OpenDeep(topDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top.Valid()) return false;
  const std::string uid = std::to_string(::getuid());
  struct stat st {};
  if (::fstatat(top.Get(), ".Trash", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & S_ISVTX)) {
    UniqueFd shared(::openat(top.Get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    UniqueFd mine(shared.Valid() ? MakeAndOpen(shared.Get(), uid, kPrivate, true) : -1);
    if (mine.Valid() && OpenSubfolders(mine.Get(), t)) {
      t.TopDir = topDir;
      return true;
    }
  }
  UniqueFd own(MakeAndOpen(top.Get(), ".Trash-" + uid, kPrivate, true));
  if (!own.Valid() || ::fstat(own.Get(), &st) != 0) return false;
  if (st.st_uid != ::getuid()) {
    errno = EACCES;  // someone else's folder under the user's name
    return false;
  }
  if (!OpenSubfolders(own.Get(), t)) return false;
  t.TopDir = topDir;
  return true;
}

std::string PercentEncoded(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reserves a free name in the trash by creating its info file (O_EXCL, so
// two programs never take one name) and writes it, trying the names from the
// n-th on; n is left at the one taken. The name, or empty with errno.
std::string WriteInfo(const TrashFolder& t, const std::string& base, const std::string& pathText,
                      int& n) {
  const std::string content =
      "[Trash Info]\nPath=" + PercentEncoded(pathText) + "\nDeletionDate=" + DeletionDate() + "\n";
  constexpr std::size_t kNameMax = 255;
  const std::size_t room = kNameMax - std::char_traits<char>::length(".trashinfo") - 12;
  const std::string stem = base.size() > room ? base.substr(0, room) : base;
  for (; n < 100000; ++n) {
    const std::string name = n == 1 ? stem : stem + "." + std::to_string(n);
    const std::string info = name + ".trashinfo";
    const int fd =
        ::openat(t.Info.Get(), info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    struct stat st {};
    const bool taken = ::fstatat(t.Files.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    const bool written = !taken && WriteAll(fd, content) && ffIo().Fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (written) return name;
    ::unlinkat(t.Info.Get(), info.c_str(), 0);
    if (!taken) {
      errno = err;
      return {};
    }
  }
  errno = EEXIST;
  return {};
}

}  // namespace

std::string ffHomeTrashFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return WithoutTrailingSlashes(xdg) + "/Trash";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return WithoutTrailingSlashes(home) + "/.local/share/Trash";
  return {};
}

bool ffMoveToTrash(const std::string& name) {
  const std::string path = WithoutTrailingSlashes(AbsolutePath(name));
  if (path.empty() || path == "/") {
    errno = path.empty() ? ENOENT : EBUSY;
    return false;
  }
  struct stat item {};
  if (!StatAtDeep(AT_FDCWD, path, item, AT_SYMLINK_NOFOLLOW)) return false;
  TrashFolder trash;
  dev_t homeDevice = 0;
  const bool home = OpenHomeTrash(trash, homeDevice);
  if (!home || homeDevice != item.st_dev) {
    // An item of another file system stays on it: its own trash takes it.
    // Where there is no home trash at all, nothing is moved anywhere else.
    if (!home) return false;
    if (!OpenTopDirTrash(TopDirOf(path, item.st_dev), trash)) return false;
  }
  std::string pathText = path;
  if (!trash.TopDir.empty())
    pathText = path.substr(trash.TopDir == "/" ? 1 : trash.TopDir.size() + 1);
  const std::string base = path.substr(path.rfind('/') + 1);
  DeepPath from;
  if (!ResolveDeep(AT_FDCWD, path, from)) return false;
  // The info file comes first; the move must not replace an item that took
  // the name since it was found free, so a name taken meanwhile moves on to
  // the next one.
  for (int n = 1;; ++n) {
    const std::string slot = WriteInfo(trash, base, pathText, n);
    if (slot.empty()) return false;
    if (RenameNoReplace(from.Dir, from.Rest.c_str(), trash.Files.Get(), slot.c_str()) == 0) break;
    const int err = errno;
    ::unlinkat(trash.Info.Get(), (slot + ".trashinfo").c_str(), 0);
    errno = err;
    if (err != EEXIST) return false;
  }
  return true;
}
