/*
 * Routes pread and write through a replaceable IffIo. ffIo() uses the installed one or else the
 * system calls, while ffSystemIo always gives the system calls, for example for a replacement to
 * forward to.
 */
#include "foundation/ffIo.h"

#include <unistd.h>

#include <atomic>

namespace {

class SystemIo final : public IffIo {
 public:
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    return ::pread(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    return ::write(fd, buf, count);
  }
};

SystemIo g_systemIo;
std::atomic<IffIo*> g_io{nullptr};

}  // namespace

IffIo& ffSystemIo() { return g_systemIo; }

IffIo& ffIo() {
  IffIo* io = g_io.load(std::memory_order_acquire);
  return io ? *io : g_systemIo;
}

void ffSetIo(IffIo* io) { g_io.store(io, std::memory_order_release); }
