#include "engines/CompareText.h"

#include <algorithm>
#include <vector>

#include "engines/CompareTextCore.h"
#include "engines/Diff_New.h"
#include "foundation/FCData.h"
#include "foundation/Settings.h"

TTextStats TextStats;
std::atomic<bool> BinaryCompareAbort{false};
void (*StandardBinaryCompare)() = nullptr;

namespace {

ICompareProgress* Progress = nullptr;
bool LastAborted = false;

std::vector<TViewEntry*> SideLines(int side) {
  const int n = SideLineCount[side];
  return std::vector<TViewEntry*>(Lines[side].begin(), Lines[side].begin() + n);
}

// Puts the rows into the view data; the line arrays grow when the rows need it.
void WriteRows(const TAlignedRows& rows, const std::vector<TViewEntry*> orig[2]) {
  const int32_t count = static_cast<int32_t>(rows.Rows.size());
  GrowLineSlots(count);
  for (int s = 0; s < 2; ++s) {
    TEntryArray& dst = Lines[s + 1];
    for (int32_t r = 0; r < count; ++r) {
      const int32_t line = rows.Rows[r].Line[s];
      dst[r] = line == kNoLine ? FillerRec : orig[s][line];
    }
    for (size_t i = 0; i < orig[s].size(); ++i) {
      if (orig[s][i]->Filler) continue;
      orig[s][i]->Differs = rows.Differs[s][i];
      orig[s][i]->Mark = rows.Mark[s][i];
    }
  }
  LineCount = count;
  RowMapDirty = true;
}

}  // namespace

void SetCompareProgress(ICompareProgress* progress) { Progress = progress; }

void TextCompareProgress(int Value) {
  if (Progress) Progress->StepProgress(Value);
}

TTextCompareResult CompareLines(bool BinaryMode) {
  if (BinaryMode) {
    if (!StandardBinaryCompare) return TTextCompareResult::Failed;
    StandardBinaryCompare();
    return TTextCompareResult::Done;
  }
  LastAborted = false;
  const std::vector<TViewEntry*> orig[2] = {SideLines(1), SideLines(2)};
  const int32_t n = static_cast<int32_t>(orig[0].size());
  const int32_t m = static_cast<int32_t>(orig[1].size());
  const TLineText text = [&orig](int side, int32_t line) -> std::string_view {
    return orig[side][line]->Text;
  };
  TAlignedRows rows;
  bool ok = false;
  {
    std::vector<uint32_t> a, b;
    const TLineOptions opt{Settings.TCIgnCase, Settings.TCIgnLeadBl, Settings.TCIgnAllBl};
    EquivalenceNumbers(text, n, m, opt, a, b);
    if (Progress) Progress->StartProgress(std::max(n, m));
    Diff_New.OnProgress = TextCompareProgress;
    Diff_New.OnPoll = Progress ? TPollHook([] { Progress->Pump(); }) : TPollHook();
    ok = Diff_New.DiffInts(a.data(), b.data(), n, m);
    LastAborted = !ok && Diff_New.Aborted();
    Diff_New.OnPoll = nullptr;
    // A run refused because another one is busy leaves that run's records alone.
    if (!ok && !LastAborted && Diff_New.Busy()) return TTextCompareResult::Failed;
    rows = BuildRows(ok ? Diff_New.Results() : std::vector<TEditRecord>{}, n, m);
    Diff_New.Clear();
  }
  const TMatchCounts c = MatchChangedLines(rows, text, Settings.TCIgnCase);
  WriteRows(rows, orig);
  if (ok) SideLineCount[1] = SideLineCount[2] = LineCount;
  TextStats = {c.Modified, c.Added, c.Deleted};
  if (LastAborted) return TTextCompareResult::Aborted;
  return ok ? TTextCompareResult::Done : TTextCompareResult::Failed;
}

bool TextCompareAborted() { return LastAborted; }

void GetTextStatsText(std::string& S) {
  S = "Mod=" + std::to_string(TextStats.Mod) + " Add=" + std::to_string(TextStats.Add) +
      " Del=" + std::to_string(TextStats.Del);
}

int32_t GetTextDiffCount() { return TextStats.Mod + TextStats.Add + TextStats.Del; }

void SwapTextStats() { std::swap(TextStats.Add, TextStats.Del); }

void AbortTextCompare() {
  Diff_New.Abort();
  BinaryCompareAbort.store(true);
}

void GetLineText(int Side, int Row, std::string& S) {
  if (Side < 1 || Side > 2 || Row < 0 || Row >= static_cast<int>(Lines[Side].size())) {
    S.clear();
    return;
  }
  S = Lines[Side][Row]->Text;
}
