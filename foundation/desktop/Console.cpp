#include "foundation/desktop/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

// The process has one standard output, so its first failure is process-wide.
std::atomic<int> g_writeError{0};

// A reader that went away took the output with it on purpose (`| head`);
// a full disk or a device error lost output someone waits for.
void NoteFailure(int err) {
  if (err == EPIPE) return;
  int none = 0;
  g_writeError.compare_exchange_strong(none, err != 0 ? err : EIO);
}

}  // namespace

bool ConsoleAttached() {
  static const bool attached = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
  return attached;
}

void ConsoleGuardStandardStreams() {
  ConsoleAttached();
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free number: the closed stream's own.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) ::close(null);
  }
}

void ConsoleWriteLn(const std::string& text) {
  if (!ConsoleAttached()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
      std::fputc('\n', stdout) == EOF)
    NoteFailure(errno);
}

void ConsoleErrorLn(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

bool ConsoleDetach() {
  if (!ConsoleAttached()) {
    // Nobody can read the verdict.
    NoteFailure(EBADF);
    return false;
  }
  errno = 0;
  if (std::fflush(stdout) != 0) NoteFailure(errno);
  return g_writeError.load() == 0;
}

int ConsoleWriteError() { return g_writeError.load(); }

void ConsoleIgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }
