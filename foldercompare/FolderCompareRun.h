// The folder-compare run without its dialog: the run state, the pre-scan it
// starts, the compare of every folder pair (single pair or folder pair
// list), the compare log and the hand-over of the result to the view data.
// The dialog and the batch mode both drive it; prompts and progress go
// through IFolderCompareHost and the retry policy's prompter, so nothing here
// blocks on a window.
//
// Threads: everything runs on the calling (GUI) thread except the pre-scan,
// which works on snapshots of the settings and masks taken at its start.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foldercompare/CompareStatistics.h"
#include "foldercompare/ContentCompare.h"
#include "foldercompare/DirWalk.h"
#include "foldercompare/FileChangeWatcher.h"
#include "foldercompare/FolderPairList.h"
#include "foldercompare/LogChannel.h"
#include "foldercompare/PreScan.h"
#include "foundation/files/NameMasks.h"
#include "foundation/files/PreScanList.h"
#include "foundation/settings/Settings.h"
#include "foundation/shared/RetryPolicy.h"
#include "foundation/view/ViewModel.h"
#include "platform/DeepPath.h"

// 3 waiting for Start, 2 running, 1 cancel requested or finished (waiting
// for Close), 0 idle. Read by the main window and the pre-scan thread.
extern std::atomic<std::uint8_t> FolderCompareState;

inline constexpr std::uint8_t cfsIdle = 0;
inline constexpr std::uint8_t cfsCancel = 1;
inline constexpr std::uint8_t cfsRunning = 2;
inline constexpr std::uint8_t cfsWaiting = 3;

inline constexpr char kMaxEntryText[] = "==>> MAX-ENTRY reached! <<==";

// What the window (or the batch mode) does for the run.
class IFolderCompareHost {
 public:
  virtual ~IFolderCompareHost() = default;
  // Keeps the window responsive; called between files and blocks.
  virtual void Pump() {}
  // A failure that ends a check before the run (a missing folder, a list
  // that cannot be read).
  virtual void ShowError(const std::string& text) { (void)text; }
  // Something the user should know that does not stop the check (a list
  // variable overwritten, a list that could not be closed).
  virtual void ShowWarning(const std::string& text) { (void)text; }
  // A trace for the developer (the debug window), such as a compare log that
  // could not be opened; the run goes on.
  virtual void DebugNote(const std::string& text) { (void)text; }
  // An entry below a top folder could not be read (side 1 left, 2 right): a
  // folder that cannot be listed, a file that cannot be opened or read to
  // its end. Its row shows it as a difference; the run goes on. Told once
  // per entry, never for what lies below a folder told already.
  virtual void EntryUnread(int side, const std::string& path, const std::string& why) {
    (void)side;
    (void)path;
    (void)why;
  }
  // The run compares this folder pair list (empty: a single folder pair).
  virtual void CaptionFor(const std::string& listName) { (void)listName; }
  // The right folder is missing: go on as if it were empty?
  virtual bool AskContinue(const std::string& text) {
    (void)text;
    return false;
  }
  // While paused: wait a little (the window pumps meanwhile).
  virtual void PauseWait();
  // Waits until a background step has ended (running turns false). The
  // default blocks the calling thread; a window pumps messages meanwhile.
  virtual void WaitWhileRunning(const std::atomic<bool>& running) { running.wait(true); }
  // Progress of the current file (in bytes when it is read whole, else in
  // block pairs) and of the run (in bytes with content compare, else in
  // files); each total is set before the first step.
  virtual void FileProgress(std::int64_t position, std::int64_t total) {
    (void)position;
    (void)total;
  }
  virtual void TotalProgress(std::int64_t position, std::int64_t total) {
    (void)position;
    (void)total;
  }
  // The watched folder pair list changed. Called in the watcher's thread:
  // only post to the window's thread from here.
  virtual void ListFileChanged(const std::string& path) { (void)path; }
  // A pre-scan has ended (its Running flag is false). Called in the
  // pre-scan's thread: only post to the window's thread from here.
  virtual void PreScanEnded() {}
  // The run waits for the user (Pause, an error question): the live display
  // holds still meanwhile. Calls come in pairs.
  virtual void RunPaused(bool paused) { (void)paused; }
  // The content of a file pair is read from here (name: the left file's
  // name) until ContentEnded.
  virtual void ContentStarted(const std::string& name) { (void)name; }
  virtual void ContentEnded() {}
};

