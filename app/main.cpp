#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/FCData.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/gui/ScreenNotifier.h"
#include "foundation/gui/WindowUtils.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/OnlineUpdate.h"
#include "mainwindow/gui/PaneColors.h"

namespace {

// The window: settings read at start and written back when it has closed.
int RunWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Velloran");
  KeepWindowsOnScreen(app);
  // Failures show over the window from the first settings read to the last
  // settings write.
  TScreenNotifier screenMessages;
  PrgDir = std::make_unique<TPrgDir>();
  InstallPaletteColorResolver();
  LoadSettings(PrgDir->GetIniFile());
  ApplyFileLayerOptions();
  InitViewData();
  int result = 0;
  {
    TF_Main window;
    TFolderWindows folderWindows(&window);
    folderWindows.Attach(window);
    window.show();
    // The automatic update check, once the window is up; it never blocks it.
    QTimer::singleShot(0, &window, [&window] { window.CheckforUpdates1Click(false); });
    result = app.exec();
  }
  SaveSettings(PrgDir->GetIniFile());
  // An installed update starts once this program has saved its settings.
  if (const std::string next = TakePendingRestart(); !next.empty())
    QProcess::startDetached(QString::fromStdString(next), app.arguments().mid(1));
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // Decided before any application object exists: the batch mode must run
  // where no display is.
  std::vector<std::string> args(argv, argv + argc);
  if (WantsWindow(args)) return RunWindow(argc, argv);
  int code = RunBatchMode(argc, argv);
  // The batch mode is done once its verdict is written: the system takes back
  // a million line records at once, where freeing them one by one would cost
  // a noticeable part of the run.
  std::fflush(nullptr);
  std::_Exit(code);
}
