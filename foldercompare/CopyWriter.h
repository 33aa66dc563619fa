// The copy ring and its writer thread. The advanced copy reads the sources on
// the GUI thread into a ring of data blocks and a ring of items (one per
// file); the writer thread takes both in ring order and writes the targets,
// so reading and writing overlap.
//
// Threads: exactly one reader (the GUI thread) and one writer. Every value
// both touch is atomic; a slot's count is stored (release) after its data and
// loaded (acquire) before them. Nobody spins: each side blocks on the ring's
// signal, which every change of a shared value notifies. The writer never
// asks the user: it posts a request code and blocks until the GUI thread has
// answered and cleared it.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/FileInfo.h"

struct CopyEntry;

inline constexpr int MaxRingSlots = 1000;

// Request codes from the writer to the GUI thread (besides Windows error
// codes and a negative value for a broken ring).
inline constexpr int rqSkipped = 999993;
inline constexpr int rqKeepPartly = 999994;
inline constexpr int rqExists = 999995;
inline constexpr int rqReadOnly = 999996;
inline constexpr int rqHidden = 999997;
inline constexpr int rqSystem = 999998;
inline constexpr int rqGiveUp = 999999;

// Operation codes the writer reports with its requests.
inline constexpr int opCreateTarget = 7;
inline constexpr int opWrite = 8;
inline constexpr int opClose = 9;
inline constexpr int opSetAttr = 10;
inline constexpr int opAttrOnly = 11;
inline constexpr int opCreateFolder = 14;
inline constexpr int opGiveUp = 16;

// The error of a failed attribute change after the copy.
inline constexpr int errSetAttr = 501;

// Slot counts besides a byte count >= 0.
inline constexpr int slotFree = -1;
inline constexpr int slotEndMarker = -2;

// RingItem.State
inline constexpr std::uint8_t risFree = 0;
inline constexpr std::uint8_t risReading = 1;
inline constexpr std::uint8_t risFailed = 2;
inline constexpr std::uint8_t risRead = 3;

// CopyState values: 0 idle or waiting for Start, 1 stopped, 2 cancel asked
// (the ring drains), 3 running.
inline constexpr std::uint8_t cstIdle = 0;
inline constexpr std::uint8_t cstStopped = 1;
inline constexpr std::uint8_t cstDraining = 2;
inline constexpr std::uint8_t cstRunning = 3;

// Replace decisions, one per question kind (exists, write protected,
// hidden, system): 0 no, 1 yes, 2 yes to all, 3 no to all, 4 cancel.
inline constexpr std::uint8_t rdNo = 0;
inline constexpr std::uint8_t rdYes = 1;
inline constexpr std::uint8_t rdYesAll = 2;
inline constexpr std::uint8_t rdNoAll = 3;
inline constexpr std::uint8_t rdCancel = 4;

// Wakes whoever waits for a change of the ring. Waiters test atomics in their
// predicate; Notify passes through the mutex, so no change is missed.
class RingSignal {
 public:
  void Notify() {
    { std::lock_guard lock(M_); }
    Cv_.notify_all();
  }
  template <class Pred>
  void Wait(Pred pred) {
    std::unique_lock lock(M_);
    Cv_.wait(lock, pred);
  }
  template <class Pred>
  bool WaitFor(Pred pred, int ms) {
    std::unique_lock lock(M_);
    return Cv_.wait_for(lock, std::chrono::milliseconds(ms), pred);
  }

 private:
  std::mutex M_;
  std::condition_variable Cv_;
};

// One file in the ring. The reader fills the plain fields before it stores
// State (release); the writer reads them after loading State (acquire).
struct RingItem {
  std::atomic<std::uint8_t> State{risFree};
  std::atomic<int> StartIndex{-1};
  std::atomic<int> EndIndex{-1};
  // Data slots the reader has filled for this item. The writer drains by
  // this count: with a full ring EndIndex equals the writer's position.
  std::atomic<int> SlotsFilled{0};
  int TargetFolderLen = 0;
  std::atomic<int> ItemError{0};
  FileInformation SourceInfo;
  // The source's permission bits: with "Copy file attributes" a new or
  // replaced target gets exactly them, so a program stays runnable and a
  // private file stays private; without, a new target gets them plus its
  // owner's write bit and a replaced target keeps its own.
  unsigned SourceMode = 0666;
  CopyEntry* CopyItem = nullptr;
  std::string TargetPath;
  std::string SourceFolder;
  // A source that is a symbolic link is copied as a link with the same
  // target text: the item carries that text and no data.
  bool SourceIsLink = false;
  std::string SourceLinkTarget;
};