// What the caller sets before a run.
struct FolderCompareOptions {
  std::string FolderL;
  std::string FolderR;
  std::string Include = "*";
  std::string Exclude;
  std::string FolderExclude;
  bool ListMode = false;  // compare the pairs of a folder pair list
  std::string ListFile;
  std::vector<std::string> ListParams;  // the Params memo
  bool NoCache = false;                 // "Disable read cache"
  bool Interactive = false;             // a missing right folder is asked about
  // A single pair is compared while the pre-scan still lists the left tree
  // (the batch mode: nobody looks at the pre-scan's figures before Start).
  bool CompareWhileListing = false;
  // The rows of files found on one side only carry their sizes, times and
  // attributes. Without them (a batch run that reports only the count) such
  // files are never looked up; the rows show them with none.
  bool OneSidedDetails = true;
  // The view's rows are built. A batch run that reports only the counts
  // makes none: the entries are numbered and counted all the same, so the
  // limits and the result stay those of a run with rows.
  bool KeepRows = true;
  // The process ends right after the run (the batch mode): the walk's
  // listings are not freed one by one at its end but handed to the caller
  // (TakeListings), which leaves them to the system.
  bool HandOverListings = false;
};

struct FolderCompareCounters {
  int FilesL = 0;  // files compared
  int FilesR = 0;
  int FoldersL = 0;
  int FoldersR = 0;
  int Errors = 0;      // non-recoverable file errors
  int PairErrors = 0;  // of the errors: files of a pair (the pair's log group holds them)
  int Diffs = 0;
  int RightOnly = 0;      // of the differences: files found only on the right
  int UnreadFolders = 0;  // of the differences: folders that could not be read
  // Both sizes of each pair whose two files were there to compare, once,
  // whatever was read of them (a file alone compares nothing).
  std::int64_t BytesCompared = 0;
  std::int64_t BytesRead = 0;  // bytes actually read
  // What was read so far of the pair being compared, until the pair counts.
  std::int64_t PairBytesRead = 0;
  // The bytes compared up to now, the pair being read included.
  std::int64_t BytesComparedSoFar() const { return BytesCompared + PairBytesRead; }
};

class FolderCompareRun : private IContentHost {
 public:
  FolderCompareRun(const ProgramSettings& settings, RetryPolicy& retry, LogChannels& logs,
                   IFolderCompareHost& host, IBlockReader& reader = SystemBlockReader());
  ~FolderCompareRun() override;

  // The limits of a run; tests make them small.
  int EntryLimit = 999999;   // entries numbered 0..EntryLimit - 1
  int FolderLimit = 100000;  // folder entries
  int PreScanLimit = MaxPreScanEntries;
  // Tests: the error a folder's listing fails with (0: it is listed), on
  // either side.
  std::function<int(const std::string& folder)> FolderFault;

  // The whole run as the batch mode makes it: checks, pre-scan, compare,
  // finish. False when nothing was compared (the reason went to the host).
  bool CompareFolders(const FolderCompareOptions& options);

  // The steps one by one, as the dialog makes them.
  bool StartPreScan(const FolderCompareOptions& options);
  void StopPreScan();
  void WaitForPreScan();
  // Waits for the pre-scan to end, without stopping it, and takes its figures.
  void JoinPreScan();
  // Start: checks the right folder and sets the state to running.
  bool Start();
  void Run();
  void Cancel();
  void SetPaused(bool paused) { Paused_ = paused; }
  void SkipFile() { Skip_ = true; }
  // The compare mode changed (also during the run: from the next file on; 0
  // also ends the content compare of the current file after its block).
  void SetContentLevel(int level);

