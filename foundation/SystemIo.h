// The system calls behind the file layer's block reads and writes. They sit
// behind this small interface so that a test can make a read fail in the
// middle of a file or a write fail, which no real file system does on demand.
// The calls follow pread(2) and write(2): a result below 0 with errno set.
#pragma once

#include <sys/types.h>

#include <cstddef>

class ISystemIo {
 public:
  virtual ~ISystemIo() = default;
  virtual ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) = 0;
  virtual ssize_t Write(int fd, const void* buf, std::size_t count) = 0;
};

// The calls in use; never null.
ISystemIo& ffIo();

// Installs io (owned by the caller, which keeps it alive while installed);
// nullptr restores the system calls.
void ffSetIo(ISystemIo* io);

// The system calls themselves, for a test double that fails only sometimes.
ISystemIo& ffSystemIo();
