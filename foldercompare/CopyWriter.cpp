#include "foldercompare/CopyWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "foldercompare/CopyRun.h"
#include "foldercompare/DirWalk.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"
#include "foundation/files/NetPath.h"
#include "foundation/text/NumFormat.h"
#include "platform/DeepPath.h"
#include "platform/ReplaceFile.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

int SystemOpen(const char* path, int flags, unsigned mode) {
  return OpenDeep(path, flags, static_cast<mode_t>(mode));
}
int SystemClose(int fd) { return ::close(fd); }

std::atomic<int (*)(const char*, int, unsigned)> g_open{&SystemOpen};
std::atomic<int (*)(int)> g_close{&SystemClose};

int TargetOpen(const std::string& path, int flags, const RingItem& item) {
  return g_open.load()(path.c_str(), flags | O_CLOEXEC, (item.SourceMode & 0777) | S_IWUSR);
}
int TargetClose(int fd) { return g_close.load()(fd); }

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

timespec ToTimespec(FileTimeStamp t) {
  std::int64_t units = t - ffEpochDelta * 10000000;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(units / 10000000);
  ts.tv_nsec = static_cast<long>((units % 10000000) * 100);
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000;
    --ts.tv_sec;
  }
  return ts;
}

// True when path is the source itself (one folder reached on both sides, a
// link or a hard link): opening it for writing would truncate the source
// while it is being read. Linux has no share modes that would refuse it.
bool IsSourceFile(const std::string& path, const FileInformation& source) {
  ffGetFileInfo(path);
  return ffLastError == 0 && ffFileInformation.FileIndex == source.FileIndex &&
         ffFileInformation.VolumeSerialNumber == source.VolumeSerialNumber;
}

}  // namespace

void SetCopyFileHooks(const CopyFileHooks* hooks) {
  g_open = hooks && hooks->OpenTarget ? hooks->OpenTarget : &SystemOpen;
  g_close = hooks && hooks->Close ? hooks->Close : &SystemClose;
}

bool CopyRing::Allocate(int n, int blockSize) {
  FreeBlocks();
  N_ = n < 1 ? 1 : (n > MaxRingSlots ? MaxRingSlots : n);
  B_ = blockSize;
  for (int i = 0; i < N_; ++i) {
    void* p = std::aligned_alloc(4096, static_cast<std::size_t>(B_));
    if (!p) {
      FreeBlocks();
      return false;
    }
    SlotBuffer[i].reset(static_cast<unsigned char*>(p));
    SlotCount[i].store(slotFree, std::memory_order_relaxed);
  }
  return true;
}

void CopyRing::SetShownFile(const RingItem& item) {
  std::lock_guard lock(ShownMutex_);
  Shown_ = {item.TargetPath, item.TargetFolderLen, item.SourceInfo.FileSize};
}

CopyRing::ShownFile CopyRing::GetShownFile() const {
  std::lock_guard lock(ShownMutex_);
  return Shown_;
}

bool CopyRing::Reblock(int blockSize) {
  std::array<RingBlock, MaxRingSlots> fresh;
  for (int i = 0; i < N_; ++i) {
    fresh[i].reset(
        static_cast<unsigned char*>(std::aligned_alloc(4096, static_cast<std::size_t>(blockSize))));
    if (!fresh[i]) return false;
  }
  for (int i = 0; i < N_; ++i) SlotBuffer[i] = std::move(fresh[i]);
  B_ = blockSize;
  return true;
}

void CopyRing::FreeBlocks() {
  for (auto& b : SlotBuffer) b.reset();
}

std::string CanceledFileNote(bool partWritten, bool oldTarget) {
  std::string note = "\\cf3 [ Canceled by user";
  if (partWritten) note += "; the partly copied file was removed";
  if (oldTarget) note += "; the old file is unchanged";
  return note + " ]\\cf1";
}

std::string GetItemResult(CopyRing& ring, const CopyEntry& item) {
  std::lock_guard lock(ring.ResultMutex);
  return item.Result;
}

void SetItemResult(CopyRing& ring, CopyEntry& item, std::string text) {
  std::lock_guard lock(ring.ResultMutex);
  item.Result = std::move(text);
}

CopyWriter::CopyWriter(CopyRing& ring, std::atomic<std::uint8_t>& copyState)
    : R_(ring), CopyState_(copyState) {}

