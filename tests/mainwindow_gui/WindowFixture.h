// What the window tests share: a temp folder, the window under test, and a
// compare of two texts written there.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "mainwindow/gui/BrenumMain.h"

class TWindowFixture {
 protected:
  QTemporaryDir Dir_;
  std::unique_ptr<TF_Main> W_;

  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = Dir_.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }

  TF_Main& Window() { return *W_; }

  void Compare(const QByteArray& left, const QByteArray& right) {
    Window().OpenSideFile(1, Write("left.txt", left).toStdString());
    Window().OpenSideFile(2, Write("right.txt", right).toStdString());
  }
};
