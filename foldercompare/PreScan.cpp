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

bool PreScanFilter::NeedsFolderDetails() const {
  return FolderAttrMask != static_cast<std::uint32_t>(ffAttrDirectory);
}

PreScanFolder::PreScanFolder(PreScanOptions params, PreScanList& list, PreScanStatus& flags,
                             const std::atomic<std::uint8_t>& cmpState)
    : P_(std::move(params)), List_(list), Flags_(flags), CmpState_(cmpState) {
  P_.FolderL = WithSlash(P_.FolderL);
  P_.FolderR = WithSlash(P_.FolderR);
  if (!P_.Settings) P_.Settings = std::make_shared<const ProgramSettings>();
  if (!P_.Masks) P_.Masks = std::make_shared<const FileMasks>();
  if (P_.ListAhead) Share_ = std::make_unique<ListingShare>();
  if (P_.ListAhead && P_.CompareAheadLevel > 0) {
    const int blockSize = BlockSizeAt(P_.Settings->FolderBufferSizeIndex);
    WalkTwins_ = std::make_unique<TwinContentCompare>(P_.CompareAheadLevel, blockSize,
                                                      P_.CompareAheadNoCache, Flags_.StopRequested);
    HelpTwins_ = std::make_unique<TwinContentCompare>(P_.CompareAheadLevel, blockSize,
                                                      P_.CompareAheadNoCache, Flags_.StopRequested);
  }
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
  // (A folder pair list's lines are walked one after the other, each adding
  // to the counts of those before.)
  EntriesBefore_ = Flags_.FolderCount + Flags_.FileCount;
  const auto start = std::chrono::steady_clock::now();
  try {
    FolderPlace top;
    if (Share_) top.Node = &Share_->Root();
    ScanTree(P_.FolderL, top);
  } catch (const std::bad_alloc&) {
    // A thread that throws ends the program; the owner decides instead.
    Flags_.OutOfMemory = true;
  }
  ShowCounts();
  List_.Close();
  if (P_.ListAhead && P_.FreeAtEnd) ReleaseShared();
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
         Filter_.NeedsFolderDetails();
}

bool PreScanFolder::StopAsked() const {
  // A compare idle (0) or canceled (1) has no use for the rest of the walk.
  return Flags_.StopRequested || CmpState_ <= 1;
}

bool PreScanFolder::MustStop() const {
  return StopAsked() || EntriesBefore_ + Counted_.Folders + Counted_.Files > P_.EntryLimit;
}

void PreScanFolder::ShowCounts() {
  Flags_.FileCount += Counted_.Files - Shown_.Files;
  Flags_.FolderCount += Counted_.Folders - Shown_.Folders;
  Flags_.ByteCount += Counted_.Bytes - Shown_.Bytes;
  Shown_ = Counted_;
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
  ForEachNameOnBothSides(left, right, [&](std::size_t i, std::size_t j) {
    if (!left[i].IsFolder && !right[j].IsFolder) {
      lookUp(leftFd, left[i]);
      lookUp(rightFd, right[j]);
    }
  });
}

}  // namespace

std::shared_ptr<FolderListing> PreScanFolder::ListBothSides(const std::string& folder, int leftFd,
                                                            std::vector<DirEntry>& left,
                                                            const FolderPlace& place,
                                                            UniqueFd& rightFd,
                                                            TwinContentCompare* twins) const {
  auto listing = std::make_shared<FolderListing>();
  // Below a right folder that is not there, none is: not looked for again.
  if (place.RightGone) {
    listing->RightError = winerr::kPathNotFound;
    return listing;
  }
  int err = 0;
  rightFd.Reset(place.Entry ? OpenRight(folder, place.Entry->Name, place.RightParentFd, err)
                            : OpenRight(folder, std::string(), -1, err));
  if (err == 0) {
    struct stat st {};
    if (rightFd.Valid() && ::fstat(rightFd.Get(), &st) == 0) {
      listing->RightDev = st.st_dev;
      listing->RightIno = st.st_ino;
    }
    if (rightFd.Valid() && ListFolderAt(rightFd.Get(), listing->Right, err, FileDetails())) {
      if (!FileDetails()) LookUpTwins(leftFd, rightFd.Get(), left, listing->Right);
      if (twins && leftFd >= 0)
        CompareTwinsAhead(*twins, leftFd, rightFd.Get(), left, listing->Right,
                          listing->RightCompared, [this](const DirEntry& e) {
                            return !StopAsked() && Filter_.TakesFile(e.Attr, e.Size, e.Time) &&
                                   P_.Masks->FilePasses(e.Name);
                          });
    }
    if (err != 0) rightFd.Reset();
  }
  listing->RightError = err;
  return listing;
}