CopyWriter::~CopyWriter() {
  Terminate();
  Join();
}

void CopyWriter::Start() {
  if (Thread_.joinable()) return;
  R_.WriterDone = false;
  Thread_ = std::jthread([this] { Execute(); });
}

void CopyWriter::Terminate() {
  R_.Terminated = true;
  R_.Signal.Notify();
}

void CopyWriter::Join() {
  if (Thread_.joinable()) Thread_.join();
}

bool CopyWriter::Running() const { return CopyState_.load() >= cstDraining; }

void CopyWriter::WaitWhileHeld() {
  R_.Signal.Wait([this] { return !R_.Hold.load() || R_.Terminated.load(); });
}

void CopyWriter::PostWriterRequest(int code, int op, bool recordOnly) {
  R_.RequestOp = op;
  R_.RequestRecordOnly = recordOnly;
  R_.WriterRequest.store(code, std::memory_order_release);
  R_.Signal.Notify();
  R_.Signal.Wait([this] { return R_.WriterRequest.load(std::memory_order_acquire) == 0; });
}

bool CopyWriter::ReleaseRingSlot() {
  int idx = R_.WriterDataIndex.load();
  bool released = R_.SlotCount[idx].load(std::memory_order_acquire) != slotFree;
  if (released) {
    ++Taken_;
    R_.WriterDataIndex.store((idx + 1) % R_.Slots());
    R_.FilledCount.fetch_sub(1);
    R_.SlotCount[idx].store(slotFree, std::memory_order_release);
  }
  R_.Signal.Notify();
  return released;
}

void CopyWriter::Execute() {
  R_.CopiedOk = 0;
  R_.DisplayBits = 0;
  R_.WriterFiles = 0;
  R_.EmptyDataWaits = 0;
  R_.EmptyItemWaits = 0;
  R_.WriterDataIndex = 0;
  R_.WriterItemIndex = 0;
  LastTargetFolder_.clear();
  while (!R_.Terminated.load()) {
    WaitWhileHeld();
    if (R_.Terminated.load()) break;
    RingItem& item = R_.ItemRing[R_.WriterItemIndex.load()];
    if (item.State.load(std::memory_order_acquire) == risFree) {
      R_.EmptyItemWaits.fetch_add(1);
      R_.Signal.Wait(
          [&] { return item.State.load() != risFree || R_.Terminated.load() || R_.Hold.load(); });
      continue;
    }
    if (item.StartIndex.load() != R_.WriterDataIndex.load()) {
      ReportBrokenRing();
      break;
    }
    Taken_ = 0;
    if (!Running()) {
      GiveUp(item, rqGiveUp);
      continue;
    }
    CopyOneItem(item);
  }
  R_.CurrentItem = nullptr;
  R_.WriterDone = true;
  R_.Signal.Notify();
}

void CopyWriter::ReportBrokenRing() {
  CopyState_ = cstStopped;
  R_.RingBroken = true;
  PostWriterRequest(-(R_.WriterDataIndex.load() + 1), opGiveUp);
}

void CopyWriter::CopyOneItem(RingItem& item) {
  R_.WriterFiles.fetch_add(1);
  R_.WriteRetryEpoch.fetch_add(1);
  R_.CurrentItem = &item;
  R_.FileBytes = 0;
  R_.FileSize = item.SourceInfo.FileSize;
  R_.DisplayBits = 1;
  R_.SetShownFile(item);
  R_.NewFileShown = true;
  Fd_ = -1;
  Code_ = 0;
  Op_ = opGiveUp;
  WriteRetryUsed_ = false;
  PartialWritten_ = false;
  Temp_.clear();
  WritePath_ = item.TargetPath;
  ThroughLink_ = false;
  TargetIsLink_ = false;
  TargetLinks_ = 0;
  HadTarget_ = false;
  ProtectCleared_ = false;
  BlockDone_ = 0;
  if (!MakeTargetFolder(item)) return GiveUp(item, rqGiveUp);
  if (!MayReplace(item)) return GiveUp(item, rqSkipped);
  if (item.SourceIsLink) return CopyLink(item);
  if (!OpenTarget(item)) return;
  WriteRingData(item);
}

