// The system calls behind the file layer's block reads and writes, the flushes
// to disk, the renames that put a file in place and the folder listings. They
// sit behind this small interface so that a test can make a read fail in the
// middle of a file, a write or a flush fail, a rename refuse or a listing break
// off, which no real file system does on demand. Each call follows its system
// call (pread(2), write(2), fsync(2), renameat2(2), getdents64(2)): a result
// below 0 with errno set. The defaults are the system calls, so a test double
// overrides only the calls it breaks.
#pragma once

#include <sys/types.h>

#include <cstddef>

class ISystemIo {
 public:
  virtual ~ISystemIo() = default;
  virtual ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset);
  virtual ssize_t Write(int fd, const void* buf, std::size_t count);
  virtual int Fsync(int fd);
  // flags as renameat2's (0 or RENAME_NOREPLACE).
  virtual int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
  virtual ssize_t GetDents(int fd, void* buf, std::size_t count);
};

// The calls in use; never null.
ISystemIo& ffIo();

// Reads through ffIo() at offset until count bytes or the end of the file,
// again after EINTR; the bytes read, or -1 with errno on a read error.
ssize_t ffPReadFull(int fd, void* buf, std::size_t count, off_t offset);

// Installs io (owned by the caller, which keeps it alive while installed);
// nullptr restores the system calls.
void ffSetIo(ISystemIo* io);

// The system calls themselves, for a test double that fails only sometimes.
ISystemIo& ffSystemIo();
