/*
 * Routes the file layer's pread and write calls through a replaceable object; ffIo uses the object
 * installed by ffSetIo, or the real calls when none is installed.
 */
#include "foundation/SystemIo.h"

#include <unistd.h>

#include <atomic>

namespace {

class SystemIo final : public ISystemIo {
 public:
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    return ::pread(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    return ::write(fd, buf, count);
  }
};

SystemIo g_systemIo;
std::atomic<ISystemIo*> g_io{nullptr};

}  // namespace

ISystemIo& ffSystemIo() { return g_systemIo; }

ISystemIo& ffIo() {
  // The acquire load pairs with the release store in ffSetIo, so a thread that sees a new object
  // also sees it fully built.
  ISystemIo* io = g_io.load(std::memory_order_acquire);
  return io ? *io : g_systemIo;
}

void ffSetIo(ISystemIo* io) { g_io.store(io, std::memory_order_release); }
