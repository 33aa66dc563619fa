// Name masks that decide which files and folders a folder compare and its
// pre-scan take. A mask list is ";"-separated, compared without regard to the
// case of A..Z, with "*" as the only wildcard: a "*" matches the rest of a
// name part, so "ab*" is a prefix test and characters after a "*" are never
// looked at. A file pattern has a name part (before its last ".") and an
// extension part (after it): "*.txt" matches a.txt and a.b.txt, a lone "*"
// only names without an extension, "*.*" every name. Blanks are kept: a blank
// after ";" belongs to the next pattern. Lists take any number of patterns.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct MaskPattern {
  std::string Name;  // lower-case
  std::string Ext;   // lower-case; empty for a pattern without "."
};

struct FileMasks {
  bool IncludeActive = false;
  bool ExcludeActive = false;
  bool FolderActive = false;
  std::vector<MaskPattern> Include;
  std::vector<MaskPattern> Exclude;
  std::vector<std::string> Folders;  // whole patterns, lower-case

  // Include "" , "*" or "*.*" takes every file.
  static FileMasks Parse(const std::string& include, const std::string& exclude,
                         const std::string& folderExclude);
  bool FilePasses(std::string_view name) const;
  bool FolderPasses(std::string_view name) const;
};

// One name part against one pattern part (the pattern already lower-case).
bool ffMaskPartMatches(std::string_view part, std::string_view pattern);

// Sets the masks that FilePassesMasks and FolderPassesMasks use. Safe while
// other threads test names: each test sees either the old or the new masks.
void ffSetFilters(const std::string& include, const std::string& exclude,
                  const std::string& folderExclude);
// The masks in use; a thread may keep this snapshot for a whole run.
std::shared_ptr<const FileMasks> ffFileMasks();

bool FilePassesMasks(std::string_view name);
bool FolderPassesMasks(std::string_view name);
