#include "foldercompare/FolderCompareRun.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foldercompare/DirWalk.h"
#include "foldercompare/FolderPairList.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/LastError.h"
#include "foundation/files/NetPath.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "platform/WindowsErrors.h"

std::atomic<std::uint8_t> FolderCompareState{cfsIdle};

void IFolderCompareHost::PauseWait() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

namespace {

// "FolderL  [<folder>]  not found!" and its network twin.
std::string FolderMissingText(const char* which, const std::string& folder, int code) {
  if (code == winerr::kBadNetPath) return "Network share  [" + folder + "]  not reachable!";
  return std::string(which) + "  [" + folder + "]  not found!";
}

std::string MasksText(const std::string& include, const std::string& exclude,
                      const std::string& folders) {
  return include + " - " + exclude + " - " + folders;
}

// The time of a question or a retry wait is no compare time.
struct ClockPause {
  ClockPause(CompareClock& clock, IFolderCompareHost& host) : Clock(clock), Host(host) {
    Clock.Pause();
    Host.RunPaused(true);
  }
  ~ClockPause() {
    Host.RunPaused(false);
    Clock.Resume();
  }
  CompareClock& Clock;
  IFolderCompareHost& Host;
};

}  // namespace

FolderCompareRun::FolderCompareRun(const ProgramSettings& settings, RetryPolicy& retry,
                                   LogChannels& logs, IFolderCompareHost& host,
                                   IBlockReader& reader)
    : S_(settings),
      Retry_(retry),
      Logs_(logs),
      Host_(host),
      Content_(*this, reader),
      Filter_(PreScanFilter::FromSettings(settings)) {}

FolderCompareRun::~FolderCompareRun() {
  StopWatcher();
  if (PreScan_) {
    Flags_.StopRequested = true;
    PreScan_->Join();
  }
}

PreScanOptions FolderCompareRun::PreScanParams(const std::string& l, const std::string& r,
                                               bool subfolders, const std::string& include,
                                               const std::string& exclude) const {
  PreScanOptions p;
  p.FolderL = WithSlash(l);
  p.FolderR = WithSlash(r);
  p.WithSubfolders = subfolders;
  p.ListMode = Opt_.ListMode;
  p.MasksText = MasksText(include, exclude, Opt_.FolderExclude);
  p.Masks =
      std::make_shared<const FileMasks>(FileMasks::Parse(include, exclude, Opt_.FolderExclude));
  p.Settings = std::make_shared<const ProgramSettings>(S_);
  p.EntryLimit = PreScanLimit;
  p.FolderFault = FolderFault;
  p.OnEnd = [this] { Host_.PreScanEnded(); };
  // A compare that runs alongside the walk lets it list the right side too.
  p.ListAhead = Opt_.CompareWhileListing && !Opt_.ListMode;
  p.FileDetails = Opt_.OneSidedDetails;
  p.FreeAtEnd = !Opt_.HandOverListings;
  // The files named on both sides are compared by whichever thread lists
  // them, so that no compare waits for the walk's end.
  if (p.ListAhead) {
    p.CompareAheadLevel = S_.FolderContentLevel;
    p.CompareAheadNoCache = Opt_.NoCache;
  }
  return p;
}

bool FolderCompareRun::StartPreScan(const FolderCompareOptions& options) {
  Opt_ = options;
  StopPreScan();
  Filter_ = PreScanFilter::FromSettings(S_);
  Flags_.ResetCounters();
  Flags_.StopRequested = false;
  Flags_.Done = false;
  FreePreScanList(List_);
  // A list that cannot be read now leaves no pairs of an earlier reading.
  ListPairs_.clear();
  ListLineStart_.clear();
  ListLoaded_ = false;
  return Opt_.ListMode ? StartListPreScan() : StartSinglePreScan();
}

bool FolderCompareRun::StartSinglePreScan() {
  StopWatcher();  // no list to watch
  FolderL_ = Opt_.FolderL;
  FolderR_ = Opt_.FolderR;
  if (!LeftFolderNamedAndThere()) return false;
  PreScanOptions p =
      PreScanParams(FolderL_, FolderR_, S_.FolderIncludeSubfolders, Opt_.Include, Opt_.Exclude);
  Masks_ = p.Masks;
  AllocPreScanList(List_);
  PreScan_ = std::make_unique<PreScanFolder>(std::move(p), *List_, Flags_, FolderCompareState);
  PreScan_->Start();
  return true;
}

