// The content compare of one equal-sized file pair: how much of the pair is
// read at each content level, the schedule of the blocks, and the reads
// themselves behind a small seam so that tests can make a read fail.
//
// Content levels: 0 none, 1 first block (SOF), 2 first and last (SEOF), 3
// first, middle and last (SMEOF), 4..7 every 100th, 10th, 4th or 2nd block
// (1%, 10%, 25%, 50%), 8 every block. The compare stops at the first
// differing block pair.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/files/FileErrorText.h"

inline constexpr std::array<int, 8> BlockSizeTable = {32768,  65536,   131072,  262144,
                                                      524288, 1048576, 2097152, 4194304};
inline constexpr int MaxBlockSize = 4194304;

// The block size at index (brought into 0..7).
int BlockSizeAt(int index);
// "32KB" .. "4MB".
std::string BlockSizeLabel(int index);

// "No content compare", "SOF", ... "Complete file content"; "unknown!" else.
std::string ContentLevelName(int level);

// The content states of a pair: 0 the whole file in sequence; N > 0 every
// N-th block; negative values for the fixed schedules and for the cases
// without a read.
inline constexpr int csWholeFile = 0;
inline constexpr int csLastOfSEOF = -1;
inline constexpr int csLastOfSMEOF = -2;
inline constexpr int csSOF = -3;
inline constexpr int csSEOF = -4;
inline constexpr int csSMEOF = -5;
inline constexpr int csSizesOnly = -6;
inline constexpr int csNotCompared = -7;

// The number of blocks of a file (0 for an empty one).
std::int64_t BlockCount(std::int64_t size, int blockSize);
// The state a pair starts in at a content level.
int InitialContentState(int level, std::int64_t blocks);
// The block pairs the state expects to read (for the file progress).
std::int64_t ExpectedBlockPairs(int state, std::int64_t blocks);
// The level the log names for the state a pair ended in.
int LoggedContentLevel(int finalState, int level);

// Opening and reading the files of a pair. Errors are the Windows numbers.
class IBlockReader {
 public:
  virtual ~IBlockReader() = default;
  // A handle >= 0, or -1 with err set.
  virtual int Open(const std::string& path, bool noCache, bool sequential, int& err) = 0;
  // The same for name inside the folder handle dirFd, which saves looking up
  // the whole path again; path names the same file. dirFd -1: by path.
  virtual int OpenAt(int dirFd, const std::string& name, const std::string& path, bool noCache,
                     bool sequential, int& err) {
    (void)dirFd;
    (void)name;
    return Open(path, noCache, sequential, err);
  }
  // Reads up to count bytes at offset; false with err set on a failure. A
  // short count only at the end of the file.
  virtual bool Read(int handle, std::int64_t offset, char* buf, int count, int& got, int& err) = 0;
  virtual void Close(int handle) = 0;
};

// The reader of the file system (open, pread, close).
IBlockReader& SystemBlockReader();
// A reader of the file system of its own, for a compare on another thread
// (a reader keeps the cache choice of its last open).
std::unique_ptr<IBlockReader> NewSystemBlockReader();

// What the run around a content compare provides.
class IContentHost {
 public:
  virtual ~IContentHost() = default;
  // False once the run is no longer comparing (cancelled).
  virtual bool Comparing() = 0;
  // Waits while the run is paused.
  virtual void WaitWhilePaused() = 0;
  // The block size to use from now on (it may change during a file).
  virtual int CurrentBlockSize() = 0;
  // True when the user asked to skip the rest of this file.
  virtual bool SkipRequested() = 0;
  // Bytes were read (one side's block).
  virtual void BytesRead(std::int64_t bytes) = 0;
  virtual void StartFileProgress(std::int64_t total) = 0;
  virtual void StepFileProgress(std::int64_t position) = 0;
  // The bytes of this pair read so far (for the total progress).
  virtual void PairProgress(std::int64_t bytesOfPair) = 0;
  // A new operation starts: its retries are counted from 0.
  virtual void ResetReadRetries() = 0;
  // A failed operation on path: true when it is to be tried again. A give-up
  // is counted and logged by the host.
  virtual bool RetryFileError(int code, FileOperation op, const std::string& path) = 0;
};

enum class ContentOutcome {
  Equal,           // the blocks read were equal (all of them, or a sample)
  Differ,          // a block pair differed
  LeftOpenFailed,  // Error holds the code
  RightOpenFailed,
  LeftReadFailed,
  RightReadFailed,
};

struct ContentResult {
  ContentOutcome Outcome = ContentOutcome::Equal;
  int Error = 0;
  int State = csNotCompared;  // the final state
  std::int64_t BlockPairs = 0;
  std::int64_t BytesRead = 0;  // both sides
  // A cancel stopped the compare before the blocks it was to read: what was
  // read says nothing about the rest.
  bool Interrupted = false;
};

struct ContentRequest {
  std::string LeftPath;
  std::string RightPath;
  std::int64_t Size = 0;  // both files
  int Level = 8;
  bool NoCache = false;
  int LeftDir = -1;  // folder handles with the names in them (-1: by path)
  int RightDir = -1;
  std::string LeftName;
  std::string RightName;
};

// Compares one equal-sized pair.
class ContentCompare {
 public:
  ContentCompare(IContentHost& host, IBlockReader& reader);
  ContentResult Run(const ContentRequest& req);

 private:
  bool OpenLeft(const ContentRequest& req, int& handle, ContentResult& r);
  bool ReadSide(int handle, const std::string& path, std::int64_t offset, int size, char* buf,
                int& got, int& err);
  void BlockLoop(const ContentRequest& req, int left, int right, ContentResult& r);
  // Reads and compares one block pair; false after a read failure.
  bool ComparePair(const ContentRequest& req, int left, int right, std::int64_t offset, int bs,
                   int& gotL, int& gotR, ContentResult& r);

  static constexpr int ChunkSize = 65536;

  IContentHost& Host_;
  IBlockReader& Reader_;
  std::unique_ptr<char[]> BufL_;
  std::unique_ptr<char[]> BufR_;
};

// The status an entry gets when its file cannot be opened: 2 missing, 3 its
// folder missing, 5 any other failure.
int OpenFailureStatus(int error);
