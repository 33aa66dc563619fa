// Folder listings and path lookups for the folder compare and its pre-scan.
//
// A listing holds regular files, folders and symbolic links only: a FIFO, a
// device or a socket is never listed, so nothing ever opens one. A link to a
// file lists as that file; any other link (to a folder, dangling, looping)
// is an entry of its own with ffAttrLink and its target text, never a
// folder, so that no walk leaves its tree through a link. Entries come sorted by their
// names with A..Z folded to lower case, then bytewise, so every run walks a
// tree in the same order whatever the file system returns.
//
// Folders mounted inside themselves (bind mounts) can still form cycles; a
// walk keeps the folders it is inside in a FolderCycleGuard and enters none
// of them twice.
//
// Errors are the Windows numbers of platform/WindowsErrors.h.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/DirEntry.h"
#include "platform/DeepPath.h"

// The listing order: names with A..Z folded, then bytewise.
bool DirNameLess(const std::string& a, const std::string& b);

// Paths of any length: folders are opened, and their entries looked up,
// relative to folder handles, so that depth is no limit.

// A handle of folder for listing it (the caller closes it); -1 with err set
// (3 when it is missing or not a folder).
int OpenFolderFd(const std::string& folder, int& err);

// OpenFolderFd for a folder of the tree below root (folder begins with
// root): root itself is opened as the user named it, links and all, but no
// symbolic link below it is followed, so nothing outside the tree is reached
// through a link inside it. A link where a folder is expected is a path not
// found (3). A folder that does not begin with root is opened as
// OpenFolderFd opens it.
int OpenTreeFolderFd(const std::string& root, const std::string& folder, int& err);

// The folder name inside the folder handle parentFd, opened for listing
// without following a link: a link, a file or a name no longer there is a
// path not found (3). -1 with err set.
int OpenSubfolderFd(int parentFd, const std::string& name, int& err);

// True when the folder that holds path is reached from root without a
// symbolic link below root (path itself may be a link: it is not followed);
// else false with err 3. A path outside root, or an empty root, is not
// checked (true).
bool ParentInTree(const std::string& root, const std::string& path, int& err);

// Of roots, the deepest that path lies below (as WithSlash gives it); empty
// when none does. Empty roots are skipped.
std::string DeepestRoot(const std::vector<std::string>& roots, const std::string& path);

// Makes the missing folders of folder below root, following no link below
// root: a link (or a file) where a folder belongs fails with err 3; other
// failures with their errors. Folders outside root, or with an empty root,
// are made as ForceDirectoriesA makes them.
bool MakeTreeFolders(const std::string& root, const std::string& folder, int& err);

// Lists folder (with or without a trailing "/"), "." and ".." left out.
// False with err set when the folder cannot be opened (3 when it is missing
// or not a folder) or cannot be read to its end; err 0 on success.
bool ListFolder(const std::string& folder, std::vector<DirEntry>& entries, int& err);
// The same for the folder open as dirFd (from OpenFolderFd, not read yet).
// Without details a regular file or a folder that the directory names as
// one is listed by its name and kind alone (HasDetails false; a folder's
// Attr is ffAttrDirectory), which saves its lookup.
bool ListFolderAt(int dirFd, std::vector<DirEntry>& entries, int& err, bool details = true);
// Whether a listing of this process has left out a name that is neither a
// file nor a folder; a name a listing lacked needs a look of its own only then.
bool ListingsMetOtherKinds();

// The names of a folder's files and folders, sorted as ListFolder sorts
// them, from the directory alone where it tells the kind (a link or an
// unknown kind is looked up). Cheaper than ListFolder when only the names
// matter.
bool ListFolderNames(const std::string& folder, std::vector<DirName>& names, int& err);
bool ListFolderNamesAt(int dirFd, std::vector<DirName>& names, int& err);
// True when names (sorted) holds name with the given kind.
bool HasDirName(const std::vector<DirName>& names, const std::string& name, bool isFolder);
// The entry of entries (sorted) named name, or null.
const DirEntry* FindDirEntry(const std::vector<DirEntry>& entries, const std::string& name);

// Calls both(i, j) for each name that the sorted listings left (at i) and
// right (at j) both hold, walking them side by side.
template <typename Left, typename Right, typename Both>
void ForEachNameOnBothSides(Left& left, Right& right, Both&& both) {
  for (std::size_t i = 0, j = 0; i < left.size() && j < right.size();) {
    if (DirNameLess(left[i].Name, right[j].Name)) {
      ++i;
    } else if (DirNameLess(right[j].Name, left[i].Name)) {
      ++j;
    } else {
      both(i, j);
      ++i;
      ++j;
    }
  }
}

// Finds names in a sorted listing (of DirEntry or DirName) that are asked
// for mostly in the listing's own order, as when two sorted listings are
// walked side by side: such a run of lookups costs one pass over the listing;
// a name out of order is found by binary search. One cursor serves one
// listing.
class ListingCursor {
 public:
  // The entry of entries named name, or null.
  template <typename Entry>
  const Entry* Find(const std::vector<Entry>& entries, const std::string& name) {
    const auto less = [](const Entry& a, const std::string& n) { return DirNameLess(a.Name, n); };
    // A few steps forward cover the usual case; a longer way is searched.
    constexpr std::size_t kSteps = 8;
    const std::size_t n = entries.size();
    if (Pos_ > n) Pos_ = n;
    // Every entry before Pos_ must sort before name, or the search starts over.
    const bool behind = Pos_ > 0 && !less(entries[Pos_ - 1], name);
    std::size_t steps = 0;
    while (!behind && Pos_ < n && steps < kSteps && less(entries[Pos_], name)) {
      ++Pos_;
      ++steps;
    }
    if (behind || steps == kSteps) {
      const auto from = entries.begin() + static_cast<std::ptrdiff_t>(behind ? 0 : Pos_);
      const auto to = behind ? entries.begin() + static_cast<std::ptrdiff_t>(Pos_) : entries.end();
      Pos_ = static_cast<std::size_t>(std::lower_bound(from, to, name, less) - entries.begin());
    }
    return Pos_ < n && entries[Pos_].Name == name ? &entries[Pos_] : nullptr;
  }

 private:
  std::size_t Pos_ = 0;
};

// Looks path up as a listing lists it (a link to a file as that file, any
// other link as a link entry). False with err 2 (missing), 3 (a parent
// folder missing or not a folder) or another error. Other kinds than files,
// folders and links count as missing (2).
bool StatPath(const std::string& path, DirEntry& entry, int& err);

// StatPath of name inside the folder handle dirFd (path names the same
// entry; dirFd -1: by path).
bool StatPathAt(int dirFd, const std::string& name, const std::string& path, DirEntry& entry,
                int& err);
// The same by the handle alone (dirFd >= 0, name without "/"): a missing
// name is 2, or 3 when the folder itself was removed since it was opened.
bool StatAt(int dirFd, const std::string& name, DirEntry& entry, int& err);

// A handle of the folder that the last lookups were in, so that the entries
// of one folder are looked up by their names alone. Below the root it holds
// the handles of the folders on the way (one a level, up to a depth), so
// that the next folder is opened from the deepest one it shares with the
// last: a walk in tree order opens each folder once, by its name.
class FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  // Folders below root are opened without following links below it (see
  // OpenTreeFolderFd); empty: none.
  void SetRoot(const std::string& root);
  // The handle of folder, opened when it is not the last one; -1 when the
  // folder cannot be opened (the callers then look up whole paths).
  int For(const std::string& folder);
  // The last folder asked for is not there (it, or a folder above it, is
  // missing or not a folder): nothing in it needs looking up.
  bool Missing() const;
  void Close();

 private:
  // Levels held at most (the root's included).
  static constexpr std::size_t kHeldLevels = 64;
  // The handle of folder (below the root), from the levels held; -1 with
  // errno.
  int OpenBelowRoot(const std::string& folder, const std::string& top);

  std::string Root_;
  std::string Folder_;
  int Fd_ = -1;
  int Errno_ = 0;
  bool Valid_ = false;
  // Below the root: the handles of the root and of the folders below it on
  // the way to the last folder, each with the length of its path (with its
  // "/") in Held_; Fd_ is the last of them or Deep_.
  std::string Held_;
  std::vector<UniqueFd> Levels_;
  std::vector<std::size_t> LevelEnds_;
  UniqueFd Deep_;   // a folder deeper than the levels held
  UniqueFd Other_;  // a folder outside the root
};

// True when path is a folder that can be opened for reading; else err 3 (or
// another error for a folder that exists but cannot be read).
bool FolderAvailable(const std::string& path, int& err);

// The folders a walk is inside, by device and inode.
class FolderCycleGuard {
 public:
  // True when the folder is not one of those already entered; it is then
  // entered and must be left with Leave().
  bool Enter(dev_t dev, ino_t ino);
  // Enter by the folder's path (stat); false when it cannot be looked up.
  bool Enter(const std::string& folder);
  void Leave();
  std::size_t Depth() const { return Stack_.size(); }

 private:
  struct FileIdentity {
    dev_t Dev;
    ino_t Ino;
  };
  std::vector<FileIdentity> Stack_;
};

// folder with exactly one trailing "/" (an empty folder stays empty).
std::string WithSlash(const std::string& folder);
