#include "foldercompare/PreScan.h"

#include <sys/stat.h>

#include <chrono>
#include <limits>
#include <new>
#include <vector>

#include "foldercompare/DirWalk.h"
#include "foldercompare/FilterState.h"
#include "foundation/files/FileInfo.h"
#include "platform/DeepPath.h"
#include "platform/WindowsErrors.h"

namespace {

constexpr std::int64_t kHalfSecond = 5000000;  // FILETIME units

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b)
    return std::numeric_limits<std::int64_t>::max();
  if (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b)
    return std::numeric_limits<std::int64_t>::min();
  return a + b;
}

}  // namespace

void AddAttrFilter(std::uint32_t bit, int triState, std::uint32_t& mask, std::uint32_t& value) {
  if (triState == 1) mask |= bit;
  if (triState == 2) {
    mask |= bit;
    value |= bit;
  }
}

PreScanFilter PreScanFilter::FromSettings(const ProgramSettings& s) {
  PreScanFilter f;
  f.FileAttrMask = ffAttrDirectory;
  f.FileAttrValue = 0;
  AddAttrFilter(ffAttrArchive, s.FilterFileArchive, f.FileAttrMask, f.FileAttrValue);
  AddAttrFilter(ffAttrReadOnly, s.FilterFileReadOnly, f.FileAttrMask, f.FileAttrValue);
  AddAttrFilter(ffAttrHidden, s.FilterFileHidden, f.FileAttrMask, f.FileAttrValue);
  AddAttrFilter(ffAttrSystem, s.FilterFileSystem, f.FileAttrMask, f.FileAttrValue);
  f.FolderAttrMask = ffAttrDirectory;
  f.FolderAttrValue = ffAttrDirectory;
  AddAttrFilter(ffAttrReadOnly, s.FilterFolderReadOnly, f.FolderAttrMask, f.FolderAttrValue);
  AddAttrFilter(ffAttrHidden, s.FilterFolderHidden, f.FolderAttrMask, f.FolderAttrValue);
  AddAttrFilter(ffAttrSystem, s.FilterFolderSystem, f.FolderAttrMask, f.FolderAttrValue);

  f.Smaller = s.FilterSmallerOn;
  f.Larger = s.FilterLargerOn;
  if (f.Smaller) f.SmallerBytes = SizeLimitBytes(s.FilterSmallerSize, s.FilterSmallerUnit);
  if (f.Larger) f.LargerBytes = SizeLimitBytes(s.FilterLargerSize, s.FilterLargerUnit);

  f.Older = s.FilterOlderOn;
  f.Newer = s.FilterNewerOn;
  f.OlderTime = s.FilterOlderTime;
  f.NewerTime = s.FilterNewerTime;
  if (s.FilterDatesInDays) {
    if (f.Older) f.OlderTime = DaysAgoToFileTime(s.FilterOlderDays);
    if (f.Newer) f.NewerTime = DaysAgoToFileTime(s.FilterNewerDays);
  }
  // Half a second either way, so times rounded by a file system still pass.
  f.OlderTime = SaturatingAdd(f.OlderTime, -kHalfSecond);
  f.NewerTime = SaturatingAdd(f.NewerTime, kHalfSecond - 1);
  return f;
}

bool PreScanFilter::TakesFile(std::uint32_t attr, std::int64_t size, std::int64_t time) const {
  if ((attr & FileAttrMask) != FileAttrValue) return false;
  if (Smaller && size < SmallerBytes) return false;
  if (Larger && size > LargerBytes) return false;
  if (Older && time < OlderTime) return false;
  if (Newer && time > NewerTime) return false;
  return true;
}

bool PreScanFilter::NeedsFileDetails() const {
  return FileAttrMask != ffAttrDirectory || Smaller || Larger || Older || Newer;
}

bool PreScanFilter::EntersFolder(std::uint32_t attr) const {
  return (attr & FolderAttrMask) == FolderAttrValue;
}

PreScanFolder::PreScanFolder(PreScanOptions params, PreScanList& list, PreScanStatus& flags,
                             const std::atomic<std::uint8_t>& cmpState)
    : P_(std::move(params)), List_(list), Flags_(flags), CmpState_(cmpState) {
  P_.FolderL = WithSlash(P_.FolderL);
  P_.FolderR = WithSlash(P_.FolderR);
  if (!P_.Settings) P_.Settings = std::make_shared<const ProgramSettings>();
  if (!P_.Masks) P_.Masks = std::make_shared<const FileMasks>();
}

PreScanFolder::~PreScanFolder() {
  // Only a walk still running is stopped: the flags are shared with the
  // next pre-scan, which must not inherit a stop.
  if (Thread_.joinable()) {
    Flags_.StopRequested = true;
    Join();
  }
}

void PreScanFolder::Start() {
  if (Thread_.joinable()) return;
  Flags_.Done = false;
  Flags_.OutOfMemory = false;
  Flags_.Running = true;
  Thread_ = std::jthread([this] { Execute(); });
}

