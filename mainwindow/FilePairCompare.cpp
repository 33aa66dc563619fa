// Comparing a loaded file pair: the gate of the enhanced binary compare, the
// line compare, hex marking and the display mode the result is shown in.
#include <algorithm>
#include <chrono>

#include "engines/compare/ByteDiff.h"
#include "engines/compare/CompareText.h"
#include "engines/compare/EnhancedBinaryCompare.h"
#include "engines/compare/LineMarkup.h"
#include "engines/compare/StandardBinaryCompare.h"
#include "foundation/desktop/Timing.h"
#include "foundation/files/FileInfo.h"
#include "foundation/files/FileKind.h"
#include "foundation/files/LastError.h"
#include "foundation/files/SameBytes.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewEntry.h"
#include "mainwindow/FilePairSession.h"
#include "mainwindow/ViewBinaryRows.h"
#include "mainwindow/ViewLineCompare.h"

// Forwards the engines' progress to the view.
class FilePairSession::ProgressAdapter final : public ICompareProgress {
 public:
  explicit ProgressAdapter(IFilePairView& view) : View_(view) {}
  void StartProgress(int64_t total) override { View_.StartProgress(total); }
  void StepProgress(int64_t position) override { View_.StepProgress(position); }
  void Pump() override { View_.Pump(); }

 private:
  IFilePairView& View_;
};

namespace {

// Connects the binary compares' status to the view for as long as it lives.
class EngineHooks {
 public:
  EngineHooks(CompareStatusCallbacks& hooks, IFilePairView& view) : Hooks_(hooks) {
    hooks.ShowStatus = [&view](const std::string& t) { view.ShowStatus(t); };
    hooks.StartProgress = [&view](std::int64_t t) { view.StartProgress(t); };
    hooks.StepProgress = [&view](std::int64_t p) { view.StepProgress(p); };
  }
  ~EngineHooks() { Hooks_ = {}; }
  EngineHooks(const EngineHooks&) = delete;
  EngineHooks& operator=(const EngineHooks&) = delete;

 private:
  CompareStatusCallbacks& Hooks_;
};

}  // namespace

FilePairOptions FilePairOptionsOf(const ProgramSettings& s) {
  FilePairOptions o;
  o.Lines = {s.TextIgnoreCase, s.TextIgnoreLeadingBlanks, s.TextIgnoreAllBlanks};
  o.IgnoreTrailingBlanks = s.TextIgnoreTrailingBlanks;
  o.TextDifferencesOnly = s.TextDifferencesOnly;
  o.HexDifferencesOnly = s.BinaryDifferencesOnly;
  return o;
}

FilePairOptions FilePairSession::CurrentOptions() const {
  return Options ? *Options : FilePairOptionsOf(Settings);
}

bool FilePairSession::UseEnhancedBinaryCompare(bool skipLeft, bool skipRight) {
  for (int side = 1; side <= 2; ++side) {
    bool skip = side == 1 ? skipLeft : skipRight;
    if (!skip && FileType[side] == 0) FileType[side] = DetectFileKind(GetSidePathName(side));
  }
  bool hex = HexMode;
  if (!HexMode && !IsImageExtension(GetSidePathName(1)) && !IsImageExtension(GetSidePathName(2)) &&
      Settings.BinaryAutoHexView && (FileType[1] == fkBinary || FileType[2] == fkBinary))
    hex = true;
  if (!hex) return false;
  if (skipLeft || skipRight || !ffFileExists(GetSidePathName(1)) ||
      !ffFileExists(GetSidePathName(2)))
    return false;
  // The compare reads at most EbcMaxBytes of a file: a larger one must take
  // the line compare, or its tail would never be compared.
  return EbcTakesSizes(FileSize[1], FileSize[2], Settings.EnhancedBinaryMaxSize);
}

