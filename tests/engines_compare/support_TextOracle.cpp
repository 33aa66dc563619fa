/*
 * Builds a reference layout that puts the lines of two texts side by side in rows, from one edit
 * record per row, then moves changed lines beside their most similar counterpart. OracleTextRows
 * turns added and deleted runs into filler slots (-1) on the opposite side. It then walks the
 * rows, and at each filler block MatchChangedBlock starts MatchChangedLine, which recurses upward
 * through changed lines. Line likeness comes from OracleLineSimilarity over OracleEditDistance.
 * The final slot arrays, the row counts and the per-line Differs and Mark flags come back in
 * OracleRows.
 */
#include <algorithm>

#include "engines_compare/TextOracle.h"

int32_t OracleEditDistance(const std::string& a, const std::string& b, int32_t& prefix) {
  std::string S = a, T = b;
  // S is the longer string from here on, so T empties first while the common prefix and suffix are
  // stripped; prefix counts only the leading part.
  if (T.size() > S.size()) std::swap(S, T);
  prefix = 0;
  while (!T.empty() && S[0] == T[0]) S.erase(0, 1), T.erase(0, 1), ++prefix;
  while (!T.empty() && S.back() == T.back()) S.pop_back(), T.pop_back();
  if (T.empty()) return static_cast<int32_t>(S.size());
  // Single-row table: d[j] holds the previous row's cost at column j, Diag carries the old d[j-1]
  // and Left the current row's value at column j-1.
  std::vector<int32_t> d(T.size() + 2);
  for (size_t j = 0; j < d.size(); ++j) d[j] = static_cast<int32_t>(j);
  for (size_t i = 1; i <= S.size(); ++i) {
    int32_t Diag = static_cast<int32_t>(i) - 1, Left = static_cast<int32_t>(i);
    for (size_t j = 1; j <= T.size(); ++j) {
      int32_t New;
      // Equal characters, or an adjacent pair found swapped, take the diagonal value with no added
      // cost.
      if (S[i - 1] == T[j - 1] || (i > 1 && j > 1 && S[i - 1] == T[j - 2] && S[i - 2] == T[j - 1]))
        New = Diag;
      else
        New = std::min({Left, Diag, d[j]}) + 1;
      Diag = d[j];
      d[j] = New;
      Left = New;
    }
  }
  return d[T.size()];
}

double OracleLineSimilarity(const std::string& a, const std::string& b, bool ignoreCase) {
  std::string A, B;
  for (char c : a)
    if (c != ' ') A += c;
  for (char c : b)
    if (c != ' ') B += c;
  const size_t L = std::max(A.size(), B.size());
  // Two strings that are both empty after removing spaces count as identical.
  if (L == 0) return 1.0;
  if (ignoreCase) {
    for (char& c : A)
      if (c >= 'A' && c <= 'Z') c |= 0x20;
    for (char& c : B)
      if (c >= 'A' && c <= 'Z') c |= 0x20;
  }
  int32_t prefix = 0;
  const int32_t D = OracleEditDistance(A, B, prefix);
  // Example: "ab cd" against "abce" gives A "abcd" and B "abce", L 4, D 1 and r 0.75. A shared
  // prefix longer than 15 characters scales r by 1.5, which can push it above 1.
  double r = 1.0 - static_cast<double>(D) / static_cast<double>(L);
  if (prefix > 15) r *= 1.5;
  return r;
}

namespace {

struct OracleState {
  const std::vector<std::string>* Text[2];
  std::vector<int32_t> L[2];  // slots per side; -1 = filler
  int32_t SideCount[2];
  int32_t LineCount = 0;
  std::vector<uint8_t> Differs[2], Mark[2];
  bool IgnCase;
  int32_t MoveLimit = -1;

  bool Filler(int s, int32_t row) { return L[s][row] < 0; }
  void SetMark(int s, int32_t row) {
    // A mark of 2 flags a line that sits beside a filler or in a modified row; filler rows have no
    // line to mark.
    if (!Filler(s, row)) Mark[s][L[s][row]] = 2;
  }
  void InsertFillerLines(int s, int32_t from, int32_t to) {
    const int32_t n = to - from;
    // Shifts the slots from the end down to `to`, so nothing is overwritten. Slots pushed past the
    // end of the array are dropped, which is why they are sized with spare room.
    for (int32_t r = static_cast<int32_t>(L[s].size()) - 1; r >= to; --r) L[s][r] = L[s][r - n];
    for (int32_t r = from; r < to; ++r) {
      L[s][r] = -1;
      SetMark(1 - s, r);
    }
    SideCount[s] += n;
  }
  void MarkLineModified(int32_t row) {
    if (!Filler(0, row)) Differs[0][L[0][row]] = 1;
    SetMark(0, row);
    SetMark(1, row);
  }
  void SetCommonLineCount() { LineCount = std::max(SideCount[0], SideCount[1]); }
  std::string TextAt(int s, int32_t row) {
    return Filler(s, row) ? std::string() : (*Text[s])[L[s][row]];
  }
  bool LeftDiffers(int32_t row) { return !Filler(0, row) && Differs[0][L[0][row]]; }

