// Log viewer on a large compare log: reading the RTF, showing it, filtering
// the errors and a free text. Reference: GNU grep counting the error lines
// of the same file in the same run.
//   bench_logview [groups]   (default 250000 groups = one million lines)
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foldercompare/LogChannel.h"
#include "foldercompare/gui/LogTextView.h"
#include "foldercompare/gui/LogWindow.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  // The offscreen platform must be set before the QApplication below is built, so the benchmark
  // runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // atoi yields 0 for a missing or non-numeric value, and max keeps at least one group. Each group
  // writes four lines, so 250000 groups give 1,000,000 lines.
  const int groups = argc > 1 ? std::max(1, std::atoi(argv[1])) : 250000;
  const fs::path dir =
      fs::temp_directory_path() / ("tarvik_bench_logview_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string base = (dir / "log").string();
  {
    LogChannels logs(base);
    constexpr int ch = LogChannels::FolderCompareLog;
    for (int32_t c : {0, 255, 128}) logs.AddLogColor(ch, c);
    logs.OpenLog(ch, groups, groups - groups / 10, groups / 10);
    for (int i = 0; i < groups; ++i) {
      const std::string n = std::to_string(i);
      // The paths are plain text, so they go through RtfEscape. The result line below carries raw
      // RTF control words and is added unescaped.
      logs.AddLogLine(ch, "Left:  " + RtfEscape("/data/left/folder" + n + "/file" + n + ".txt"),
                      false);
      logs.AddLogLine(ch, "Right: " + RtfEscape("/data/right/folder" + n + "/file" + n + ".txt"),
                      false);
      logs.AddLogLine(ch,
                      i % 10 == 0 ? " => COMPARE-RESULT: \\cf2\\b  ERROR:  NOT Equal\\cf1\\b0 "
                                  : " => COMPARE-RESULT:  OK!",
                      false);
      logs.AddLogLine(ch, "", false);
    }
    // The inner scope ends here, so the channels are destroyed before grep and the viewer read the
    // saved file.
    logs.SaveLog(ch);
  }
  const std::string file = base + "0";
  QElapsedTimer t;
  t.start();
  QProcess grep;
  grep.start("grep", {"-c", "ERROR:", QString::fromStdString(file)});
  // A timeout of -1 waits without limit. The reference time includes starting the grep process.
  grep.waitForFinished(-1);
  // The time is clamped to at least 1 ms, so no ratio below divides by zero.
  const double refMs = std::max<qint64>(t.elapsed(), 1);

  LogWindow view(base);
  t.restart();
  view.ShowLogFile(0);
  const double showMs = t.elapsed();
  const int lines = view.LogText->LineCount();
  t.restart();
  view.LogText->verticalScrollBar()->setValue(lines / 2);
  // grab forces the viewport to paint, so paintMs covers rendering the screen at the mid-log
  // scroll position.
  view.LogText->viewport()->grab();
  const double paintMs = t.elapsed();
  t.restart();
  view.ShowErrorsButton->click();
  const double errorsMs = t.elapsed();
  // Read after the errors filter, the line count is the number of lines the filter left shown.
  const int errorLines = view.LogText->LineCount();
  t.restart();
  view.FilterLog(0, "file77", true);
  const double freeMs = t.elapsed();

  std::printf("log viewer, %d groups (%d lines shown, %lld bytes)\n", groups, lines,
              static_cast<long long>(fs::file_size(file)));
  std::printf("  grep -c (reference)   %8.0f ms\n", refMs);
  std::printf("  show whole log        %8.0f ms  ratio %.1f\n", showMs, showMs / refMs);
  std::printf("  paint mid-log screen  %8.0f ms\n", paintMs);
  // showMs is clamped to 1 ms so the lines-per-second rate stays finite.
  std::printf("  lines shown per s     %8.0f\n", lines / std::max(showMs, 1.0) * 1000);
  std::printf("  errors filter (%d)  %8.0f ms  ratio %.1f\n", errorLines, errorsMs,
              errorsMs / refMs);
  std::printf("  free-text filter      %8.0f ms  ratio %.1f\n", freeMs, freeMs / refMs);
  // The whole temporary folder, including the saved log, is removed.
  fs::remove_all(dir);
  return 0;
}
