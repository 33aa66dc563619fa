#include "batch/BatchFolders.h"

#include <new>

#include "batch/BatchRetry.h"
#include "foldercompare/CompFolder.h"
#include "foldercompare/DirWalk.h"
#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/FCDataText.h"
#include "foundation/FileErrorText.h"
#include "foundation/Settings.h"
#include "foundation/SettingsPublish.h"
#include "foundation/ffFileInfo.h"
#include "platform/WinErrors.h"

namespace {

// Never asks: every failed file is given up at once and counted.
class TBatchPrompter final : public IErrorPrompter {
 public:
  TErrorDecision Ask(const TErrorQuestion&) override { return edNo; }
};

class TBatchHost final : public ICmpFolderHost {
 public:
  void ShowError(const std::string& text) override { Error = text; }
  std::string Error;
};

std::string OptionValue(TBatchParams& params, const char* option, const std::string& absent) {
  std::string value;
  if (params.FindOption(option) && params.GetOptionValue(value)) return value;
  return absent;
}

// Why a folder cannot be compared, or empty when it can.
std::string FolderProblem(const char* which, const std::string& folder) {
  int err = 0;
  if (FolderAvailable(folder, err)) return {};
  if (err == winerr::kPathNotFound) return std::string(which) + "  [" + folder + "]  not found!";
  return std::string(which) + "  [" + folder + "]  cannot be read: " + ffErrorMessage(err);
}

void ApplyOptions(TBatchParams& params, TSettings& s) {
  s.FCDifOnly = true;
  s.FCTreeView = false;
  s.FCShowSize = s.FCShowDT = s.FCShowAttr = true;
  s.FCAttr = params.FindOption("/ia") ? 0 : 7;
  s.FCDateTime = !params.FindOption("/it");
  s.FCSubDir = params.FindOption("/cs");
  s.FCUseFPL = false;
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

int BatchCompareFolders(TBatchParams& params, std::function<void(const std::string&)> writeLine) {
  const std::string left = params.Param(2), right = params.Param(3);
  if (left.empty() || right.empty()) {
    writeLine("ERROR: Invalid Foldername!");
    return 9;
  }
  // Checked first, so that nothing waits for a folder that is not there.
  if (std::string why = FolderProblem("Folder1", left); !why.empty()) {
    writeLine("ERROR: " + why);
    return 2;
  }
  if (std::string why = FolderProblem("Folder2", right); !why.empty()) {
    writeLine("ERROR: " + why);
    return 3;
  }
  ApplyOptions(params, Settings);

  TCmpFolderOptions opt;
  opt.FolderL = WithSlash(left);
  opt.FolderR = WithSlash(right);
  opt.Include = OptionValue(params, "/ip", "*");
  opt.Exclude = OptionValue(params, "/ep", "");
  opt.FolderExclude = OptionValue(params, "/ef", "");
  opt.CompareWhileListing = true;
  // Only a listing shows the sizes and times of files found on one side.
  opt.OneSidedDetails = params.FindOption("/ld");

  TBatchPrompter prompter;
  TRetryPolicy retry(prompter, BatchWait, BatchRandomBelow);
  TRetrySettings retrySettings = RetrySettingsOf(Settings);
  retrySettings.ErrorBox = false;  // read errors retry unattended, up to ESMaxRetry
  retry.SetSettings(retrySettings);
  PublishSettings(Settings);
  TLogChannels logs;
  TBatchHost host;
  TCmpFolderRun run(Settings, retry, logs, host);
  const bool compared = run.CompareFolders(opt);
  // The walk's thread could not list the whole tree: the run's boundary
  // reports it like any other lack of memory.
  if (run.PreScanFlags().OutOfMemory) throw std::bad_alloc();
  if (!compared) {
    writeLine("ERROR: " +
              (host.Error.empty() ? std::string("Folder compare failed!") : host.Error));
    return run.RightFolderOK() ? 2 : 3;
  }

  FolderView = true;
  FolderFilter = vfDiff;
  UpdateInfoColumnWidth();
  BuildFolderRowMap();
  const int n = run.Counters().Diffs;
  if (n == 0) {
    writeLine("Folders are equal");
    return 0;
  }
  writeLine("Folders are NOT equal: " + std::to_string(n) + " different files!");
  if (run.MaxEntryHit()) writeLine(kMaxEntryText);
  if (params.FindOption("/ld")) ListDifferences(n, writeLine);
  return 1;
}
