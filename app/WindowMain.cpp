// The window module's one entry: the main window with its folder windows,
// settings read at start and written back when it has closed.
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <string>
#include <type_traits>

#include "VersionTable.h"
#include "app/Startup.h"
#include "app/WindowModule.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/gui/ScreenNotifier.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsPublish.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/OnlineUpdateDialog.h"

// The version this module was built from: the program loads only its own.
extern "C" __attribute__((visibility("default"))) const char TarvikWindowVersion[] =
    TARVIK_FILE_VERSION;

extern "C" __attribute__((visibility("default"))) int TarvikRunWindow(int argc, char** argv) {
  static_assert(std::is_same_v<decltype(&TarvikRunWindow), WindowEntry>);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Velloran");
  KeepWindowsOnScreen(app);
  // Failures show over the window from the first settings read to the last
  // settings write.
  ScreenNotifier screenMessages;
  ProgramDirectory = std::make_unique<ProgramDir>();
  InstallPaletteColorResolver();
  LoadSettings();
  PublishSettings(Settings);
  InitWindowViewData();
  int result = 0;
  {
    MainWindow window;
    FolderWindows folderWindows(&window);
    folderWindows.Attach(window);
    window.show();
    // The automatic update check, once the window is up; it never blocks it.
    QTimer::singleShot(0, &window, [&window] { window.CheckForUpdates(false); });
    result = app.exec();
  }
  SaveSettings();
  // An installed update starts once this program has saved its settings.
  if (const std::string next = TakePendingRestart(); !next.empty())
    QProcess::startDetached(QString::fromStdString(next), app.arguments().mid(1));
  return result;
}
