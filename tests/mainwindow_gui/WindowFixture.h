// What the window tests share: a temp folder, the window under test, and a
// compare of two texts written there.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "WindowParts.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"

class WindowFixture {
 protected:
  QTemporaryDir Dir_;
  std::unique_ptr<MainWindow> W_;

  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = Dir_.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }

  MainWindow& Window() { return *W_; }

  // The settings every window test starts from: defaults, a known font and
  // window size.
  static void ResetWindowSettings() {
    Settings = ProgramSettings();
    Settings.PaneFont = FontSpec{"DejaVu Sans Mono", 10, 0};
    Settings.MainWindowWidth = 1000;
    Settings.MainWindowHeight = 600;
  }

  // A new window on the current settings, shown; false when it never appears.
  bool OpenWindow() {
    InstallPaletteColorResolver();
    InitViewData();
    W_ = std::make_unique<MainWindow>();
    W_->show();
    return QTest::qWaitForWindowExposed(W_.get());
  }

  void CloseWindow() {
    W_.reset();
    InitViewData();
  }

  void Compare(const QByteArray& left, const QByteArray& right) {
    Window().OpenSideFile(1, Write("left.txt", left).toStdString());
    Window().OpenSideFile(2, Write("right.txt", right).toStdString());
  }
};
