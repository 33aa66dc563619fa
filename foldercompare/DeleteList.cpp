/*
 * Deletes a list of files, either to the trash or for good, and can then remove the folders those
 * deletions left empty. RunDeleteList runs DeleteFiles over every item first and then
 * RemoveEmptyFolders over the same items. Each loop polls the hooks to pump events, check for a
 * cancel and report progress. Before each file, AskAttributes asks one question per
 * write-protected, hidden or system bit through DeleteAnswers, whose "all" answers stick per kind
 * while a cancel sticks for every kind. Counters and log lines built by DelListLine collect in a
 * DeleteResult, which the summary and warning texts then read.
 */
#include "foldercompare/DeleteList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foldercompare/DirWalk.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileInfo.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"
#include "foundation/files/NetPath.h"
#include "platform/DeepPath.h"
#include "platform/ReplaceFile.h"

namespace {

// Bits of the attribute value as this file tests them; only the read-only bit is ever cleared
// here.
constexpr int kAttrReadOnly = 1;
constexpr int kAttrHidden = 2;
constexpr int kAttrSystem = 4;

// The second log line for a file kept because the user said no; any kind other than write
// protected or hidden gets the system text.
const char* KeptText(int kind) {
  switch (kind) {
    case dkWriteProtected:
      return "       ==> Write protected file, canceled by user <==";
    case dkHidden:
      return "       ==> Hidden file, canceled by user <==";
    default:
      return "       ==> System file, canceled by user <==";
  }
}

// Trailing slashes are dropped first, so "/a/b/c/" gives "/a/b/"; a path without a slash gives an
// empty string, and "/" gives "/".
std::string ParentOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  return p.substr(0, slash + 1);
}

// The outcome of the attribute questions for one file.
enum class AskOutcome { Go, Keep, Cancel };

// The attributes of the item itself: a link is deleted, never what it
// points to, so its target's write protection is no question (and is never
// cleared). -1 when it is missing.
int OwnAttributes(const std::string& path) {
  // Read without following links, so a link's attributes come from its own mode, with read-only
  // masked out.
  struct stat st {};
  if (StatAtDeep(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW) && S_ISLNK(st.st_mode))
    return ffAttrFromMode(st.st_mode, path) & ~ffAttrReadOnly;
  FileTimeStamp t = 0;
  int attr = -1;
  GetFileTimeAttr(path, t, attr);
  return attr;
}

// Questions come in the order write protected, hidden, system, and only for set bits. The first no
// ends the file as kept, with two log lines. A yes to read-only clears that bit before the next
// question is asked.
AskOutcome AskAttributes(const DeleteItem& item, DeleteAnswers& answers, DeleteResult& r) {
  const int attr = OwnAttributes(item.Path);
  if (attr < 0) return AskOutcome::Go;  // missing: the deletion reports it
  const std::pair<int, int> kinds[] = {
      {kAttrReadOnly, dkWriteProtected}, {kAttrHidden, dkHidden}, {kAttrSystem, dkSystem}};
  for (auto [bit, kind] : kinds) {
    if (!(attr & bit)) continue;
    const ErrorDecision d = answers.Decide(item.Path, kind);
    if (d == edCancelAll) return AskOutcome::Cancel;
    if (d == edNo || d == edNoAll) {
      r.Log.push_back(DelListLine(item.Row, item.DriveClass, item.Path) + " => NOT deleted!");
      r.Log.push_back(KeptText(kind));
      return AskOutcome::Keep;
    }
    if (bit == kAttrReadOnly) ffSetFileAttr(item.Path, attr & ~kAttrReadOnly);
  }
  return AskOutcome::Go;
}