bool FolderCompareRun::StartListPreScan() {
  if (Opt_.ListFile.empty()) {
    Host_.ShowError("Missing FPL name!");
    return false;
  }
  // Editing the list restarts the pre-scan: the host hears of each change,
  // also of a list that cannot be used yet, so that fixing it counts.
  if (!Watcher_ || WatchedList_ != Opt_.ListFile) {
    StopWatcher();
    Watcher_ = std::make_unique<FileChangeWatcher>(
        [this](const std::string& path) { Host_.ListFileChanged(path); });
    Watcher_->AddFile(Opt_.ListFile);
    Watcher_->Start();
    WatchedList_ = Opt_.ListFile;
  }
  FolderPairs fpl;
  const bool loaded = fpl.LoadFile(Opt_.ListFile, Opt_.ListParams);
  for (const PairListMessage& m : fpl.Messages()) {
    if (m.Kind == MessageKind::Error)
      Host_.ShowError(m.Text);
    else
      Host_.ShowWarning(m.Text);
  }
  ListLoaded_ = loaded;
  if (!loaded) return false;
  Host_.CaptionFor(Opt_.ListFile);
  AllocPreScanList(List_);
  FolderPair pair;
  PairListLineResult line = PairListLineResult::NoMoreLines;
  while (!Flags_.StopRequested && (line = fpl.ParseFPLLine(pair)) == PairListLineResult::Valid) {
    if (pair.FolderL.empty() || !DriveReady(pair.FolderL[0])) break;
    ListPairs_.push_back(pair);
    ListLineStart_.push_back(List_->Items.size());
    // The lines run one after the other into the same list.
    PreScan_ =
        std::make_unique<PreScanFolder>(PreScanParams(pair.FolderL, pair.FolderR, pair.SubFolders,
                                                      pair.IncludeMasks, pair.ExcludeMasks),
                                        *List_, Flags_, FolderCompareState);
    PreScan_->Start();
    Host_.WaitWhileRunning(Flags_.Running);
    PreScan_->Join();
  }
  // The lines before a broken one are compared; the user learns where the
  // list stopped.
  if (line == PairListLineResult::Invalid) Host_.ShowError(fpl.LastError());
  return true;
}

bool FolderCompareRun::ListReadable() {
  if (Opt_.ListFile.empty()) {
    Host_.ShowError("Missing FPL name!");
    return false;
  }
  // Read again: the file may have gone since the pre-scan, before the
  // watcher told; the user sees why Start does nothing.
  FolderPairs fpl;
  if (!fpl.LoadFile(Opt_.ListFile, Opt_.ListParams)) {
    ListLoaded_ = false;
    for (const PairListMessage& m : fpl.Messages())
      if (m.Kind == MessageKind::Error) Host_.ShowError(m.Text);
    return false;
  }
  // Back on disk but not read yet: the watcher's pre-scan comes.
  return ListLoaded_;
}

void FolderCompareRun::StopPreScan() {
  if (!PreScan_) return;
  Flags_.StopRequested = true;
  PreScan_->Join();
  PreScan_.reset();
}

void FolderCompareRun::WaitForPreScan() {
  // A cancel while waiting stops the walk; what it listed so far is dropped
  // by the caller.
  if (PreScan_ && FolderCompareState == cfsCancel) Flags_.StopRequested = true;
  JoinPreScan();
}

void FolderCompareRun::JoinPreScan() {
  if (PreScan_) {
    Host_.WaitWhileRunning(Flags_.Running);
    PreScan_->Join();
  }
  PreScanBytes_ = Flags_.ByteCount;
  PreScanFiles_ = Flags_.FileCount;
  // A walk that ended at the list's capacity listed only part of the tree.
  PreScanFull_ = Flags_.FolderCount + Flags_.FileCount > PreScanLimit ||
                 (List_ && List_->Items.size() >= MaxPreScanItems);
}

void FolderCompareRun::StopWatcher() {
  if (Watcher_) Watcher_->StopAndJoin();
  Watcher_.reset();
}

bool FolderCompareRun::Start() {
  // Without a readable list there is nothing to compare; the watcher stays,
  // so that the list's return is heard.
  if (Opt_.ListMode && !ListReadable()) return false;
  StopWatcher();
  if (FolderCompareState == cfsCancel) {
    FolderCompareState = cfsIdle;
    return false;
  }
  // Nothing is compared without the left tree: a pre-scan that could not
  // start, or a left folder gone since, leaves Start refused.
  LeftFolderOK_ = Opt_.ListMode || LeftFolderThere();
  if (!LeftFolderOK_) return false;
  RightFolderOK_ = true;
  RightFolderError_ = winerr::kPathNotFound;
  if (!Opt_.ListMode && !PathAvailable(FolderR_)) {
    std::string text = FolderMissingText("Folder2", FolderR_, ffLastError);
    if (!Opt_.Interactive) {
      RightFolderOK_ = false;  // tells the caller which side is missing
      Host_.ShowError(text);
      Opt_.Interactive = true;  // the next Start asks
      return false;
    }
    if (!Host_.AskContinue(text + "\r\nContinue anyway?")) return false;
    RightFolderOK_ = false;
  }
  FolderCompareState = cfsRunning;
  return true;
}