bool CopyWriter::MakeTargetFolder(RingItem& item) {
  std::string folder = FolderOf(item.TargetPath);
  if (folder == LastTargetFolder_) return LastTargetFolder_ != "--> Invalid <--";
  LastTargetFolder_ = folder;
  R_.NewFolderShown = true;
  if (folder.empty()) return true;
  // Below the target root every folder on the way must be a folder itself:
  // a link there would take the copy out of the tree. An attribute-only copy
  // makes no folder, but passes the same check.
  for (;;) {
    int err = 0;
    const std::string root = DeepestRoot(R_.TargetRoots, folder);
    if (R_.AttributesOnly ? ParentInTree(root, item.TargetPath, err)
                          : MakeTreeFolders(root, folder, err))
      return true;
    if (!RetryWrite(item, err, R_.AttributesOnly ? opAttrOnly : opCreateFolder)) break;
  }
  LastTargetFolder_ = "--> Invalid <--";
  return false;
}

// An existing target is replaced only as the stored decision or the user's
// answer says; attribute-only copies change existing targets by design.
bool CopyWriter::MayReplace(RingItem& item) {
  if (R_.AttributesOnly || R_.ReplaceDecision[0].load() == rdYesAll) return true;
  // Whatever stands under the name counts, a link to nothing too.
  struct stat st {};
  if (!StatAtDeep(AT_FDCWD, item.TargetPath, st, AT_SYMLINK_NOFOLLOW)) return true;
  // A link to a file stands for that file here.
  if (struct stat to{}; S_ISLNK(st.st_mode) && StatDeep(item.TargetPath, to) && S_ISREG(to.st_mode))
    st = to;
  // A write-protected target is asked about once: its own question (which
  // also asks to replace it) comes when the target is opened.
  if (R_.ReplaceDecision[0].load() <= rdYes && S_ISREG(st.st_mode) &&
      (ffAttrFromMode(st.st_mode, item.TargetPath) & ffAttrReadOnly) &&
      !IsSourceFile(item.TargetPath, item.SourceInfo))
    return true;
  if (R_.ReplaceDecision[0].load() <= rdYes) PostWriterRequest(rqExists, opGiveUp);
  std::uint8_t d = R_.ReplaceDecision[0].load();
  return d == rdYes || d == rdYesAll;
}

bool CopyWriter::OpenTarget(RingItem& item) {
  for (;;) {
    int err = winerr::kSharingViolation;
    if (R_.AttributesOnly) {
      err = ResolveWritePath(item);
      // A link gets its own time: nothing is opened through it.
      if (err == 0 && TargetIsLink_) return true;
      if (err == 0) {
        Fd_ = TargetOpen(WritePath_, O_RDONLY | O_NOFOLLOW, item);
        if (Fd_ >= 0) return true;
        err = MapErrnoForPath(errno, item.TargetPath);
      }
    } else {
      err = PrepareTarget(item);
      if (err == 0) err = CreateTemp(item);
      if (err == 0) return true;
      if (err == rqSkipped) {
        GiveUp(item, rqSkipped);
        return false;
      }
    }
    if (!RetryWrite(item, err, R_.AttributesOnly ? opAttrOnly : opCreateTarget)) {
      GiveUp(item, rqGiveUp);
      return false;
    }
  }
}

// Where the new content goes. A target that is a symbolic link to a file
// has that file replaced, beside itself, as saving it would; a link to a
// folder or to nothing gives way itself. An attribute-only copy changes
// nothing through a link: the link is the target. Below the target root no
// folder on the way may be a link: checked here, just before the write,
// since a folder may have been swapped for a link since the run began.
// 0 or the error.
int CopyWriter::ResolveWritePath(const RingItem& item) {
  WritePath_ = item.TargetPath;
  ThroughLink_ = false;
  TargetIsLink_ = false;
  int err = 0;
  if (!ParentInTree(DeepestRoot(R_.TargetRoots, item.TargetPath), item.TargetPath, err)) return err;
  struct stat st {};
  if (!StatAtDeep(AT_FDCWD, item.TargetPath, st, AT_SYMLINK_NOFOLLOW) || !S_ISLNK(st.st_mode))
    return 0;
  if (R_.AttributesOnly) {
    TargetIsLink_ = true;
    return 0;
  }
  struct stat to {};
  if (!StatDeep(item.TargetPath, to) || !S_ISREG(to.st_mode)) return 0;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(item.TargetPath.c_str(), nullptr),
                                                   &std::free);
  if (!real) return MapErrnoForPath(errno, item.TargetPath);
  WritePath_ = real.get();
  ThroughLink_ = true;
  return 0;
}

