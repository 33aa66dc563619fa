// The compare of the pre-scan list's items: every left file against its
// right counterpart, the right-only walk below every left folder, and the
// folder entries that lead to each result.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "foldercompare/DirWalk.h"
#include "foldercompare/FolderCompareRun.h"
#include "foundation/files/FileInfo.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "platform/DeepPath.h"
#include "platform/WindowsErrors.h"

namespace {

constexpr int ch = LogChannels::FolderCompareLog;

// "a/b/" -> {2, 4}: the lengths of its levels "a/" and "a/b/".
void LevelEnds(const std::string& rel, std::vector<std::size_t>& ends) {
  ends.clear();
  for (std::size_t p = rel.find('/'); p != std::string::npos; p = rel.find('/', p + 1))
    ends.push_back(p + 1);
}

std::string FolderOf(const std::string& rel) {
  std::size_t p = rel.rfind('/');
  return p == std::string::npos ? std::string() : rel.substr(0, p + 1);
}

// A lookup that met a folder where a file was looked for.
constexpr int kNameIsFolder = -1;

// The row of a side where a lookup failed says why: the file is not there,
// its folder is not there, the name is a folder (no file of it can be
// opened), or the folder is there but cannot be read.
EntryStatus MissingStatus(int err) {
  switch (err) {
    case winerr::kFileNotFound:
      return esFileNotFound;
    case winerr::kPathNotFound:
      return esPathNotFound;
    case kNameIsFolder:
      return esOpenError;
    default:
      return esReadError;
  }
}

// A file looked for and not found: a name that is there as neither a file
// nor a folder says so instead.
EntryStatus AbsentStatus(int err, const std::string& path) {
  struct stat st {};
  if (err == winerr::kFileNotFound && ListingsMetOtherKinds() && StatDeep(path, st) &&
      !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return esNotRegular;
  return MissingStatus(err);
}

}  // namespace

void FolderCompareRun::CompareFolderPair() {
  if (!List_) return;
  std::size_t line = 0;
  // While the pre-scan still fills the list, only its published items are
  // read, each when it is there.
  for (std::size_t i = 0; Streaming_ ? NextItem(i) : i < List_->Items.size(); ++i) {
    PreScanItem& item = List_->Items[i];
    // A list line's own "+s" decides whether its right-only walk enters
    // folders.
    if (Opt_.ListMode && line < ListLineStart_.size()) {
      while (line + 1 < ListLineStart_.size() && ListLineStart_[line + 1] <= i) ++line;
      SubFolders_ = ListPairs_[line].SubFolders;
    }
    if (item.Flag == 1)
      // The walk's listing is the compare's from here on: the list need not
      // keep it.
      HeaderItem(item, std::move(item.Listing));
    else
      FileItem(item);
    // This item and those before it are done with: the walk, once through,
    // frees them.
    if (Streaming_) List_->Consumed(i + 1);
    Host_.Pump();
    if (FolderCompareState != cfsRunning) break;
  }
}

bool FolderCompareRun::NextItem(std::size_t i) {
  // Until the walk has listed the item, this thread reads folders ahead for
  // it, one at a time; with nothing left to read it waits.
  while (!List_->Ready(i) && PreScan_ && PreScan_->HelpStep()) {
  }
  return List_->WaitForItem(i);
}

void FolderCompareRun::HeaderItem(const PreScanItem& item,
                                  std::shared_ptr<const FolderListing> listing) {
  NeedFolderChain_ = true;
  if (Opt_.ListMode &&
      (item.PairText != FolderR_ || item.MasksText != ListMasks_ ||
       item.Folder.compare(0, static_cast<std::size_t>(item.RootLen), FolderL_) != 0 ||
       FolderL_.size() != static_cast<std::size_t>(item.RootLen))) {
    // The first header of a list line switches the folders and masks.
    const std::string& m = item.MasksText;
    const std::size_t a = m.find(" - ");
    const std::size_t b = a == std::string::npos ? a : m.find(" - ", a + 3);
    SetMasks(m.substr(0, a), a == std::string::npos ? "" : m.substr(a + 3, b - a - 3),
             b == std::string::npos ? "" : m.substr(b + 3));
    ListMasks_ = m;
    FolderL_ = item.Folder.substr(0, static_cast<std::size_t>(item.RootLen));
    FolderR_ = item.PairText;
    SetNamePrefixes();
    int err = 0;
    RightFolderOK_ = FolderReadable(FolderR_, err);
    RightFolderError_ = err;
    RightListings_.clear();
    ShownRightFolder_.clear();
  }
  RootLenL_ = static_cast<std::size_t>(item.RootLen);
  if (RootLenL_ > item.Folder.size()) RootLenL_ = item.Folder.size();
  // Lookups never leave the two trees through a link inside them.
  LeftDir_.SetRoot(FolderL_);
  RightDir_.SetRoot(FolderR_);
  const std::string relFolder = item.Folder.substr(RootLenL_);
  // The pre-scan could not read this left folder (its header holds the
  // error). A list line's own folders were checked before the run.
  if (item.Attr != 0 && !(Opt_.ListMode && relFolder.empty()))
    UnreadFolder(1, relFolder, static_cast<int>(item.Attr), item.Folder);
  const std::string rightFolder = FolderR_ + relFolder;
  // The listings kept are those of the folders above this one.
  while (!RightListings_.empty() && rightFolder.compare(0, RightListings_.back().Folder.size(),
                                                        RightListings_.back().Folder) != 0)
    RightListings_.pop_back();
  bool walk = RightFolderOK_ && S_.FolderCompareBothSides && FolderCompareState == cfsRunning;
  // A left folder gone before its parent was walked had its right
  // counterpart walked as right-only then, with everything below it: it is
  // not shown a second time.
  if (!ShownRightFolder_.empty() &&
      rightFolder.compare(0, ShownRightFolder_.size(), ShownRightFolder_) != 0)
    ShownRightFolder_.clear();
  if (walk && !listing && ShownRightFolder_.empty() && rightFolder.size() > FolderR_.size()) {
    const std::string folder = rightFolder.substr(0, rightFolder.size() - 1);
    const std::string parent = FolderOf(folder);
    const RightFolderListing* above = RightListing(parent);
    if (above && ShownRightOnly(parent, folder.substr(parent.size())))
      ShownRightFolder_ = rightFolder;
  }
  if (!ShownRightFolder_.empty()) walk = false;
  if (listing) {
    // Listed by the walk ahead: nothing on the right is looked up here. A
    // right folder that is not there is kept too: nothing below it needs a
    // lookup on the right, and its left entries give its folders' times.
    // One that cannot be read is kept as well: its files say so.
    const bool scanned = !walk || ScanListing(rightFolder, *listing);
    if (listing->RightError != 0 || (scanned && RightFolderOK_))
      RightListings_.push_back({rightFolder, {}, {}, std::move(listing)});
  } else if (walk) {
    std::vector<DirName> names;
    std::vector<bool> shown;
    int error = 0;
    if (ScanFolder(rightFolder, &names, RightOnlyPlace{}, &error, &shown))
      RightListings_.push_back({rightFolder, std::move(names), std::move(shown), nullptr});
    else if (error != winerr::kPathNotFound)
      RightListings_.push_back({rightFolder, {}, {}, nullptr, error});
  }
  ++C_.FoldersL;
}

bool FolderCompareRun::ShownRightOnly(const std::string& rightFolder,
                                      const std::string& name) const {
  if (!ShownRightFolder_.empty() &&
      rightFolder.compare(0, ShownRightFolder_.size(), ShownRightFolder_) == 0)
    return true;
  const RightFolderListing* listed = RightListing(rightFolder);
  // Not walked here (its right folder is not there): no twin to show.
  if (!listed) return true;
  // A listing made ahead keeps no such record.
  if (listed->Listing || listed->Shown.size() != listed->Names.size()) return false;
  const DirName* n = listed->Cursor.Find(listed->Names, name);
  return n && listed->Shown[static_cast<std::size_t>(n - listed->Names.data())];
}

const FolderCompareRun::RightFolderListing* FolderCompareRun::RightListing(
    const std::string& rightFolder) const {
  for (auto it = RightListings_.rbegin(); it != RightListings_.rend(); ++it)
    if (it->Folder == rightFolder) return &*it;
  return nullptr;
}

bool FolderCompareRun::LookUpRight(const std::string& rightFolder, const std::string& name,
                                   const std::string& rightPath, DirEntry& right, int& err,
                                   const ComparedAhead** ahead) {
  if (ahead) *ahead = nullptr;
  // No right folder: its path is not found, or it cannot be read.
  err = RightFolderOK_ ? winerr::kPathNotFound : RightFolderError_;
  if (!RightFolderOK_) return false;
  const RightFolderListing* listed = RightListing(rightFolder);
  if (listed && listed->Error != 0) {
    err = listed->Error;  // a folder that cannot be read
    return false;
  }
  if (listed && listed->Listing) {
    if (listed->Listing->RightError != 0) {
      err = listed->Listing->RightError;  // the folder is not there or unreadable
      return false;
    }
    // The left files come in the listing's order: one pass finds them all.
    const DirEntry* e = listed->Cursor.Find(listed->Listing->Right, name);
    if (!e || e->IsFolder) {
      err = e ? kNameIsFolder : winerr::kFileNotFound;
      return false;
    }
    right = *e;
    err = 0;
    const std::vector<ComparedAhead>& compared = listed->Listing->RightCompared;
    const auto at = static_cast<std::size_t>(e - listed->Listing->Right.data());
    if (ahead && at < compared.size() && compared[at].Made) *ahead = &compared[at];
    // Listed by its name alone: its size is looked up now that it counts.
    if (!right.HasDetails &&
        (!StatInFolder(RightDir_, rightFolder, name, rightPath, right, err) || right.IsFolder)) {
      if (err == 0) err = kNameIsFolder;
      return false;
    }
    return true;
  }
  const int rightDir = RightDir_.For(rightFolder);
  // No lookups in a right folder that is not there (the file's path is not
  // found), nor for a name its listing does not hold as a file.
  if (RightDir_.Missing()) return false;
  if (listed && !HasDirName(listed->Names, name, false)) {
    err = HasDirName(listed->Names, name, true) ? kNameIsFolder : winerr::kFileNotFound;
    return false;
  }
  if (!StatPathAt(rightDir, name, rightPath, right, err)) return false;
  if (right.IsFolder) {
    err = kNameIsFolder;
    return false;
  }
  return true;
}

void FolderCompareRun::UnreadFolder(int side, const std::string& relFolder, int code,
                                    const std::string& path) {
  ++C_.Errors;
  LogError(code, ffoFindFile, path);
  // A top folder that cannot be read ends the judgement; the caller says so.
  if (relFolder.empty())
    RootError_[side] = code;
  else
    TellUnread(side, path, code, ffoFindFile);
  // One row in the folder's parent, named as the folder: the error on its
  // side, the bare name on the other. Neither side is a file to copy or
  // delete.
  std::string name = relFolder;
  if (!name.empty() && name.back() == '/') name.pop_back();
  if (name.empty()) name = ".";
  NeedFolderChain_ = true;
  if (!EnsureChain(FolderOf(name))) return;
  AddMissingRow(side, esReadError, name);
  AddMissingRow(3 - side, esInfo, name);
  FlagRowDiffers();
  ++C_.Diffs;
  ++C_.UnreadFolders;
  ++EntryNo_;
  // The row stands in its parent: the files of the folder need its chain.
  NeedFolderChain_ = true;
  CheckLimits();
}

void FolderCompareRun::TellUnread(int side, const std::string& path, int code, FileOperation op) {
  // A top folder that failed is the run's own error, not one of its entries.
  if (RootError_[side] != 0) return;
  std::vector<std::string>& told = UnreadTold_[side];
  for (const std::string& folder : told)
    if (path.compare(0, folder.size(), folder) == 0) return;
  if (!path.empty() && path.back() == '/') told.push_back(path);
  Host_.EntryUnread(side, path, FileErrorText(-code, op));
}

void FolderCompareRun::TellUnopened(int side, const std::string& path, int code) {
  if (code != winerr::kFileNotFound && code != winerr::kPathNotFound)
    TellUnread(side, path, code, ffoOpenRead);
}

bool FolderCompareRun::FolderReadable(const std::string& folder, int& err) const {
  err = FolderFault ? FolderFault(WithSlash(folder)) : 0;
  return err == 0 && FolderAvailable(folder, err);
}

bool FolderCompareRun::StatInFolder(FolderHandle& dir, const std::string& folder,
                                    const std::string& name, const std::string& path,
                                    DirEntry& entry, int& err) {
  const int fd = dir.For(folder);
  // A folder that is not there, or is a link, holds nothing to look up: the
  // whole path is never looked up through it.
  if (dir.Missing()) {
    err = winerr::kPathNotFound;
    return false;
  }
  return StatPathAt(fd, name, path, entry, err);
}

UniqueFd FolderCompareRun::ListNames(const std::string& root, const std::string& folder,
                                     std::vector<DirName>& names, int& err) const {
  names.clear();
  err = FolderFault ? FolderFault(folder) : 0;
  if (err != 0) return UniqueFd();
  UniqueFd fd(OpenTreeFolderFd(root, folder, err));
  if (fd.Valid() && !ListFolderNamesAt(fd.Get(), names, err)) fd.Reset();
  return fd;
}

bool FolderCompareRun::Room(int entries) const {
  return EntryNo_ + entries <= EntryLimit && FolderListCount < FolderLimit;
}

void FolderCompareRun::MaxEntryReached() {
  if (MaxEntryHit_ || FolderCompareState != cfsRunning) return;
  MaxEntryHit_ = true;
  if (Opt_.KeepRows) {
    AddInfoEntry(EntryNo_, esInfo, kMaxEntryText, Entries[1]);
    AddInfoEntry(EntryNo_, esInfo, kMaxEntryText, Entries[2]);
  }
  ++EntryNo_;
  ++C_.Diffs;  // the result is incomplete: never "equal"
  FolderCompareState = cfsCancel;
}

void FolderCompareRun::CheckLimits() {
  if (EntryNo_ >= EntryLimit || FolderListCount >= FolderLimit) MaxEntryReached();
}

std::string FolderCompareRun::SideName(int side, const std::string& rel) const {
  return side == 1 ? NamePrefixL_ + rel : NamePrefixR_ + rel;
}

void FolderCompareRun::SetNamePrefixes() {
  NamePrefixL_.clear();
  NamePrefixR_.clear();
  PadLevelsL_ = PadLevelsR_ = 0;
  if (!Opt_.ListMode) return;
  // A list compares pairs of different roots: the entries carry their whole
  // paths, and the shallower root is indented with one pair of U+00A0 and
  // "/" per missing level, so both sides stand at the same tree level.
  std::string l = FolderL_.empty() ? FolderL_ : FolderL_.substr(1);
  std::string r = FolderR_.empty() ? FolderR_ : FolderR_.substr(1);
  const int dl = static_cast<int>(std::count(l.begin(), l.end(), '/'));
  const int dr = static_cast<int>(std::count(r.begin(), r.end(), '/'));
  std::string pad;
  for (int i = 0; i < std::abs(dl - dr); ++i) pad += "\xC2\xA0/";
  (dl < dr ? PadLevelsL_ : PadLevelsR_) = std::abs(dl - dr);
  NamePrefixL_ = (dl < dr ? pad : std::string()) + l;
  NamePrefixR_ = (dl < dr ? std::string() : pad) + r;
}

int FolderCompareRun::AddFolderChain(const std::string& relFolder) {
  // Each side's levels ("a/", "a/b/", ...) are prefixes of its name: only a
  // level that becomes a new entry is made a string of its own.
  ChainNameL_.assign(NamePrefixL_).append(relFolder);
  ChainNameR_.assign(NamePrefixR_).append(relFolder);
  LevelEnds(ChainNameL_, ChainEndsL_);
  LevelEnds(ChainNameR_, ChainEndsR_);
  const std::size_t count = std::min(ChainEndsL_.size(), ChainEndsR_.size());
  const std::size_t baseL = ChainEndsL_.size() - count, baseR = ChainEndsR_.size() - count;
  for (std::size_t level = 0; level < count; ++level) {
    const std::string_view nameL(ChainNameL_.data(), ChainEndsL_[baseL + level]);
    const std::string_view nameR(ChainNameR_.data(), ChainEndsR_[baseR + level]);
    if (ChainListed(level, nameL, nameR)) continue;
    // A folder entry, and the file or row that follows it, must fit.
    if (!Room(2) || FolderListCount + 1 > MaxFolderListItems) {
      MaxEntryReached();
      return -1;
    }
    Chain_.resize(level);
    Chain_.push_back({std::string(nameL), std::string(nameR)});
    if (Opt_.KeepRows) AddFolderRows(level, Chain_.back().Left, Chain_.back().Right);
    if (FolderListCount == static_cast<int>(FolderList.size()))
      FolderList.push_back(EntryNo_);  // a run that started small grows its list
    else
      FolderList[FolderListCount] = EntryNo_;
    ++FolderListCount;
    ++EntryNo_;
  }
  return static_cast<int>(count);
}

bool FolderCompareRun::ChainListed(std::size_t level, std::string_view nameL,
                                   std::string_view nameR) const {
  return level < Chain_.size() && Chain_[level].Left == nameL &&
         (!Opt_.ListMode || Chain_[level].Right == nameR);
}

void FolderCompareRun::AddFolderRows(std::size_t level, const std::string& nameL,
                                     const std::string& nameR) {
  FileTimeStamp timeL = 0, timeR = 0;
  int attrL = -1, attrR = -1;
  // A side where the folder is not (or cannot be looked up) says so in its
  // row, as its files do; the levels that only align a list's roots stay.
  EntryStatus statusL = esFolder, statusR = esFolder;
  if (static_cast<int>(level) >= PadLevelsL_) statusL = FolderTimeAttr(1, nameL, timeL, attrL);
  // (A list's entries name whole paths: the folders above its right
  // folder are looked up too.)
  if (static_cast<int>(level) >= PadLevelsR_)
    statusR = RightFolderOK_ || Opt_.ListMode ? FolderTimeAttr(2, nameR, timeR, attrR)
                                              : MissingStatus(RightFolderError_);
  if (attrL < 0) {
    attrL = attrR < 0 ? ffAttrDirectory : attrR;
    timeL = timeR;
  }
  if (attrR < 0) {
    attrR = attrL;
    timeR = timeL;
  }
  AddFolderEntry(static_cast<int>(level), EntryNo_, static_cast<std::uint32_t>(attrL), Entries[1],
                 nameL, timeL);
  AddFolderEntry(static_cast<int>(level), EntryNo_, static_cast<std::uint32_t>(attrR), Entries[2],
                 nameR, timeR);
  if (statusL != esFolder) Entries[1][EntryNo_]->Status = statusL;
  if (statusR != esFolder) Entries[2][EntryNo_]->Status = statusR;
}

void FolderCompareRun::AddFileRow(int side, std::uint32_t attr, const std::string& rel,
                                  std::int64_t size, std::int64_t time,
                                  const std::string& linkTarget) {
  if (Opt_.KeepRows)
    AddFileEntry(EntryNo_, attr, EntryTextWithLink(SideName(side, rel), linkTarget), Entries[side],
                 size, time);
}

void FolderCompareRun::AddMissingRow(int side, EntryStatus status, const std::string& rel) {
  if (Opt_.KeepRows) AddMissingEntry(EntryNo_, status, SideName(side, rel), Entries[side]);
}

void FolderCompareRun::MarkRow(std::uint8_t mark) {
  if (Opt_.KeepRows) SetEntryMark(EntryNo_, mark);
}

void FolderCompareRun::FlagRowDiffers() {
  if (Opt_.KeepRows) SetEntryDiffFlag(EntryNo_, true);
}

EntryStatus FolderCompareRun::FolderTimeAttr(int side, const std::string& name, std::int64_t& time,
                                             int& attr) const {
  // A single pair compared while listed: the folder stands in its parent's
  // listing, made a moment ago, and needs no lookup of its whole path.
  if (!Opt_.ListMode && !name.empty() && name.back() == '/') {
    const std::string folder = name.substr(0, name.size() - 1);
    const std::string parent = FolderOf(folder);
    const RightFolderListing* kept = RightListing(FolderR_ + parent);
    if (kept && side == 2 && kept->Error != 0) {  // its parent cannot be read
      time = 0;
      attr = -1;
      return MissingStatus(kept->Error);
    }
    if (kept && kept->Listing) {
      const FolderListing& l = *kept->Listing;
      if (side == 2 && l.RightError != 0) {  // its parent is not there or unreadable
        time = 0;
        attr = -1;
        return MissingStatus(l.RightError);
      }
      const DirEntry* e = FindDirEntry(side == 1 ? l.Left : l.Right, folder.substr(parent.size()));
      // (A folder listed by its name alone is looked up below.)
      if (e && e->IsFolder && e->HasDetails) {
        time = e->Time;
        attr = static_cast<int>(e->Attr);
        return esFolder;
      }
    }
  }
  const std::string path = FolderPath(side, name);
  GetFileTimeAttr(path, time, attr);
  if (attr >= 0 && (attr & ffAttrDirectory)) return esFolder;
  // A file of the folder's name holds no path either.
  struct stat st {};
  if (StatDeep(path, st) || errno == ENOENT || errno == ENOTDIR) return esPathNotFound;
  return esReadError;
}

std::string FolderCompareRun::FolderPath(int side, const std::string& name) const {
  if (!Opt_.ListMode) return (side == 1 ? FolderL_ : FolderR_) + name;
  return "/" + DecodeEntryName(name);
}

bool FolderCompareRun::EnsureChain(const std::string& relFolder) {
  if (!NeedFolderChain_) return Room(1);
  if (AddFolderChain(relFolder) < 0) return false;
  NeedFolderChain_ = false;
  if (!Room(1)) {
    MaxEntryReached();
    return false;
  }
  return true;
}

bool FolderCompareRun::UsableAhead(const ComparedAhead* ahead, const ContentRequest& req) {
  // Made with what this compare would read now, and nothing asks it to stop.
  return ahead && ahead->Made && ahead->Level == req.Level &&
         ahead->BlockSize == CurrentBlockSize() && ahead->Size == req.Size && Comparing() &&
         !Paused_;
}

ContentResult FolderCompareRun::ContentFromAhead(const ContentRequest& req,
                                                 const ComparedAhead& ahead) {
  ContentResult r;
  r.Outcome = ahead.Differ ? ContentOutcome::Differ : ContentOutcome::Equal;
  r.State = ahead.State;
  r.BlockPairs = ahead.BlockPairs;
  r.BytesRead = ahead.BytesRead;
  // What the run hears from a compare that reads the pair now.
  const std::int64_t blocks = BlockCount(req.Size, CurrentBlockSize());
  const int initial = InitialContentState(req.Level, blocks);
  StartFileProgress(initial == csWholeFile ? 2 * req.Size : ExpectedBlockPairs(initial, blocks));
  ResetReadRetries();
  if (r.BlockPairs > 0) {
    BytesRead(r.BytesRead);
    StepFileProgress(initial == csWholeFile ? r.BytesRead : r.BlockPairs);
    PairProgress(r.BytesRead);
  }
  return r;
}

void FolderCompareRun::FileItem(const PreScanItem& item) {
  if (item.Folder.size() < RootLenL_) return;
  ++C_.FilesL;
  if (CurFolder_ != item.Folder) CurFolder_ = item.Folder;
  CurRootLen_ = RootLenL_;
  // The paths of the pair are built in buffers kept from item to item, so
  // that most items need no allocation.
  std::string& relFolder = ItemRelFolder_;
  relFolder.assign(item.Folder, RootLenL_);
  std::string& rel = ItemRel_;
  rel.assign(relFolder).append(item.Name);
  std::string& leftPath = ItemLeftPath_;
  leftPath.assign(item.Folder).append(item.Name);
  std::string& rightFolder = ItemRightFolder_;
  rightFolder.assign(FolderR_).append(relFolder);
  std::string& rightPath = ItemRightPath_;
  rightPath.assign(rightFolder).append(item.Name);
  // The pre-scan may have listed the file well before Start: its size, time
  // and attributes are taken afresh, so that a file saved since is not
  // judged by its old length. (A list being filled was read a moment ago.)
  DirEntry left;
  left.Attr = item.Attr;
  left.Size = item.Size;
  left.Time = item.Time;
  DirEntry right;
  int err = 0;
  const ComparedAhead* ahead = nullptr;
  const bool found = LookUpRight(rightFolder, item.Name, rightPath, right, err, &ahead);
  // A file gone since is missing on the left; the right-only walk of its
  // folder has shown its right twin already, where it looks for one. A file
  // listed by its name alone is looked up where its size counts.
  EntryStatus leftGone = esOK;
  if (!Streaming_ || (!item.HasDetails && (found || Opt_.OneSidedDetails))) {
    DirEntry now;
    int leftErr = 0;
    if (StatInFolder(LeftDir_, item.Folder, item.Name, leftPath, now, leftErr)) {
      // A folder of its name since: no file of it can be opened, as the
      // right-only walk of its folder says when it shows the right twin.
      if (!now.IsFolder)
        left = now;
      else
        leftGone = MissingStatus(kNameIsFolder);
    } else if (leftErr == winerr::kFileNotFound || leftErr == winerr::kPathNotFound) {
      leftGone = MissingStatus(leftErr);
    }
  }
  // (A list being filled took the name as on the left for the right-only
  // walk: the pair's row then shows the file gone. So does a file gone
  // after the right-only walk of its folder found it on the left.)
  if (leftGone != esOK && S_.FolderCompareBothSides && RightFolderOK_ && !Streaming_ &&
      (!found || ShownRightOnly(rightFolder, item.Name))) {
    --C_.FilesL;
    return;
  }
  const bool leftLink = (left.Attr & ffAttrLink) != 0;
  const bool rightLink = found && (right.Attr & ffAttrLink) != 0;
  const bool linkPair = leftLink || rightLink;
  if (leftLink && left.LinkTarget.empty()) {
    const int fd = LeftDir_.For(item.Folder);
    if (fd >= 0) ReadLinkAtDeep(fd, item.Name, left.LinkTarget);
  }
  PairError_.clear();
  if (LogOpen_ && S_.FolderWriteLog) LogPairNames(leftPath, rightPath);
  bool leftPresent = true, rightPresent = true, equal = false, interrupted = false;
  int state = csNotCompared;
  int level = S_.FolderContentLevel;
  std::int64_t blockPairs = 0;
  std::int64_t pairBytes = 2 * left.Size;
  std::int64_t readBytes = 0;  // of a pair a cancel cut short
  bool openFailed = false;
  // Both files shown as one differing pair, without a look at their content.
  auto showDifferentPair = [&] {
    if (!EnsureChain(relFolder)) return false;
    FolderBytes[1] += left.Size;
    FolderBytes[2] += right.Size;
    AddFileRow(1, left.Attr, rel, left.Size, left.Time, left.LinkTarget);
    AddFileRow(2, right.Attr, rel, right.Size, right.Time, right.LinkTarget);
    MarkRow(2);
    leftPresent = rightPresent = false;
    return true;
  };
  if (!found) {
    if (!EnsureChain(relFolder)) return;
    AddMissingRow(2, AbsentStatus(err, rightPath), rel);
    // Its folder is there but could not be read (told once, unless the
    // right-only walk told of the folder already).
    if (RightFolderOK_ && MissingStatus(err) == esReadError)
      TellUnread(2, rightFolder, err, ffoFindFile);
    rightPresent = false;
    right = DirEntry{};
  } else {
    ++C_.FilesR;
    pairBytes = left.Size + right.Size;
    if (leftGone != esOK) {
      // Nothing on the left to compare with.
    } else if (linkPair) {
      // A link is compared by its target text: nothing is read through it.
      equal = leftLink && rightLink && left.LinkTarget == right.LinkTarget;
      if (!equal && !showDifferentPair()) return;
    } else if (left.Size == right.Size) {
      equal = true;
      state = csSizesOnly;
      if (ContentOn_) {
        Skip_ = false;
        ContentRequest req;
        req.Size = left.Size;
        req.Level = S_.FolderContentLevel;
        req.NoCache = Opt_.NoCache;
        // The files are opened only for a compare made here.
        const bool usable = UsableAhead(ahead, req);
        if (!usable) {
          req.LeftPath = leftPath;
          req.RightPath = rightPath;
          req.LeftDir = LeftDir_.For(item.Folder);
          req.RightDir = RightDir_.For(rightFolder);
          req.LeftName = req.RightName = item.Name;
        }
        Host_.ContentStarted(item.Name);
        InPair_ = true;
        ContentResult r = usable ? ContentFromAhead(req, *ahead) : Content_.Run(req);
        InPair_ = false;
        Host_.ContentEnded();
        state = r.State;
        blockPairs = r.BlockPairs;
        interrupted = r.Interrupted;
        readBytes = r.BytesRead;
        openFailed = r.Outcome == ContentOutcome::LeftOpenFailed ||
                     r.Outcome == ContentOutcome::RightOpenFailed;
        auto missing = [&](int side, EntryStatus status) {
          if (!EnsureChain(relFolder)) return false;
          AddMissingRow(side, status, rel);
          (side == 1 ? leftPresent : rightPresent) = false;
          return true;
        };
        bool ok = true;
        switch (r.Outcome) {
          case ContentOutcome::Equal:
            break;
          case ContentOutcome::Differ:
            equal = false;
            break;
          case ContentOutcome::LeftOpenFailed:
            equal = false;
            ok = missing(1, static_cast<EntryStatus>(OpenFailureStatus(r.Error)));
            TellUnopened(1, leftPath, r.Error);
            break;
          case ContentOutcome::RightOpenFailed:
            // Found a moment ago but not to be opened (or gone since): shown
            // on its side as on the left, without a retry and without an
            // error count.
            equal = false;
            ok = missing(2, static_cast<EntryStatus>(OpenFailureStatus(r.Error)));
            TellUnopened(2, rightPath, r.Error);
            break;
          case ContentOutcome::LeftReadFailed:
            equal = false;
            ok = missing(1, esReadError);
            TellUnread(1, leftPath, r.Error, ffoRead);
            break;
          case ContentOutcome::RightReadFailed:
            equal = false;
            ok = missing(2, esReadError);
            TellUnread(2, rightPath, r.Error, ffoRead);
            break;
        }
        if (!ok) return;
      }
    } else if (!showDifferentPair()) {
      return;
    }
  }
  // Each pair's bytes count once, whatever was read of them; a file without
  // its twin, or one that could not be opened, was compared with nothing.
  ProgressBytes_ += pairBytes;
  C_.PairBytesRead = 0;
  if (found && leftGone == esOK && !openFailed)
    C_.BytesCompared += interrupted ? readBytes : pairBytes;
  Host_.TotalProgress(ContentOn_ ? ProgressBytes_ : C_.FilesL, TotalProgressMax());
  if (leftGone != esOK) {
    if (!EnsureChain(relFolder)) return;
    AddMissingRow(1, leftGone, rel);
    leftPresent = false;
    equal = false;
  }
  // Two links that agree are equal whatever their own times.
  const bool both = found && leftGone == esOK && !linkPair;
  const bool attrDiffers =
      both && (S_.FolderAttributeMask & left.Attr) != (S_.FolderAttributeMask & right.Attr);
  Skip_ = false;
  const int timeResult = both ? CompareFileTimes(right.Time, left.Time) : 0;
  if (leftPresent) {
    if (!EnsureChain(relFolder)) return;
    FolderBytes[1] += left.Size;
    AddFileRow(1, left.Attr, rel, left.Size, left.Time, left.LinkTarget);
  }
  if (rightPresent) {
    FolderBytes[2] += right.Size;
    AddFileRow(2, right.Attr, rel, right.Size, right.Time, right.LinkTarget);
  }
  if (both && timeResult != 0) {
    if (equal) {
      MarkRow(3);
      if (S_.FolderCompareTimes) equal = false;
    } else {
      MarkRow(2);
    }
  } else if (both && equal && attrDiffers) {
    MarkRow(1);
  }
  const bool differs = !interrupted && (!equal || attrDiffers);
  // A file whose compare a cancel cut short was not compared: its row says
  // so, and stands out as no identical pair does.
  if (interrupted) {
    --C_.FilesL;
    MarkRow(kMarkNotCompared);
    FlagRowDiffers();
  }
  if (differs) {
    FlagRowDiffers();
    ++C_.Diffs;
  }
  ++EntryNo_;
  LogResult(differs, interrupted, LoggedContentLevel(state, level), blockPairs, leftPath,
            rightPath);
  WaitWhilePaused();
  CheckLimits();
}

void FolderCompareRun::LogPairNames(const std::string& leftPath, const std::string& rightPath) {
  Logs_.AddLogLine(ch, "Compare " + leftPath, true);
  Logs_.AddLogLine(ch, "   with " + rightPath, true);
}

void FolderCompareRun::LogResult(bool differs, bool interrupted, int level, std::int64_t blockPairs,
                                 const std::string& leftPath, const std::string& rightPath) {
  if (!LogOpen_) return;
  const bool error = !PairError_.empty();
  // Errors and an interrupted file always go into the log, each as the
  // group of its file.
  if (!S_.FolderWriteLog && !error && !interrupted) return;
  if (!S_.FolderWriteLog) LogPairNames(leftPath, rightPath);
  std::string result;
  if (error) {
    result = " => COMPARE-RESULT: \\cf2\\b  ERROR: \\b0 " + RtfEscape(PairError_) + "\\cf1 ";
  } else {
    const std::string suffix = " (content compare: " + ContentLevelName(level) + " / " +
                               std::to_string(blockPairs) + " buffers read)";
    result = interrupted ? " => COMPARE-RESULT: \\cf3\\b  INTERRUPTED\\cf1\\b0 " + suffix
             : differs   ? " => COMPARE-RESULT: \\cf2\\b  ERROR:  NOT Equal\\cf1\\b0 " + suffix
                         : " => COMPARE-RESULT:  OK!" + suffix;
  }
  Logs_.AddLogLine(ch, result, false);
  Logs_.AddLogLine(ch, "", false);
}

bool FolderCompareRun::ScanFolder(const std::string& rightFolder, std::vector<DirName>* keep,
                                  const RightOnlyPlace& place, int* error,
                                  std::vector<bool>* shown) {
  std::vector<DirName> names;
  int err = 0;
  UniqueFd dir;
  if (place.ParentFd < 0) {
    dir = ListNames(FolderR_, rightFolder, names, err);
  } else {
    // Opened by its name in its parent, never through a link.
    err = FolderFault ? FolderFault(rightFolder) : 0;
    if (err == 0) dir.Reset(OpenSubfolderFd(place.ParentFd, std::string(place.Name), err));
    if (dir.Valid() && !ListFolderNamesAt(dir.Get(), names, err)) dir.Reset();
  }
  if (error) *error = err;
  if (!dir.Valid()) {
    // A missing right folder shows in the left files' rows; one that is
    // there but cannot be read may hide right-only files.
    if (err != winerr::kPathNotFound)
      UnreadFolder(2, rightFolder.substr(FolderR_.size()), err, rightFolder);
    else if (rightFolder == FolderR_)
      RootError_[2] = err;
    return false;
  }
  // A right-only folder reached again through a link inside itself is not
  // walked a second time.
  struct stat st {};
  if (::fstat(dir.Get(), &st) == 0 && RightGuard_.Enter(st.st_dev, st.st_ino)) {
    ++C_.FoldersR;
    const int fd = dir.Get();
    const bool details = Opt_.OneSidedDetails;
    const bool fileFilter = Filter_.NeedsFileDetails();
    const bool folderFilter = Filter_.NeedsFolderDetails();
    ScanEntries(
        rightFolder, names, nullptr, fd, place.LeftMissing,
        [fd, details, fileFilter, folderFilter](const DirName& n, DirEntry& e, int& err) {
          // A link's row shows its target; the filters judge by the details.
          if (details || n.IsLink || (n.IsFolder ? folderFilter : fileFilter))
            return StatAt(fd, n.Name, e, err);
          e.Name = n.Name;  // its row needs no more
          e.HasDetails = false;
          return true;
        },
        keep ? shown : nullptr);
    RightGuard_.Leave();
  }
  if (keep) *keep = std::move(names);
  return true;
}

bool FolderCompareRun::ScanListing(const std::string& rightFolder, const FolderListing& listing) {
  if (listing.RightError != 0) {
    if (listing.RightError != winerr::kPathNotFound)
      UnreadFolder(2, rightFolder.substr(FolderR_.size()), listing.RightError, rightFolder);
    else if (rightFolder == FolderR_)
      RootError_[2] = listing.RightError;
    return false;
  }
  if (RightGuard_.Enter(listing.RightDev, listing.RightIno)) {
    ++C_.FoldersR;
    ScanEntries(rightFolder, listing.Right, &listing.Left, -1, false,
                [](const DirEntry& n, DirEntry& e, int&) {
                  e = n;
                  return true;
                });
    RightGuard_.Leave();
  }
  return true;
}

template <typename Entry, typename Stat>
void FolderCompareRun::ScanEntries(const std::string& rightFolder, const std::vector<Entry>& names,
                                   const std::vector<DirEntry>* leftListing, int dirFd,
                                   bool leftMissing, Stat&& stat, std::vector<bool>* shown) {
  const std::string relFolder = rightFolder.substr(FolderR_.size());
  // The left folder's names, read once; a missing left folder makes every
  // right entry's left side a path not found.
  std::vector<DirName> leftNames;
  int leftErr = leftMissing ? winerr::kPathNotFound : 0;
  const bool leftListed =
      leftListing ||
      (!leftMissing && ListNames(FolderL_, FolderL_ + relFolder, leftNames, leftErr).Valid());
  // Both listings are sorted alike: the left one is walked in step.
  // What the left holds under a name: 0 nothing, 1 a file, 2 a folder.
  ListingCursor leftCursor;
  auto onLeft = [&](const std::string& name) {
    if (!leftListing) {
      const DirName* n = leftCursor.Find(leftNames, name);
      return n ? (n->IsFolder ? 2 : 1) : 0;
    }
    const DirEntry* e = leftCursor.Find(*leftListing, name);
    return e ? (e->IsFolder ? 2 : 1) : 0;
  };
  const EntryStatus missing = leftListed ? esFileNotFound : MissingStatus(leftErr);
  bool chainDone = false;
  if (shown) shown->assign(names.size(), false);
  for (const Entry& n : names) {
    if (FolderCompareState != cfsRunning) return;
    if (n.IsFolder ? !SubFolders_ : !Masks_->FilePasses(n.Name)) continue;
    const int left = leftListed ? onLeft(n.Name) : 0;
    if (left == (n.IsFolder ? 2 : 1)) continue;  // the left pass
    DirEntry e;
    int err = 0;
    if (n.IsFolder) {
      // Its left counterpart is not there: not a folder in the left
      // listing, or below a left folder that is not there. The filters
      // that keep a left folder from the walk keep this one out too (the
      // masks first: they need no look at the folder).
      if (!Masks_->FolderPasses(n.Name)) continue;
      if (Filter_.NeedsFolderDetails() &&
          (!stat(n, e, err) || !e.IsFolder || !Filter_.EntersFolder(e.Attr)))
        continue;
      ScanFolder(rightFolder + n.Name + "/", nullptr,
                 {dirFd, n.Name, leftListed || missing == esPathNotFound});
      if (shown) (*shown)[static_cast<std::size_t>(&n - names.data())] = true;
      continue;
    }
    if (!stat(n, e, err) || e.IsFolder) continue;  // gone meanwhile
    // A file only on the right is judged by its own size, time and
    // attributes, as a left file is.
    if (Filter_.NeedsFileDetails() && !Filter_.TakesFile(e.Attr, e.Size, e.Time)) continue;
    if (!chainDone) {
      NeedFolderChain_ = true;
      if (!EnsureChain(relFolder)) return;
      chainDone = true;
    }
    if (!Room(1)) {
      MaxEntryReached();
      return;
    }
    const std::string rel = relFolder + n.Name;
    ++C_.FilesR;
    AddFileRow(2, e.Attr, rel, e.Size, e.Time, e.LinkTarget);
    FolderBytes[2] += e.Size;
    // A left folder of the file's name: no file of it can be opened.
    AddMissingRow(1,
                  left == 2    ? MissingStatus(kNameIsFolder)
                  : leftListed ? AbsentStatus(winerr::kFileNotFound, FolderL_ + rel)
                               : missing,
                  rel);
    FlagRowDiffers();
    ++C_.Diffs;
    ++C_.RightOnly;
    if (shown) (*shown)[static_cast<std::size_t>(&n - names.data())] = true;
    ++EntryNo_;
    CheckLimits();
  }
}
