// bench_folderwindow: the Compare Folders window's run, offscreen, as the
// main window starts it: the dialog shown, the pre-scan, Start (pressed as
// soon as the pre-scan has listed the left tree), the compare with its live
// statistics and progress bars, and the result handed to the main window's
// folder view. Prints the seconds from Start to the result shown, the
// seconds from the command to the result shown, the files compared, the
// differences and the bytes read; bench/bench_folderwindow.sh times the
// batch mode on the same trees in the same invocation.
//
//   QT_QPA_PLATFORM=offscreen bench_folderwindow [--graph] INI LEFT RIGHT
//
// INI: the settings file (content level, block size); --graph also shows the
// performance graph while comparing.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foldercompare/FolderCompareRun.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"

namespace {

std::string Absolute(const char* path) {
  char buffer[PATH_MAX];
  return std::string(realpath(path, buffer) ? buffer : path);
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  bool graph = false;
  if (arg < argc && std::strcmp(argv[arg], "--graph") == 0) {
    graph = true;
    ++arg;
  }
  if (argc - arg != 3) {
    std::fprintf(stderr, "usage: bench_folderwindow [--graph] INI LEFT RIGHT\n");
    return 2;
  }
  QApplication app(argc, argv);
  LoadSettings(std::string(argv[arg]));
  InstallPaletteColorResolver();
  const std::string left = Absolute(argv[arg + 1]);
  const std::string right = Absolute(argv[arg + 2]);
  const std::string ini = argv[arg];
  Settings.LeftFolderHistory[0] = left;
  Settings.RightFolderHistory[0] = right;
  Settings.IncludeMaskHistory[0] = std::string(1, '*');
  Settings.FolderUsePairList = false;
  Settings.FolderShowGraph = graph;
  Settings.FolderAutoCloseDialog = true;
  Settings.SessionDataHistory[0].clear();  // the options above, not a stored session
  InitViewData();

  MainWindow window;
  FolderWindows folders(&window);
  folders.Attach(window);
  folders.Logs.SetLogFileBase(ini + ".log");
  window.show();
  QApplication::processEvents();

  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
  };
  FolderCompareDialog& dlg = *folders.CompareDialog;
  Clock::time_point started{};
  QTimer start;
  start.setInterval(0);
  QObject::connect(&start, &QTimer::timeout, &dlg, [&] {
    if (FolderCompareState != cfsWaiting || !dlg.Run() || !dlg.Run()->PreScanFlags().Done) return;
    start.stop();
    started = Clock::now();
    dlg.OkButton->click();
  });
  start.start();
  const auto opened = Clock::now();
  // As the user opens it; with FolderAutoCloseDialog the dialog closes after the run.
  window.RunFolderCompare(1, -1);
  const double whole = seconds(opened);
  const double fromStart = started == Clock::time_point{} ? 0 : seconds(started);
  const FolderCompareRun* run = folders.CompareDialog->Run();
  if (!run) {
    std::fprintf(stderr, "no run was made\n");
    return 2;
  }
  const FolderCompareCounters& c = run->Counters();
  std::printf("%.4f %.4f %d %d %lld\n", fromStart, whole, c.FilesL, c.Diffs,
              static_cast<long long>(c.BytesRead));
  return 0;
}
