// The pre-scan: a thread that lists the left folder tree, with every filter
// of the folder compare applied, into a pre-scan list, and counts its files,
// folders and bytes for the dialog while the user still edits the options.
// The compare then walks that list instead of the left disk.
//
// Every folder entered gets a folder-pair header, also one without a file
// that passes the filters, so the compare looks for right-only files below
// every left folder, also below one gone since its parent was listed. A
// folder that is there but cannot be read gets a header too, with the error
// code in its Attr, so that the compare reports it instead of passing its
// contents over.
//
// Threads: the thread reads only its own snapshot of the settings and masks
// and writes the list and the shared counters; the owner reads the list after
// Join(), or, while the walk runs, only the items the list has published. A
// stop asked for at any time after Start(), even before the thread runs, ends
// the walk at its next entry. A walk that lists ahead lets the owner's thread
// read folders for it meanwhile (HelpStep); the walk alone decides what the
// list holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foldercompare/DirWalk.h"
#include "foldercompare/ListingShare.h"
#include "foldercompare/TwinContent.h"
#include "foundation/files/NameMasks.h"
#include "foundation/files/PreScanList.h"
#include "foundation/settings/Settings.h"
#include "platform/DeepPath.h"

// The flags and counters the dialog and the thread share. Running turns
// false (with a notification, for atomic waits) when the walk has ended.
struct PreScanStatus {
  std::atomic<bool> Running{false};
  std::atomic<bool> Done{false};
  std::atomic<bool> StopRequested{false};
  std::atomic<bool> SlowDown{false};
  // The walk ran out of memory: the list ends early and must not be taken
  // for the whole tree.
  std::atomic<bool> OutOfMemory{false};
  std::atomic<int> FileCount{0};
  std::atomic<int> FolderCount{0};
  std::atomic<std::int64_t> ByteCount{0};

  void ResetCounters() {
    FileCount = 0;
    FolderCount = 0;
    ByteCount = 0;
  }
};

// Files plus folders after which a walk stops (the list's capacity).
inline constexpr int MaxPreScanEntries = 1099998;

struct PreScanOptions {
  std::string FolderL;  // "/" appended when missing
  std::string FolderR;
  bool WithSubfolders = true;
  // A folder pair list line: the headers carry the masks text.
  bool ListMode = false;
  std::string MasksText;  // include + " - " + exclude + " - " + folder masks
  std::shared_ptr<const FileMasks> Masks;
  std::shared_ptr<const ProgramSettings> Settings;
  int EntryLimit = MaxPreScanEntries;
  // Each header also carries its left folder's names and its right
  // folder's entries, for a compare that runs alongside the walk.
  bool ListAhead = false;
  // With ListAhead: false lists files by their names alone where no filter
  // needs their attributes, sizes or times (the compare looks up those it
  // needs); the byte count then leaves them out.
  bool FileDetails = true;
  // With ListAhead: entries read ahead for the walk and not taken yet, at
  // most (a bound on the memory they hold; past it the other thread waits).
  std::size_t ReadAheadLimit = 65536;
  // With ListAhead: the content level (0: none) at which the files named on
  // both sides are compared as their folders are listed, and whether the
  // reads bypass the cache; the block size is the settings'.
  int CompareAheadLevel = 0;
  bool CompareAheadNoCache = false;
  // With ListAhead: false leaves the list's items and the folders read ahead
  // to the owner at the walk's end (the process ends soon: nothing is freed
  // one by one).
  bool FreeAtEnd = true;
  // Tests: the error a folder's listing fails with (0: it is listed).
  std::function<int(const std::string& folder)> FolderFault;
  // Called in the walk's thread once Running has turned false.
  std::function<void()> OnEnd;
};

// The filter values a pre-scan derives from the settings.
struct PreScanFilter {
  std::uint32_t FileAttrMask = 0, FileAttrValue = 0;
  std::uint32_t FolderAttrMask = 0, FolderAttrValue = 0;
  bool Smaller = false, Larger = false, Older = false, Newer = false;
  std::int64_t SmallerBytes = 0, LargerBytes = 0;
  std::int64_t OlderTime = 0, NewerTime = 0;

  static PreScanFilter FromSettings(const ProgramSettings& s);
  bool TakesFile(std::uint32_t attr, std::int64_t size, std::int64_t time) const;
  // True when TakesFile looks at more than the kind of entry.
  bool NeedsFileDetails() const;
  bool EntersFolder(std::uint32_t attr) const;
  // True when EntersFolder looks at more than the kind of entry.
  bool NeedsFolderDetails() const;
};

// One tri-state attribute filter: 1 the bit must be clear, 2 it must be set.
void AddAttrFilter(std::uint32_t bit, int triState, std::uint32_t& mask, std::uint32_t& value);

class PreScanFolder {
 public:
  // cmpState: the run state; the walk ends when it becomes 0 (idle) or 1
  // (canceled).
  PreScanFolder(PreScanOptions params, PreScanList& list, PreScanStatus& flags,
                const std::atomic<std::uint8_t>& cmpState);
  ~PreScanFolder();  // stops and joins
  PreScanFolder(const PreScanFolder&) = delete;
  PreScanFolder& operator=(const PreScanFolder&) = delete;

  // Sets Running and starts the thread.
  void Start();
  void Join();
  // The walk's time in milliseconds (after Join).
  std::int64_t ElapsedMs() const { return ElapsedMs_.load(); }