bool FolderCompareRun::LeftFolderNamedAndThere() {
  if (FolderL_.empty()) {
    Host_.ShowError("Missing path for FolderL!");
    return false;
  }
  if (!PathAvailable(FolderL_)) {
    Host_.ShowError(FolderMissingText("FolderL", FolderL_, ffLastError));
    return false;
  }
  return true;
}

bool FolderCompareRun::LeftFolderThere() {
  // Without a list the pre-scan did not start (its reason stands in the dialog already).
  return LeftFolderNamedAndThere() && List_;
}

void FolderCompareRun::SetContentLevel(int level) {
  S_.FolderContentLevel = level;
  if (FolderCompareState != cfsRunning) return;  // the run takes it at its start
  // Level 0 is no content compare, not a compare of every block.
  ContentOn_ = level > 0;
  if (!ContentOn_) Skip_ = true;
}

void FolderCompareRun::Cancel() {
  std::uint8_t s = FolderCompareState;
  FolderCompareState = s == cfsRunning ? cfsCancel : cfsIdle;
}

bool FolderCompareRun::CompareFolders(const FolderCompareOptions& options) {
  FolderCompareState = cfsWaiting;
  if (!StartPreScan(options) || !Start()) {
    FolderCompareState = cfsIdle;
    StopPreScan();
    FreePreScanList(List_);
    return false;
  }
  Run();
  return true;
}

void FolderCompareRun::ResetRun() {
  // View data never set up: the arrays grow as entries come.
  if (Entries[1].empty()) InitViewData(0, 0);
  ClearFolderData();
  RightListings_.clear();
  FolderListCount = 0;
  Chain_.clear();
  LevelParent.assign(LevelParent.size(), -1);
  C_ = FolderCompareCounters{};
  ProgressBytes_ = 0;
  CurFolder_.clear();
  EntryNo_ = 0;
  MaxEntryHit_ = false;
  RootError_[1] = RootError_[2] = 0;
  for (std::vector<std::string>& told : UnreadTold_) told.clear();
  Paused_ = false;
  Skip_ = false;
  ContentOn_ = S_.FolderContentLevel > 0;
  Retry_.Reset();
  Clock_.Start();
}

void FolderCompareRun::OpenLog() {
  // The log is written on every run: errors always go in, the lines of each
  // compared file only with FolderWriteLog.
  constexpr int ch = LogChannels::FolderCompareLog;
  Logs_.SetLogFont(ch, S_.PaneFont.Size, S_.PaneFont.Name);
  Logs_.AddLogColor(ch, 0);
  Logs_.AddLogColor(ch, 255);
  Logs_.AddLogColor(ch, 128);
  LogOpen_ = Logs_.OpenLog(ch, PreScanFiles_, 0, 0) == 0;
  if (!LogOpen_) Host_.DebugNote("Could not open compare log");
}

void FolderCompareRun::SetMasks(const std::string& include, const std::string& exclude,
                                const std::string& folderExclude) {
  Masks_ = std::make_shared<const FileMasks>(FileMasks::Parse(include, exclude, folderExclude));
}

