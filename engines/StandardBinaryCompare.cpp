#include "engines/StandardBinaryCompare.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engines/EnhancedBinaryCompare.h"
#include "foundation/Settings.h"
#include "foundation/ViewModel.h"

namespace {

constexpr int kFirstWindow = 640;  // characters a resynchronisation asks for first

// Filler lines planned for one side. Rows are final rows: every insertion
// lies behind the ones before it, so a row maps to its line by one search.
struct SidePlan {
  struct FillerInsert {
    int At;     // first filler row
    int Count;  // fillers
    int Total;  // fillers up to and including this insertion
  };
  int Lines = 0;  // lines of the side before the run
  int Count = 0;  // rows of the side now: lines + fillers
  std::vector<FillerInsert> Inserts;

  // The line index of a row, or -1 for a filler row (and rows past the end).
  int LineOf(int row) const {
    if (row < 0 || row >= Count) return -1;
    auto it = std::upper_bound(Inserts.begin(), Inserts.end(), row,
                               [](int r, const FillerInsert& ins) { return r < ins.At; });
    if (it == Inserts.begin()) return row;
    --it;
    if (row < it->At + it->Count) return -1;
    return row - it->Total;
  }
};

class StandardBinaryRun {
 public:
  StandardBinaryRun(int matchChars, int shiftLines, const CompareStatusCallbacks& status,
                    const CompareCancel& cancel)
      : MatchChars_(matchChars), ShiftLines_(shiftLines), Status_(status), Cancel_(cancel) {
    for (int side = 1; side <= 2; ++side) {
      Plan_[side].Lines = std::max(SideLineCount[side], 0);
      Plan_[side].Count = Plan_[side].Lines;
    }
    UpdateCounts();
  }

  void Run();

 private:
  int SbcFirstDifferentLine(int Start) const;
  int SbcFindLeftInRight(int Row, int Window) const { return Find(1, 2, Row, Window); }
  int SbcFindRightInLeft(int Row, int Window) const { return Find(2, 1, Row, Window); }
  void SbcResync();
  void SbcInsertFillers(int Side, int FromRow, int ToRow);

  int Find(int side, int other, int Row, int Window) const;
  const std::string& Text(int side, int row) const;
  bool Real(int side, int row) const { return Plan_[side].LineOf(row) >= 0; }
  void UpdateCounts();
  void Progress(int position) const;
  void Apply();
  static void ApplySide(int side, const SidePlan& plan);

