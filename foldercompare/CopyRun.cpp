/*
 * Runs a file copy as a reader on the calling thread and a CopyWriter on a thread of its own,
 * joined by a CopyRing of item slots and data slots. The list is built with ClearCopyList and
 * AddCopyItem. Run then reads each source into the ring while the writer empties it, and ends by
 * draining and stopping the writer and writing the copy log. The writer asks its questions through
 * the ring's WriterRequest, which the reader answers in ServiceWriterRequests whenever it waits.
 * CopyState, Paused_ and the ring's Hold flag steer both sides, and each change notifies the
 * ring's Signal.
 */
#include "foldercompare/CopyRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foldercompare/ContentCompare.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileInfo.h"
#include "foundation/files/LastError.h"
#include "platform/DeepPath.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

// The error code that counts as a stop: HandleCopyError never retries it, and recording it stops
// the copy.
constexpr int kRequestAborted = 1235;

std::string FolderOf(const std::string& path) {
  // "/a/b.txt" gives "/a" and "b.txt"; without a slash the folder is empty and the name is the
  // whole path.
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

WriterLevel AdaptWriterPriority(WriterLevel level, int filled, int quantum, bool sameVolume,
                                bool reallocating) {
  // A same-volume copy or a ring rebuild always gets wlNormal.
  if (sameVolume || reallocating) return wlNormal;
  if (filled <= quantum) return wlIdle;
  // Steps between levels by how full the ring is, in quanta. With quantum 4, filled 10 at normal
  // drops to low. Filled 25 at idle goes to low first, because this test comes before the next
  // one, and only a later call at low returns normal.
  if ((filled < 4 * quantum && level == wlNormal) || (filled > 2 * quantum && level == wlIdle))
    return wlLow;
  if (filled > 5 * quantum && (level == wlLow || level == wlIdle)) return wlNormal;
  return level;
}

std::string SideErrorText(int count) {
  if (count == 0) return {};  // the lamp flashes whatever text it holds
  // The sign picks the word: negative counts are read errors and positive ones write errors.
  int n = count < 0 ? -count : count;
  std::string text = std::to_string(count) + (count < 0 ? " Read\rerrors" : " Write\rerrors");
  // A count of one drops the plural's last letter, so 1 gives a text ending in "error".
  if (n == 1) text.pop_back();
  return text;
}

CopyRun::CopyRun(RetryPolicy& retry, LogChannels& logs, ICopyHost& host)
    : Retry_(retry), Logs_(logs), Host_(host) {}

// Run always ends its writer before it returns.
CopyRun::~CopyRun() = default;

void CopyRun::ClearCopyList(int sourceSide) {
  Items_.clear();
  TotalToCopy = 0;
  PresentBytes = 0;
  SourceSide_ = sourceSide;
}

void CopyRun::AddCopyItem(const std::string& sourceFolder, const std::string& sourceName,
                          const std::string& targetFolder, const std::string& targetName, int row,
                          std::int64_t sourceSize, std::int64_t targetSize) {
  CopyEntry& it = Items_.emplace_back();
  // The folder lengths mark where the name starts in each joined path.
  it.SourceFolderLen = static_cast<int>(sourceFolder.size());
  it.TargetFolderLen = static_cast<int>(targetFolder.size());
  it.Row = row;
  it.Size = sourceSize;  // until the reader looks at the source itself
  // Folder and name are joined as given, with no separator added.
  it.SourcePath = sourceFolder + sourceName;
  it.TargetPath = targetFolder + targetName;
  TotalToCopy += sourceSize;
  // Negative target sizes are left out of PresentBytes.
  if (targetSize >= 0) PresentBytes += targetSize;
}

int CopyRun::ItemsCopied() const {
  int n = 0;
  for (const CopyEntry& item : Items_)
    n += Ring_ && GetItemResult(*Ring_, item).rfind(" OK!", 0) == 0;
  return n;
}

std::int64_t CopyRun::BytesCopied() const {
  std::int64_t bytes = 0;
  for (const CopyEntry& item : Items_)
    if (Ring_ && GetItemResult(*Ring_, item).rfind(" OK!", 0) == 0) bytes += item.Size;
  return bytes;
}

bool CopyRun::WriterActive() const {
  // True only for a writer that has started and is neither held nor done.
  return Ring_ && Writer_ && Writer_->Started() && !Ring_->Hold.load() && !Ring_->WriterDone.load();
}

void CopyRun::SetState(std::uint8_t s) {
  CopyState = s;
  // The notify wakes a waiting writer so that it sees the new state.
  if (Ring_) Ring_->Signal.Notify();
}

void CopyRun::SetHold(bool hold) {
  if (!Ring_) return;
  Ring_->Hold = hold;
  Ring_->Signal.Notify();
  // The host learns whether the writer now runs.
  Host_.WriterRunning(WriterActive());
}

void CopyRun::Cancel() {
  // Clearing the pause lets a running PauseLoop end.
  Paused_ = false;
  std::uint8_t s = CopyState.load();
  // An idle run stops at once; any other state goes one value down.
  SetState(s == cstIdle ? cstStopped : static_cast<std::uint8_t>(s - 1));
}

void CopyRun::SetPaused(bool paused) {
  Paused_ = paused;
  if (Ring_) Ring_->Signal.Notify();
}

void CopyRun::ChangeBufferSize(int index) { NewBufSize_ = index; }

void CopyRun::SetSameVolume(bool on) {
  O_.SameVolume = on;
  // While no writer runs, the choice is only stored, and StartWriterOnce applies it later.
  if (CopyState == cstRunning && Writer_ && Writer_->Started()) SetHold(on);
}

bool CopyRun::PrepareRing() {
  Writer_.reset();  // it refers to the old ring
  Ring_ = std::make_unique<CopyRing>();
  if (!Ring_->Allocate(O_.BufferCount, BlockSizeAt(O_.BufSize))) return false;
  // With the write cache off, target writes use O_DSYNC.
  Ring_->WriteFlags = O_.NoWriteCache ? O_DSYNC : 0;
  Ring_->AttributesOnly = O_.AttributesOnly;
  Ring_->CopyAttr = O_.CopyAttr;
  Ring_->ErrorBox = O_.ErrorBox;
  Ring_->TargetRoots = TargetRoots;
  // Every kind of replace question starts at rdNo, and OverWrite answers the first kind with
  // yes-to-all.
  for (auto& d : Ring_->ReplaceDecision) d = rdNo;
  if (O_.OverWrite) Ring_->ReplaceDecision[0] = rdYesAll;
  Writer_ = std::make_unique<CopyWriter>(*Ring_, CopyState);
  return true;
}

void CopyRun::Run(const CopyOptions& options) {
  O_ = options;
  // Every counter and flag of an earlier run is reset, so the same list can be run again.
  ErrorCount_ = ReadErrors_ = WriteErrors_ = 0;
  DataIndex_ = ItemIndex_ = 0;
  LastWriteEpoch_ = -1;
  FirstFile_ = true;
  Reallocating_ = false;
  LogSaved_ = Completed_ = false;
  LastSourceFolder_.clear();
  NewBufSize_ = -1;
  Retry_.Reset();
  // Running is set before the ring is built, so the failure path stops it like any other run.
  SetState(cstRunning);
  if (!PrepareRing()) {
    Host_.ShowMessage(" Velloran ", "Not enough memory for the copy buffers!");
    // Nothing was copied: the log says so, so that "View last Copy Logfile"
    // shows this run rather than an older one.
    WriteLog();
    SetState(cstStopped);
    return;
  }
  for (CopyEntry& item : Items_) {
    // A cancel or stop ends the loop before the next item.
    if (!Running()) break;
    ReadRingData(item);
    // A pause asked for during an item is also served between items.
    if (Paused_) PauseLoop();
  }
  // Every queued item reaches the writer before the buffers are freed.
  DrainAndStopWriter();
  Ring_->FreeBlocks();
  // A cancel that came after the last byte was written changes nothing.
  bool allHandled = O_.AttributesOnly || Ring_->TotalBytes.load() >= TotalToCopy;
  for (const CopyEntry& item : Items_)
    if (GetItemResult(*Ring_, item) == kNotProcessed) allHandled = false;
  // Example: every byte was written and every item has a result, but the state is draining from a
  // late cancel; it goes back to running, and the run counts as complete.
  if (allHandled && (CopyState == cstStopped || CopyState == cstDraining)) CopyState = cstRunning;
  Completed_ = CopyState == cstRunning;
  WriteLog();
  SetState(cstStopped);
}

void CopyRun::DrainAndStopWriter() {
  Reallocating_ = true;
  if (Writer_->Started()) {
    // The hold is lifted so the writer can empty the ring; the wait also ends if the ring broke.
    SetHold(false);
    WaitUntil([this] { return Ring_->ItemsInRing.load() == 0 || Ring_->RingBroken.load(); });
    // A question the writer posted last is answered before it is told to end.
    ServiceWriterRequests();
  }
  Writer_->Terminate();
  // Waits for the writer's own end only when it was started.
  if (Writer_->Started()) WaitUntil([this] { return Ring_->WriterDone.load(); });
  Writer_->Join();
  Host_.WriterRunning(false);
}

template <class Pred>
void CopyRun::WaitUntil(Pred pred) {
  while (!pred()) {
    // Answering the writer inside every wait keeps a writer that waits for an answer from blocking
    // a reader that waits for the writer.
    ServiceWriterRequests();
    if (pred()) break;
    // The time slice lets the loop answer and pump the host again even without a notify.
    Ring_->Signal.WaitFor([&] { return pred() || Ring_->WriterRequest.load() != 0; },
                          Host_.WaitSliceMs());
  }
}

void CopyRun::ServiceWriterRequests() {
  int code = Ring_->WriterRequest.load(std::memory_order_acquire);
  if (code != 0) {
    AnswerRequest(code);
    // Cleared only after the answer is in the ring, with release order, so the writer can read the
    // answer once it sees 0.
    Ring_->WriterRequest.store(0, std::memory_order_release);
    Ring_->Signal.Notify();
  }
  Host_.Pump();
  // A pause asked for while waiting is entered here.
  if (Paused_ && Running()) PauseLoop();
}

void CopyRun::MarkWriterItemFailed() {
  RingItem* item = Ring_->CurrentItem.load();
  std::uint8_t reading = risReading;
  // Only an item still reading turns failed; one already read or failed keeps its state.
  if (item) item->State.compare_exchange_strong(reading, risFailed);
}

void CopyRun::AnswerRequest(int code) {
  // A negative code reports a lost synchronisation: the ring's indices go into the message, and
  // the copy stops.
  if (code < 0) {
    RingItem* item = Ring_->CurrentItem.load();
    Host_.ShowMessage(" Velloran ",
                      "Thread synchronisation failed!     Copy stopps now!\rErrordata: " +
                          std::to_string(item ? item->StartIndex.load() : -1) + "," +
                          std::to_string(Ring_->WriterDataIndex.load()) + "," +
                          std::to_string(-code - 1) + "," +
                          std::to_string(Ring_->WriterItemIndex.load()) + "," +
                          std::to_string(Ring_->WriterFiles.load()) +
                          "\rPlease report the above Errordata together with your\r"
                          "description of the copy to the program's maker.\r\r"
                          "Thank you for your support to make this program work correctly!");
    SetState(cstStopped);
    return;
  }
  if (code == rqSkipped || code == rqGiveUp) return MarkWriterItemFailed();
  if (code == rqKeepPartly) return AnswerKeepPartly();
  // The replace questions, one kind per code from rqExists on.
  if (code >= rqExists && code <= rqSystem) return AnswerReplace(code);
  RingItem* item = Ring_->CurrentItem.load();
  if (!item) return;
  const int op = Ring_->RequestOp.load();
  // An item whose ItemError is already set has been recorded before and is not recorded again.
  if (Ring_->RequestRecordOnly.load() || !Running()) {
    // A failure the writer cannot retry, or one during the drain after a
    // cancel: recorded all the same, never lost.
    if (item->ItemError.load() == 0) RecordCopyError(code, op, *item->CopyItem);
    MarkWriterItemFailed();
    return;
  }
  int epoch = Ring_->WriteRetryEpoch.load();
  // A new epoch from the writer means a new write operation, so its retries count from 0.
  if (epoch != LastWriteEpoch_) {
    Retry_.ResetRetries(dirWrite);
    LastWriteEpoch_ = epoch;
  }
  HandleCopyError(code, op, *item->CopyItem);
}

void CopyRun::AnswerKeepPartly() {
  RingItem* item = Ring_->CurrentItem.load();
  int err = item ? item->ItemError.load() : 0;
  // A read error names the file that could not be read.
  const bool readError = err != 0 && Ring_->RequestOp.load() < 7;
  std::string file = !item       ? std::string()
                     : readError ? item->CopyItem->SourcePath
                                 : item->TargetPath;
  // A stop by the user ended the write: the question names that operation.
  std::string text = err ? FileErrorText(-err, static_cast<FileOperation>(Ring_->RequestOp.load()))
                         : FileErrorText(-1235, ffoWrite);
  ErrorDecision d = Retry_.ShowError(file, text, Running(), dirWrite, qkKeepPartly);
  // The writer reads the decision from the ring.
  Ring_->KeepDecision = d;
  // Cancel-all drains the ring rather than stopping at once.
  if (d == edCancelAll) SetState(cstDraining);
}

void CopyRun::AnswerReplace(int code) {
  RingItem* item = Ring_->CurrentItem.load();
  if (!item) return;
  // kind indexes ReplaceDecision, one entry per kind of question.
  int kind = code - rqExists;
  std::uint8_t d = Host_.AskReplace(kind, FolderOf(item->TargetPath), item->SourceFolder,
                                    NameOf(item->TargetPath));
  // Any answer above rdCancel counts as cancel.
  if (d > rdCancel) d = rdCancel;
  if (d == rdCancel) {
    // Cancel answers every kind, so any later question from the writer ends the same way.
    for (auto& r : Ring_->ReplaceDecision) r = rdCancel;
    SetState(cstStopped);
  } else {
    // Any other answer is kept for this kind alone.
    Ring_->ReplaceDecision[kind] = d;
  }
}

// Returns false to try again, and true once the error is given up and recorded. Ops of 7 and up
// are writes; lower ones are reads.
bool CopyRun::HandleCopyError(int code, int op, CopyEntry& item) {
  const int dir = op >= 7 ? dirWrite : dirRead;
  std::string file = item.TargetPath;
  if (dir == dirRead) file = item.SourcePath;
  // No retry after a sticky no-to-all, for the stop code, or once the direction's retries are used
  // up.
  if (Retry_.StickyRetryDecision != edNoAll && code != kRequestAborted &&
      !Retry_.RetriesExhausted(dir)) {
    // With the error box and no yes-to-all, the user decides; a no or a cancel-all falls through
    // to the record.
    if (Retry_.StickyRetryDecision != edYesAll && O_.ErrorBox) {
      ErrorDecision d = Retry_.ShowError(file, FileErrorText(-code, static_cast<FileOperation>(op)),
                                         Running(), dir, qkRetry);
      if (d == edYes || d == edYesAll) {
        Retry_.IncRetries(dir);
        return false;
      }
      if (d == edCancelAll) SetState(cstDraining);
    } else {
      // Otherwise the retry is automatic, after a random delay.
      Retry_.RandomRetryDelay();
      Retry_.IncRetries(dir);
      return false;
    }
  }
  RecordCopyError(code, op, item);
  return true;
}

void CopyRun::RecordCopyError(int code, int op, CopyEntry& item) {
  const int dir = op >= 7 ? dirWrite : dirRead;
  // The stop code stops the copy as well as being recorded.
  if (code == kRequestAborted) SetState(cstStopped);
  // The result text carries its colour codes for the log and the retry count reached.
  SetItemResult(*Ring_, item,
                "\\cf2  ERROR: [" + FileErrorText(-code, static_cast<FileOperation>(op)) +
                    "]\\cf1  (Retrycount: " + std::to_string(Retry_.GetRetries(dir)) + ")");
  ++ErrorCount_;
  if (dir == dirRead) {
    // Read errors are counted downward, so SideErrorText shows them as read errors.
    --ReadErrors_;
  } else {
    ++WriteErrors_;
    RingItem* w = Ring_->CurrentItem.load();
    if (w) {
      // A write error marks the writer's current item, so AnswerRequest does not record it again.
      w->ItemError = code;
      MarkWriterItemFailed();
    }
  }
  Retry_.ExhaustRetries(dir);
}

void CopyRun::PauseLoop() {
  // The writer is held for the whole pause.
  Host_.PauseChanged(true);
  SetHold(true);
  const auto over = [this] { return !Paused_ || !Running(); };
  // The writer is held: only the user ends the pause.
  while (!over()) {
    // When SleepWhilePaused returns true, the condition is checked again at once; otherwise the
    // host is pumped and the signal is waited on for one slice.
    if (Host_.SleepWhilePaused(over)) continue;
    Host_.Pump();
    Ring_->Signal.WaitFor(over, Host_.WaitSliceMs());
  }
  // In same-volume mode, a running copy keeps the writer held, as it was before the pause.
  if (!(O_.SameVolume && Running())) SetHold(false);
  Host_.PauseChanged(false);
}

// In same-volume mode the writer is held while the reader fills the ring;
// it runs only to drain the ring when the reader has to wait for it.
void CopyRun::WaitWriterIdle() {
  if (!O_.SameVolume || !Running()) return;
  SetHold(false);
  WaitUntil([this] { return Ring_->FilledCount.load() == 0 || !Running(); });
  // The hold comes back only if the run goes on in same-volume mode.
  if (Running() && O_.SameVolume) SetHold(true);
}

bool CopyRun::WaitFreeItemSlot() {
  // The item slot at ItemIndex_ is free once the writer has finished the item it held.
  RingItem& slot = Ring_->ItemRing[ItemIndex_];
  auto ready = [&] { return slot.State.load() == risFree || !Running(); };
  while (!ready()) {
    // Each pass first lets the writer drain in same-volume mode, then lifts the hold for the wait
    // and holds the writer again afterwards.
    WaitWriterIdle();
    if (O_.SameVolume && Running() && !ready()) SetHold(false);
    WaitUntil(ready);
    if (O_.SameVolume && Running()) SetHold(true);
  }
  return Running();
}

bool CopyRun::WaitFreeDataSlot(RingItem& slot) {
  std::atomic<int>& count = Ring_->SlotCount[DataIndex_];
  // The item must still be reading: a writer that marked it failed ends the reading of its data.
  auto go = [&] { return slot.State.load() == risReading && Running(); };
  if (count.load() != slotFree && go()) {
    WaitWriterIdle();
    WaitUntil([&] { return count.load() == slotFree || !go(); });
  }
  // True only with the slot free and the item still wanted.
  return count.load() == slotFree && go();
}

int CopyRun::OpenSource(CopyEntry& item) {
  // Read retries start from 0 for each source.
  Retry_.ResetRetries(dirRead);
  for (;;) {
    int fd = OpenDeep(item.SourcePath, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
      return fd;
    }
    // A retry opens again; a give-up returns -1 with the error recorded.
    if (HandleCopyError(MapErrnoForPath(errno, item.SourcePath), ffoOpenRead, item)) return -1;
  }
}

void CopyRun::ReadRingData(CopyEntry& item) {
  ReaderItem_ = &item;
  std::string folder = FolderOf(item.SourcePath);
  // The host is told the item and whether its folder differs from the last one.
  Host_.ReadingItem(item, folder != LastSourceFolder_);
  LastSourceFolder_ = folder;
  struct stat own {};
  // A symbolic link is queued as a link, without being opened or followed.
  if (StatAtDeep(AT_FDCWD, item.SourcePath, own, AT_SYMLINK_NOFOLLOW) && S_ISLNK(own.st_mode))
    return QueueLinkItem(item, folder);
  int fd = OpenSource(item);
  if (fd < 0) return;
  // The writer starts with the first source that opened.
  StartWriterOnce();
  if (!WaitFreeItemSlot()) {
    ::close(fd);
    // A run that stopped during the wait closes the source and moves on.
    return;
  }
  ffGetFileInfo(item.SourcePath);
  FileInformation info = ffFileInformation;
  if (ffLastError != 0) {
    RecordCopyError(ffLastError, ffoGetFileAttr, item);
    ::close(fd);
    return;
  }
  // With CopyAttr, the attributes are copied without the archive bit; without it, none are copied.
  info.FileAttributes = O_.CopyAttr ? (info.FileAttributes & ~ffAttrArchive) : 0;
  // Empty files are skipped unless ZeroBytes or AttributesOnly is set, and the note is added to
  // the item's result text.
  if (info.FileSize == 0 && !O_.ZeroBytes && !O_.AttributesOnly) {
    SetItemResult(
        *Ring_, item,
        "\\cf3 " + GetItemResult(*Ring_, item) + "[ Copying of empty files disabled ]\\cf1");
    ::close(fd);
    return;
  }
  // From here on, the item's size is the source's real size, which BytesCopied uses.
  item.Size = info.FileSize;
  RingItem& slot = Ring_->ItemRing[ItemIndex_];
  // Counted before the slot is published, so the drain's wait for ItemsInRing 0 covers it.
  Ring_->ItemsInRing.fetch_add(1);
  slot.SourceInfo = info;
  struct stat st {};
  // Only the permission bits are kept, and 0666 is used when fstat fails.
  slot.SourceMode = ::fstat(fd, &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0666u;
  slot.CopyItem = &item;
  slot.TargetPath = item.TargetPath;
  slot.SourceFolder = folder;
  slot.TargetFolderLen = item.TargetFolderLen;
  slot.SourceIsLink = false;
  slot.SourceLinkTarget.clear();
  slot.ItemError = 0;
  slot.StartIndex = DataIndex_;
  slot.EndIndex = DataIndex_;
  slot.SlotsFilled = 0;
  // The release store publishes every slot field written above; an attributes-only item goes
  // straight to read, with no data blocks.
  slot.State.store(O_.AttributesOnly ? risRead : risReading, std::memory_order_release);
  Ring_->Signal.Notify();
  if (!O_.AttributesOnly) {
    std::int64_t offset = 0;
    bool more = true;
    while (more && WaitFreeDataSlot(slot)) {
      more = ReadBlock(fd, slot, item, offset);
      ServiceWriterRequests();
      // A new buffer size asked for during the copy is applied between blocks.
      if (NewBufSize_ >= 0) ReallocateRing();
    }
    std::uint8_t reading = risReading;
    // Marks the item read only if it is still reading, so a failure set by the writer stays.
    slot.State.compare_exchange_strong(reading, risRead, std::memory_order_acq_rel);
    Ring_->Signal.Notify();
  }
  ItemIndex_ = (ItemIndex_ + 1) % Ring_->Slots();
  // A failed close goes through the item's error handling.
  if (::close(fd) != 0) HandleCopyError(MapErrno(errno), ffoCloseRead, item);
  Host_.Pump();
}

void CopyRun::StartWriterOnce() {
  // Only the first call starts the writer and sets the hold to the same-volume choice.
  if (!FirstFile_) return;
  FirstFile_ = false;
  Writer_->Start();
  SetHold(O_.SameVolume);
}

void CopyRun::QueueLinkItem(CopyEntry& item, const std::string& folder) {
  std::string target;
  // The link's target is read without following the link.
  if (!ReadLinkAtDeep(AT_FDCWD, item.SourcePath, target)) {
    RecordCopyError(MapErrnoForPath(errno, item.SourcePath), ffoOpenRead, item);
    return;
  }
  struct stat st {};
  if (!StatAtDeep(AT_FDCWD, item.SourcePath, st, AT_SYMLINK_NOFOLLOW)) {
    RecordCopyError(MapErrnoForPath(errno, item.SourcePath), ffoGetFileAttr, item);
    return;
  }
  StartWriterOnce();
  if (!WaitFreeItemSlot()) return;
  FileInformation info;
  // The link's own times come from the lstat above, not its target's.
  info.LastWriteTime = UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  info.LastAccessTime = UnixTimeToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  // The bytes the list counted for it, so that the copy's total comes out.
  info.FileSize = item.Size;
  RingItem& slot = Ring_->ItemRing[ItemIndex_];
  Ring_->ItemsInRing.fetch_add(1);
  slot.SourceInfo = info;
  // A link gets mode 0777 and no data blocks; its state goes straight to read.
  slot.SourceMode = 0777;
  slot.CopyItem = &item;
  slot.TargetPath = item.TargetPath;
  slot.SourceFolder = folder;
  slot.TargetFolderLen = item.TargetFolderLen;
  slot.SourceIsLink = true;
  slot.SourceLinkTarget = std::move(target);
  slot.ItemError = 0;
  slot.StartIndex = DataIndex_;
  slot.EndIndex = DataIndex_;
  slot.SlotsFilled = 0;
  slot.State.store(risRead, std::memory_order_release);
  Ring_->Signal.Notify();
  ItemIndex_ = (ItemIndex_ + 1) % Ring_->Slots();
  Host_.Pump();
}

// One block into the slot at the reader's position. A read error that is
// given up, or a file that ends before its size, leaves the end marker so
// that the writer never counts the file as whole. False when the item ends.
bool CopyRun::ReadBlock(int fd, RingItem& slot, CopyEntry& item, std::int64_t& offset) {
  const int B = Ring_->BlockSize();
  // Counted before the slot is filled, so a wait for FilledCount 0 also waits for this block.
  Ring_->FilledCount.fetch_add(1);
  Retry_.ResetRetries(dirRead);
  int err = 0;
  ssize_t n;
  for (;;) {
    // A failed read is retried as HandleCopyError decides; a give-up leaves n negative.
    n = ffPReadFull(fd, Ring_->SlotBuffer[DataIndex_].get(), static_cast<std::size_t>(B),
                    static_cast<off_t>(offset));
    if (n >= 0) break;
    err = MapErrno(errno);
    if (HandleCopyError(err, ffoRead, item)) break;
  }
  // A short read before the source's size is an early end of file and is recorded as an error.
  if (n >= 0 && n < B && offset + n < slot.SourceInfo.FileSize) {
    err = winerr::kHandleEof;
    RecordCopyError(err, ffoRead, item);
    n = -1;
  }
  // The end marker, stored on any failure, tells the writer that the file is not whole.
  int count = slotEndMarker;
  if (n >= 0) {
    count = static_cast<int>(n);
    offset += n;
    // With the read cache off, the pages just read are dropped.
    if (O_.NoReadCache) ::posix_fadvise(fd, offset - n, n, POSIX_FADV_DONTNEED);
  } else {
    slot.ItemError = err;
  }
  // The count is published first with release order, so the writer sees the block's bytes before
  // its count.
  Ring_->SlotCount[DataIndex_].store(count, std::memory_order_release);
  DataIndex_ = (DataIndex_ + 1) % Ring_->Slots();
  slot.EndIndex.store(DataIndex_, std::memory_order_release);
  slot.SlotsFilled.fetch_add(1, std::memory_order_release);
  Ring_->Signal.Notify();
  // Only a full block means more may follow. With 65536-byte blocks, a 100000-byte file reads
  // 65536 and then 34464, which ends the item. A file of exactly 65536 bytes reads a full block,
  // then 0 bytes, which ends it.
  return count == B;
}

// Rebuilds the ring with the new block size once the writer has written
// every filled block; the file goes on at the next block.
void CopyRun::ReallocateRing() {
  // Takes the pending index and clears the request in one step.
  int index = NewBufSize_.exchange(-1);
  if (BlockSizeAt(index) == Ring_->BlockSize()) return;
  bool held = Ring_->Hold.load();
  // The hold is lifted so the writer can empty every filled block.
  SetHold(false);
  Reallocating_ = true;
  WaitUntil([this] { return Ring_->FilledCount.load() == 0 || !Running(); });
  // Rebuilt only when the ring drained; a stop that ended the wait leaves the old blocks in place.
  if (Ring_->FilledCount.load() == 0) Ring_->Reblock(BlockSizeAt(index));
  Reallocating_ = false;
  // The earlier hold comes back only if the run goes on.
  SetHold(held && Running());
}

std::string CanceledRunText(int copied, int total) {
  // 3 of 5 gives "3 of 5 files copied, 2 not copied."
  return std::to_string(copied) + " of " + std::to_string(total) + " files copied, " +
         std::to_string(total - copied) + " not copied.";
}

void CopyRun::WriteLog() {
  constexpr int ch = LogChannels::CopyLog;
  const int ok = Ring_->CopiedOk.load();
  // Without the log of every file, a run still leaves its log when anything
  // but a whole copy happened (an error, a skip, a cancel): "View last Copy
  // Logfile" then shows this run, not an older one.
  const bool any = O_.GenLog || ErrorCount_ > 0 || !Completed_ || ok < ItemCount();
  if (any) {
    Logs_.SetLogFont(ch, O_.LogFontSize, O_.LogFontName);
    Logs_.AddLogColor(ch, 0);
    Logs_.AddLogColor(ch, 255);
    Logs_.AddLogColor(ch, 128);
    Logs_.OpenLog(ch, ItemCount(), ok, ErrorCount_);
  }
  for (CopyEntry& item : Items_) {
    std::string result = GetItemResult(*Ring_, item);
    bool good = result.rfind(" OK!", 0) == 0;
    // Each good item updates its row on the host, whether or not it is logged.
    if (good) Host_.UpdateAfterCopy(item.Row, SourceSide_, !O_.AttributesOnly);
    // Without the log of every file, only the items that went wrong are written.
    if (!any || (!O_.GenLog && good)) continue;
    // Non-ASCII text is escaped for the RTF log.
    std::string line = " =>  COPY-RESULT:" + RtfEscapeNonAscii(result);
    // Failed results are set in bold.
    if (!good) line = "\\b " + line + "\\b0";
    Logs_.AddLogLine(ch, "Copy " + item.SourcePath, true);
    Logs_.AddLogLine(ch, "to   " + item.TargetPath, true);
    Logs_.AddLogLine(ch, line, false);
    Logs_.AddLogLine(ch, "", false);
  }
  if (any && !Completed_) {
    // The run itself, as one more group of four lines.
    Logs_.AddLogLine(ch, "\\cf2\\b Copy canceled!\\b0\\cf1", false);
    Logs_.AddLogLine(ch, CanceledRunText(ok, ItemCount()), false);
    Logs_.AddLogLine(ch, "", false);
    Logs_.AddLogLine(ch, "", false);
  }
  // LogSaved_ is true when SaveLog returns 0.
  if (any) LogSaved_ = Logs_.SaveLog(ch) == 0;
  Host_.UpdateAfterCopy(-1, SourceSide_, !O_.AttributesOnly);
}
