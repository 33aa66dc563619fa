#include "batch/BatchFolders.h"

#include <new>

#include "batch/BatchRetry.h"
#include "foldercompare/DirWalk.h"
#include "foldercompare/FolderCompareRun.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileInfo.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsPublish.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "platform/WindowsErrors.h"

namespace {

// Never asks: every failed file is given up at once and counted.
class BatchPrompter final : public IErrorPrompter {
 public:
  ErrorDecision Ask(const ErrorQuestion&) override { return edNo; }
};

class BatchHost final : public IFolderCompareHost {
 public:
  explicit BatchHost(const std::function<void(const std::string&)>& writeError)
      : WriteError_(writeError) {}
  void ShowError(const std::string& text) override { Error = text; }
  // Named at once, so that no verdict hides what it could not look at.
  void EntryUnread(int side, const std::string& path, const std::string& why) override {
    WriteError_("WARNING: " + path + " could not be read (" + why + ")");
    Unread[side] = true;
  }
  std::string Error;
  bool Unread[3] = {false, false, false};

 private:
  const std::function<void(const std::string&)>& WriteError_;
};

// The code of a run that judged both trees: entries that could not be read
// make it fail, the left side first.
int VerdictCode(const BatchHost& host, int verdict) {
  if (host.Unread[1]) return 2;
  if (host.Unread[2]) return 3;
  return verdict;
}

std::string OptionValue(BatchParams& params, const char* option, const std::string& absent) {
  std::string value;
  if (params.FindOption(option) && params.GetOptionValue(value)) return value;
  return absent;
}

std::string FolderErrorText(const char* which, const std::string& folder, int err) {
  if (err == winerr::kPathNotFound) return std::string(which) + "  [" + folder + "]  not found!";
  return std::string(which) + "  [" + folder + "]  cannot be read: " + ffErrorMessage(err);
}

// Why a folder cannot be compared, or empty when it can.
std::string FolderProblem(const char* which, const std::string& folder) {
  int err = 0;
  if (FolderAvailable(folder, err)) return {};
  return FolderErrorText(which, folder, err);
}

void ApplyOptions(BatchParams& params, ProgramSettings& s) {
  s.FolderDifferencesOnly = true;
  s.FolderTreeView = false;
  s.FolderShowSize = s.FolderShowTime = s.FolderShowAttributes = true;
  s.FolderAttributeMask = params.FindOption("/ia") ? 0 : 7;
  s.FolderCompareTimes = !params.FindOption("/it");
  s.FolderIncludeSubfolders = params.FindOption("/cs");
  s.FolderUsePairList = false;
}

void ListDifferences(int n, const std::function<void(const std::string&)>& writeLine) {
  writeLine("Folder1: " + RootFolder[1]);
  writeLine("Folder2: " + RootFolder[2]);
  const int rows = std::min(n, FolderRowCount);
  for (int r = 0; r < rows; ++r) {
    writeLine("1: " + GetLineNumberText(1, r) + ": " + GetRowText(1, r));
    writeLine("2: " + GetLineNumberText(2, r) + ": " + GetRowText(2, r));
  }
}

}  // namespace

int BatchCompareFolders(BatchParams& params, std::function<void(const std::string&)> writeLine,
                        std::function<void(const std::string&)> writeError,
                        BatchLeftovers* leftovers) {
  const std::string left = params.Param(2), right = params.Param(3);
  if (left.empty() || right.empty()) {
    writeError("ERROR: Invalid Foldername!");
    return 9;
  }
  // Checked first, so that nothing waits for a folder that is not there.
  if (std::string why = FolderProblem("Folder1", left); !why.empty()) {
    writeError("ERROR: " + why);
    return 2;
  }
  if (std::string why = FolderProblem("Folder2", right); !why.empty()) {
    writeError("ERROR: " + why);
    return 3;
  }
  ApplyOptions(params, Settings);

  FolderCompareOptions opt;
  opt.FolderL = WithSlash(left);
  opt.FolderR = WithSlash(right);
  opt.Include = OptionValue(params, "/ip", "*");
  opt.Exclude = OptionValue(params, "/ep", "");
  opt.FolderExclude = OptionValue(params, "/ef", "");
  opt.CompareWhileListing = true;
  // Only a listing shows the sizes and times of files found on one side.
  const bool listing = params.FindOption("/ld");
  opt.OneSidedDetails = listing;
  // Without a listing only the counts are printed: no rows are built.
  opt.KeepRows = listing;
  opt.HandOverListings = leftovers != nullptr;

  BatchPrompter prompter;
  RetryPolicy retry(prompter, BatchWait, BatchRandomBelow);
  RetrySettings retrySettings = RetrySettingsOf(Settings);
  retrySettings.ErrorBox = false;  // read errors retry unattended, up to RetryCount
  retry.SetSettings(retrySettings);
  PublishSettings(Settings);
  LogChannels logs;
  BatchHost host(writeError);
  FolderCompareRun run(Settings, retry, logs, host);
  const bool compared = run.CompareFolders(opt);
  if (leftovers) leftovers->push_back(run.TakeListings());
  // The walk's thread could not list the whole tree: the run's boundary
  // reports it like any other lack of memory.
  if (run.PreScanFlags().OutOfMemory) throw std::bad_alloc();
  if (!compared) {
    writeError("ERROR: " +
               (host.Error.empty() ? std::string("Folder compare failed!") : host.Error));
    return run.RightFolderOK() ? 2 : 3;
  }
  // A top folder that failed after the checks above (removed, made
  // unreadable, its listing broken off) leaves nothing to judge.
  if (int err = run.RootFolderError(1)) {
    writeError("ERROR: " + FolderErrorText("Folder1", left, err));
    return 2;
  }
  if (int err = run.RootFolderError(2)) {
    writeError("ERROR: " + FolderErrorText("Folder2", right, err));
    return 3;
  }

  if (listing) {
    FolderView = true;
    FolderFilter = vfDiff;
    UpdateInfoColumnWidth();
    BuildFolderRowMap();
  }
  const int n = run.Counters().Diffs;
  if (n == 0) {
    writeLine("Folders are equal");
    return VerdictCode(host, 0);
  }
  writeLine("Folders are NOT equal: " + std::to_string(n) + " different files!");
  if (run.MaxEntryHit()) writeLine(kMaxEntryText);
  if (listing) ListDifferences(n, writeLine);
  return VerdictCode(host, 1);
}