// Looks at what stands under the target's name. 0 when the copy may go on,
// rqSkipped, or the error that stops it.
int CopyWriter::PrepareTarget(RingItem& item) {
  if (const int err = ResolveWritePath(item); err != 0) return err;
  // The source itself (one folder reached on both sides, a link or a hard
  // link) is never replaced while it is being read.
  if (IsSourceFile(WritePath_, item.SourceInfo)) return winerr::kSharingViolation;
  struct stat st {};
  HadTarget_ = StatAtDeep(AT_FDCWD, WritePath_, st, AT_SYMLINK_NOFOLLOW);
  if (!HadTarget_) return errno == ENOENT ? 0 : MapErrnoForPath(errno, item.TargetPath);
  if (S_ISLNK(st.st_mode)) {
    HadTarget_ = false;  // a link to no file: replaced by the new file as a new one
    return 0;
  }
  if (!S_ISREG(st.st_mode)) return winerr::kAccessDenied;  // a folder, a device ...
  TargetLinks_ = static_cast<unsigned>(st.st_nlink);
  TargetMode_ = st.st_mode & 07777;
  TargetUid_ = st.st_uid;
  TargetGid_ = st.st_gid;
  if (ProtectCleared_) return 0;
  return CheckTargetAttributes(ffAttrFromMode(st.st_mode, item.TargetPath));
}

// The target is protected: asks for each of its protecting attributes and
// lets the copy replace it only when allowed. 0 or rqSkipped.
int CopyWriter::CheckTargetAttributes(int attr) {
  const int bits[3] = {ffAttrReadOnly, ffAttrHidden, ffAttrSystem};
  for (int k = 0; k < 3; ++k) {
    // Only write protection stops a copy here: a hidden name (a leading
    // dot) is no reason, and a "No" to it would skip the file for nothing.
    if (bits[k] != ffAttrReadOnly) continue;
    if (!(attr & bits[k])) continue;
    if (R_.ReplaceDecision[k + 1].load() < rdYesAll) PostWriterRequest(rqReadOnly + k, opGiveUp);
    std::uint8_t d = R_.ReplaceDecision[k + 1].load();
    if (d != rdYes && d != rdYesAll) return rqSkipped;
    ProtectCleared_ = true;
  }
  return 0;
}

// The new content goes into a file of its own beside the target; the old
// target is not touched before the new one is whole.
int CopyWriter::CreateTemp(RingItem& item) {
  for (unsigned attempt = 0;; ++attempt) {
    Temp_ = TempNameBeside(WritePath_, attempt);
    Fd_ = TargetOpen(Temp_, O_WRONLY | O_CREAT | O_EXCL | R_.WriteFlags, item);
    if (Fd_ >= 0) return 0;
    const int err = errno;
    Temp_.clear();
    if (err != EEXIST || attempt >= 100) return MapErrnoForPath(err, item.TargetPath);
  }
}

void CopyWriter::DiscardTemp() {
  if (Fd_ >= 0) TargetClose(Fd_);
  Fd_ = -1;
  if (!Temp_.empty()) {
    UnlinkDeep(Temp_);
    // What was written of it is gone again.
    R_.TotalBytes.fetch_sub(R_.FileBytes.exchange(0));
    R_.DisplayBits.fetch_or(2);
  }
  Temp_.clear();
}

bool CopyWriter::RetryWrite(RingItem& item, int code, int op) {
  WriteRetryUsed_ = true;
  PostWriterRequest(code, op);
  Code_ = code;
  Op_ = op;
  if (item.ItemError.load() == 0 && !R_.Terminated.load() && CopyState_.load() == cstRunning) {
    Code_ = 0;
    return true;
  }
  return false;
}