  const FolderCompareCounters& Counters() const { return C_; }
  // Compare time of the run in ms, pauses and questions left out.
  std::int64_t CompareTimeMs() const { return Clock_.ElapsedMs(); }
  // The clock of the compare time; tests set a clock of their own.
  void SetTickSource(TickSource ticks) { Clock_ = CompareClock(std::move(ticks)); }
  // Time the caller spends in a window of its own is no compare time.
  void PauseClock() { Clock_.Pause(); }
  void ResumeClock() { Clock_.Resume(); }
  // The left folder of the file compared last and its right counterpart
  // (empty before the first file).
  std::string CurrentFolderL() const { return CurFolder_; }
  std::string CurrentFolderR() const;
  bool PreScanRunning() const { return Flags_.Running; }
  bool WatchingList() const { return Watcher_ != nullptr; }
  bool MaxEntryHit() const { return MaxEntryHit_; }
  // False when Start was refused for the left folder (empty, not there, or
  // its pre-scan never started).
  bool LeftFolderOK() const { return LeftFolderOK_; }
  // False when the right folder is missing (the run then either goes on
  // without it or did not start).
  bool RightFolderOK() const { return RightFolderOK_; }
  // Why a top folder of the pair (side 1 left, 2 right) could not be read
  // during the run, although it was there at the start (removed, made
  // unreadable, a listing broken off); 0 when it was read.
  int RootFolderError(int side) const { return RootError_[side]; }
  const PreScanStatus& PreScanFlags() const { return Flags_; }
  const PreScanList* PreScanItems() const { return List_.get(); }
  // With HandOverListings, after the run: the walk's list and listings
  // (null when there are none).
  std::shared_ptr<void> TakeListings() { return std::move(Listings_); }
  ProgramSettings& Settings() { return S_; }

 private:
  // Pre-scan.
  bool StartSinglePreScan();
  bool StartListPreScan();
  bool ListReadable();
  // The single pair's left folder is named and there; else the reason goes
  // to the host.
  bool LeftFolderNamedAndThere();
  // ... and its pre-scan has started, so that it can be compared.
  bool LeftFolderThere();
  PreScanOptions PreScanParams(const std::string& l, const std::string& r, bool subfolders,
                               const std::string& include, const std::string& exclude) const;

  // The run.
  void ResetRun();
  void OpenLog();
  void RunFolderPair();
  void CompareFolderPair();
  // While the list is filled: waits for item i (false: the list ended
  // before it).
  bool NextItem(std::size_t i);
  void FinishFolderCompare();
  void CheckListFolders();
  bool PathErrorRetry(int code, const std::string& folder);
  void SetMasks(const std::string& include, const std::string& exclude,
                const std::string& folderExclude);