struct BlockFree {
  void operator()(unsigned char* p) const { std::free(p); }
};
using RingBlock = std::unique_ptr<unsigned char[], BlockFree>;

class CopyRing {
 public:
  // n slots (brought into 1..1000) of blockSize bytes each. False when the
  // memory could not be had.
  bool Allocate(int n, int blockSize);
  // Frees the data blocks (the counters stay for the last display).
  void FreeBlocks();
  // New blocks of blockSize bytes for an empty ring; false (the old blocks
  // kept) when the memory could not be had.
  bool Reblock(int blockSize);
  int Slots() const { return N_; }
  int BlockSize() const { return B_; }

  std::array<std::atomic<int>, MaxRingSlots> SlotCount{};
  std::array<RingBlock, MaxRingSlots> SlotBuffer;
  std::array<RingItem, MaxRingSlots> ItemRing;

  std::atomic<int> FilledCount{0};
  std::atomic<int> ItemsInRing{0};
  std::atomic<int> WriterDataIndex{0};
  std::atomic<int> WriterItemIndex{0};

  // The writer's question; answered and cleared by the GUI thread.
  std::atomic<int> WriterRequest{0};
  std::atomic<int> RequestOp{0};
  // Set with an error code that is only to be recorded (no retry offered).
  std::atomic<bool> RequestRecordOnly{false};

  std::atomic<bool> WriterDone{true};
  std::atomic<bool> NewFileShown{false};
  std::atomic<bool> NewFolderShown{false};
  std::atomic<bool> DataShown{false};
  std::atomic<int> DisplayBits{0};
  // Bytes of the current file that stand at its target, and its size. Bytes
  // of a file whose partial copy is removed again leave FileBytes and
  // TotalBytes at once, so that every figure shows what arrived.
  std::atomic<std::int64_t> FileBytes{0};
  std::atomic<std::int64_t> FileSize{0};
  std::atomic<std::int64_t> TotalBytes{0};
  std::atomic<std::int64_t> SpeedBytes{0};
  std::atomic<int> WriterFiles{0};
  std::atomic<int> CopiedOk{0};
  std::atomic<int> EmptyDataWaits{0};
  std::atomic<int> EmptyItemWaits{0};
  // Bumped whenever the writer starts a file or a block: the GUI then starts
  // the write retries of the retry policy afresh.
  std::atomic<int> WriteRetryEpoch{0};
  std::atomic<RingItem*> CurrentItem{nullptr};
  // The file the writer took last, for the display: kept by value, so that
  // the last one still shows when the writer has left it.
  struct ShownFile {
    std::string TargetPath;
    int TargetFolderLen = 0;
    std::int64_t Size = 0;
  };
  void SetShownFile(const RingItem& item);
  ShownFile GetShownFile() const;
  std::atomic<bool> RingBroken{false};

  // The writer waits (between files and blocks) while Hold is set: paused,
  // or same-volume mode outside a drain.
  std::atomic<bool> Hold{true};
  std::atomic<bool> Terminated{false};

  // Answers the GUI stores for the writer.
  std::array<std::atomic<std::uint8_t>, 4> ReplaceDecision{};
  std::atomic<std::uint8_t> KeepDecision{0};  // sticky keep-partly answer

  // Set before the writer starts; read only afterwards.
  int WriteFlags = 0;  // extra open(2) flags of a target
  bool AttributesOnly = false;
  bool CopyAttr = true;  // CopyAttributes
  bool ErrorBox = true;  // ShowErrorBox
  // The roots of the target trees: below the deepest one that holds a
  // target no folder is made or entered through a symbolic link (none: not
  // known, not checked).
  std::vector<std::string> TargetRoots;

