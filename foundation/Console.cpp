/*
 * Sends batch output to standard output, checking once whether descriptor 1 is open, and can
 * ignore SIGPIPE so that a vanished reader only makes writes fail.
 */
#include "foundation/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

bool ConsoleAttached() {
  static const bool attached = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
  return attached;
}

void ConsoleWriteLn(const std::string& text) {
  if (!ConsoleAttached()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

void ConsoleDetach() { std::fflush(stdout); }

void ConsoleIgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }
