// The delete list without its window: the list lines, the sticky answers of
// the delete confirmation, and the deletion run itself (files finally or to
// the trash, then the folders that became empty), with its log and summary.
//
// The run deletes exactly the items it was given, each by its own path: the
// list lines are only for display and are never read back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/shared/RetryPolicy.h"

// Kind of a file for the delete confirmation.
enum DeleteKind : std::uint8_t { dkNormal = 0, dkWriteProtected = 1, dkHidden = 2, dkSystem = 3 };

// "normal", "write protected", "hidden", "system".
const char* DeleteKindWord(int kind);

// 0: a local file system, the trash is offered; 1: network, removable or
// unknown (no trash). Paths on Linux have no drive letter; the mount decides.
int DriveClassOf(const std::string& path);
// ": ", "::" or ":-".
const char* DriveClassMarker(int driveClass);

// One line of the list: row + 1 right-aligned in 5 characters (wider when
// it needs more), the marker, the path.
std::string DelListLine(int row, int driveClass, const std::string& path);

// "Delete the following file?" / "Delete the following n files?".
std::string DeleteQuestion(int count);

// The four sticky answers of the delete confirmation, one per kind.
class DeleteAnswers {
 public:
  // Asks the user about one file of a kind; the answer is stored by Store.
  std::function<ErrorDecision(const std::string& path, int kind)> Ask;

  void Reset() { A_.fill(edNo); }
  ErrorDecision Get(int kind) const { return A_[static_cast<std::size_t>(kind & 3)]; }
  // Cancel all answers for every kind; any other answer for its kind only.
  void Store(int kind, ErrorDecision d);
  // The answer for a file of this kind: a sticky yes/no to all without a
  // question, else the question's answer (stored).
  ErrorDecision Decide(const std::string& path, int kind);

 private:
  std::array<ErrorDecision, 4> A_{};
};

struct DeleteItem {
  int Row = -1;
  std::string Path;
  int DriveClass = 0;
};

struct DeleteResult {
  int Deleted = 0;
  int NotDeleted = 0;  // failed or kept by the user
  int Failed = 0;      // the deletion itself failed
  int FoldersDeleted = 0;
  bool Cancelled = false;
  std::vector<std::string> Log;  // the file log, line by line
  std::vector<std::string> DeletedFolders;
};

// What the run tells its window.
struct DeleteHooks {
  std::function<void()> Pump;
  std::function<bool()> CancelRequested;
  std::function<void(int index)> Progress;
  // A file is gone: the main window updates the row.
  std::function<void(int row)> Deleted;
  // A folder was removed; levels: 1 the file's own folder, 2 its parent ...
  std::function<void(int row, int levels)> FolderRemoved;
};

// Deletes the items in order. toTrash: into the trash, else finally; a
// failed move to the trash never falls back to deleting for good. With
// deleteEmptyFolders the folders that became empty are removed afterwards,
// from each file's folder upwards, never stopRoot itself or anything above
// it (an empty stopRoot removes no folder). Below stopRoot no link is
// followed: an item (or folder) whose path leads through a link there is
// not deleted; a link itself is deleted or trashed, never what it points to.
DeleteResult RunDeleteList(const std::vector<DeleteItem>& items, bool toTrash,
                           bool deleteEmptyFolders, const std::string& stopRoot,
                           DeleteAnswers& answers, const DeleteHooks& hooks);
// The same with several trees (a folder pair list's folders): each item
// keeps to the deepest of stopRoots that holds it.
DeleteResult RunDeleteList(const std::vector<DeleteItem>& items, bool toTrash,
                           bool deleteEmptyFolders, const std::vector<std::string>& stopRoots,
                           DeleteAnswers& answers, const DeleteHooks& hooks);

// The summary above the log once the run is over.
std::string DeleteSummary(int count, const DeleteResult& r);
std::string FoldersDeletedText(int n);  // n + " folders deleted"
// The warning when a deletion failed; empty when none did.
std::string DeleteFailureWarning(int count, const DeleteResult& r);
