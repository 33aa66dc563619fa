// Entries of folder listings, as the folder compare's walks make them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct DirEntry {
  std::string Name;
  bool IsFolder = false;
  std::uint32_t Attr = 0;  // ffAttr* bits
  std::int64_t Size = 0;   // 0 for folders
  std::int64_t Time = 0;   // last-write FILETIME
  dev_t Dev = 0;
  ino_t Ino = 0;
  // False for a file listed by its name alone: Attr, Size, Time, Dev and Ino
  // are not known yet (the caller looks them up where it needs them).
  bool HasDetails = true;
  // An entry with ffAttrLink in Attr: the link's target text (its Size is
  // that text's length, its Time the link's own).
  std::string LinkTarget{};
};

// A name of a listing with its kind.
struct DirName {
  std::string Name;
  bool IsFolder = false;  // a link to a folder is not one
  bool IsLink = false;    // a link entry (ffAttrLink), not a link to a file
};

// A content compare of a pair made while its folder was listed.
struct ComparedAhead {
  bool Made = false;  // false: the compare reads the pair itself
  bool Differ = false;
  int Level = 0;  // the content level and block size it was made with
  int BlockSize = 0;
  int State = 0;          // the content state it ended in
  std::int64_t Size = 0;  // of each file
  std::int64_t BlockPairs = 0;
  std::int64_t BytesRead = 0;  // both sides
};

// A left folder and its right counterpart, listed together by a walk that
// runs ahead of the compare (the batch mode), so that the compare looks
// nothing up on the right itself. Both lists are sorted as listings are.
struct FolderListing {
  std::vector<DirEntry> Left;   // the left folder's entries
  std::vector<DirEntry> Right;  // the right folder's entries
  int RightError = 0;           // the right folder could not be listed (Right empty)
  dev_t RightDev = 0;           // the right folder's identity
  ino_t RightIno = 0;
  // By Right's places: the pairs compared ahead (empty when none was).
  std::vector<ComparedAhead> RightCompared;
};
