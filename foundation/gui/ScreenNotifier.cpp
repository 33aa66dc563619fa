#include "foundation/gui/ScreenNotifier.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

namespace {

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error:
      return QMessageBox::Critical;
    case MessageKind::Warning:
      return QMessageBox::Warning;
    case MessageKind::Info:
      break;
  }
  return QMessageBox::Information;
}

// Over the dialog that has the input, else over the active window, else
// (another program has the focus) over the program's main window: a box
// with no owner would outlive that window and keep its wait running.
QWidget* OwnerWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

void ShowBox(MessageKind kind, const QString& caption, const QString& text) {
  QMessageBox box(IconOf(kind), caption.trimmed(), text, QMessageBox::Ok, OwnerWindow());
  box.exec();
}

}  // namespace

ScreenNotifier::ScreenNotifier() : Previous_(&Notifier()) { SetNotifier(this); }

ScreenNotifier::~ScreenNotifier() {
  if (&Notifier() == this) SetNotifier(Previous_);
}

void ScreenNotifier::ShowMessage(MessageKind kind, const std::string& caption,
                                 const std::string& text) {
  const QString c = QString::fromStdString(caption);
  const QString t = QString::fromStdString(text);
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app)) {
    Previous_->ShowMessage(kind, caption, text);
    return;
  }
  if (QThread::currentThread() == app->thread()) {
    ShowBox(kind, c, t);
    return;
  }
  // A worker thread never waits for the user: the box is shown by the
  // window's thread when it gets to it.
  QMetaObject::invokeMethod(
      app, [kind, c, t] { ShowBox(kind, c, t); }, Qt::QueuedConnection);
}