void FilePairSession::CompareFilePair(bool rebuildRowMap) {
  EngineHooks hooks(Status_, View_);
  // The records the old pair frees carry the new one.
  const ViewEntryMemoryHold keepRecordMemory;
  ++Depth_;
  RowMapDirty = rebuildRowMap;
  std::int64_t started = ReadTSC();
  Busy = true;
  AbortRequested = false;
  CompareAborted = false;
  EbcTimedOut = false;
  View_.ShowStatus("Wait until drive is ready!");
  for (int side = 1; side <= 2; ++side) {
    ClearImagePane(side, false);
    Result_[side] = SideLoadResult{};
    FileType[side] = 0;
    KindChosen[side] = false;
    // The room of the side's texts serves the texts read next (the records
    // that borrow them are freed here).
    TextArena room = std::move(LineTextArena[side]);
    ClearPane(side, false);
    Compact_[side].Clear();
    if (!CompactText) Compact_[side].Restart(std::move(room));
    StagedKept_[side].clear();
    InfoError_[side] = RefreshSideFileInfo(side);
  }
  EbcDone = false;
  if (UseEnhancedBinaryCompare(InfoError_[1] != 0, InfoError_[2] != 0)) {
    RunEnhancedBinaryCompare();
  } else {
    LoadBothSides();
    RunCompareOrReload(true);
  }
  // Sides that no compare placed show their lines as loaded.
  PlaceStagedSides();
  // Room for texts that no side took goes back.
  if (!CompactText)
    for (int side = 1; side <= 2; ++side) Compact_[side].Clear();
  // A stop during the loads or the compare leaves no verdict.
  if (AbortRequested) CompareAborted = true;
  View_.ShowStatus("");
  // Picture files that could not be read stay in the image view with their memos.
  if (!ImageLoaded[1] && !ImageLoaded[2] && !ImagePair) {
    ApplyDisplayMode(HexPair ? DisplayMode::Hex : DisplayMode::Text);
    View_.SetDisplayMode(HexPair ? DisplayMode::Hex : DisplayMode::Text);
  }
  LoadTime = ReadTSC() - started;
  Busy = false;
  RowMapDirty = false;
  --Depth_;
}

void FilePairSession::CompareSidesAsBytes() {
  EngineHooks hooks(Status_, View_);
  ++Depth_;
  for (int side = 1; side <= 2; ++side) ClearPane(side, false);
  TextStats = {};
  EbcDone = false;
  // An earlier compare's cancel or time limit is not this compare's.
  CompareAborted = false;
  EbcTimedOut = false;
  RunEnhancedBinaryCompare();
  if (AbortRequested) CompareAborted = true;
  --Depth_;
}

void FilePairSession::RunEnhancedBinaryCompare() {
  HexPair = true;
  ImagePair = false;
  CompareRunning = true;
  // The time limit is checked where the engine polls; 0 means no limit.
  const int seconds = Settings.EnhancedBinaryTimeout;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  Bytes_.OnPoll = [this, seconds, deadline] {
    View_.Pump();
    if (seconds > 0 && !EbcTimedOut && std::chrono::steady_clock::now() >= deadline) {
      EbcTimedOut = true;
      SetCompareAbort(Bytes_, BinaryCancel_, true);
    }
  };
  BinaryCancel_.Clear();
  const EnhancedBinaryResult result =
      CompareViewBinaryFiles(Bytes_, GetSidePathName(1), GetSidePathName(2),
                             EnhancedBinaryOptionsOf(Settings), Status_, BinaryCancel_);
  Bytes_.OnPoll = {};
  BinaryStats = result.Stats;
  DiffCount = result.DiffLines;
  View_.ShowStatus("");
  if (DiffCount < 0) {
    // A side could not be read: it shows its error like a failed load.
    DiffCount = 0;
    for (int side = 1; side <= 2; ++side) {
      if (int code = result.SideError(side)) ShowOpenError(side, GetSidePathName(side), code);
    }
  } else if (EbcTimedOut &&
             (Settings.BinaryAutoStandardCompare || View_.AskSwitchToStandardCompare())) {
    LoadBothSides();
    RunCompareOrReload(false);
  } else {
    EbcDone = true;
  }
  CompareRunning = false;
  TopRowFile = 1;
}

void FilePairSession::RunCompareOrReload(bool allowEbc) {
  LineCount = std::max(SideLineCount[1], SideLineCount[2]);
  PrevDiffCount = DiffCount;
  DiffCount = 0;
  TopRowFile = 1;
  // Counts of an earlier compare must not show beside this one.
  TextStats = {};
  BinaryStats = {};
  EbcDone = false;
  // A picture on either side makes an image pair, whichever side was loaded
  // last: a text file is never compared line by line with a picture.
  if (ImageLoaded[1] || ImageLoaded[2]) ImagePair = true;
  if (ImagePair) {
    // Two pictures are judged by their bytes, as the batch mode judges them:
    // one size says nothing about the pixels. A side that is missing or
    // unreadable makes the pair differ; two such sides compare nothing.
    if (ImageLoaded[1] != ImageLoaded[2])
      DiffCount = 1;
    else if (ImageLoaded[1])
      DiffCount =
          CompareFileBytes(GetSidePathName(1), GetSidePathName(2)) == ByteVerdict::Same ? 0 : 1;
    else
      DiffCount = 0;
    return;
  }
  if (FileName[1].empty() || FileName[2].empty() || AbortRequested || FileViewMode) return;
  if (allowEbc && Depth_ < 2 && UseEnhancedBinaryCompare(false, false)) {
    CompareFilePair(RowMapDirty);
    return;
  }
  PrevDiffCount = 0;
  CurrentRowFile = -1;
  RunTextCompare();
}

void FilePairSession::ApplyDisplayMode(DisplayMode mode) {
  CurrentDisplayMode = mode;
  FolderView = mode == DisplayMode::Folder;
  if (!RowMapDirty || !ShowsFileLines(mode)) return;
  // A new compare: the view's filter starts from the settings again. A file
  // shown before its partner is loaded has nothing to differ from: all its
  // lines show.
  const bool compared = !FileName[1].empty() && !FileName[2].empty() && !FileViewMode;
  const FilePairOptions options = CurrentOptions();
  if (mode == DisplayMode::Text)
    TextFilter = compared && options.TextDifferencesOnly ? vfDiff : vfAll;
  HexFilter = compared && options.HexDifferencesOnly ? vfDiff : vfAll;
  BuildLineRowMap(mode == DisplayMode::Text ? TextFilter : HexFilter);
}

void FilePairSession::RunTextCompare() {
  if (LineCount <= 0) return;
  View_.ShowStatus("Comparing both files");
  if (TextPacked()) {
    RunPackedTextCompare();
    return;
  }
  TextCompareResult result = TextCompareResult::Done;
  std::vector<std::int32_t> changed;  // the rows to mark
  if (HexPair) {
    BinaryCancel_.Clear();
    AlignViewHexLines(StandardBinaryOptionsOf(Settings), Status_, BinaryCancel_);
  } else if (Staged_) {
    ProgressAdapter progress(View_);
    Staged_ = false;  // the compare places them
    result = CompareStagedLines(Text_, Staged(1), Staged(2), CurrentOptions().Lines, &progress,
                                TextStats, &changed);
  } else {
    ProgressAdapter progress(View_);
    result = CompareViewLines(Text_, CurrentOptions().Lines, &progress, TextStats, &changed);
  }
  CompareAborted = result == TextCompareResult::Aborted || Text_.Aborted();
  RowMapDirty = true;  // the rows changed whatever the caller asked
  if (HexPair) {
    MarkHexLineDifferences();
    ApplyDisplayMode(DisplayMode::Hex);
  } else {
    DiffCount = TextStats.DiffCount();
    ApplyDisplayMode(DisplayMode::Text);
    MarkVisibleRows(changed);
  }
  RowMapDirty = false;
  View_.ShowStatus("");
}

void FilePairSession::PlaceStagedSides() {
  if (!Staged_) return;
  Staged_ = false;
  for (int side = 1; side <= 2; ++side) PlaceStagedSide(side, Staged(side));
}

void FilePairSession::RunPackedTextCompare() {
  const LineSource source{{&Compact_[1], &Compact_[2]}};
  PackedRows_ = AlignedRows{};
  ProgressAdapter progress(View_);
  const TextCompareResult result =
      Text_.Compare(source, Compact_[1].Count(), Compact_[2].Count(), CurrentOptions().Lines,
                    &progress, PackedRows_, TextStats);
  CompareAborted = result == TextCompareResult::Aborted;
  DiffCount = TextStats.DiffCount();
  // The view data holds no line of a packed compare: it shows no rows.
  LineCount = 0;
  LineRowCount = 0;
  RowMapDirty = false;
  View_.ShowStatus("");
}