  // With ListAhead, on the owner's thread while it waits for the list: reads
  // one folder that the walk has not reached, beginning at the far end of the
  // tree, and leaves the reading for the walk. False when there is nothing
  // to read now (the walk has not begun, is through, or is stopping).
  bool HelpStep();

 private:
  void Execute();
  // Where a folder of the walk is found: below the top folder, its entry in
  // its parent's listing and the handles of the parent and of the parent's
  // right counterpart (-1: not held; the folder is then opened by its path
  // inside the tree).
  struct FolderPlace {
    const DirEntry* Entry = nullptr;  // null: the top folder
    int ParentFd = -1;
    int RightParentFd = -1;
    bool RightGone = false;  // with ListAhead: the parent's right counterpart is not there
    std::size_t Depth = 0;
    ShareNode* Node = nullptr;  // with ListAhead: the folder's node
  };
  void ScanTree(const std::string& folder, const FolderPlace& place);
  // A folder read: its listing and, for the folders below, its handles (and
  // its right counterpart's; not valid when not held).
  struct FolderRead : FolderReading {
    UniqueFd Fd, RightFd;
  };
  // Reads the folder at place (either thread may read).
  // twins: compares the pairs of a folder listed on both sides (null: none).
  void ReadFolder(const std::string& folder, const FolderPlace& place, FolderRead& r,
                  TwinContentCompare* twins) const;
  // A folder whose identity was listed and no longer matches its handle's
  // was replaced since its parent was listed.
  static bool Replaced(const DirEntry* listed, dev_t dev, ino_t ino);
  // Whether the walk enters the folder e of a listing.
  bool Enters(const DirEntry& e) const;
  // The handle of the folder at place for listing; -1 with err set.
  int OpenLeft(const std::string& folder, const FolderPlace& place, int& err) const;
  // The handle of the right counterpart of the left folder folder, looked for
  // inside the right tree only: by its name in the handle of its parent
  // where that is held (rightParentFd >= 0), else by its path; -1 with err
  // set.
  int OpenRight(const std::string& folder, const std::string& name, int rightParentFd,
                int& err) const;
  // takeName: e's name may move into the list (e is not read again).
  bool TakeFile(const SharedPath& folder, DirEntry& e, bool takeName, bool& pending);
  bool AddHeader(const std::string& folder, int listError = 0);
  // The listing a header carries with ListAhead, without its left entries
  // (leftFd: the left folder's handle, which listed left, or -1; the files
  // named on both sides are looked up in left). rightFd receives the right
  // folder's handle for the folders below.
  std::shared_ptr<FolderListing> ListBothSides(const std::string& folder, int leftFd,
                                               std::vector<DirEntry>& left,
                                               const FolderPlace& place, UniqueFd& rightFd,
                                               TwinContentCompare* twins) const;
  // Whether the listings look up every file (see PreScanOptions::FileDetails).
  bool FileDetails() const;
  // The walk's thread: a stop asked for, or the entry limit passed.
  bool MustStop() const;
  // Either thread: a stop asked for (the limit not looked at).
  bool StopAsked() const;
  // Adds what the walk counted since the last call to the shared counters.
  void ShowCounts();
  void Pace() const;
  // With ListAhead, at the walk's end: frees the items the compare is
  // through with and the folders read ahead.
  void ReleaseShared();

  // Levels of folders whose handles the walk holds while it walks below
  // them (two a level: the left folder and its right counterpart).
  static constexpr std::size_t kHeldLevels = 64;

  PreScanOptions P_;
  PreScanList& List_;
  PreScanStatus& Flags_;
  const std::atomic<std::uint8_t>& CmpState_;
  PreScanFilter Filter_;
  std::size_t RootLen_ = 0;
  FolderCycleGuard Guard_;
  // The walk's own counts (its thread alone). They reach the shared flags a
  // batch at a time, so that a thread that reads the flags does not take
  // their cache line from the walk at every file.
  struct Counts {
    int Files = 0, Folders = 0;
    std::int64_t Bytes = 0;
  };
  Counts Counted_, Shown_;  // all so far; the part added to the flags
  int EntriesBefore_ = 0;   // files and folders in the flags before this walk
  std::atomic<std::int64_t> ElapsedMs_{0};
  // With ListAhead: the folders read by the helper.
  std::unique_ptr<ListingShare> Share_;
  // With CompareAheadLevel: the walk's and the helper's content compares.
  std::unique_ptr<TwinContentCompare> WalkTwins_, HelpTwins_;
  // The helper's own walk (the owner's thread, under HelpM_): the folders
  // it is in, each with the folders below still to read (those before
  // Next), read from the last.
  struct HelpLevel {
    std::string Folder;
    ShareKids* Kids = nullptr;
    std::size_t Next = 0;
    UniqueFd Fd, RightFd;
    bool RightGone = false;
    bool Guarded = false;  // its identity is in HelpGuard_
    std::size_t Depth = 0;
  };
  // Held by the helper for each step; the walk at its end takes it to free
  // what the helper used.
  std::mutex HelpM_;
  bool HelpBegun_ = false;
  std::vector<HelpLevel> Help_;
  FolderCycleGuard HelpGuard_;
  bool BeginHelp();
  // The handles of a folder the walk read, for reading the folders below.
  void EnterWalkFolder(const HelpLevel& parent, const std::string& folder, const std::string& name,
                       ShareKids& kids);
  std::jthread Thread_;
};
