// The main of every Qt Test program (included into each one by the build, so
// that QTEST_MAIN stands for it). Two things Qt Test does not do itself:
// - its exit code says only how many functions failed, so a skipped function
//   passes unseen: the run also writes a JUnit log of its own, and a run
//   without failures that skipped a function exits with kSkipExitCode;
// - a question nobody answers waits until the function's time-out minutes
//   later: a dialog or menu left open for kStuckWaitMs fails the running
//   function and is closed, so that a broken behaviour fails in seconds.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SkipExit.h"
#include "WaitLimit.h"

// The outcome of one or more Qt Test runs of a program.
struct QtTestTally {
  int Failed = 0;   // runs that had a failure
  int Skipped = 0;  // functions skipped
  int ExitCode() const { return Failed > 0 ? 1 : Skipped > 0 ? kSkipExitCode : 0; }
};

namespace qtestmain {

// The number of skipped functions a JUnit log of Qt Test counts; 0 when the
// log is missing or unreadable (the exit code still tells any failure).
inline int SkippedInLog(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  QXmlStreamReader xml(&file);
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("testsuite"))
      return xml.attributes().value(QLatin1String("skipped")).toInt();
  }
  return 0;
}

// True when the caller chose where and how the run logs.
inline bool ChoosesItsLogs(int argc, char** argv) {
  static const char* const kLogOptions[] = {"-o",   "-txt", "-xml",      "-lightxml",   "-junitxml",
                                            "-csv", "-tap", "-teamcity", "-maxwarnings"};
  for (int i = 1; i < argc; ++i)
    for (const char* option : kLogOptions)
      if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

}  // namespace qtestmain

// Runs one test object as QTest::qExec does, and adds its outcome to tally.
inline void RunQtTest(QObject& test, int argc, char** argv, QtTestTally& tally) {
  QTemporaryFile log(QDir::tempPath() + "/tarvik_qtest_XXXXXX.xml");
  const bool logged = !qtestmain::ChoosesItsLogs(argc, argv) && log.open();
  std::vector<std::string> args(argv, argv + argc);
  if (logged) {
    log.close();
    for (const std::string& extra : {std::string("-o"), std::string("-,txt"), std::string("-o"),
                                     log.fileName().toStdString() + ",junitxml"})
      args.push_back(extra);
  }
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  if (QTest::qExec(&test, static_cast<int>(args.size()), pointers.data()) != 0) ++tally.Failed;
  if (logged) tally.Skipped += qtestmain::SkippedInLog(log.fileName());
}

// Fails the running test function and closes a dialog or menu that has been
// open for kStuckWaitMs: the wait in it was not answered and would hang.
// Each such window gets a timer while it is shown, so that the watch never
// wakes the window thread of a test that counts its wake-ups.
class StuckWaitWatch : public QObject {
 public:
  StuckWaitWatch() { QCoreApplication::instance()->installEventFilter(this); }
  ~StuckWaitWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  StuckWaitWatch(const StuckWaitWatch&) = delete;
  StuckWaitWatch& operator=(const StuckWaitWatch&) = delete;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(object);
    if (!window || !window->isWindow()) return false;
    if (event->type() == QEvent::Hide) {
      Timers_.erase(window);
    } else if (event->type() == QEvent::Show &&
               (window->isModal() || window->windowType() == Qt::Popup)) {
      Watch(window);
    }
    return false;
  }

 private:
  void Watch(QWidget* window) {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QPointer<QWidget> open(window);
    QObject::connect(timer.get(), &QTimer::timeout, this, [this, open] { Free(open); });
    QObject::connect(window, &QObject::destroyed, timer.get(),
                     [this, window] { Timers_.erase(window); });
    timer->start(kStuckWaitMs);
    Timers_[window] = std::move(timer);
  }

  void Free(const QPointer<QWidget>& open) {
    if (!open) return;
    // The timer that called goes once its call is over.
    if (auto it = Timers_.find(open.data()); it != Timers_.end()) {
      it->second.release()->deleteLater();
      Timers_.erase(it);
    }
    if (!open->isVisible()) return;
    const QString what = QString("%1 \"%2\" was left open for %3 s and is closed")
                             .arg(open->metaObject()->className(), open->windowTitle())
                             .arg(kStuckWaitMs / 1000);
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    // A dialog that refuses to close (a run it waits for) is taken down.
    if (auto* dialog = qobject_cast<QDialog*>(open.data())) {
      dialog->reject();
    } else {
      open->close();
    }
    if (open && open->isVisible()) open->hide();
  }

  std::map<QObject*, std::unique_ptr<QTimer>> Timers_;
};

// QTEST_MAIN with the two additions above.
#undef QTEST_MAIN
#define QTEST_MAIN(TestObject)                   \
  int main(int argc, char** argv) {              \
    QTest::Internal::callInitMain<TestObject>(); \
    QApplication app(argc, argv);                \
    app.setAttribute(Qt::AA_Use96Dpi, true);     \
    StuckWaitWatch watch;                        \
    TestObject test;                             \
    QTEST_SET_MAIN_SOURCE_PATH                   \
    QtTestTally tally;                           \
    RunQtTest(test, argc, argv, tally);          \
    return tally.ExitCode();                     \
  }