void PreScanFolder::Join() {
  if (Thread_.joinable()) Thread_.join();
}

void PreScanFolder::Execute() {
  // The stop flag is not cleared here: the owner clears it before Start, so
  // a stop sent in between is kept.
  Flags_.Running = true;
  Filter_ = PreScanFilter::FromSettings(*P_.Settings);
  RootLen_ = P_.FolderL.size();
  const auto start = std::chrono::steady_clock::now();
  try {
    ScanTree(P_.FolderL, FolderPlace{});
  } catch (const std::bad_alloc&) {
    // A thread that throws ends the program; the owner decides instead.
    Flags_.OutOfMemory = true;
  }
  List_.Close();
  ElapsedMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();
  Flags_.Done = true;
  Flags_.Running = false;
  Flags_.Running.notify_all();
  if (P_.OnEnd) P_.OnEnd();
}

bool PreScanFolder::FileDetails() const {
  // A folder attribute filter needs the folders' attributes.
  return !P_.ListAhead || P_.FileDetails || Filter_.NeedsFileDetails() ||
         Filter_.FolderAttrMask != static_cast<std::uint32_t>(ffAttrDirectory);
}

bool PreScanFolder::MustStop() const {
  // A compare idle (0) or canceled (1) has no use for the rest of the walk.
  return Flags_.StopRequested || CmpState_ <= 1 ||
         Flags_.FolderCount + Flags_.FileCount > P_.EntryLimit;
}

