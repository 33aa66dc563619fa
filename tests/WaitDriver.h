// The ways a user leaves a dialog, a driver that acts while a call of the
// window waits in one, and a count of the window thread's wake-ups, for the
// tests that end the window's dialogs every way a user can.
#pragma once

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "WaitLimit.h"

// Clicks `button` once the caller's turn of the event loop is over: a box it
// opens waits in a loop of its own, where the caller's timer could not come
// again to answer it.
template <class Button>
void Later(Button* button) {
  QTimer::singleShot(0, button, [button] { button->click(); });
}

// A message box or folder picker the user is asked in.
inline QDialog* OpenBox() {
  QWidget* modal = QApplication::activeModalWidget();
  if (qobject_cast<QMessageBox*>(modal) || qobject_cast<QFileDialog*>(modal))
    return static_cast<QDialog*>(modal);
  return nullptr;
}

struct Way {
  const char* Name;
  std::function<void(QDialog& dialog, QPushButton* button, QWidget& parent)> End;
};

// The four ways out of a dialog; button is the one that ends it.
inline const std::vector<Way>& WaysOut() {
  static const std::vector<Way> ways = {
      {"button", [](QDialog&, QPushButton* b, QWidget&) { b->click(); }},
      {"Esc", [](QDialog& d, QPushButton*, QWidget&) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](QDialog& d, QPushButton*, QWidget&) { d.close(); }},
      {"parent closing", [](QDialog&, QPushButton*, QWidget& p) { p.close(); }},
  };
  return ways;
}

// Runs `wait` (which returns when its dialog has ended); `step` is called
// meanwhile and returns true once it has acted: every 10 ms until then, or,
// with keepStepping, at every turn of the event loop until the wait ends (it
// catches a short run between two files, and may have more to do after it
// has acted, such as a Close after the run). After kStuckWaitMs the wait is
// freed by `unstick` and counts as stuck. True when step acted and the wait
// ended.
inline bool DriveWait(const std::function<void()>& wait, const std::function<bool()>& step,
                      const std::function<void()>& unstick, bool keepStepping) {
  bool acted = false;
  bool stuck = false;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(keepStepping ? 0 : 10);
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    if (stuck || clock.elapsed() > kStuckWaitMs) {
      // Freed so that the test can go on: any question that comes up
      // meanwhile is closed too.
      if (!stuck) unstick();
      stuck = true;
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    if (!acted || keepStepping) acted = step() || acted;
  });
  poll.start();
  wait();
  poll.stop();
  return acted && !stuck;
}

// Counts the times the window's thread wakes up from waiting for events.
class WakeUpCount {
 public:
  WakeUpCount() {
    Connection_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                   &QAbstractEventDispatcher::awake, [this] { ++Count; });
  }
  ~WakeUpCount() { QObject::disconnect(Connection_); }
  WakeUpCount(const WakeUpCount&) = delete;
  WakeUpCount& operator=(const WakeUpCount&) = delete;
  int Count = 0;

 private:
  QMetaObject::Connection Connection_;
};
