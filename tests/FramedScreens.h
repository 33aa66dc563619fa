// The main of a window test on offscreen screens with window frames, the
// windows kept on the screen as the program's main keeps them: one screen,
// or once per screen size, each size in a child process of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QtTestMain.h"
#include "foundation/gui/WindowUtils.h"

namespace framedscreens {

inline const char* const kScreenVariable = "TARVIK_TEST_SCREEN";

// Runs this program once per screen size; each run answers for its size,
// and a skip in one of them is the whole program's.
inline int RunPerScreen(char** argv) {
  QtTestTally tally;
  for (const char* size : {"1600x1000", "1280x800"}) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv(kScreenVariable, size, 1);
      ::execv("/proc/self/exe", argv);
      ::_exit(127);
    }
    int status = 0;
    const bool exited = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status);
    if (exited && WEXITSTATUS(status) == kSkipExitCode) {
      ++tally.Skipped;
    } else if (!exited || WEXITSTATUS(status) != 0) {
      ++tally.Failed;
    }
  }
  return tally.ExitCode();
}

// Points the offscreen platform at one screen of width x height with frames;
// returns the file that describes it, which the platform reads at start.
inline std::filesystem::path UseFramedScreen(int width, int height) {
  namespace fs = std::filesystem;
  const fs::path config =
      fs::temp_directory_path() / ("tarvik_screen_" + std::to_string(::getpid()) + ".json");
  std::ofstream(config) << R"({"windowFrameMargins": true, "screens": [{"name": "screen",)"
                        << R"( "x": 0, "y": 0, "width": )" << width << R"(, "height": )" << height
                        << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray(config.c_str()));
  return config;
}

}  // namespace framedscreens

// Runs Test on one framed screen of width x height in this process.
template <class Test>
int RunOnFramedScreen(int argc, char** argv, int width, int height) {
  const std::filesystem::path config = framedscreens::UseFramedScreen(width, height);
  QApplication app(argc, argv);
  std::filesystem::remove(config);  // the platform has read its screen by now
  if (QGuiApplication::primaryScreen()->geometry().size() != QSize(width, height)) return 3;
  KeepWindowsOnScreen(app);  // as the program's main does
  StuckWaitWatch watch;
  Test test;
  QtTestTally tally;
  RunQtTest(test, argc, argv, tally);
  return tally.ExitCode();
}

// The whole main of a test run once per screen size: Test is its Qt Test class.
template <class Test>
int RunOnFramedScreens(int argc, char** argv) {
  const char* size = ::getenv(framedscreens::kScreenVariable);
  if (!size) return framedscreens::RunPerScreen(argv);
  int width = 0, height = 0;
  if (std::sscanf(size, "%dx%d", &width, &height) != 2) return 2;
  return RunOnFramedScreen<Test>(argc, argv, width, height);
}
