#include "engines/CompareText.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engines/CompareTextCore.h"
#include "engines/CompareTextNumbering.h"
#include "engines/Diff_New.h"
#include "foundation/FCData.h"
#include "foundation/Settings.h"

TTextStats TextStats;
std::atomic<bool> BinaryCompareAbort{false};
void (*StandardBinaryCompare)() = nullptr;

namespace {

ICompareProgress* Progress = nullptr;
bool LastAborted = false;

// Puts the rows into the view data in place; the line arrays grow when the
// rows need it. A line never moves up (rows only gain fillers, and a moved
// line moves down), so writing from the last row up reads every line before
// its slot is overwritten. Flags are only ever set, never cleared, so only
// the lines that get one are touched.
void WriteRows(const TAlignedRows& rows, const int32_t count[2]) {
  const int32_t rowCount = static_cast<int32_t>(rows.Rows.size());
  GrowLineSlots(rowCount);
  for (int s = 0; s < 2; ++s) {
    TEntryArray& lines = Lines[s + 1];
    for (int32_t i = 0; i < count[s]; ++i) {
      if (!rows.Differs[s][i] && !rows.Mark[s][i]) continue;
      TViewEntry* rec = lines[i];
      if (rec->Filler) continue;
      if (rows.Differs[s][i]) rec->Differs = rows.Differs[s][i];
      if (rows.Mark[s][i]) rec->Mark = rows.Mark[s][i];
    }
    for (int32_t r = rowCount - 1; r >= 0; --r) {
      const int32_t line = rows.Rows[r].Line[s];
      lines[r] = line == kNoLine ? FillerRec : lines[line];
    }
  }
  LineCount = rowCount;
  RowMapDirty = true;
}

}  // namespace

void SetCompareProgress(ICompareProgress* progress) { Progress = progress; }

void TextCompareProgress(int Value) {
  if (Progress) Progress->StepProgress(Value);
}

std::string_view TLineSource::operator()(int side, int32_t line) const {
  if (const TCompactLines* c = Compact[side]) return (*c)[line];
  return Lines[side + 1][line]->Text;
}

TTextCompareResult CompareLineSource(const TLineSource& source, int32_t n, int32_t m,
                                     TAlignedRows& rows) {
  LastAborted = false;
  const TLineText text = [&source](int side, int32_t line) { return source(side, line); };
  bool ok = false;
  const TLineOptions opt{Settings.TCIgnCase, Settings.TCIgnLeadBl, Settings.TCIgnAllBl};
  {
    std::vector<uint32_t> a, b;
    textnumbering::Numbers(source, n, m, opt, a, b);
    if (Progress) Progress->StartProgress(std::max(n, m));
    Diff_New.OnProgress = TextCompareProgress;
    Diff_New.OnPoll = Progress ? TPollHook([] { Progress->Pump(); }) : TPollHook();
    ok = Diff_New.DiffInts(a.data(), b.data(), n, m);
    std::vector<uint32_t>().swap(a);  // the records hold all that is needed now
    std::vector<uint32_t>().swap(b);
    LastAborted = !ok && Diff_New.Aborted();
    Diff_New.OnPoll = nullptr;
    // A run refused because another one is busy leaves that run's records alone.
    if (!ok && !LastAborted && Diff_New.Busy()) return TTextCompareResult::Failed;
    rows = BuildRows(ok ? Diff_New.Results() : std::vector<TEditRecord>{}, n, m);
    Diff_New.Clear();
  }
  // The window stays alive through a long matching; an abort then ends the
  // matching early (the alignment itself is complete).
  const std::function<bool()> poll = [] {
    if (Progress) Progress->Pump();
    return Diff_New.Aborted();
  };
  ClearEquivalentPairs(rows, text, opt);
  MatchChangedLines(rows, text, Settings.TCIgnCase, Progress ? poll : std::function<bool()>());
  ClearEquivalentPairs(rows, text, opt);
  const TMatchCounts c = CountRows(rows);
  TextStats = {c.Modified, c.Added, c.Deleted, true};
  if (LastAborted) return TTextCompareResult::Aborted;
  return ok ? TTextCompareResult::Done : TTextCompareResult::Failed;
}

TTextCompareResult CompareLines(bool BinaryMode) {
  if (BinaryMode) {
    if (!StandardBinaryCompare) return TTextCompareResult::Failed;
    StandardBinaryCompare();
    return TTextCompareResult::Done;
  }
  const int32_t count[2] = {SideLineCount[1], SideLineCount[2]};
  TAlignedRows rows;
  const TTextCompareResult result = CompareLineSource(TLineSource{}, count[0], count[1], rows);
  // A refused run leaves the view data as it was.
  if (result == TTextCompareResult::Failed && rows.Rows.empty() && count[0] + count[1] > 0)
    return result;
  WriteRows(rows, count);
  if (result == TTextCompareResult::Done) SideLineCount[1] = SideLineCount[2] = LineCount;
  return result;
}

bool TextCompareAborted() { return LastAborted; }

void GetTextStatsText(std::string& S) {
  S.clear();
  if (!TextStats.Counted) return;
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
