#include "foldercompare/DirWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "foundation/files/FileInfo.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"
#include "platform/DeepPath.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The first index from i on where a and b differ, or n. Eight bytes at a
// time: names in one folder often share long beginnings.
std::size_t Mismatch(const char* a, const char* b, std::size_t i, std::size_t n) {
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x == y) continue;
    const std::uint64_t d = x ^ y;
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<std::size_t>(std::countr_zero(d)) / 8;
    else
      return i + static_cast<std::size_t>(std::countl_zero(d)) / 8;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

void FillEntry(const struct stat& st, const std::string& name, DirEntry& e) {
  e.Name = name;
  e.IsFolder = S_ISDIR(st.st_mode);
  e.Attr = static_cast<std::uint32_t>(ffAttrFromMode(st.st_mode, name));
  e.Size = e.IsFolder ? 0 : static_cast<std::int64_t>(st.st_size);
  e.Time = UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  e.Dev = st.st_dev;
  e.Ino = st.st_ino;
  e.HasDetails = true;
}

// A folder below a tree's root that cannot be opened: a missing name, a
// file or a link on the way is a missing path.
int TreeOpenError(int e) {
  return (e == ENOTDIR || e == ENOENT || e == ELOOP) ? winerr::kPathNotFound : MapErrno(e);
}

// Set once any listing of this process leaves out a name that is neither a
// file nor a folder (a FIFO, a socket, a device): until then a name missing
// from a listing is simply not there, and nobody needs to look it up again.
std::atomic<bool> otherKindsMet{false};

void NoteOtherKind() { otherKindsMet.store(true, std::memory_order_relaxed); }

bool Listable(const struct stat& st) {
  const bool listable = S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
  if (!listable) NoteOtherKind();
  return listable;
}

// A link that is not followed: the link's own time and the length of its
// target text, no folder bit whatever it points to.
void FillLink(const struct stat& st, const std::string& name, DirEntry& e) {
  FillEntry(st, name, e);  // an lstat: never a folder, the target text's length
  e.Attr |= static_cast<std::uint32_t>(ffAttrLink);
}

// One name as the walks see it, from its own lstat (linkSt) and, for a link,
// what it points to: a link to a file reads as that file; a link to a
// folder, to nothing or to anything else is a link entry with its target
// text, so that no walk goes through it. False for other kinds (FIFOs,
// devices ...), which are never listed.
bool Classify(const struct stat& linkSt, const std::string& name, int dirFd, const char* rel,
              DirEntry& e) {
  if (!S_ISLNK(linkSt.st_mode)) {
    if (!Listable(linkSt)) return false;
    FillEntry(linkSt, name, e);
    return true;
  }
  struct stat to {};
  if (StatAtDeep(dirFd, rel, to) && S_ISREG(to.st_mode)) {
    FillEntry(to, name, e);
    return true;
  }
  FillLink(linkSt, name, e);
  // The link may change between the two looks: its text is what it holds now.
  if (!ReadLinkAtDeep(dirFd, rel, e.LinkTarget)) e.LinkTarget.clear();
  return true;
}

// Classify for name inside the folder handle dirFd; false with errno (or
// ENOENT for a kind that is never listed).
bool ClassifyAt(int dirFd, const char* name, DirEntry& e) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (Classify(st, name, dirFd, name, e)) return true;
  errno = ENOENT;
  return false;
}

}  // namespace

bool ListingsMetOtherKinds() { return otherKindsMet.load(std::memory_order_relaxed); }