  // One item of the pre-scan list.
  // listing: the one the walk made ahead for this header, or null.
  void HeaderItem(const PreScanItem& item, std::shared_ptr<const FolderListing> listing);
  void FileItem(const PreScanItem& item);
  // The right-only walk of a right folder; false when it cannot be listed
  // (error: why, when given). keep: where its names go (sorted), for the
  // lookups of the left files.
  // Below a right-only folder: parentFd holds its parent (-1: opened by its
  // path), name is its name there, and leftMissing says that its left
  // counterpart is not there (none is looked for).
  struct RightOnlyPlace {
    int ParentFd = -1;
    std::string_view Name;
    bool LeftMissing = false;
  };
  // shown: with keep, which of its names the walk showed (a file as
  // right-only, a folder walked as right-only).
  bool ScanFolder(const std::string& rightFolder, std::vector<DirName>* keep,
                  const RightOnlyPlace& place, int* error = nullptr,
                  std::vector<bool>* shown = nullptr);
  // The same from a listing made ahead; false when the right folder could
  // not be listed.
  bool ScanListing(const std::string& rightFolder, const FolderListing& listing);
  // The right-only files among names (sorted; Entry has Name and IsFolder),
  // looked up by stat(name, entry, err). leftListing: the left folder's
  // entries when known, else its names are read.
  // dirFd: the right folder's handle, or -1; leftMissing: its left
  // counterpart is known not to be there; shown: as ScanFolder's.
  template <typename Entry, typename Stat>
  void ScanEntries(const std::string& rightFolder, const std::vector<Entry>& names,
                   const std::vector<DirEntry>* leftListing, int dirFd, bool leftMissing,
                   Stat&& stat, std::vector<bool>* shown = nullptr);
  // Whether the right-only walk showed the entry name of rightFolder (a file
  // as right-only, a folder walked whole); a left twin gone since then needs
  // no row of its own.
  bool ShownRightOnly(const std::string& rightFolder, const std::string& name) const;
  // Ends the walk and keeps it and its list in Listings_.
  void HandOverListings();
  // A pair compared as its folder was listed, with this run's level and
  // block size, while the run goes on: its result stands for a new read.
  bool UsableAhead(const ComparedAhead* ahead, const ContentRequest& req);
  ContentResult ContentFromAhead(const ContentRequest& req, const ComparedAhead& ahead);
  // The right counterpart of a left file; false with err 2 (not there), 3
  // (its folder not there), -1 (a folder of its name) or another error (its
  // folder cannot be read). ahead (when given) receives the pair's content
  // compare made as its folder was listed, or null.
  bool LookUpRight(const std::string& rightFolder, const std::string& name,
                   const std::string& rightPath, DirEntry& right, int& err,
                   const ComparedAhead** ahead = nullptr);
  bool FolderReadable(const std::string& folder, int& err) const;
  // Lists folder's names; its handle (not valid, with err set, on failure).
  // The names of folder, a folder of the tree below root.
  UniqueFd ListNames(const std::string& root, const std::string& folder,
                     std::vector<DirName>& names, int& err) const;
  // A lookup of name in folder through its handle in dir; a folder that is
  // missing (or a link) makes it a path not found.
  static bool StatInFolder(FolderHandle& dir, const std::string& folder, const std::string& name,
                           const std::string& path, DirEntry& entry, int& err);
  // A folder of one side that is there but cannot be read: a row that
  // differs, an error and its log lines.
  void UnreadFolder(int side, const std::string& relFolder, int code, const std::string& path);
  // Tells the host of an entry of a side that could not be read, unless a
  // folder above it was told already.
  void TellUnread(int side, const std::string& path, int code, FileOperation op);
  // The same for a file that could not be opened; one gone since is no
  // entry that could not be read.
  void TellUnopened(int side, const std::string& path, int code);
  int AddFolderChain(const std::string& relFolder);
  // True when the folder entry of this level and names is the last one
  // added at its level, with none added above it since: it heads the rows
  // that follow. (Kept as a stack, so that a deep tree is not searched.)
  bool ChainListed(std::size_t level, std::string_view nameL, std::string_view nameR) const;
  // The entry name of a relative path on a side (list mode: the whole path).
  std::string SideName(int side, const std::string& rel) const;
  std::string FolderPath(int side, const std::string& name) const;
  // The two rows of a folder entry of the chain at level.
  void AddFolderRows(std::size_t level, const std::string& nameL, const std::string& nameR);
  // The time and attributes of a folder entry's folder (name as FolderPath
  // takes it); attr -1 when it cannot be looked up. The result: esFolder
  // when it is a folder on that side, else the status of its row there.
  EntryStatus FolderTimeAttr(int side, const std::string& name, std::int64_t& time,
                             int& attr) const;
  void SetNamePrefixes();
  bool EnsureChain(const std::string& relFolder);
  bool Room(int entries) const;
  void MaxEntryReached();
  void CheckLimits();
  void LogPairNames(const std::string& leftPath, const std::string& rightPath);
  void LogResult(bool differs, bool interrupted, int level, std::int64_t blockPairs,
                 const std::string& leftPath, const std::string& rightPath);
  void LogError(int code, FileOperation op, const std::string& path);
  // The row of the current entry on a side (rel: its relative path); no
  // row is made unless the run keeps them.
  void AddFileRow(int side, std::uint32_t attr, const std::string& rel, std::int64_t size,
                  std::int64_t time, const std::string& linkTarget = std::string());
  void AddMissingRow(int side, EntryStatus status, const std::string& rel);
  void MarkRow(std::uint8_t mark);
  void FlagRowDiffers();

  // IContentHost
  bool Comparing() override;
  void WaitWhilePaused() override;
  int CurrentBlockSize() override;
  bool SkipRequested() override { return Skip_; }
  void BytesRead(std::int64_t bytes) override { C_.BytesRead += bytes; }
  void StartFileProgress(std::int64_t total) override;
  void StepFileProgress(std::int64_t position) override;
  void PairProgress(std::int64_t bytesOfPair) override;
  void ResetReadRetries() override { Retry_.ResetRetries(dirRead); }
  bool RetryFileError(int code, FileOperation op, const std::string& path) override;

  void StopWatcher();
  std::int64_t TotalProgressMax() const;