  RingSignal Signal;

  // Guards every CopyEntry::Result, which both threads write.
  std::mutex ResultMutex;

 private:
  mutable std::mutex ShownMutex_;
  ShownFile Shown_;
  int N_ = 0;
  int B_ = 0;
};

// The log's note on a file whose copy the user stopped midway: whether part
// of it had been written (and was removed again) and whether an old target
// stays as it was.
std::string CanceledFileNote(bool partWritten, bool oldTarget);

// Result text of an item, under the ring's lock.
std::string GetItemResult(CopyRing& ring, const CopyEntry& item);
void SetItemResult(CopyRing& ring, CopyEntry& item, std::string text);

// The file calls of the target side that no file system fails on demand; a
// test installs its own (nullptr restores open(2) and close(2)). A target is
// written as a temporary file beside it (OpenTarget gets that name), which
// replaces the target only once it is whole.
struct CopyFileHooks {
  int (*OpenTarget)(const char* path, int flags, unsigned mode) = nullptr;
  int (*Close)(int fd) = nullptr;
};
void SetCopyFileHooks(const CopyFileHooks* hooks);

class CopyWriter {
 public:
  CopyWriter(CopyRing& ring, std::atomic<std::uint8_t>& copyState);
  ~CopyWriter();  // terminates and joins
  CopyWriter(const CopyWriter&) = delete;
  CopyWriter& operator=(const CopyWriter&) = delete;

  void Start();
  // Asks the thread to end; it finishes or gives up its current file.
  void Terminate();
  void Join();
  bool Started() const { return Thread_.joinable(); }

 private:
  void Execute();
  void CopyOneItem(RingItem& item);
  bool MakeTargetFolder(RingItem& item);
  bool MayReplace(RingItem& item);
  int ResolveWritePath(const RingItem& item);
  void CopyLink(RingItem& item);
  bool OpenTarget(RingItem& item);
  int PrepareTarget(RingItem& item);
  int CreateTemp(RingItem& item);
  int CheckTargetAttributes(int attr);
  void FinishAttributesOnly(RingItem& item);
  void SetLinkTimes(RingItem& item);
  void DiscardTemp();
  void WriteRingData(RingItem& item);
  bool WriteBlock(const unsigned char* data, int count);
  void FinishTargetFile(RingItem& item);
  void EndFailedItem(RingItem& item);
  void GiveUp(RingItem& item, int code);
  void LogItemResult(RingItem& item, int code);
  void DrainItem(RingItem& item);
  bool ReleaseRingSlot();
  void PostWriterRequest(int code, int op, bool recordOnly = false);
  bool RetryWrite(RingItem& item, int code, int op);
  void WaitWhileHeld();
  bool Running() const;
  void ReportBrokenRing();

  CopyRing& R_;
  std::atomic<std::uint8_t>& CopyState_;
  // The writer's own state for the current file.
  int Fd_ = -1;
  int Code_ = 0;
  int Op_ = 0;
  bool WriteRetryUsed_ = false;
  bool PartialWritten_ = false;
  // The temporary file being written, and what stood under the target's
  // name before (its mode and owner go onto the new file where they stay).
  std::string Temp_;
  // Where the new content goes: the target, or for a target that is a link
  // to a file, that file (replaced beside itself).
  std::string WritePath_;
  bool ThroughLink_ = false;  // WritePath_ is the file a target link points to
  // An attribute-only copy onto a symbolic link: the link's own time is set.
  bool TargetIsLink_ = false;
  unsigned TargetLinks_ = 0;  // hard links of the replaced file
  bool HadTarget_ = false;
  unsigned TargetMode_ = 0;
  unsigned TargetUid_ = 0;
  unsigned TargetGid_ = 0;
  bool ProtectCleared_ = false;  // the user allowed replacing a write-protected target
  int BlockDone_ = 0;            // bytes of the current block already written
  int Taken_ = 0;                // data slots of the current item released so far
  std::string LastTargetFolder_;
  std::jthread Thread_;
};
