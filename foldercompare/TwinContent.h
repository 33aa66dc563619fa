// Content compares of file pairs made while their folders are listed, by
// whichever thread lists them, so that the compare running alongside finds
// the results ready instead of reading the files after the walk has ended.
//
// Only a compare that ends cleanly (equal, or a block pair differs) is kept;
// a pair whose files cannot be opened or read, or a stop, leaves nothing, and
// the compare then reads the pair itself with its retries and its messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foldercompare/ContentCompare.h"
#include "foundation/files/DirEntry.h"

class TwinContentCompare {
 public:
  // level, blockSize and noCache as the run reads them; stop: ends a compare
  // under way (nothing is kept).
  TwinContentCompare(int level, int blockSize, bool noCache, const std::atomic<bool>& stop);
  TwinContentCompare(const TwinContentCompare&) = delete;
  TwinContentCompare& operator=(const TwinContentCompare&) = delete;

  // Compares the files named name in the folder handles leftFd and rightFd
  // (both of size bytes); true with out filled when the compare ended
  // cleanly.
  bool Compare(int leftFd, int rightFd, const std::string& name, std::int64_t size,
               ComparedAhead& out);

 private:
  class QuietHost final : public IContentHost {
   public:
    QuietHost(int blockSize, const std::atomic<bool>& stop) : BlockSize_(blockSize), Stop_(stop) {}
    bool Comparing() override { return !Stop_.load(std::memory_order_relaxed); }
    void WaitWhilePaused() override {}
    int CurrentBlockSize() override { return BlockSize_; }
    bool SkipRequested() override { return false; }
    void BytesRead(std::int64_t) override {}
    void StartFileProgress(std::int64_t) override {}
    void StepFileProgress(std::int64_t) override {}
    void PairProgress(std::int64_t) override {}
    void ResetReadRetries() override {}
    // Never tried again here: the compare does that with the user's rules.
    bool RetryFileError(int, FileOperation, const std::string&) override { return false; }

   private:
    int BlockSize_;
    const std::atomic<bool>& Stop_;
  };

  int Level_;
  int BlockSize_;
  bool NoCache_;
  QuietHost Host_;
  std::unique_ptr<IBlockReader> Reader_;
  ContentCompare Compare_;
};

// Compares ahead the pairs of left and right (sorted listings of one folder
// pair) that the compare will read: files of the same name, neither a link,
// both with their details and of equal size, the left one taken by takes().
// The results land in rightCompared, by the right entry's place (made
// when the first pair is compared).
void CompareTwinsAhead(TwinContentCompare& twins, int leftFd, int rightFd,
                       const std::vector<DirEntry>& left, const std::vector<DirEntry>& right,
                       std::vector<ComparedAhead>& rightCompared,
                       const std::function<bool(const DirEntry&)>& takes);
