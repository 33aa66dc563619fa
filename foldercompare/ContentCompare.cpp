/*
 * Decides how much of an equal-sized file pair to read at each content level, then reads it. A
 * level gives a start state, and the state schedules which blocks are read. Run opens both files
 * through an IBlockReader, BlockLoop walks the schedule, and ComparePair reads each block pair in
 * 64 KiB chunks into two buffers and compares them. The IContentHost supplies the block size,
 * pause, cancel, skip, retry decisions and progress. FileBlockReader is the file-system reader,
 * built on open or openat, pread and posix_fadvise.
 */
#include "foldercompare/ContentCompare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

// Out-of-range indexes are clamped, so -1 gives 32768 and 9 gives 4194304.
int BlockSizeAt(int index) { return BlockSizeTable[std::clamp(index, 0, 7)]; }

std::string BlockSizeLabel(int index) {
  static const char* const kLabels[8] = {"32KB",  "64KB", "128KB", "256KB",
                                         "512KB", "1MB",  "2MB",   "4MB"};
  return kLabels[std::clamp(index, 0, 7)];
}

std::string ContentLevelName(int level) {
  static const char* const kNames[9] = {"No content compare",
                                        "SOF",
                                        "SEOF",
                                        "SMEOF",
                                        "1% of file content",
                                        "10% of file content",
                                        "25% of file content",
                                        "50% of file content",
                                        "Complete file content"};
  // Levels outside 0..8 get this text rather than reading past the table.
  if (level < 0 || level > 8) return "unknown!";
  return kNames[level];
}

std::int64_t BlockCount(std::int64_t size, int blockSize) {
  if (size <= 0 || blockSize <= 0) return 0;
  // Rounded up: 100000 bytes in 32768-byte blocks gives 99999/32768 + 1 = 4.
  return (size - 1) / blockSize + 1;
}

int InitialContentState(int level, std::int64_t blocks) {
  switch (level) {
    case 1:
      return csSOF;
    case 2:
      return blocks <= 3 ? csWholeFile : csSEOF;  // 3 blocks: reading all costs one more
    case 3:
      // Below 4 blocks, the three scheduled reads would cover the whole file anyway, so it is read
      // in sequence instead.
      return blocks < 4 ? csWholeFile : csSMEOF;
    case 4:
      // Levels 4..7 return the stride N of every N-th block.
      return 100;
    case 5:
      return 10;
    case 6:
      return 4;
    case 7:
      return 2;
    default:
      // Level 8 and any other level, 0 included, read the whole file.
      return csWholeFile;
  }
}

std::int64_t ExpectedBlockPairs(int state, std::int64_t blocks) {
  switch (state) {
    case csSMEOF:
      return 3;
    case csSEOF:
      return 2;
    case csSOF:
      return 1;
    default:
      // A stride expects blocks/N pairs, so 250 blocks at stride 10 give 25; the whole file, state
      // 0, expects one pair per block.
      return state > 0 ? blocks / state : blocks;
  }
}

int LoggedContentLevel(int finalState, int level) {
  // A fixed schedule that reached its last block logs that schedule's level, a whole file logs 8,
  // the states without a read log 0, and SOF and the strides keep the level asked for.
  switch (finalState) {
    case csWholeFile:
      return 8;
    case csNotCompared:
    case csSizesOnly:
      return 0;
    case csLastOfSMEOF:
      return 3;
    case csLastOfSEOF:
      return 2;
    default:
      return level;
  }
}

int OpenFailureStatus(int error) {
  if (error == winerr::kFileNotFound) return 2;
  if (error == winerr::kPathNotFound) return 3;
  return 5;
}

namespace {

// Keeps the cache choice of its last open in NoCache_, and every later Read uses it, whatever the
// handle.
class FileBlockReader final : public IBlockReader {
 public:
  int Open(const std::string& path, bool noCache, bool sequential, int& err) override {
    return OpenAt(-1, path, path, noCache, sequential, err);
  }

  // The sequential flag is accepted and not used.
  int OpenAt(int dirFd, const std::string& name, const std::string& path, bool noCache, bool,
             int& err) override {
    // Both files were listed as regular files. Should a FIFO or a device
    // have taken a file's place since, O_NONBLOCK keeps the open and the
    // reads from waiting; regular files ignore the flag.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = dirFd >= 0 ? ::openat(dirFd, name.c_str(), kFlags) : ::open(path.c_str(), kFlags);
    if (fd < 0) {
      // ENOTDIR means a part of the path is not a folder, so it is reported as a missing path.
      err = errno == ENOTDIR ? winerr::kPathNotFound : MapErrnoForPath(errno, path);
      return -1;
    }
    if (noCache) ::posix_fadvise(fd, 0, 0, POSIX_FADV_NOREUSE);
    NoCache_ = noCache;
    return fd;
  }