  int32_t MatchChangedLine(int F, int O, int32_t P, int32_t Last) {
    int32_t Best = P;
    double BestSim = OracleLineSimilarity(TextAt(F, P), TextAt(O, P), IgnCase);
    int32_t PrevBest = -1;
    double PrevSim = 0;
    for (int32_t r = P + 1; r <= Last; ++r) {
      if (Filler(O, r)) continue;
      const double Sim = OracleLineSimilarity(TextAt(F, P), TextAt(O, r), IgnCase);
      if (Sim > BestSim) {
        PrevSim = BestSim, PrevBest = Best, BestSim = Sim, Best = r;
        // Once a move has set MoveLimit, no row at or past it is searched further. This keeps
        // lines moved by later upward recursion above the lines moved before them.
        if (MoveLimit >= 0 && r >= MoveLimit) break;
      }
    }
    // The line stays where it is if its own row matches best or if the best similarity is under
    // 0.25.
    if (Best == P || BestSim < 0.25) return 0;
    int32_t Target = Best, inserted = 0;
    if (MoveLimit >= 0 && Best >= MoveLimit) {
      // A match found earlier that is within 0.1 of the best and lies above the limit is used
      // instead. Otherwise a new row is opened on both sides at the limit.
      if (PrevBest > P && PrevSim + 0.1 > BestSim) {
        if (PrevBest < MoveLimit)
          Target = PrevBest;
        else
          return 0;
      } else {
        Target = MoveLimit;
        InsertFillerLines(F, MoveLimit, MoveLimit + 1);
        InsertFillerLines(O, MoveLimit, MoveLimit + 1);
        SetCommonLineCount();
        inserted = 1;
      }
    }
    L[F][Target] = L[F][P];
    MarkLineModified(Target);
    L[F][P] = -1;
    MoveLimit = Target;
    if (P > 0 && LeftDiffers(P - 1) && !Filler(1, P - 1))
      inserted += MatchChangedLine(F, O, P - 1, Last);
    // The count of rows opened here lets MatchChangedBlock move End past them.
    return inserted;
  }

  int32_t MatchChangedBlock(int32_t Row, int F, int O) {
    int32_t End = Row;
    while (End < LineCount && Filler(F, End)) ++End;
    if (Row > 0 && LeftDiffers(Row - 1)) {
      MoveLimit = -1;
      return End + MatchChangedLine(F, O, Row - 1, End - 1);
    }
    return End;
  }
};

}  // namespace

OracleRows OracleTextRows(const std::vector<EditRecord>& records,
                          const std::vector<std::string>& left,
                          const std::vector<std::string>& right, bool ignoreCase) {
  OracleState st;
  st.IgnCase = ignoreCase;
  st.Text[0] = &left;
  st.Text[1] = &right;
  // Each filler insertion adds one slot, and there are at most as many as there are records, so
  // twice both lengths plus 8 leaves spare room.
  const size_t slots = 2 * (left.size() + right.size()) + 8;
  for (int s = 0; s < 2; ++s) {
    const size_t n = s == 0 ? left.size() : right.size();
    st.L[s].assign(slots, -1);
    for (size_t i = 0; i < n; ++i) st.L[s][i] = static_cast<int32_t>(i);
    st.SideCount[s] = static_cast<int32_t>(n);
    st.Differs[s].assign(n, 0);
    st.Mark[s].assign(n, 0);
  }
  int32_t addRun = -1, delRun = -1;
  auto close = [&](int32_t r) {
    if (addRun >= 0) st.InsertFillerLines(0, addRun, r);
    if (delRun >= 0) st.InsertFillerLines(1, delRun, r);
    addRun = delRun = -1;
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const int32_t r = static_cast<int32_t>(i);
    switch (records[i].Kind) {
      case ekAdded:
        if (addRun < 0) addRun = r;
        break;
      case ekDeleted:
        if (delRun < 0) delRun = r;
        break;
      default:
        // An added or deleted run ends at the first other record. Its fillers go in before a
        // modified row is marked, so the mark lands on the row after the shift.
        close(r);
        if (records[i].Kind == ekModified) st.MarkLineModified(r);
    }
  }
  close(static_cast<int32_t>(records.size()));
  st.SetCommonLineCount();
  int32_t Row = 0;
  while (Row < st.LineCount) {
    if (st.Filler(0, Row))
      Row = st.MatchChangedBlock(Row, 0, 1);
    else if (st.Filler(1, Row))
      Row = st.MatchChangedBlock(Row, 1, 0);
    else
      ++Row;
  }
  OracleRows out;
  // A row counts as added when its left slot is filler, as deleted when its right slot is, and as
  // modified only when both hold lines and the left line differs.
  for (int32_t r = 0; r < st.LineCount; ++r) {
    out.Line[0].push_back(st.L[0][r]);
    out.Line[1].push_back(st.L[1][r]);
    if (st.Filler(0, r))
      ++out.Added;
    else if (st.Filler(1, r))
      ++out.Deleted;
    else if (st.LeftDiffers(r))
      ++out.Modified;
  }
  for (int s = 0; s < 2; ++s) out.Differs[s] = st.Differs[s], out.Mark[s] = st.Mark[s];
  return out;
}
