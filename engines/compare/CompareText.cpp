#include "engines/compare/CompareText.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "engines/compare/CompareTextNumbering.h"

std::string TextCompareStats::Text() const {
  if (!Counted) return {};
  return "Mod=" + std::to_string(Mod) + " Add=" + std::to_string(Add) +
         " Del=" + std::to_string(Del);
}

TextCompareResult TextComparer::Compare(const LineSource& source, int32_t n, int32_t m,
                                        const LineOptions& options, ICompareProgress* progress,
                                        AlignedRows& rows, TextCompareStats& stats) {
  // A compare started while another one pumps messages must not take over
  // that one's hooks.
  if (Diff_.Busy()) return TextCompareResult::Failed;
  LastAborted_ = false;
  const LineTextFunc text = [&source](int side, int32_t line) { return source(side, line); };
  bool ok = false;
  {
    std::vector<uint32_t> a, b;
    // Numbering a million lines takes a while: the window stays alive, and a
    // stop asked meanwhile ends the compare before the diff starts.
    Diff_.ClearAbort();
    auto next = std::chrono::steady_clock::now();
    const std::function<bool()> keepGoing = [&] {
      if (std::chrono::steady_clock::now() < next) return true;
      next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
      progress->Pump();
      return !Diff_.Aborted();
    };
    const bool numbered =
        textnumbering::Numbers(source, n, m, options, a, b, progress ? keepGoing : nullptr);
    if (progress) progress->StartProgress(std::max(n, m));
    Diff_.OnProgress =
        progress ? ProgressHook([progress](int v) { progress->StepProgress(v); }) : ProgressHook();
    Diff_.OnPoll = progress ? PollHook([progress] { progress->Pump(); }) : PollHook();
    ok = numbered && Diff_.DiffInts(a.data(), b.data(), n, m);
    if (!numbered) Diff_.Abort();     // Aborted() tells why there are no records
    std::vector<uint32_t>().swap(a);  // the records hold all that is needed now
    std::vector<uint32_t>().swap(b);
    LastAborted_ = !ok && Diff_.Aborted();
    Diff_.OnPoll = nullptr;
    Diff_.OnProgress = nullptr;
    // A run refused because another one is busy leaves that run's records alone.
    if (!ok && !LastAborted_ && Diff_.Busy()) return TextCompareResult::Failed;
    // Both arms are references: a temporary in one would copy the records.
    const std::vector<EditRecord> none;
    rows = BuildRows(ok ? Diff_.Results() : none, n, m);
    Diff_.Clear();
  }
  // The window stays alive through a long matching; an abort then ends the
  // matching early (the alignment itself is complete).
  const std::function<bool()> poll = [this, progress] {
    progress->Pump();
    return Diff_.Aborted();
  };
  ClearEquivalentPairs(rows, source, options);
  MatchChangedLines(rows, text, options.IgnoreCase, progress ? poll : std::function<bool()>());
  ClearEquivalentPairs(rows, source, options);
  const MatchCounts c = CountRows(rows);
  stats = {c.Modified, c.Added, c.Deleted, true};
  if (LastAborted_) return TextCompareResult::Aborted;
  return ok ? TextCompareResult::Done : TextCompareResult::Failed;
}
