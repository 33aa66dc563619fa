// The window module's one entry: the main window with its folder windows,
// settings read at start and written back when it has closed.
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <string>
#include <type_traits>

#include "app/Startup.h"
#include "app/WindowModule.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/FCData.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/SettingsPublish.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/gui/ScreenNotifier.h"
#include "foundation/gui/WindowUtils.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/OnlineUpdate.h"

extern "C" __attribute__((visibility("default"))) int TarvikRunWindow(int argc, char** argv) {
  static_assert(std::is_same_v<decltype(&TarvikRunWindow), TWindowEntry>);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Velloran");
  KeepWindowsOnScreen(app);
  // Failures show over the window from the first settings read to the last
  // settings write.
  TScreenNotifier screenMessages;
  PrgDir = std::make_unique<TPrgDir>();
  InstallPaletteColorResolver();
  LoadSettings(PrgDir->GetIniFile());
  PublishSettings(Settings);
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
