#include "platform/SystemIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>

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
  ISystemIo* io = g_io.load(std::memory_order_acquire);
  return io ? *io : g_systemIo;
}

void ffSetIo(ISystemIo* io) { g_io.store(io, std::memory_order_release); }
