/*
 * Aligns the lines of two sides by inserting filler rows. Run finds the first row where the sides
 * disagree. SbcResync then looks for that row of each side among the next ShiftLines rows of the
 * other, needing agreeing lines that cover a window of characters shrinking from 640 toward
 * MatchChars. The nearer match wins: fillers go into the side whose line was found further down
 * the other, and scanning resumes at the sync row.
 */
#include "engines/compare/StandardBinaryCompare.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/settings/Settings.h"

namespace {

constexpr int kFirstWindow = 640;  // characters a resynchronisation asks for first

class StandardBinaryRun {
 public:
  StandardBinaryRun(const LineSource& lines, const std::int32_t count[2], int matchChars,
                    int shiftLines, const CompareStatusCallbacks& status,
                    const CompareCancel& cancel)
      : Lines_(lines),
        MatchChars_(matchChars),
        ShiftLines_(shiftLines),
        Status_(status),
        Cancel_(cancel) {
    // Slots 1 and 2 hold left and right, and slot 0 is unused; negative counts become 0.
    for (int side = 1; side <= 2; ++side) {
      Plan_[side].Lines = std::max(count[side - 1], 0);
      Plan_[side].Rows = Plan_[side].Lines;
    }
    UpdateCounts();
  }

  // The rows of the longer side so far.
  int RowCount() const { return RowCount_; }
  void Run();
  HexAlignment Result() && { return {{std::move(Plan_[1]), std::move(Plan_[2])}}; }

 private:
  int SbcFirstDifferentLine(int Start) const;
  int SbcFindLeftInRight(int Row, int Window) const { return Find(1, 2, Row, Window); }
  int SbcFindRightInLeft(int Row, int Window) const { return Find(2, 1, Row, Window); }
  void SbcResync();
  void SbcInsertFillers(int Side, int FromRow, int ToRow);

  int Find(int side, int other, int Row, int Window) const;
  std::string_view Text(int side, int row) const;
  bool Real(int side, int row) const { return Plan_[side].LineOf(row) >= 0; }
  void UpdateCounts();
  void Progress(int position) const;

