/*
 * Default ISystemIo methods pass straight to the matching system calls. ffIo returns either a
 * process-wide default instance or the one installed by ffSetIo, which is read through an atomic
 * pointer. Readers such as ffPReadFull go through ffIo, so a double installed by ffSetIo applies
 * to every later call without a lock.
 */
#include "platform/SystemIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

ssize_t ISystemIo::PRead(int fd, void* buf, std::size_t count, off_t offset) {
  return ::pread(fd, buf, count, offset);
}

ssize_t ISystemIo::Write(int fd, const void* buf, std::size_t count) {
  return ::write(fd, buf, count);
}

int ISystemIo::Fsync(int fd) { return ::fsync(fd); }

int ISystemIo::Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  return ::renameat2(fromDir, from, toDir, to, flags);
}

ssize_t ISystemIo::GetDents(int fd, void* buf, std::size_t count) {
  return ::getdents64(fd, buf, count);
}

namespace {

ISystemIo g_systemIo;
std::atomic<ISystemIo*> g_io{nullptr};

}  // namespace

ISystemIo& ffSystemIo() { return g_systemIo; }

ISystemIo& ffIo() {
  // The acquire load pairs with the release store in ffSetIo, so a double built before it was
  // installed is seen fully built here.
  ISystemIo* io = g_io.load(std::memory_order_acquire);
  return io ? *io : g_systemIo;
}

ssize_t ffPReadFull(int fd, void* buf, std::size_t count, off_t offset) {
  auto* bytes = static_cast<char*>(buf);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ffIo().PRead(fd, bytes + got, count - got, offset + static_cast<off_t>(got));
    // An interrupted read is retried at the same offset, because got has not moved.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // A zero read means end of file, so the short count comes back: asking 100 bytes of a 60-byte
    // file at offset 0 returns 60.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

void ffSetIo(ISystemIo* io) { g_io.store(io, std::memory_order_release); }