bool PreScanFolder::TakeFile(const SharedPath& folder, DirEntry& e, bool takeName, bool& pending) {
  if (!Filter_.TakesFile(e.Attr, e.Size, e.Time) || !P_.Masks->FilePasses(e.Name)) return true;
  if (!AddPreScanFile(e.Attr, folder, takeName ? std::move(e.Name) : e.Name, List_, e.Size, e.Time))
    return false;
  List_.Items.back().HasDetails = e.HasDetails;
  Counted_.Bytes += e.Size;
  if (pending) {
    PreScanItem& item = List_.Items.back();
    item.Flag = 2;
    item.RootLen = static_cast<std::int32_t>(RootLen_);
    item.PairText = P_.FolderR;
    pending = false;
  }
  if (++Counted_.Files - Shown_.Files >= static_cast<int>(PreScanList::PublishBatchItems))
    ShowCounts();
  return true;
}

int PreScanFolder::OpenRight(const std::string& folder, const std::string& name, int rightParentFd,
                             int& err) const {
  const std::string right = P_.FolderR + folder.substr(RootLen_);
  err = P_.FolderFault ? P_.FolderFault(right) : 0;
  if (err != 0) return -1;
  return rightParentFd >= 0 ? OpenSubfolderFd(rightParentFd, name, err)
                            : OpenTreeFolderFd(P_.FolderR, right, err);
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

bool PreScanFolder::Replaced(const DirEntry* listed, dev_t dev, ino_t ino) {
  return listed && listed->HasDetails && (listed->Dev != dev || listed->Ino != ino);
}

bool PreScanFolder::Enters(const DirEntry& e) const {
  return e.IsFolder && P_.WithSubfolders && Filter_.EntersFolder(e.Attr) &&
         P_.Masks->FolderPasses(e.Name);
}

void PreScanFolder::ReadFolder(const std::string& folder, const FolderPlace& place, FolderRead& r,
                               TwinContentCompare* twins) const {
  r.Err = P_.FolderFault ? P_.FolderFault(folder) : 0;
  if (r.Err == 0) {
    r.Fd.Reset(OpenLeft(folder, place, r.Err));
    struct stat st {};
    // The folder's identity comes from its handle. One whose listed
    // identity is known and no longer matches (it was replaced since) is
    // passed over as gone.
    if (r.Fd.Valid() && ::fstat(r.Fd.Get(), &st) == 0) {
      r.Dev = st.st_dev;
      r.Ino = st.st_ino;
      if (Replaced(place.Entry, r.Dev, r.Ino)) {
        r.Fd.Reset();
        r.Err = winerr::kPathNotFound;
      }
    }
    if (r.Fd.Valid()) ListFolderAt(r.Fd.Get(), r.Entries, r.Err, FileDetails());
  }
  if (r.Err == 0 && P_.ListAhead)
    r.Listing = ListBothSides(folder, r.Fd.Get(), r.Entries, place, r.RightFd, twins);
}

void PreScanFolder::ScanTree(const std::string& folder, const FolderPlace& place) {
  FolderRead r;
  // A folder the helper read is taken as it read it; its handles stay
  // closed (the folders below are then opened by their paths).
  struct Leave {
    ShareNode* Node;
    ~Leave() {
      if (Node) ListingShare::WalkLeaves(*Node);
    }
  } leave{place.Node};
  const bool helped = place.Node && Share_->WalkEnters(*place.Node, r);
  if (!helped) {
    // The top folder's pairs are left to the compare: the other thread
    // waits for the top folder's listing before it can read ahead.
    ReadFolder(folder, place, r, place.Entry ? WalkTwins_.get() : nullptr);
  } else if (r.Err == 0 && Replaced(place.Entry, r.Dev, r.Ino)) {
    r = FolderRead{};
    r.Err = winerr::kPathNotFound;
  }
  UniqueFd& fd = r.Fd;
  UniqueFd& rightFd = r.RightFd;
  std::vector<DirEntry>& entries = r.Entries;
  if (r.Err != 0) {
    // A folder gone since its parent was listed has no files to list, but
    // its header stays: the compare walks its right counterpart, whose files
    // are then right-only. (A missing top folder is the caller's to report.)
    // One that is there but cannot be read is handed on with its error: its
    // files are not known, so the compare must not call it equal.
    const bool gone = r.Err == winerr::kPathNotFound;
    if ((!gone || place.Entry) && AddHeader(folder, gone ? 0 : r.Err)) List_.PublishBatch();
    return;
  }
  // A folder reached again through a link inside itself is not entered.
  if (!Guard_.Enter(r.Dev, r.Ino)) return;
  ++Counted_.Folders;
  Pace();
  // Every folder gets its header, so the right-only walk reaches it.
  bool ok = AddHeader(folder);
  // The folder's items share its path.
  const SharedPath shared = ok ? List_.Items.back().Folder : SharedPath();
  std::shared_ptr<FolderListing> listing;
  // Whether the entries stay here: then the files' names move into the
  // list instead of being copied.
  bool keep = true;
  if (ok && P_.ListAhead) {
    listing = std::move(r.Listing);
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
  // The nodes of the folders below, for the helper; they come in the
  // listing's order.
  std::vector<ShareNode>* kids =
      place.Node ? &ListingShare::KidsOf(*place.Node, list,
                                         [this](const DirEntry& e) { return Enters(e); })
                        .Nodes
                 : nullptr;
  // The other thread may wait for items already: it hears that there is
  // something to read ahead.
  if (kids && !place.Entry) List_.Publish();
  std::size_t kid = 0;
  auto kidFor = [&](const std::string& name) -> ShareNode* {
    if (!kids) return nullptr;
    while (kid < kids->size() && DirNameLess((*kids)[kid].Name, name)) ++kid;
    return kid < kids->size() && (*kids)[kid].Name == name ? &(*kids)[kid] : nullptr;
  };
  auto enter = [&](const DirEntry& e) {
    if (!Enters(e)) return;
    FolderPlace below;
    below.Node = kidFor(e.Name);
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
    ok = TakeFile(shared, e, keep, pending);
    List_.PublishBatch();
    Pace();
  }
  Guard_.Leave();
  ShowCounts();
  // The helper's memory goes back to it.
  if (helped && keep) Share_->ReturnEntries(std::move(entries));
}

bool PreScanFolder::BeginHelp() {
  ShareKids* kids = Share_->Root().Kids.load(std::memory_order_acquire);
  // Not before the walk has listed the top folder (its filters are set).
  if (!kids) return false;
  HelpBegun_ = true;
  HelpLevel top;
  top.Folder = P_.FolderL;
  int err = 0;
  top.Fd.Reset(OpenFolderFd(P_.FolderL, err));
  if (!top.Fd.Valid()) return false;
  top.RightFd.Reset(OpenRight(P_.FolderL, std::string(), -1, err));
  top.RightGone = err == winerr::kPathNotFound;
  top.Kids = kids;
  top.Next = kids->Nodes.size();
  Help_.push_back(std::move(top));
  return true;
}

void PreScanFolder::EnterWalkFolder(const HelpLevel& parent, const std::string& folder,
                                    const std::string& name, ShareKids& kids) {
  if (kids.Nodes.empty() || parent.Depth + 1 >= kHeldLevels) return;
  DirEntry e;
  e.Name = name;
  e.IsFolder = true;
  e.HasDetails = false;
  FolderPlace place;
  place.Entry = &e;
  place.ParentFd = parent.Fd.Get();
  int err = 0;
  HelpLevel level;
  level.Fd.Reset(OpenLeft(folder, place, err));
  if (!level.Fd.Valid()) return;
  level.RightGone = parent.RightGone;
  if (!level.RightGone) {
    level.RightFd.Reset(OpenRight(folder, name, parent.RightFd.Get(), err));
    level.RightGone = err == winerr::kPathNotFound;
  }
  level.Folder = folder;
  level.Kids = &kids;
  level.Next = kids.Nodes.size();
  level.Depth = parent.Depth + 1;
  Help_.push_back(std::move(level));
}

void PreScanFolder::ReleaseShared() {
  // The compare alongside still works on the last items: what it is through
  // with, and the folders read ahead, are freed here meanwhile, by the
  // thread that made most of it, instead of at the end of the run.
  List_.DropConsumed();
  std::lock_guard lock(HelpM_);
  Help_.clear();
  Share_.reset();
}

bool PreScanFolder::HelpStep() {
  std::lock_guard lock(HelpM_);
  // So far ahead that the readings waiting would hold too much: no more.
  // (The limit as the flags show it: the walk's own count is its thread's.)
  if (!Share_ || StopAsked() || Flags_.FolderCount + Flags_.FileCount > P_.EntryLimit ||
      Share_->Waiting() > P_.ReadAheadLimit)
    return false;
  if (!HelpBegun_ && !BeginHelp()) return false;
  auto enters = [this](const DirEntry& e) { return Enters(e); };
  while (!Help_.empty()) {
    HelpLevel& level = Help_.back();
    if (level.Next == 0) {
      if (level.Guarded) HelpGuard_.Leave();
      Help_.pop_back();
      continue;
    }
    ShareNode& node = level.Kids->Nodes[level.Next - 1];
    const std::string folder = level.Folder + node.Name + "/";
    const ListingShare::HelperClaim claim = ListingShare::HelperTakes(node);
    if (claim == ListingShare::HelperClaim::WalkDone) {
      --level.Next;  // all below it is read
      continue;
    }
    if (claim == ListingShare::HelperClaim::WalkIn) {
      // The walk is below it: what it has not reached yet is read, once
      // the walk has listed it.
      ShareKids* kids = node.Kids.load(std::memory_order_acquire);
      if (!kids) return false;
      --level.Next;
      EnterWalkFolder(level, folder, node.Name, *kids);
      continue;
    }
    --level.Next;
    DirEntry e;
    e.Name = node.Name;
    e.IsFolder = true;
    e.HasDetails = false;  // (the walk checks the folder's identity)
    FolderPlace place;
    place.Entry = &e;
    place.ParentFd = level.Fd.Get();
    place.RightParentFd = level.RightFd.Get();
    place.RightGone = level.RightGone;
    place.Depth = level.Depth + 1;
    FolderRead r;
    r.Entries = Share_->SpareEntries();
    ReadFolder(folder, place, r, HelpTwins_.get());
    // The kids are there before the reading is.
    ShareKids& kids = ListingShare::KidsOf(node, r.Entries, enters);
    HelpLevel below;
    below.Folder = folder;
    below.Kids = &kids;
    below.Next = kids.Nodes.size();
    below.RightGone = r.Listing && r.Listing->RightError == winerr::kPathNotFound;
    below.Depth = place.Depth;
    // As the walk does: past a depth that would hold too many handles, the
    // folders below are opened by their paths.
    if (below.Depth < kHeldLevels) {
      below.Fd = std::move(r.Fd);
      below.RightFd = std::move(r.RightFd);
    }
    const bool enter = r.Err == 0 && below.Next > 0;
    const dev_t dev = r.Dev;
    const ino_t ino = r.Ino;
    Share_->Put(node, r);
    // (Not taken: its memory goes back.)
    if (r.Entries.capacity() > 0) Share_->ReturnEntries(std::move(r.Entries));
    // A folder the helper is inside already (a mount inside itself) is not
    // read below again.
    if (enter && HelpGuard_.Enter(dev, ino)) {
      below.Guarded = true;
      Help_.push_back(std::move(below));
    }
    return true;
  }
  return false;
}