  const LineSource& Lines_;
  const int MatchChars_;
  const int ShiftLines_;
  const CompareStatusCallbacks& Status_;
  const CompareCancel& Cancel_;
  HexSideAlignment Plan_[3];  // [1] left, [2] right
  int Cur_ = 0;
  int SyncRow_ = -1;
  int RowCount_ = 0;
  int MinCount_ = 0;
};

std::string_view StandardBinaryRun::Text(int side, int row) const {
  const int line = Plan_[side].LineOf(row);
  return line < 0 ? std::string_view() : Lines_(side - 1, line);
}

void StandardBinaryRun::UpdateCounts() {
  RowCount_ = std::max(Plan_[1].Rows, Plan_[2].Rows);
  MinCount_ = std::min(Plan_[1].Rows, Plan_[2].Rows);
}

void StandardBinaryRun::Progress(int position) const {
  if (Status_.StepProgress) Status_.StepProgress(position);
}

int StandardBinaryRun::SbcFirstDifferentLine(int Start) const {
  for (int r = std::max(Start, 0); r <= RowCount_; ++r) {
    // Two filler rows agree; a filler never agrees with a line.
    const int left = Plan_[1].LineOf(r), right = Plan_[2].LineOf(r);
    if ((left < 0) != (right < 0)) return r;
    if (left >= 0 && Lines_(0, left) != Lines_(1, right)) return r;
  }
  return -1;
}

// Looks for line Row of side among the lines Row..Row+ShiftLines of other; a
// candidate counts when it and the lines after it agree for Window characters.
int StandardBinaryRun::Find(int side, int other, int Row, int Window) const {
  if (!Real(side, Row)) return -1;
  const std::string_view line = Text(side, Row);
  const int otherCount = Plan_[other].Rows;
  // The sum is taken in 64 bits, so a large ShiftLines cannot overflow.
  const int last = std::min<std::int64_t>(std::int64_t{Row} + ShiftLines_, otherCount - 1);
  for (int r = Row; r <= last; ++r) {
    if (!Real(other, r) || Text(other, r) != line) continue;
    std::int64_t matched = static_cast<std::int64_t>(line.size());
    // Example: with 80-character lines and a window of 640, the candidate and the seven lines
    // after it must agree (8 * 80 = 640); a filler on either side ends the run.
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
  // The window goes 640, 320, 160, 80, 40, 20, 10, 5, 3, 2, 1, and stops early when the next size
  // would fall below MatchChars_.
  int window = kFirstWindow;
  int best = -1;
  int bestWindow = kFirstWindow;
  for (;;) {
    const int found = nearer(SbcFindLeftInRight(Cur_, window), SbcFindRightInLeft(Cur_, window));
    // Only a strictly nearer row replaces best, so on a tie the largest window that found it is
    // kept.
    if (found >= 0 && (best < 0 || found < best)) {
      best = found;
      bestWindow = window;
    }
    const int next = window - window / 2;
    // A window of 1 cannot shrink: the loop ends whatever BinaryMatchChars holds.
    if (next == window || next < MatchChars_) break;
    window = next;
  }
  // The two searches are repeated at the best window to tell which side matched; a left-in-right
  // match wins when it is nearer or the only one.
  const int L = SbcFindLeftInRight(Cur_, bestWindow);
  const int R = SbcFindRightInLeft(Cur_, bestWindow);
  if (L >= 0 && (R < 0 || L < R)) {
    SyncRow_ = L;
    if (L != Cur_) SbcInsertFillers(1, Cur_, L);  // the right side has extra lines
  } else {
    SyncRow_ = R;
    // With no match SyncRow_ is -1, so Run calls SbcResync again for the next row.
    if (R < 0)
      ++Cur_;  // the row stays a plain difference
    else if (R != Cur_)
      SbcInsertFillers(2, Cur_, R);
  }
}

void StandardBinaryRun::SbcInsertFillers(int Side, int FromRow, int ToRow) {
  HexSideAlignment& plan = Plan_[Side];
  const int n = ToRow - FromRow;
  // Each entry holds its start row, its count and the running total of fillers on that side; for
  // example, an earlier total of 3 and n = 2 give 5.
  const int before = plan.Fillers.empty() ? 0 : plan.Fillers.back().Total;
  plan.Fillers.push_back({FromRow, n, before + n});
  plan.Rows += n;
  UpdateCounts();
}

void StandardBinaryRun::Run() {
  Progress(0);
  int start = 0;
  for (;;) {
    Cur_ = SbcFirstDifferentLine(start);
    Progress(std::max(Cur_, 0));
    if (Cur_ >= 0) {
      // Resyncs row by row until a match above row 0 is found, the shorter side runs out or a
      // cancel is requested.
      do {
        SbcResync();
        if (Cur_ % 128 == 0) Progress(Cur_);
      } while (SyncRow_ <= 0 && Cur_ < MinCount_ && !Cancel_.Requested());
      // The next scan starts at the sync row, or after the last unmatched row.
      start = std::max(SyncRow_, Cur_);
    }
    if (start >= MinCount_ || Cur_ < 0 || Cancel_.Requested()) break;
  }
  Progress(RowCount_);
}

}  // namespace

StandardBinaryOptions StandardBinaryOptionsOf(const ProgramSettings& s) {
  return {s.BinaryMatchChars, s.BinaryShiftLines};
}

HexAlignment StandardBinaryCompare(const LineSource& lines, std::int32_t leftCount,
                                   std::int32_t rightCount, const StandardBinaryOptions& options,
                                   const CompareStatusCallbacks& status,
                                   const CompareCancel& cancel) {
  const std::int32_t count[2] = {leftCount, rightCount};
  // A negative ShiftLines becomes 0, which limits Find to the same row.
  StandardBinaryRun run(lines, count, options.MatchChars, std::max(options.ShiftLines, 0), status,
                        cancel);
  if (status.StartProgress) status.StartProgress(run.RowCount());
  run.Run();
  return std::move(run).Result();
}