std::vector<RowPair> FilePairSession::PackedDifferingRows() const {
  std::vector<RowPair> out;
  const AlignedRows& rows = PackedRows_;
  for (const RowPair& r : rows.Rows) {
    const int32_t left = r.Line[0], right = r.Line[1];
    // The same rows as the view's "differences only" filter: a filler side,
    // or a line flagged as differing.
    if (left == kNoLine || right == kNoLine || rows.Differs[0][left] || rows.Differs[1][right])
      out.push_back(r);
  }
  return out;
}

StagedSide FilePairSession::Staged(int side) {
  return {Compact_[side], StagedKept_[side], Result_[side].KeptBytes};
}

void FilePairSession::MarkVisibleRows(const std::vector<std::int32_t>& changed) {
  // Rows hidden by the filter get no marks; a row with an empty side has
  // nothing to mark within.
  if (!MarkInLine || FileViewMode || Settings.TextInlineDetail <= 0 || CompareAborted) return;
  // Marking a million changed rows takes seconds: the window stays alive,
  // shows how far it got and stops when asked.
  View_.StartProgress(LineRowCount);
  LineMarker marker;
  auto next = std::chrono::steady_clock::now();
  // Only the changed rows need a look: each is found among the shown rows
  // (both lists are in row order).
  const auto shownEnd = LineRowMap.begin() + LineRowCount;
  auto shown = LineRowMap.begin();
  for (std::size_t k = 0; k < changed.size(); ++k) {
    shown = std::lower_bound(shown, shownEnd, changed[k]);
    if (shown == shownEnd) break;
    const int row = static_cast<int>(shown - LineRowMap.begin());
    if ((k & 255) == 0 && std::chrono::steady_clock::now() >= next) {
      View_.StepProgress(row);
      View_.Pump();
      if (AbortRequested) {
        CompareAborted = true;
        return;
      }
      next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    }
    if (*shown != changed[k]) continue;  // hidden by the filter
    const std::string_view left = GetLineRowText(1, row);
    const std::string_view right = GetLineRowText(2, row);
    if (left.empty() || right.empty() || LineIsFiller(1, row) || LineIsFiller(2, row)) continue;
    const int slot = LineRowMap[row];
    marker.Mark(Text_.Engine(), Settings.TextInlineDetail, CurrentOptions().Lines.IgnoreCase,
                *Lines[1][slot], *Lines[2][slot]);
  }
}

void FilePairSession::MarkHexLineDifferences() {
  // Every slot is marked before the row map is built, so a filter that shows
  // only differing rows sees all of them.
  DiffCount = 0;
  for (int slot = 0; slot < LineCount; ++slot) {
    ViewEntry* l = Lines[1][slot];
    ViewEntry* r = Lines[2][slot];
    bool differs = l->Filler || r->Filler || l->Text != r->Text;
    if (!differs) continue;
    if (!l->Filler) l->Differs = 1, l->Mark = 2;
    if (!r->Filler) r->Differs = 1, r->Mark = 2;
    ++DiffCount;
  }
}

void FilePairSession::RecountTextDifferences() {
  if (HexPair || !TextStats.Counted || TextPacked()) return;
  TextStats.Mod = TextStats.Add = TextStats.Del = 0;
  for (int slot = 0; slot < LineCount; ++slot) {
    const ViewEntry* l = Lines[1][slot];
    const ViewEntry* r = Lines[2][slot];
    if (l->Filler)
      ++TextStats.Add;
    else if (r->Filler)
      ++TextStats.Del;
    else if (l->Differs || r->Differs)
      ++TextStats.Mod;
  }
  DiffCount = TextStats.DiffCount();
}

void FilePairSession::CancelCompare() {
  AbortRequested = true;
  Text_.Abort();
  SetCompareAbort(Bytes_, BinaryCancel_, false);
}