  const int MatchChars_;
  const int ShiftLines_;
  const CompareStatusCallbacks& Status_;
  const CompareCancel& Cancel_;
  SidePlan Plan_[3];
  int Cur_ = 0;
  int SyncRow_ = -1;
  int MinCount_ = 0;
};

const std::string& StandardBinaryRun::Text(int side, int row) const {
  const int line = Plan_[side].LineOf(row);
  return line < 0 ? FillerRec->Text : Lines[side][line]->Text;
}

void StandardBinaryRun::UpdateCounts() {
  LineCount = std::max(Plan_[1].Count, Plan_[2].Count);
  MinCount_ = std::min(Plan_[1].Count, Plan_[2].Count);
}

void StandardBinaryRun::Progress(int position) const {
  if (Status_.StepProgress) Status_.StepProgress(position);
}

int StandardBinaryRun::SbcFirstDifferentLine(int Start) const {
  for (int r = std::max(Start, 0); r <= LineCount; ++r)
    if (Real(1, r) != Real(2, r) || Text(1, r) != Text(2, r)) return r;
  return -1;
}

// Looks for line Row of side among the lines Row..Row+ShiftLines of other; a
// candidate counts when it and the lines after it agree for Window characters.
int StandardBinaryRun::Find(int side, int other, int Row, int Window) const {
  if (!Real(side, Row)) return -1;
  const std::string& line = Text(side, Row);
  const int otherCount = Plan_[other].Count;
  const int last = std::min<std::int64_t>(std::int64_t{Row} + ShiftLines_, otherCount - 1);
  for (int r = Row; r <= last; ++r) {
    if (!Real(other, r) || Text(other, r) != line) continue;
    std::int64_t matched = static_cast<std::int64_t>(line.size());
    for (int k = 1; matched < Window && r + k < otherCount && Real(side, Row + k) &&
                    Real(other, r + k) && Text(side, Row + k) == Text(other, r + k);
         ++k)
      matched += static_cast<std::int64_t>(Text(side, Row + k).size());
    if (matched >= Window) return r;
  }
  return -1;
}

void StandardBinaryRun::SbcResync() {
  auto nearer = [](int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
  };
  int window = kFirstWindow;
  int best = -1;
  int bestWindow = kFirstWindow;
  for (;;) {
    const int found = nearer(SbcFindLeftInRight(Cur_, window), SbcFindRightInLeft(Cur_, window));
    if (found >= 0 && (best < 0 || found < best)) {
      best = found;
      bestWindow = window;
    }
    const int next = window - window / 2;
    // A window of 1 cannot shrink: the loop ends whatever BinaryMatchChars holds.
    if (next == window || next < MatchChars_) break;
    window = next;
  }
  const int L = SbcFindLeftInRight(Cur_, bestWindow);
  const int R = SbcFindRightInLeft(Cur_, bestWindow);
  if (L >= 0 && (R < 0 || L < R)) {
    SyncRow_ = L;
    if (L != Cur_) SbcInsertFillers(1, Cur_, L);  // the right side has extra lines
  } else {
    SyncRow_ = R;
    if (R < 0)
      ++Cur_;  // the row stays a plain difference
    else if (R != Cur_)
      SbcInsertFillers(2, Cur_, R);
  }
}

void StandardBinaryRun::SbcInsertFillers(int Side, int FromRow, int ToRow) {
  SidePlan& plan = Plan_[Side];
  const int n = ToRow - FromRow;
  const int before = plan.Inserts.empty() ? 0 : plan.Inserts.back().Total;
  plan.Inserts.push_back({FromRow, n, before + n});
  plan.Count += n;
  UpdateCounts();
}

void StandardBinaryRun::Run() {
  Progress(0);
  int start = 0;
  for (;;) {
    Cur_ = SbcFirstDifferentLine(start);
    Progress(std::max(Cur_, 0));
    if (Cur_ >= 0) {
      do {
        SbcResync();
        if (Cur_ % 128 == 0) Progress(Cur_);
      } while (SyncRow_ <= 0 && Cur_ < MinCount_ && !Cancel_.Requested());
      start = std::max(SyncRow_, Cur_);
    }
    if (start >= MinCount_ || Cur_ < 0 || Cancel_.Requested()) break;
  }
  Apply();
  Progress(LineCount);
}

// Moves every line of the side to its final row and fills the filler rows,
// in one pass from the end (lines only move down).
void StandardBinaryRun::ApplySide(int side, const SidePlan& plan) {
  if (plan.Inserts.empty()) return;
  if (static_cast<std::size_t>(plan.Count) + 1 > Lines[side].size()) GrowLineSlots(plan.Count);
  EntryArray& lines = Lines[side];
  int src = plan.Lines - 1;
  auto ins = plan.Inserts.rbegin();
  for (int dst = plan.Count - 1; dst >= 0; --dst) {
    while (ins != plan.Inserts.rend() && dst < ins->At) ++ins;
    if (ins != plan.Inserts.rend() && dst < ins->At + ins->Count)
      lines[dst] = FillerRec;
    else
      lines[dst] = lines[src--];
  }
}

void StandardBinaryRun::Apply() {
  for (int side = 1; side <= 2; ++side) {
    ApplySide(side, Plan_[side]);
    SideLineCount[side] = Plan_[side].Count;
  }
  UpdateCounts();
}

}  // namespace

StandardBinaryOptions StandardBinaryOptionsOf(const ProgramSettings& s) {
  return {s.BinaryMatchChars, s.BinaryShiftLines};
}

void RunStandardBinaryCompare(const StandardBinaryOptions& options,
                              const CompareStatusCallbacks& status, const CompareCancel& cancel) {
  StandardBinaryRun run(options.MatchChars, std::max(options.ShiftLines, 0), status, cancel);
  if (status.StartProgress) status.StartProgress(LineCount);
  run.Run();
}