  bool Read(int handle, std::int64_t offset, char* buf, int count, int& got, int& err) override {
    got = 0;
    // pread may return fewer bytes than asked; the loop goes on from where it stopped and ends on
    // 0, the end of the file, which leaves a short count.
    while (got < count) {
      ssize_t n = ffIo().PRead(handle, buf + got, static_cast<std::size_t>(count - got),
                               static_cast<off_t>(offset + got));
      if (n < 0) {
        // An interrupted read is repeated, not reported.
        if (errno == EINTR) continue;
        err = MapErrno(errno);
        return false;
      }
      if (n == 0) break;
      got += static_cast<int>(n);
    }
    // Without the cache the pages just read are dropped again.
    if (NoCache_ && got > 0) ::posix_fadvise(handle, offset, got, POSIX_FADV_DONTNEED);
    err = 0;
    return true;
  }

  void Close(int handle) override {
    if (handle >= 0) ::close(handle);
  }

 private:
  bool NoCache_ = false;
};

}  // namespace

IBlockReader& SystemBlockReader() {
  // One shared reader, whose NoCache_ follows whichever open came last.
  static FileBlockReader reader;
  return reader;
}

// A separate reader with its own cache choice.
std::unique_ptr<IBlockReader> NewSystemBlockReader() { return std::make_unique<FileBlockReader>(); }

// Two chunk buffers, left uninitialised because every byte compared is first read into them.
ContentCompare::ContentCompare(IContentHost& host, IBlockReader& reader)
    : Host_(host),
      Reader_(reader),
      BufL_(std::make_unique_for_overwrite<char[]>(ChunkSize)),
      BufR_(std::make_unique_for_overwrite<char[]>(ChunkSize)) {}

ContentResult ContentCompare::Run(const ContentRequest& req) {
  ContentResult r;
  const std::int64_t blocks = BlockCount(req.Size, Host_.CurrentBlockSize());
  r.State = InitialContentState(req.Level, blocks);
  const std::int64_t expected = ExpectedBlockPairs(r.State, blocks);
  // Progress counts the bytes of both sides for the whole file (1 MiB gives 2097152) and block
  // pairs for the other schedules.
  Host_.StartFileProgress(r.State == csWholeFile ? 2 * req.Size : expected);
  Host_.ResetReadRetries();

  int left = -1;
  // The left open is retried as the host decides; the right open gets one try, and the left file
  // is closed if it fails.
  if (!OpenLeft(req, left, r)) return r;
  int err = 0;
  // Only level 8 asks for sequential reads.
  const bool sequential = req.Level == 8;
  int right =
      Reader_.OpenAt(req.RightDir, req.RightName, req.RightPath, req.NoCache, sequential, err);
  if (right < 0) {
    Reader_.Close(left);
    r.Outcome = ContentOutcome::RightOpenFailed;
    r.Error = err;
    return r;
  }
  BlockLoop(req, left, right, r);
  Reader_.Close(left);
  Reader_.Close(right);
  return r;
}

bool ContentCompare::OpenLeft(const ContentRequest& req, int& handle, ContentResult& r) {
  for (;;) {
    int err = 0;
    handle =
        Reader_.OpenAt(req.LeftDir, req.LeftName, req.LeftPath, req.NoCache, req.Level == 8, err);
    if (handle >= 0) return true;
    // The host's answer decides: true opens again, and false gives up with the code kept in the
    // result.
    if (!Host_.RetryFileError(err, ffoOpenRead, req.LeftPath)) {
      r.Outcome = ContentOutcome::LeftOpenFailed;
      r.Error = err;
      return false;
    }
  }
}

bool ContentCompare::ReadSide(int handle, const std::string& path, std::int64_t offset, int size,
                              char* buf, int& got, int& err) {
  // Reset for each read, so each chunk gets its own retry count.
  Host_.ResetReadRetries();
  for (;;) {
    if (Reader_.Read(handle, offset, buf, size, got, err)) return true;
    if (!Host_.RetryFileError(err, ffoRead, path)) return false;
  }
}

bool ContentCompare::ComparePair(const ContentRequest& req, int left, int right,
                                 std::int64_t offset, int bs, int& gotL, int& gotR,
                                 ContentResult& r) {
  // A block pair is read and compared in chunks that stay in the processor's
  // cache; a difference ends the pair at the chunk where it shows.
  int err = 0;
  for (int pos = 0; pos < bs;) {
    // Never past the listed size: a request that ends exactly there is met
    // by one read, where a longer one costs a second read to find the end.
    const std::int64_t rest = req.Size - (offset + pos);
    if (rest <= 0) break;
    // Example: size 100000, block offset 98304, pos 0: rest is 1696, so n is 1696 rather than a
    // whole chunk.
    const int n = static_cast<int>(std::min<std::int64_t>(std::min(ChunkSize, bs - pos), rest));
    int gl = 0, gr = 0;
    if (!ReadSide(left, req.LeftPath, offset + pos, n, BufL_.get(), gl, err)) {
      r.Outcome = ContentOutcome::LeftReadFailed;
      r.Error = err;
      return false;
    }
    if (!ReadSide(right, req.RightPath, offset + pos, n, BufR_.get(), gr, err)) {
      r.Outcome = ContentOutcome::RightReadFailed;
      r.Error = err;
      return false;
    }
    gotL += gl;
    gotR += gr;
    // Different lengths already count as a difference; otherwise the gl bytes read are compared.
    if (gl != gr || std::memcmp(BufL_.get(), BufR_.get(), gl) != 0) {
      r.Outcome = ContentOutcome::Differ;
      break;
    }
    if (gl < n) break;  // the end of the files
    pos += n;
  }
  // A pair counts, with its bytes, also when it differed.
  ++r.BlockPairs;
  r.BytesRead += gotL + gotR;
  Host_.BytesRead(gotL);
  Host_.BytesRead(gotR);
  // The position matches the total set in Run: bytes for the whole file, pairs otherwise.
  Host_.StepFileProgress(r.State == csWholeFile ? r.BytesRead : r.BlockPairs);
  return true;
}

void ContentCompare::BlockLoop(const ContentRequest& req, int left, int right, ContentResult& r) {
  // Counted with the block size at the start, while the schedule's jumps multiply it by the
  // current bs.
  const std::int64_t blocks = BlockCount(req.Size, Host_.CurrentBlockSize());
  std::int64_t offset = 0;
  bool lastFull = true;
  // Ends on a short or skipped block, a difference or read failure, a cancel, or the end of the
  // listed size.
  while (lastFull && r.Outcome == ContentOutcome::Equal && Host_.Comparing() && offset < req.Size) {
    Host_.WaitWhilePaused();
    // Taken again for each pair because the host may change the block size during a file.
    const int bs = std::clamp(Host_.CurrentBlockSize(), 1, MaxBlockSize);
    int gotL = 0, gotR = 0;
    if (!ComparePair(req, left, right, offset, bs, gotL, gotR, r)) break;
    Host_.PairProgress(r.BytesRead);
    // A block shorter than bs means the file ended, and a skip ends the loop in the same way.
    lastFull = gotL == bs && !Host_.SkipRequested();
    switch (r.State) {
      case csSMEOF:
        if (offset == 0) {
          // The middle block: with 10 blocks of 32768 bytes, offset 5 × 32768 = 163840, then the
          // last at 9 × 32768 = 294912.
          offset = (blocks >> 1) * bs;
        } else {
          offset = (blocks - 1) * bs;
          r.State = csLastOfSMEOF;
        }
        break;
      case csSEOF:
        offset = (blocks - 1) * bs;
        r.State = csLastOfSEOF;
        break;
      case csSOF:
      case csLastOfSMEOF:
      case csLastOfSEOF:
        // These states have read their final block, so nothing follows.
        lastFull = false;
        break;
      case csWholeFile:
        // Moves on by what was read, so the next pair starts right after it.
        offset += gotL;
        break;
      default:
        // A stride N moves N blocks: stride 10 with 32768-byte blocks reads at 0, 327680, 655360
        // and so on.
        offset += static_cast<std::int64_t>(r.State) * bs;
        break;
    }
  }
  // Nothing but the cancel ends a loop that had more to read.
  if (lastFull && r.Outcome == ContentOutcome::Equal && offset < req.Size && !Host_.Comparing())
    r.Interrupted = true;
}
