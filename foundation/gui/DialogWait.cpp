#include "foundation/gui/DialogWait.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <utility>
#include <vector>

DialogWait::DialogWait(QDialog& dialog) : Dialog_(&dialog) {
  dialog.installEventFilter(this);
  connect(&dialog, &QObject::destroyed, this, [this] { Wake(); });
  if (QWidget* parent = dialog.parentWidget()) {
    Parent_ = parent->window();
    // Closed before the wait began: nobody is left to answer.
    ParentGone_ = !Parent_->isVisible();
    Parent_->installEventFilter(this);
    connect(Parent_, &QObject::destroyed, this, [this] {
      ParentGone_ = true;
      Wake();
    });
  }
}

DialogWait::DialogWait(QDialog& dialog, DialogWait*& slot) : DialogWait(dialog) {
  Slot_ = &slot;
  Outer_ = std::exchange(slot, this);
}

DialogWait::~DialogWait() {
  if (Slot_) *Slot_ = Outer_;
  if (Dialog_) Dialog_->removeEventFilter(this);
  if (Parent_) Parent_->removeEventFilter(this);
}

bool DialogWait::Over(const std::function<bool()>& done) const {
  return !Dialog_ || !Dialog_->isVisible() || ParentGone_ || (done && done());
}

void DialogWait::Run(const std::function<bool()>& done) {
  while (!Over(done)) {
    QEventLoop loop;
    Loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    Loop_ = nullptr;
  }
}

void DialogWait::Wake() {
  if (Loop_) Loop_->quit();
}

bool DialogWait::eventFilter(QObject* watched, QEvent* event) {
  // A spontaneous hide is the window system's (the window minimized): the
  // window is still there.
  if (event->type() == QEvent::Hide && !event->spontaneous()) {
    if (watched == Dialog_) {
      Wake();
    } else if (watched == Parent_ && !ParentGone_) {
      ParentGone_ = true;
      // The dialog closes the way its own close box would close it; after
      // this event, so that the parent finishes hiding first.
      QPointer<QDialog> dialog = Dialog_;
      QTimer::singleShot(0, this, [dialog] {
        if (dialog && dialog->isVisible()) dialog->reject();
      });
      Wake();
    }
  }
  return false;
}

namespace {

// Rejects a dialog when its parent window is hidden.
class ParentWatch : public QObject {
 public:
  explicit ParentWatch(QDialog& dialog) : Dialog_(&dialog) {
    if (QWidget* parent = dialog.parentWidget()) {
      Parent_ = parent->window();
      Parent_->installEventFilter(this);
    }
  }
  ~ParentWatch() override {
    if (Parent_) Parent_->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Parent_ && event->type() == QEvent::Hide && !event->spontaneous() && Dialog_ &&
        Dialog_->isVisible())
      Dialog_->reject();
    return false;
  }

 private:
  QPointer<QDialog> Dialog_;
  QPointer<QWidget> Parent_;
};

}  // namespace

int ExecDialog(QDialog& dialog) {
  ParentWatch watch(dialog);
  return dialog.exec();
}

void RejectDialogsOver(QWidget& window) {
  std::vector<QPointer<QDialog>> open;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog || dialog == &window || !dialog->isVisible() ||
        dialog->windowModality() == Qt::NonModal)
      continue;
    for (QWidget* owner = dialog->parentWidget(); owner; owner = owner->parentWidget()) {
      if (owner == &window) {
        open.emplace_back(dialog);
        break;
      }
    }
  }
  // Rejecting one may close others: each is looked at again.
  for (const QPointer<QDialog>& dialog : open)
    if (dialog && dialog->isVisible()) dialog->reject();
}
