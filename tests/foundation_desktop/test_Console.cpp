#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/desktop/Console.h"

namespace {

// Runs in a child process: returns what the child wrote to standard output.
std::string CaptureChildOutput(void (*body)()) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  std::fflush(stdout);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], STDOUT_FILENO);
    body();
    std::_Exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

}  // namespace

TEST(Console, WritesLinesAndFlushesOnDetach) {
  std::string out = CaptureChildOutput([] {
    ConsoleWriteLn("Velloran batch");
    ConsoleWriteLn("");
    ConsoleWriteLn("\xc3\xa4 done");
    ConsoleDetach();
  });
  EXPECT_EQ(out, "Velloran batch\n\n\xc3\xa4 done\n");
}

TEST(ConsoleDeathTest, ClosedOutputIsAFailedOutput) {
  // A fresh process, so the console is looked at for the first time there.
  // Nobody can read a verdict written to a closed output: that is a failure,
  // and no file opened later takes the output's place.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::close(STDOUT_FILENO);
        ConsoleGuardStandardStreams();
        const int later = ::open("/dev/null", O_RDONLY);
        ConsoleWriteLn("nobody listens");
        if (later == STDOUT_FILENO || ConsoleAttached()) std::_Exit(3);
        std::_Exit(!ConsoleDetach() && ConsoleWriteError() == EBADF ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConsoleDeathTest, BrokenPipeDoesNotEndTheBatchMode) {
  auto writeToClosedPipe = [] {
    int fds[2];
    if (::pipe(fds) != 0) std::_Exit(4);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);  // the reader has gone
    ConsoleWriteLn(std::string(100000, 'x'));
    return ConsoleDetach();
  };
  EXPECT_EXIT(
      {
        ConsoleIgnoreBrokenPipe();
        std::_Exit(writeToClosedPipe() && ConsoleWriteError() == 0 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
  // Without it the same write ends the process; the test above is meaningful.
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_DFL);
        writeToClosedPipe();
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGPIPE), "");
}