void FolderCompareRun::Run() {
  ResetRun();
  Streaming_ = Opt_.CompareWhileListing && !Opt_.ListMode && PreScan_;
  if (Streaming_) {
    // The figures come when the walk has ended; the log's are set at its end.
    PreScanBytes_ = 0;
    PreScanFiles_ = 0;
    PreScanFull_ = false;
  } else {
    WaitForPreScan();
  }
  if (FolderCompareState != cfsRunning) {
    FinishFolderCompare();
    return;
  }
  OpenLog();
  // The window may have shown something else since the list was read.
  if (Opt_.ListMode && !ListPairs_.empty()) Host_.CaptionFor(Opt_.ListFile);
  if (!Opt_.ListMode) {
    Host_.CaptionFor({});
    FolderL_ = WithSlash(FolderL_);
    FolderR_ = WithSlash(FolderR_);
    // (The walk gave every header this right folder already; a list being
    // filled is not written to.)
    if (List_ && !Streaming_) SetPreScanPairText(FolderR_, *List_);
    RootFolder[1] = FolderL_;
    RootFolder[2] = FolderR_;
    ListRootFolders[1].clear();
    ListRootFolders[2].clear();
  } else {
    // A list's entries carry their whole paths below "/" (without its
    // leading "/", so the tree starts at the first folder): "/" is their
    // root, and a row's path names the listed file.
    RootFolder[1] = "/";
    RootFolder[2] = "/";
    // Each row lies in the trees of its own list line: what is copied or
    // deleted there never passes a link below that line's folder.
    ListRootFolders[1].clear();
    ListRootFolders[2].clear();
    for (const FolderPair& pair : ListPairs_) {
      ListRootFolders[1].push_back(pair.FolderL);
      ListRootFolders[2].push_back(pair.FolderR);
    }
  }
  if (Opt_.ListMode) CheckListFolders();
  if (FolderCompareState == cfsRunning) RunFolderPair();
  // The whole walk counts, also when the compare stopped early, as when the
  // compare waited for it.
  if (Streaming_) JoinPreScan();
  // What the pre-scan could not list was not compared: never "equal".
  if (PreScanFull_) MaxEntryReached();
  // A cancel leaves files uncompared: the view counts them and never calls
  // such a result "identical".
  FolderNotCompared = FolderCompareState != cfsRunning && !MaxEntryHit_
                          ? std::max(0, PreScanFiles_ - C_.FilesL)
                          : -1;
  if (LogOpen_) {
    constexpr int ch = LogChannels::FolderCompareLog;
    // The log holds the compared files: right-only files, folders that
    // could not be read and the limit's info row are differences of the
    // view, not files of the log.
    const int pairDiffs = C_.Diffs - C_.RightOnly - C_.UnreadFolders - (MaxEntryHit_ ? 1 : 0);
    // A pair's error is one of its differences: the file counts once.
    const int otherErrors = C_.Errors - C_.PairErrors;
    Logs_.SetLogCounters(ch, PreScanFiles_ + otherErrors, C_.FilesL - pairDiffs,
                         pairDiffs + otherErrors);
    Logs_.SaveLog(ch);
  }
  FinishFolderCompare();
}

void FolderCompareRun::RunFolderPair() {
  RootLenL_ = FolderL_.size();
  SubFolders_ = S_.FolderIncludeSubfolders;
  Host_.TotalProgress(0, TotalProgressMax());
  Clock_.StartPair();
  CompareFolderPair();
  Clock_.FinishPair();
}

std::int64_t FolderCompareRun::TotalProgressMax() const {
  if (Streaming_) {
    // The totals grow while the walk goes on.
    return ContentOn_ ? 2 * Flags_.ByteCount + 1 : std::int64_t{Flags_.FileCount} + 1;
  }
  return ContentOn_ ? 2 * PreScanBytes_ + 1 : std::int64_t{PreScanFiles_} + 1;
}

void FolderCompareRun::StartFileProgress(std::int64_t total) {
  FileTotal_ = total;
  Host_.FileProgress(0, total);
}

void FolderCompareRun::StepFileProgress(std::int64_t position) {
  Host_.FileProgress(position, FileTotal_);
}

void FolderCompareRun::PairProgress(std::int64_t bytesOfPair) {
  C_.PairBytesRead = bytesOfPair;
  Host_.TotalProgress(ProgressBytes_ + bytesOfPair, TotalProgressMax());
  Host_.Pump();
}

void FolderCompareRun::FinishFolderCompare() {
  StopWatcher();
  LeftDir_.Close();  // the next run looks at the folders afresh
  RightDir_.Close();
  // The bar is full when the run did all it had to (the right files' sizes
  // need not add up to the plan); a stopped run's bar stops short of it.
  C_.PairBytesRead = 0;  // a pair left early never counted
  const std::int64_t done = ContentOn_ ? ProgressBytes_ : C_.FilesL;
  const std::int64_t max = TotalProgressMax();
  const bool whole = FolderCompareState == cfsRunning && !MaxEntryHit_;
  Host_.TotalProgress(whole ? max : std::clamp<std::int64_t>(done + 1, 0, max - 1), max);
  EntryCount = EntryNo_;
  // An interactive run waits for Close; the batch mode ends at once.
  FolderCompareState = (FolderCompareState == cfsRunning && Opt_.Interactive) ? cfsCancel : cfsIdle;
  if (Opt_.HandOverListings) {
    HandOverListings();
  } else {
    StopPreScan();
    FreePreScanList(List_);
  }
  Streaming_ = false;
}

void FolderCompareRun::HandOverListings() {
  if (PreScan_) {
    Flags_.StopRequested = true;
    PreScan_->Join();
  }
  // (A walk that has ended touches none of the run's fields again.)
  struct Held {
    std::unique_ptr<PreScanList> List;
    std::unique_ptr<PreScanFolder> Walk;  // (goes first: it refers to the list)
  };
  auto held = std::make_shared<Held>();
  held->List = std::move(List_);
  held->Walk = std::move(PreScan_);
  Listings_ = std::move(held);
}

void FolderCompareRun::CheckListFolders() {
  // Every pair's folders; a missing one is retried as the user decides, and
  // when given up counted and logged. Its files were not listed, so nothing
  // of it is compared.
  Retry_.ResetRetries(dirRead);
  for (const FolderPair& pair : ListPairs_) {
    for (const std::string* folder : {&pair.FolderL, &pair.FolderR}) {
      int err = 0;
      while (!FolderReadable(*folder, err) && PathErrorRetry(err, *folder)) {
      }
      if (FolderCompareState != cfsRunning || Retry_.StickyRetryDecision == edCancelAll) return;
    }
  }
}

bool FolderCompareRun::PathErrorRetry(int code, const std::string& folder) {
  ClockPause pause(Clock_, Host_);
  if (Retry_.StickyRetryDecision != edNoAll && !Retry_.RetriesExhausted(dirRead)) {
    if (Retry_.StickyRetryDecision == edYesAll) {
      Retry_.RandomRetryDelay();
      Retry_.IncRetries(dirRead);
      return true;
    }
    ErrorDecision d =
        Retry_.ShowError(folder, FileErrorText(-code, ffoCheckDir), true, dirRead, qkRetry);
    if (d == edYes || d == edYesAll) {
      Retry_.IncRetries(dirRead);
      return true;
    }
    if (d == edCancelAll) Cancel();
  }
  ++C_.Errors;
  LogError(code, ffoCheckDir, folder);
  return false;
}

bool FolderCompareRun::RetryFileError(int code, FileOperation op, const std::string& path) {
  ClockPause pause(Clock_, Host_);
  const ErrorDecision sticky = Retry_.StickyRetryDecision;
  if (sticky != edNoAll && code != 1235 && !Retry_.RetriesExhausted(dirRead) &&
      Retry_.GetSettings().ErrorBox) {
    if (sticky == edYesAll) {
      Retry_.RandomRetryDelay();
      Retry_.IncRetries(dirRead);
      return true;
    }
    ErrorDecision d = Retry_.ShowError(path, FileErrorText(-code, op), true, dirRead, qkRetry);
    if (d == edYes || d == edYesAll) {
      Retry_.IncRetries(dirRead);
      return true;
    }
    if (d == edCancelAll) Cancel();
    if (d == edNoAll) Retry_.ExhaustRetries(dirRead);
    if (d == edNo) Retry_.ResetRetries(dirRead);
  } else {
    Retry_.ResetRetries(dirRead);
  }
  ++C_.Errors;
  if (!InPair_) {
    LogError(code, op, path);
  } else if (PairError_.empty()) {
    ++C_.PairErrors;
    PairError_ = FileErrorText(-code, op);
  }
  return false;
}

void FolderCompareRun::LogError(int code, FileOperation op, const std::string& path) {
  if (!LogOpen_) return;
  constexpr int ch = LogChannels::FolderCompareLog;
  Logs_.AddLogLine(ch, "\\cf2FC-Error: " + RtfEscape(FileErrorText(-code, op)), false);
  Logs_.AddLogLine(ch, "    Path: " + RtfEscape(path), false);
  Logs_.AddLogLine(ch, " => COMPARE-RESULT: \\b  ERROR: \\b\\cf1 ", false);
  Logs_.AddLogLine(ch, "", false);
}

bool FolderCompareRun::Comparing() { return FolderCompareState == cfsRunning; }

void FolderCompareRun::WaitWhilePaused() {
  if (!Paused_) return;
  ClockPause pause(Clock_, Host_);
  while (Paused_ && FolderCompareState == cfsRunning) Host_.PauseWait();
}

std::string FolderCompareRun::CurrentFolderR() const {
  if (CurFolder_.empty()) return {};
  return FolderR_ + (CurRootLen_ < CurFolder_.size() ? CurFolder_.substr(CurRootLen_) : "");
}

int FolderCompareRun::CurrentBlockSize() { return BlockSizeAt(S_.FolderBufferSizeIndex); }