bool DirNameLess(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  // Bytes that are equal as they stand are equal folded: only where they
  // differ is folding needed, and the scan goes on only past a difference
  // of case.
  for (std::size_t i = 0;; ++i) {
    i = Mismatch(a.data(), b.data(), i, n);
    if (i == n) break;
    const unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
    const unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string WithSlash(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

namespace {

bool SkippedName(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

bool MaybeListable(unsigned char type) {
  return type == DT_REG || type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

// Room for count more items, the capacity at least doubled when it grows.
template <typename T>
void Grow(std::vector<T>& v, std::size_t count) {
  if (v.size() + count > v.capacity()) v.reserve(std::max(v.size() + count, 2 * v.capacity()));
}

// Calls each(name, type) for every entry of the folder open as fd, "." and
// ".." left out; before each batch read, more(count) with the number of
// entries it holds at most, so that the caller grows its list once a batch.
// False with err set when reading the folder fails part-way: a listing cut
// short must not pass for the whole folder.
template <typename More, typename Each>
bool ReadEntries(int fd, int& err, More&& more, Each&& each) {
  alignas(struct dirent64) char buf[32768];
  for (;;) {
    const ssize_t n = ffIo().GetDents(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = MapErrno(errno);
      return false;
    }
    std::size_t count = 0;
    for (ssize_t pos = 0; pos < n; ++count)
      pos += reinterpret_cast<const struct dirent64*>(buf + pos)->d_reclen;
    more(count);
    for (ssize_t pos = 0; pos < n;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buf + pos);
      pos += d->d_reclen;
      if (SkippedName(d->d_name)) continue;
      if (MaybeListable(d->d_type)) {
        each(d->d_name, d->d_type);
      } else {
        NoteOtherKind();
      }
    }
  }
  err = 0;
  return true;
}

}  // namespace

int OpenFolderFd(const std::string& folder, int& err) {
  const int fd =
      OpenDeep(folder.empty() ? std::string(".") : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that is not there is a path not found, like its parent.
  if (fd < 0) err = (errno == ENOTDIR || errno == ENOENT) ? winerr::kPathNotFound : MapErrno(errno);
  return fd;
}

namespace {

// The handle of folder below root, no link below root followed; -1 with
// errno.
int OpenInTree(const std::string& root, const std::string& folder, int flags) {
  const std::string top = WithSlash(root);
  if (top.empty() || folder.compare(0, top.size(), top) != 0)
    return OpenDeep(folder.empty() ? std::string(".") : folder, flags);
  UniqueFd rootFd(OpenDeep(top, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd.Valid()) return -1;
  return OpenBelowNoLinks(rootFd.Get(), folder.substr(top.size()), flags);
}

}  // namespace

std::string DeepestRoot(const std::vector<std::string>& roots, const std::string& path) {
  std::string best;
  for (const std::string& root : roots) {
    const std::string top = WithSlash(root);
    if (!top.empty() && top.size() > best.size() && path.compare(0, top.size(), top) == 0)
      best = top;
  }
  return best;
}

bool ParentInTree(const std::string& root, const std::string& path, int& err) {
  err = 0;
  const std::string top = WithSlash(root);
  if (top.empty() || path.compare(0, top.size(), top) != 0) return true;
  std::string p = path;
  while (p.size() > top.size() && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos || slash + 1 < top.size()) return true;
  UniqueFd fd(OpenInTree(root, p.substr(0, slash + 1), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) return true;
  err = TreeOpenError(errno);
  return false;
}

bool MakeTreeFolders(const std::string& root, const std::string& folder, int& err) {
  const std::string top = WithSlash(root);
  if (top.empty() || folder.compare(0, top.size(), top) != 0) {
    std::string path = folder;
    const bool ok = ForceDirectoriesA(path);
    err = ok ? 0 : ffLastError;
    return ok;
  }
  UniqueFd dir(OpenDeep(top, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) {
    err = errno == ENOENT || errno == ENOTDIR ? winerr::kPathNotFound : MapErrno(errno);
    return false;
  }
  const std::string rel = folder.substr(top.size());
  for (std::size_t start = 0, end; start < rel.size(); start = end + 1) {
    end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    if (end == start) continue;
    const std::string name = rel.substr(start, end - start);
    if (name == "..") {
      err = winerr::kPathNotFound;
      return false;
    }
    if (::mkdirat(dir.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
      err = MapErrno(errno);
      return false;
    }
    // What stands there now must be a folder itself, never a link to one.
    const int next =
        ::openat(dir.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      err = TreeOpenError(errno);
      return false;
    }
    dir.Reset(next);
  }
  err = 0;
  return true;
}

int OpenSubfolderFd(int parentFd, const std::string& name, int& err) {
  const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) err = TreeOpenError(errno);
  return fd;
}

int OpenTreeFolderFd(const std::string& root, const std::string& folder, int& err) {
  const int fd = OpenInTree(root, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A link where a folder was looked for is no folder: its path is not found.
  if (fd < 0) err = TreeOpenError(errno);
  return fd;
}

namespace {

// The first eight bytes of a name, A..Z folded, as one number that orders
// as DirNameLess orders those bytes (a shorter name pads with 0, which no
// name holds): names whose numbers differ need no further look.
std::uint64_t NameKey(const std::string& name) {
  std::uint64_t key = 0;
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  for (std::size_t i = 0; i < n; ++i)
    key |= std::uint64_t{Fold(static_cast<unsigned char>(name[i]))} << (56 - 8 * i);
  return key;
}

// Sorts a listing by its names: their places are sorted, by the names' keys
// and only where those tie by the names, and each entry is then moved once,
// where sorting the entries themselves moves each of them many times.
template <typename Entry>
void SortByName(std::vector<Entry>& entries) {
  const std::size_t n = entries.size();
  if (n < 2) return;
  struct Place {
    std::uint64_t Key;
    std::uint32_t At;
  };
  std::vector<Place> places(n);
  for (std::size_t i = 0; i < n; ++i)
    places[i] = {NameKey(entries[i].Name), static_cast<std::uint32_t>(i)};
  std::sort(places.begin(), places.end(), [&entries](const Place& a, const Place& b) {
    if (a.Key != b.Key) return a.Key < b.Key;
    return DirNameLess(entries[a.At].Name, entries[b.At].Name);
  });
  // places[i].At is now the place of the entry that goes to place i. One
  // cycle of that permutation at a time; a place done points to itself.
  for (std::size_t start = 0; start < n; ++start) {
    if (places[start].At == start) continue;
    Entry held = std::move(entries[start]);
    std::size_t to = start;
    while (places[to].At != start) {
      const std::size_t next = places[to].At;
      entries[to] = std::move(entries[next]);
      places[to].At = static_cast<std::uint32_t>(to);
      to = next;
    }
    entries[to] = std::move(held);
    places[to].At = static_cast<std::uint32_t>(to);
  }
}

}  // namespace

bool ListFolderAt(int dirFd, std::vector<DirEntry>& entries, int& err, bool details) {
  entries.clear();
  auto more = [&](std::size_t count) { Grow(entries, count); };
  const bool ok = ReadEntries(dirFd, err, more, [&](const char* name, unsigned char type) {
    if (!details && (type == DT_REG || type == DT_DIR)) {
      DirEntry& e = entries.emplace_back();
      e.Name = name;
      e.IsFolder = type == DT_DIR;
      e.Attr = e.IsFolder ? static_cast<std::uint32_t>(ffAttrDirectory) : 0;
      e.HasDetails = false;
      return;
    }
    DirEntry e;
    if (ClassifyAt(dirFd, name, e)) entries.push_back(std::move(e));
  });
  if (!ok) return false;
  SortByName(entries);
  return true;
}

bool ListFolder(const std::string& folder, std::vector<DirEntry>& entries, int& err) {
  entries.clear();
  UniqueFd fd(OpenFolderFd(folder, err));
  return fd.Valid() && ListFolderAt(fd.Get(), entries, err);
}

bool ListFolderNamesAt(int dirFd, std::vector<DirName>& names, int& err) {
  names.clear();
  auto more = [&](std::size_t count) { Grow(names, count); };
  const bool ok = ReadEntries(dirFd, err, more, [&](const char* name, unsigned char type) {
    bool isFolder = type == DT_DIR;
    bool isLink = false;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      DirEntry e;
      if (!ClassifyAt(dirFd, name, e)) return;
      isFolder = e.IsFolder;
      isLink = (e.Attr & ffAttrLink) != 0;
    }
    names.push_back({name, isFolder, isLink});
  });
  if (!ok) return false;
  SortByName(names);
  return true;
}

bool ListFolderNames(const std::string& folder, std::vector<DirName>& names, int& err) {
  names.clear();
  UniqueFd fd(OpenFolderFd(folder, err));
  return fd.Valid() && ListFolderNamesAt(fd.Get(), names, err);
}

const DirEntry* FindDirEntry(const std::vector<DirEntry>& entries, const std::string& name) {
  auto it = std::lower_bound(
      entries.begin(), entries.end(), name,
      [](const DirEntry& a, const std::string& n) { return DirNameLess(a.Name, n); });
  return it != entries.end() && it->Name == name ? &*it : nullptr;
}

bool HasDirName(const std::vector<DirName>& names, const std::string& name, bool isFolder) {
  auto it = std::lower_bound(
      names.begin(), names.end(), name,
      [](const DirName& a, const std::string& n) { return DirNameLess(a.Name, n); });
  return it != names.end() && it->Name == name && it->IsFolder == isFolder;
}

bool StatPath(const std::string& path, DirEntry& entry, int& err) {
  struct stat st {};
  if (!StatAtDeep(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW)) {
    err = errno == ENOTDIR ? winerr::kPathNotFound : MapErrnoForPath(errno, path);
    return false;
  }
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  std::size_t slash = name.rfind('/');
  if (!Classify(st, slash == std::string::npos ? name : name.substr(slash + 1), AT_FDCWD,
                path.c_str(), entry)) {
    err = winerr::kFileNotFound;
    return false;
  }
  err = 0;
  return true;
}

bool StatAt(int dirFd, const std::string& name, DirEntry& entry, int& err) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    err = errno == ENOTDIR ? winerr::kPathNotFound : MapErrno(errno);
    // The folder is there (its handle is open) unless it was removed since.
    struct stat dir {};
    if (err == winerr::kFileNotFound && ::fstat(dirFd, &dir) == 0 && dir.st_nlink == 0)
      err = winerr::kPathNotFound;
    return false;
  }
  if (!Classify(st, name, dirFd, name.c_str(), entry)) {
    err = winerr::kFileNotFound;
    return false;
  }
  err = 0;
  return true;
}

bool StatPathAt(int dirFd, const std::string& name, const std::string& path, DirEntry& entry,
                int& err) {
  if (dirFd < 0 || name.empty() || name.find('/') != std::string::npos)
    return StatPath(path, entry, err);
  return StatAt(dirFd, name, entry, err);
}

FolderHandle::~FolderHandle() { Close(); }

void FolderHandle::Close() {
  Fd_ = -1;
  Errno_ = 0;
  Valid_ = false;
  Folder_.clear();
  Held_.clear();
  Levels_.clear();
  LevelEnds_.clear();
  Deep_.Reset();
  Other_.Reset();
}

void FolderHandle::SetRoot(const std::string& root) {
  if (root == Root_) return;
  Close();
  Root_ = root;
}

int FolderHandle::For(const std::string& folder) {
  if (Valid_ && folder == Folder_) return Fd_;
  Folder_ = folder;
  Valid_ = true;
  Deep_.Reset();
  Other_.Reset();
  const std::string top = WithSlash(Root_);
  if (top.empty() || folder.compare(0, top.size(), top) != 0) {
    Other_.Reset(
        OpenDeep(folder.empty() ? std::string(".") : folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    Fd_ = Other_.Get();
  } else {
    Fd_ = OpenBelowRoot(folder, top);
  }
  Errno_ = Fd_ < 0 ? errno : 0;
  return Fd_;
}

int FolderHandle::OpenBelowRoot(const std::string& folder, const std::string& top) {
  // Keep the levels that folder shares with the last one.
  auto shared = [&](std::size_t end) {
    return end <= folder.size() && folder.compare(0, end, Held_, 0, end) == 0 &&
           (end == folder.size() || folder[end - 1] == '/' || folder[end] == '/');
  };
  std::size_t keep = 0;
  while (keep < Levels_.size() && shared(LevelEnds_[keep])) ++keep;
  Levels_.resize(keep);
  LevelEnds_.resize(keep);
  if (Levels_.empty()) {
    // The root as the user named it, links and all.
    UniqueFd root(OpenDeep(top, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.Valid()) return -1;
    Levels_.push_back(std::move(root));
    LevelEnds_.push_back(top.size());
  }
  Held_ = folder;
  std::size_t pos = LevelEnds_.back();
  while (Levels_.size() < kHeldLevels) {
    while (pos < folder.size() && folder[pos] == '/') ++pos;
    if (pos >= folder.size()) return Levels_.back().Get();
    std::size_t end = folder.find('/', pos);
    if (end == std::string::npos) end = folder.size();
    const std::string name = folder.substr(pos, end - pos);
    if (name == "..") {
      errno = EACCES;  // never above the root
      return -1;
    }
    const int fd =
        ::openat(Levels_.back().Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    Levels_.emplace_back(fd);
    LevelEnds_.push_back(end < folder.size() ? end + 1 : end);
    pos = end;
  }
  // Deeper than the levels held: the rest from the deepest one.
  while (pos < folder.size() && folder[pos] == '/') ++pos;
  if (pos >= folder.size()) return Levels_.back().Get();
  Deep_.Reset(
      OpenBelowNoLinks(Levels_.back().Get(), folder.substr(pos), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return Deep_.Get();
}

bool FolderHandle::Missing() const {
  return Fd_ < 0 && (Errno_ == ENOENT || Errno_ == ENOTDIR || Errno_ == ELOOP);
}

bool FolderAvailable(const std::string& path, int& err) {
  // Opening it is the test that counts: it must be a folder that can be read.
  int fd = path.empty() ? -1 : OpenDeep(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    err = (path.empty() || errno == ENOENT || errno == ENOTDIR) ? winerr::kPathNotFound
                                                                : MapErrno(errno);
    return false;
  }
  ::close(fd);
  err = 0;
  return true;
}

bool FolderCycleGuard::Enter(dev_t dev, ino_t ino) {
  for (const FileIdentity& id : Stack_)
    if (id.Dev == dev && id.Ino == ino) return false;
  Stack_.push_back({dev, ino});
  return true;
}

bool FolderCycleGuard::Enter(const std::string& folder) {
  struct stat st {};
  if (!StatDeep(folder, st)) return false;
  return Enter(st.st_dev, st.st_ino);
}

void FolderCycleGuard::Leave() {
  if (!Stack_.empty()) Stack_.pop_back();
}