// A cancel returns at once, so the counters cover only the items reached so far; a kept file
// counts as not deleted but not as failed.
void DeleteFiles(const std::vector<DeleteItem>& items, bool toTrash,
                 const std::vector<std::string>& roots, DeleteAnswers& answers,
                 const DeleteHooks& h, DeleteResult& r) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (h.Pump) h.Pump();
    if (h.CancelRequested && h.CancelRequested()) {
      r.Cancelled = true;
      return;
    }
    if (h.Progress) h.Progress(static_cast<int>(i));
    const DeleteItem& item = items[i];
    // A path that leads through a link inside the tree names something
    // outside it: never deleted.
    if (int err = 0; !ParentInTree(DeepestRoot(roots, item.Path), item.Path, err)) {
      ++r.NotDeleted;
      ++r.Failed;
      r.Log.push_back(DelListLine(item.Row, item.DriveClass, item.Path) + " => NOT deleted!");
      // The tree check reports its error as a value that is negated for FileErrorText.
      r.Log.push_back("       ==> " + FileErrorText(-err, ffoDelete) + " <==");
      continue;
    }
    const AskOutcome ask = AskAttributes(item, answers, r);
    if (ask == AskOutcome::Cancel) {
      r.Cancelled = true;
      return;
    }
    if (ask == AskOutcome::Keep) {
      ++r.NotDeleted;
      continue;
    }
    const std::string line = DelListLine(item.Row, item.DriveClass, item.Path);
    if (DeleteFileOrRecycle(item.Path, toTrash)) {
      ++r.Deleted;
      r.Log.push_back(line);
      if (h.Deleted) h.Deleted(item.Row);
    } else {
      ++r.NotDeleted;
      ++r.Failed;
      r.Log.push_back(line + " => NOT deleted!");
      // A trash that could not take the file is named: nothing was deleted,
      // and "Delete finally" is the user's choice.
      const int code = ffLastError;
      FileTimeStamp t = 0;
      int attr = -1;
      if (toTrash) GetFileTimeAttr(item.Path, t, attr);
      // Only true for a trash move whose file still exists; without toTrash, attr stays -1.
      const bool noTrash = attr >= 0;
      ffLastError = code;
      r.Log.push_back("       ==> " + std::string(noTrash ? "Move to Trashcan failed: " : "") +
                      FileErrorText(-ffLastError, ffoDelete) + " <==");
    }
  }
}

// Walks up from each item's parent one level at a time while the folder lies strictly under the
// item's deepest root. The first folder that fails the tree check or cannot be removed ends that
// item's walk. Example: root "/r/" and item "/r/a/b/f" try "/r/a/b", then "/r/a", and stop before
// "/r/".
void RemoveEmptyFolders(const std::vector<DeleteItem>& items,
                        const std::vector<std::string>& stopRoots, const DeleteHooks& h,
                        DeleteResult& r) {
  for (const DeleteItem& item : items) {
    if (h.Pump) h.Pump();
    if (h.CancelRequested && h.CancelRequested()) {
      r.Cancelled = true;
      return;
    }
    // The item's own tree: none known, no folder removed.
    const std::string root = DeepestRoot(stopRoots, item.Path);
    if (root.empty()) continue;
    int levels = 0;
    // Only folders strictly below the root; rmdir removes only empty ones.
    for (std::string folder = ParentOf(item.Path);
         folder.size() > root.size() && folder.compare(0, root.size(), root) == 0;
         folder = ParentOf(folder)) {
      // The folder without its trailing slash, the form the tree check and removal take.
      std::string bare = folder.substr(0, folder.size() - 1);
      int err = 0;
      if (!ParentInTree(root, bare, err) || RemoveFolderDeep(bare) != 0) break;
      ++r.FoldersDeleted;
      r.DeletedFolders.push_back(bare);
      // levels is 1 for the nearest folder removed for this item and grows by one per level.
      if (h.FolderRemoved) h.FolderRemoved(item.Row, ++levels);
    }
  }
}

}  // namespace