  ProgramSettings S_;
  RetryPolicy& Retry_;
  LogChannels& Logs_;
  IFolderCompareHost& Host_;
  ContentCompare Content_;
  FolderCompareOptions Opt_;

  PreScanStatus Flags_;
  std::unique_ptr<PreScanList> List_;
  std::vector<FolderPair> ListPairs_;
  bool ListLoaded_ = false;                 // the last reading of the list succeeded
  std::vector<std::size_t> ListLineStart_;  // each list line's first item in the list
  std::unique_ptr<PreScanFolder> PreScan_;
  // The walk and its list at the end of a run that hands them over.
  std::shared_ptr<void> Listings_;
  std::shared_ptr<const FileMasks> Masks_;
  // The size, date and attribute filters of the pre-scan, which the
  // right-only walk applies to the entries it finds.
  PreScanFilter Filter_;
  std::int64_t PreScanBytes_ = 0;
  int PreScanFiles_ = 0;
  bool PreScanFull_ = false;  // the pre-scan stopped at its limit
  bool Streaming_ = false;    // comparing while the pre-scan fills the list

  FolderCompareCounters C_;
  // The total progress: each left file's share of the planned bytes (both
  // sizes of its pair, twice its own when it is alone), done or not.
  std::int64_t ProgressBytes_ = 0;
  CompareClock Clock_;
  std::string CurFolder_;  // left folder of the current file
  // FileItem's paths of the current pair.
  std::string ItemRelFolder_, ItemRel_, ItemLeftPath_, ItemRightFolder_, ItemRightPath_;
  std::size_t CurRootLen_ = 0;
  std::int64_t FileTotal_ = 0;
  std::unique_ptr<FileChangeWatcher> Watcher_;
  std::string WatchedList_;  // the file Watcher_ watches
  int EntryNo_ = 0;
  bool MaxEntryHit_ = false;
  bool LeftFolderOK_ = true;
  bool RightFolderOK_ = true;
  // Why the right folder is not OK: not there (3) or another error.
  int RightFolderError_ = 3;
  int RootError_[3] = {0, 0, 0};
  // The folders of each side told as unread (with their trailing "/").
  std::vector<std::string> UnreadTold_[3];
  bool Paused_ = false;
  bool Skip_ = false;
  bool ContentOn_ = false;
  bool NeedFolderChain_ = false;
  bool SubFolders_ = false;  // the current pair's right-only walk enters folders
  bool LogOpen_ = false;
  // While a pair's content is read: its error goes into the pair's own log
  // group, so that every file is one group of four lines.
  bool InPair_ = false;
  std::string PairError_;
  std::string FolderL_, FolderR_;
  std::string ListMasks_;
  FolderCycleGuard RightGuard_;
  // The right folders listed for the headers above the current item, from
  // the top down: a left file not listed there needs no lookup.
  struct RightFolderListing {
    std::string Folder;
    std::vector<DirName> Names;                    // listed here (no sizes)
    std::vector<bool> Shown;                       // of Names: shown by the right-only walk
    std::shared_ptr<const FolderListing> Listing;  // or listed ahead, with sizes
    int Error = 0;  // not listed: the folder is not there, or cannot be read
    // Where the last left file was found in Listing (a lookup aid only).
    mutable ListingCursor Cursor{};
  };
  std::vector<RightFolderListing> RightListings_;
  // A right folder that a right-only walk showed whole, with all below it,
  // because its left counterpart was gone when its parent was walked.
  std::string ShownRightFolder_;
  // The folder entries the rows are under, by level (left and right names).
  struct ChainLevel {
    std::string Left, Right;
  };
  std::vector<ChainLevel> Chain_;
  // AddFolderChain's names of both sides and the ends of their levels, kept
  // from folder to folder.
  std::string ChainNameL_, ChainNameR_;
  std::vector<std::size_t> ChainEndsL_, ChainEndsR_;
  // The kept listing of rightFolder, or null.
  const RightFolderListing* RightListing(const std::string& rightFolder) const;
  FolderHandle LeftDir_, RightDir_;  // the folders of the current pair
  std::string NamePrefixL_, NamePrefixR_;
  int PadLevelsL_ = 0, PadLevelsR_ = 0;  // the right-only walk's folders
  std::size_t RootLenL_ = 0;             // where the relative part of a left path begins
};
