/*
 * Runs a content compare of one file pair through ContentCompare with a host that reports no
 * progress and never retries, and keeps the result in a ComparedAhead only when the compare ended
 * as equal or differing. CompareTwinsAhead pairs the entries of two listings by name and passes
 * each pair that qualifies to Compare, storing the results by the right entry's index.
 */
#include "foldercompare/TwinContent.h"

#include "foldercompare/DirWalk.h"
#include "foundation/files/FileInfo.h"

// Host_ and Reader_ are built before Compare_, which is given both by reference; the member order
// in the class provides this.
TwinContentCompare::TwinContentCompare(int level, int blockSize, bool noCache,
                                       const std::atomic<bool>& stop)
    : Level_(level),
      BlockSize_(blockSize),
      NoCache_(noCache),
      Host_(blockSize, stop),
      Reader_(NewSystemBlockReader()),
      Compare_(Host_, *Reader_) {}

bool TwinContentCompare::Compare(int leftFd, int rightFd, const std::string& name,
                                 std::int64_t size, ComparedAhead& out) {
  ContentRequest req;
  req.LeftDir = leftFd;
  req.RightDir = rightFd;
  req.LeftName = req.RightName = name;
  req.Size = size;
  req.Level = Level_;
  req.NoCache = NoCache_;
  const ContentResult r = Compare_.Run(req);
  // An interrupted compare, or any other outcome such as a failed open or read, returns false and
  // leaves out untouched.
  if (r.Interrupted || (r.Outcome != ContentOutcome::Equal && r.Outcome != ContentOutcome::Differ))
    return false;
  out.Made = true;
  out.Differ = r.Outcome == ContentOutcome::Differ;
  out.Level = Level_;
  out.BlockSize = BlockSize_;
  out.State = r.State;
  out.Size = size;
  out.BlockPairs = r.BlockPairs;
  out.BytesRead = r.BytesRead;
  return true;
}

void CompareTwinsAhead(TwinContentCompare& twins, int leftFd, int rightFd,
                       const std::vector<DirEntry>& left, const std::vector<DirEntry>& right,
                       std::vector<ComparedAhead>& rightCompared,
                       const std::function<bool(const DirEntry&)>& takes) {
  auto plainFile = [](const DirEntry& e) {
    return !e.IsFolder && e.HasDetails && (e.Attr & ffAttrLink) == 0;
  };
  ForEachNameOnBothSides(left, right, [&](std::size_t i, std::size_t j) {
    const DirEntry& l = left[i];
    const DirEntry& r = right[j];
    if (plainFile(l) && plainFile(r) && l.Size == r.Size && takes(l)) {
      // The list is sized only on the first qualifying pair, so a folder pair without one leaves
      // rightCompared empty.
      if (rightCompared.empty()) rightCompared.resize(right.size());
      twins.Compare(leftFd, rightFd, l.Name, l.Size, rightCompared[j]);
    }
  });
}