void PreScanFolder::Pace() const {
  if (Flags_.SlowDown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

bool PreScanFolder::AddHeader(const std::string& folder, int listError) {
  // A list line's headers carry its masks; the right folder is the line's.
  if (!AddPreScanFolderPair(static_cast<std::int32_t>(RootLen_),
                            P_.ListMode ? P_.MasksText : std::string(), P_.FolderR, List_, folder))
    return false;
  List_.Items.back().Attr = static_cast<std::uint32_t>(listError);
  return true;
}

namespace {

// Looks up the files named on both sides that were listed by name alone:
// their sizes decide the compare. The walk does it here, beside the compare,
// which then finds them ready. A file that cannot be looked up now is left
// for the compare to find gone.
void LookUpTwins(int leftFd, int rightFd, std::vector<DirEntry>& left,
                 std::vector<DirEntry>& right) {
  auto lookUp = [](int fd, DirEntry& e) {
    DirEntry now;
    int err = 0;
    if (!e.HasDetails && StatAt(fd, e.Name, now, err) && !now.IsFolder) e = std::move(now);
  };
  for (std::size_t i = 0, j = 0; i < left.size() && j < right.size();) {
    if (DirNameLess(left[i].Name, right[j].Name)) {
      ++i;
    } else if (DirNameLess(right[j].Name, left[i].Name)) {
      ++j;
    } else {
      if (!left[i].IsFolder && !right[j].IsFolder) {
        lookUp(leftFd, left[i]);
        lookUp(rightFd, right[j]);
      }
      ++i;
      ++j;
    }
  }
}

}  // namespace

std::shared_ptr<FolderListing> PreScanFolder::ListBothSides(const std::string& folder, int leftFd,
                                                            std::vector<DirEntry>& left,
                                                            const FolderPlace& place,
                                                            UniqueFd& rightFd) const {
  auto listing = std::make_shared<FolderListing>();
  const std::string right = P_.FolderR + folder.substr(RootLen_);
  // Below a right folder that is not there, none is: not looked for again.
  int err = place.RightGone ? winerr::kPathNotFound : P_.FolderFault ? P_.FolderFault(right) : 0;
  if (err == 0) {
    // The right counterpart is looked for inside the right tree only: by
    // its name in the handle of its parent where that is held.
    rightFd.Reset(place.Entry && place.RightParentFd >= 0
                      ? OpenSubfolderFd(place.RightParentFd, place.Entry->Name, err)
                      : OpenTreeFolderFd(P_.FolderR, right, err));
    struct stat st {};
    if (rightFd.Valid() && ::fstat(rightFd.Get(), &st) == 0) {
      listing->RightDev = st.st_dev;
      listing->RightIno = st.st_ino;
    }
    if (rightFd.Valid() && ListFolderAt(rightFd.Get(), listing->Right, err, FileDetails()) &&
        !FileDetails())
      LookUpTwins(leftFd, rightFd.Get(), left, listing->Right);
    if (err != 0) rightFd.Reset();
  }
  listing->RightError = err;
  return listing;
}

bool PreScanFolder::TakeFile(const std::string& folder, DirEntry& e, bool takeName, bool& pending) {
  if (!Filter_.TakesFile(e.Attr, e.Size, e.Time) || !P_.Masks->FilePasses(e.Name)) return true;
  if (!AddPreScanFile(e.Attr, folder, takeName ? std::move(e.Name) : e.Name, List_, e.Size, e.Time))
    return false;
  List_.Items.back().HasDetails = e.HasDetails;
  Flags_.ByteCount += e.Size;
  if (pending) {
    PreScanItem& item = List_.Items.back();
    item.Flag = 2;
    item.RootLen = static_cast<std::int32_t>(RootLen_);
    item.PairText = P_.FolderR;
    pending = false;
  }
  ++Flags_.FileCount;
  return true;
}

int PreScanFolder::OpenLeft(const std::string& folder, const FolderPlace& place, int& err) const {
  // The top folder is opened as the user named it.
  if (!place.Entry) return OpenFolderFd(folder, err);
  // Below it no link is followed: a folder replaced by a link since its
  // parent was listed is passed over as gone.
  const int fd = place.ParentFd >= 0 ? OpenSubfolderFd(place.ParentFd, place.Entry->Name, err)
                                     : OpenTreeFolderFd(P_.FolderL, folder, err);
  return fd;
}

void PreScanFolder::ScanTree(const std::string& folder, const FolderPlace& place) {
  std::vector<DirEntry> entries;
  UniqueFd fd;
  dev_t dev = 0;
  ino_t ino = 0;
  int err = P_.FolderFault ? P_.FolderFault(folder) : 0;
  if (err == 0) {
    fd.Reset(OpenLeft(folder, place, err));
    struct stat st {};
    // The folder's identity comes from its handle. One whose listed
    // identity is known and no longer matches (it was replaced since) is
    // passed over as gone.
    if (fd.Valid() && ::fstat(fd.Get(), &st) == 0) {
      dev = st.st_dev;
      ino = st.st_ino;
      const DirEntry* e = place.Entry;
      if (e && e->HasDetails && (e->Dev != dev || e->Ino != ino)) {
        fd.Reset();
        err = winerr::kPathNotFound;
      }
    }
    if (fd.Valid()) ListFolderAt(fd.Get(), entries, err, FileDetails());
  }
  if (err != 0) {
    // A folder gone since its parent was listed has no files to list, but
    // its header stays: the compare walks its right counterpart, whose files
    // are then right-only. (A missing top folder is the caller's to report.)
    // One that is there but cannot be read is handed on with its error: its
    // files are not known, so the compare must not call it equal.
    const bool gone = err == winerr::kPathNotFound;
    if ((!gone || place.Entry) && AddHeader(folder, gone ? 0 : err)) List_.PublishBatch();
    return;
  }
  // A folder reached again through a link inside itself is not entered.
  if (!Guard_.Enter(dev, ino)) return;
  ++Flags_.FolderCount;
  Pace();
  // Every folder gets its header, so the right-only walk reaches it.
  bool ok = AddHeader(folder);
  std::shared_ptr<FolderListing> listing;
  UniqueFd rightFd;
  // Whether the entries stay here: then the files' names move into the
  // list instead of being copied.
  bool keep = true;
  if (ok && P_.ListAhead) {
    listing = ListBothSides(folder, fd.Get(), entries, place, rightFd);
    // The compare reads the left entries beside a right folder, and for
    // the folder rows' times, which need the details. Beside no right
    // folder it needs none of them.
    if (listing->RightError == 0 || FileDetails()) {
      listing->Left = std::move(entries);
      keep = false;
    }
    List_.Items.back().Listing = listing;
  }
  // The folders below are opened by their names in these handles, one a
  // level; past a depth that would hold too many, by their paths.
  const bool hold = place.Depth < kHeldLevels;
  if (!hold) {
    fd.Reset();
    rightFd.Reset();
  }
  // (The listing handed on is read by the compare: nobody writes it now.)
  std::vector<DirEntry>& list = keep ? entries : listing->Left;
  List_.PublishBatch();
  const bool foldersFirst = P_.Settings->FolderFoldersFirst;
  bool pending = foldersFirst;
  auto enter = [&](const DirEntry& e) {
    if (!P_.WithSubfolders || !Filter_.EntersFolder(e.Attr) || !P_.Masks->FolderPasses(e.Name))
      return;
    FolderPlace below;
    below.Entry = &e;
    below.ParentFd = fd.Get();
    below.RightParentFd = rightFd.Get();
    below.RightGone = listing && listing->RightError == winerr::kPathNotFound;
    below.Depth = place.Depth + 1;
    ScanTree(folder + e.Name + "/", below);
    pending = true;
  };
  if (foldersFirst) {
    for (const DirEntry& e : list) {
      if (!ok || MustStop()) break;
      if (e.IsFolder) enter(e);
    }
  }
  for (DirEntry& e : list) {
    if (!ok || MustStop()) break;
    if (e.IsFolder) {
      if (!foldersFirst) enter(e);
      continue;
    }
    ok = TakeFile(folder, e, keep, pending);
    List_.PublishBatch();
    Pace();
  }
  Guard_.Leave();
}
