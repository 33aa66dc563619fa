/*
 * Writes a download into a temporary file created beside its target, and only Commit syncs it and
 * renames it onto the target. Open, Write and Commit are called in that order. Any failure goes
 * through Fail, which stores the mapped error code and a message that starts with the path, then
 * closes and deletes the temporary file. Discard, which the destructor also runs, removes anything
 * left unfinished.
 */
#include "mainwindow/UpdateDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/files/FileErrorText.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

UpdateDownloadFile::~UpdateDownloadFile() { Discard(); }

bool UpdateDownloadFile::Fail(int code, int operation) {
  // A zero code is replaced by the CRC error, so a recorded failure never reads as success.
  Error_ = code != 0 ? code : winerr::kCrc;
  ErrorText_ = Path_ + "\r" + FileErrorText(-Error_, static_cast<FileOperation>(operation));
  Discard();
  return false;
}

bool UpdateDownloadFile::Open(const std::string& path) {
  Discard();
  Path_ = path;
  Size_ = 0;
  Error_ = 0;
  ErrorText_.clear();
  std::string pattern = path + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Fail(MapErrnoForPath(errno, pattern), ffoOpenWrite);
  Fd_ = fd;
  Temp_ = pattern;
  return true;
}

bool UpdateDownloadFile::Write(const char* data, long long size) {
  if (Fd_ < 0) return false;
  while (size > 0) {
    const ssize_t n = ffIo().Write(Fd_, data, static_cast<std::size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? MapErrno(errno) : winerr::kDiskFull, ffoWrite);
    data += n;
    size -= n;
    Size_ += n;
  }
  return true;
}

bool UpdateDownloadFile::Commit() {
  if (Fd_ < 0) return false;
  // Written out before it takes its name: a crash must not leave a
  // half-written file that looks like a finished download.
  if (ffIo().Fsync(Fd_) != 0) return Fail(MapErrno(errno), ffoCloseWrite);
  const int fd = Fd_;
  // Fd_ is cleared before close, so a failed close that goes on to Fail and Discard does not close
  // the descriptor twice. Temp_ still names the file, so Discard deletes it.
  Fd_ = -1;
  if (::close(fd) != 0) return Fail(MapErrno(errno), ffoCloseWrite);
  // A download left by an earlier try is replaced.
  if (ffIo().Rename(AT_FDCWD, Temp_.c_str(), AT_FDCWD, Path_.c_str(), 0) != 0)
    return Fail(MapErrnoForPath(errno, Path_), ffoReName);
  Temp_.clear();
  return true;
}

void UpdateDownloadFile::Discard() {
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = -1;
  if (!Temp_.empty()) ::unlink(Temp_.c_str());
  Temp_.clear();
}