const char* DeleteKindWord(int kind) {
  // kind & 3 keeps the index in 0..3, so any int maps to one of the four words.
  static const char* const kWords[4] = {"normal", "write protected", "hidden", "system"};
  return kWords[kind & 3];
}

int DriveClassOf(const std::string& path) { return IsUNCPath(path) ? 1 : 0; }

const char* DriveClassMarker(int driveClass) {
  // 0 gives ": ", 2 gives ":-" and any other value gives "::"; DriveClassOf yields only 0 or 1.
  return driveClass == 0 ? ": " : driveClass == 2 ? ":-" : "::";
}

std::string DelListLine(int row, int driveClass, const std::string& path) {
  // The row is zero-based and is shown one-based, right-aligned to five: row 6 gives "    7:
  // /path". Longer numbers are not cut.
  std::string n = std::to_string(row + 1);
  if (n.size() < 5) n.insert(0, 5 - n.size(), ' ');
  return n + DriveClassMarker(driveClass) + path;
}

std::string DeleteQuestion(int count) {
  // Every count below 2, zero included, takes the single-file wording.
  if (count < 2) return "Delete the following file?";
  return "Delete the following " + std::to_string(count) + " files?";
}

void DeleteAnswers::Store(int kind, ErrorDecision d) {
  // A cancel fills all four kinds, so every later Decide returns it without asking.
  if (d == edCancelAll)
    A_.fill(edCancelAll);
  else
    A_[static_cast<std::size_t>(kind & 3)] = d;
}

ErrorDecision DeleteAnswers::Decide(const std::string& path, int kind) {
  // Only the three sticky answers skip the question; a plain yes or no is stored, but the next
  // file of that kind is asked again.
  const ErrorDecision sticky = Get(kind);
  if (sticky == edYesAll || sticky == edNoAll || sticky == edCancelAll) return sticky;
  // Without anyone to ask, nothing that needs a question is deleted.
  const ErrorDecision d = Ask ? Ask(path, kind) : edNo;
  Store(kind, d);
  return d;
}

DeleteResult RunDeleteList(const std::vector<DeleteItem>& items, bool toTrash,
                           bool deleteEmptyFolders, const std::vector<std::string>& stopRoots,
                           DeleteAnswers& answers, const DeleteHooks& hooks) {
  DeleteResult r;
  DeleteFiles(items, toTrash, stopRoots, answers, hooks, r);
  // Folders only after every file: a folder goes only once its contents went.
  if (!r.Cancelled && deleteEmptyFolders) RemoveEmptyFolders(items, stopRoots, hooks, r);
  return r;
}

DeleteResult RunDeleteList(const std::vector<DeleteItem>& items, bool toTrash,
                           bool deleteEmptyFolders, const std::string& stopRoot,
                           DeleteAnswers& answers, const DeleteHooks& hooks) {
  // Wraps the single root into a list for the overload above.
  return RunDeleteList(items, toTrash, deleteEmptyFolders, std::vector<std::string>{stopRoot},
                       answers, hooks);
}

std::string FoldersDeletedText(int n) { return std::to_string(n) + " folders deleted"; }

std::string DeleteSummary(int count, const DeleteResult& r) {
  // A single file is judged by Deleted alone; with several files, the not-deleted count is named
  // only when it is above zero.
  if (count == 1)
    return r.Deleted == 1 ? "Deleted the following file:" : "Didn't delete the following file:";
  if (r.NotDeleted > 0)
    return "Following " + std::to_string(r.Deleted) + " files deleted, but " +
           std::to_string(r.NotDeleted) + " not deleted:";
  return "Following " + std::to_string(r.Deleted) + " files deleted:";
}

std::string DeleteFailureWarning(int count, const DeleteResult& r) {
  // Empty when nothing failed; files kept by a no answer are not failures.
  if (r.Failed == 0) return {};
  if (count == 1) return "The file couldn't be deleted!";
  return "One or more files couldn't be deleted!\n(these files are still selected)";
}