bool CopyWriter::WriteBlock(const unsigned char* data, int count) {
  while (BlockDone_ < count) {
    ssize_t n = ffIo().Write(Fd_, data + BlockDone_, static_cast<std::size_t>(count - BlockDone_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Code_ = n < 0 ? MapErrno(errno) : winerr::kDiskFull;
      if (Code_ == 0) Code_ = winerr::kCrc;
      Op_ = opWrite;
      return false;
    }
    BlockDone_ += static_cast<int>(n);
  }
  return true;
}

void CopyWriter::WriteRingData(RingItem& item) {
  if (R_.AttributesOnly) {
    FinishTargetFile(item);
    R_.TotalBytes = R_.WriterFiles.load();
    R_.DataShown = true;
    return LogItemResult(item, Code_);
  }
  const std::int64_t size = item.SourceInfo.FileSize;
  for (;;) {
    if (R_.Terminated.load() || CopyState_.load() < cstDraining) return EndFailedItem(item);
    WaitWhileHeld();
    const int idx = R_.WriterDataIndex.load();
    const int count = R_.SlotCount[idx].load(std::memory_order_acquire);
    if (count == slotEndMarker) return EndFailedItem(item);
    if (count == slotFree) {
      // Nothing more will come for this item: the reader has stopped it.
      if (item.State.load(std::memory_order_acquire) != risReading && item.EndIndex.load() == idx) {
        if (R_.FileBytes.load() < size) return EndFailedItem(item);
        FinishTargetFile(item);
        return LogItemResult(item, Code_);
      }
      R_.EmptyDataWaits.fetch_add(1);
      R_.Signal.Wait([&] {
        return R_.SlotCount[idx].load() != slotFree || item.State.load() != risReading ||
               R_.Terminated.load() || CopyState_.load() < cstDraining;
      });
      continue;
    }
    R_.WriteRetryEpoch.fetch_add(1);
    BlockDone_ = 0;
    WriteRetryUsed_ = false;
    while (!WriteBlock(R_.SlotBuffer[idx].get(), count)) {
      if (!RetryWrite(item, Code_, opWrite)) {
        Code_ = item.ItemError.load() ? item.ItemError.load() : Code_;
        return EndFailedItem(item);
      }
    }
    ReleaseRingSlot();
    R_.FileBytes.fetch_add(count);
    R_.TotalBytes.fetch_add(count);
    R_.SpeedBytes.fetch_add(count);
    R_.DisplayBits.fetch_or(2);
    R_.DataShown = true;
    if (R_.FileBytes.load() >= size) {
      FinishTargetFile(item);
      return LogItemResult(item, Code_);
    }
  }
}

// A target link gets the source's times as its own; it has no mode of its
// own to set, and the file it points to is left as it is.
void CopyWriter::SetLinkTimes(RingItem& item) {
  const FileInformation& info = item.SourceInfo;
  const timespec times[2] = {ToTimespec(info.LastAccessTime), ToTimespec(info.LastWriteTime)};
  DeepPath at;
  if (!ResolveDeep(AT_FDCWD, WritePath_, at) ||
      ::utimensat(at.Dir, at.Rest.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    Code_ = MapErrnoForPath(errno, item.TargetPath);
    Op_ = opAttrOnly;
  }
}

void CopyWriter::FinishAttributesOnly(RingItem& item) {
  if (TargetIsLink_) return SetLinkTimes(item);
  const FileInformation& info = item.SourceInfo;
  timespec times[2] = {ToTimespec(info.LastAccessTime), ToTimespec(info.LastWriteTime)};
  if (::futimens(Fd_, times) != 0 && Code_ == 0) {
    Code_ = MapErrno(errno);
    Op_ = opAttrOnly;
  }
  if (R_.CopyAttr && Code_ == 0 && ::fchmod(Fd_, item.SourceMode & 0777) != 0) {
    Code_ = errSetAttr;
    Op_ = opSetAttr;
  }
  if (TargetClose(Fd_) != 0 && Code_ == 0) {
    Code_ = MapErrno(errno);
    if (Code_ == 0) Code_ = winerr::kCrc;
    Op_ = opClose;
  }
  Fd_ = -1;
}

// Gives the temporary file the source's times and the mode it is to have,
// flushes it to disk and renames it over the target. On any failure it goes
// and the old target stays as it was.
void CopyWriter::FinishTargetFile(RingItem& item) {
  if (R_.AttributesOnly) return FinishAttributesOnly(item);
  const FileInformation& info = item.SourceInfo;
  timespec times[2] = {ToTimespec(info.LastAccessTime), ToTimespec(info.LastWriteTime)};
  if (::futimens(Fd_, times) != 0 && Code_ == 0) {
    Code_ = MapErrno(errno);
    Op_ = opAttrOnly;
  }
  // The replaced file's owner and group where the user may give them (else
  // the new file is the user's own).
  if (HadTarget_ && ::fchown(Fd_, TargetUid_, TargetGid_) != 0) errno = 0;
  // Without "Copy file attributes" a new target keeps the bits it was made
  // with; a replaced one keeps its own, writable when the user allowed that.
  unsigned mode = item.SourceMode & 0777;
  bool setMode = R_.CopyAttr;
  if (!R_.CopyAttr && HadTarget_) {
    mode = TargetMode_ | (ProtectCleared_ ? S_IWUSR : 0u);
    setMode = true;
  }
  if (setMode && Code_ == 0 && ::fchmod(Fd_, mode) != 0) {
    Code_ = errSetAttr;
    Op_ = opSetAttr;
  }
  int synced = ffIo().Fsync(Fd_) == 0 ? 0 : errno;
  if (synced == EINVAL || synced == EROFS) synced = 0;  // nothing to flush there
  if (synced != 0 && Code_ == 0) {
    Code_ = MapErrno(synced);
    Op_ = opClose;
  }
  if (TargetClose(Fd_) != 0 && Code_ == 0) {
    Code_ = MapErrno(errno);
    if (Code_ == 0) Code_ = winerr::kCrc;
    Op_ = opClose;
  }
  Fd_ = -1;
  if (Code_ == 0) {
    if (const int err = RenameDeep(Temp_, WritePath_); err != 0) {
      Code_ = MapErrnoForPath(err, item.TargetPath);
      Op_ = ffoReName;
    }
  }
  if (Code_ != 0) return DiscardTemp();
  Temp_.clear();
  Op_ = R_.CopyAttr ? opSetAttr : opAttrOnly;
}

// A source link arrives as a link with the same target text, made beside
// the target and renamed into its place. A folder never gives way to it.
void CopyWriter::CopyLink(RingItem& item) {
  Op_ = opCreateTarget;
  // A link has no attributes of its own to copy.
  if (R_.AttributesOnly) return LogItemResult(item, winerr::kAccessDenied);
  int err = 0;
  if (!ParentInTree(DeepestRoot(R_.TargetRoots, item.TargetPath), item.TargetPath, err))
    return LogItemResult(item, err);
  struct stat st {};
  if (StatAtDeep(AT_FDCWD, item.TargetPath, st, AT_SYMLINK_NOFOLLOW) && S_ISDIR(st.st_mode))
    return LogItemResult(item, winerr::kAccessDenied);
  for (unsigned attempt = 0;; ++attempt) {
    Temp_ = TempNameBeside(item.TargetPath, attempt);
    DeepPath at;
    if (ResolveDeep(AT_FDCWD, Temp_, at) &&
        ::symlinkat(item.SourceLinkTarget.c_str(), at.Dir, at.Rest.c_str()) == 0)
      break;
    const int e = errno;
    Temp_.clear();
    if (e != EEXIST || attempt >= 100)
      return LogItemResult(item, MapErrnoForPath(e, item.TargetPath));
  }
  if (const int e = RenameDeep(Temp_, item.TargetPath); e != 0) {
    UnlinkDeep(Temp_);
    Temp_.clear();
    Op_ = ffoReName;
    return LogItemResult(item, MapErrnoForPath(e, item.TargetPath));
  }
  Temp_.clear();
  R_.TotalBytes.fetch_add(item.SourceInfo.FileSize);
  R_.DataShown = true;
  LogItemResult(item, 0);
}

void CopyWriter::EndFailedItem(RingItem& item) {
  bool keep = false;
  std::uint8_t keepDecision = R_.KeepDecision.load();
  // A part of a file never takes the place of a whole one: with an old
  // target the question does not come up, and the old file stays.
  if (R_.FileBytes.load() > 0 && R_.ErrorBox && keepDecision != 3 && !HadTarget_) {
    if (keepDecision != 2) PostWriterRequest(rqKeepPartly, Code_ != 0 ? opWrite : 1);
    keepDecision = R_.KeepDecision.load();
    keep = keepDecision == 1 || keepDecision == 2;
  }
  if (Fd_ < 0) return GiveUp(item, rqGiveUp);
  if (keep) {
    PartialWritten_ = true;
    Code_ = 0;
    FinishTargetFile(item);
    return LogItemResult(item, rqGiveUp);
  }
  // Stopped by the user (no error of its own): the log tells this file
  // apart from those never started, and says what became of its copy.
  const std::int64_t written = R_.FileBytes.load();
  const bool canceled = Code_ == 0 && item.ItemError.load() == 0;
  DiscardTemp();
  if (canceled)
    SetItemResult(R_, *item.CopyItem,
                  GetItemResult(R_, *item.CopyItem) + CanceledFileNote(written > 0, HadTarget_));
  GiveUp(item, rqGiveUp);
}

void CopyWriter::GiveUp(RingItem& item, int code) {
  DiscardTemp();
  // The reader stops an item that is still being read.
  if (item.State.load() == risReading) PostWriterRequest(code, opGiveUp);
  LogItemResult(item, code);
}

void CopyWriter::DrainItem(RingItem& item) {
  for (;;) {
    std::uint8_t state = item.State.load(std::memory_order_acquire);
    int filled = item.SlotsFilled.load(std::memory_order_acquire);
    if (Taken_ < filled && ReleaseRingSlot()) continue;
    if (Taken_ >= filled && state != risReading) break;
    if (R_.Terminated.load()) break;
    R_.Signal.Wait([&] {
      return item.State.load() != risReading || item.SlotsFilled.load() != filled ||
             R_.SlotCount[R_.WriterDataIndex.load()].load() != slotFree || R_.Terminated.load();
    });
  }
}

void CopyWriter::LogItemResult(RingItem& item, int code) {
  DrainItem(item);
  CopyEntry& ci = *item.CopyItem;
  const FileInformation& info = item.SourceInfo;
  if (code == 0) {
    R_.CopiedOk.fetch_add(1);
    std::string text = " OK!";
    if (item.SourceIsLink)
      text += " Symbolic link";
    else if (!R_.AttributesOnly)
      text += " FileSize: " + Int64ToStrEx(0, true, info.FileSize) + " Byte";
    text += " FileDate: " + FileTimeToStr(info.LastWriteTime);
    if (R_.CopyAttr && !item.SourceIsLink && !TargetIsLink_)
      text += " FileAttr:" + AttrToStr(info.FileAttributes);
    if (ThroughLink_ && !item.SourceIsLink && !R_.AttributesOnly)
      text += " [ the target is a link: the file it points to was replaced ]";
    if (TargetIsLink_)
      text +=
          " [ the target is a link: its own time was set; a link has no attributes of its own, "
          "the file it points to is unchanged ]";
    // The rename puts a new file in place: other names of the old one keep
    // the old content.
    if (HadTarget_ && TargetLinks_ > 1 && !R_.AttributesOnly)
      text += " [ the replaced file had " + std::to_string(TargetLinks_ - 1) +
              " more hard link(s): they keep the old content ]";
    SetItemResult(R_, ci, text);
  } else if (code == rqSkipped) {
    SetItemResult(R_, ci, GetItemResult(R_, ci) + "\\cf3 [ User has skipped this file ]\\cf1");
  } else if (code != rqGiveUp) {
    PostWriterRequest(code, Op_, true);
  }
  if (PartialWritten_) {
    std::string old = GetItemResult(R_, ci);
    auto colon = old.find(':');
    SetItemResult(R_, ci,
                  "\\cf2  ERROR: PARTLY processed (" + std::to_string(R_.FileBytes.load()) +
                      " from " + std::to_string(info.FileSize) + " Bytes)" +
                      (colon == std::string::npos ? std::string() : old.substr(colon)));
    PartialWritten_ = false;
  }
  R_.CurrentItem = nullptr;
  item.StartIndex = -1;
  item.EndIndex = -1;
  item.State.store(risFree, std::memory_order_release);
  R_.WriterItemIndex = (R_.WriterItemIndex.load() + 1) % R_.Slots();
  R_.ItemsInRing.fetch_sub(1);
  R_.Signal.Notify();
}
