// A wait on the window's thread for a dialog that the user ends. The wait
// sleeps in an event loop of its own, so an idle dialog costs no processor
// time, and it ends on every way out of the dialog: a button or Esc (they hide
// it), the close box, the dialog going away, or its parent window closing or
// going away (which rejects the dialog first: nobody is left to answer it).
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QDialog;
class QEventLoop;

// QDialog::exec for a question: its buttons, Esc and the close box end it as
// usual, and its parent window closing or going away rejects it.
int ExecDialog(QDialog& dialog);

// The window closes: every modal dialog still open over it (its own, and
// those over them) is rejected as by its close box, so that no wait on one
// is left running when nobody is left to answer.
void RejectDialogsOver(QWidget& window);

class DialogWait : public QObject {
 public:
  explicit DialogWait(QDialog& dialog);
  // The same, standing in `slot` while it lives, so that the dialog's
  // handlers can Wake it there; the wait that stood there before (an outer
  // wait of the same dialog) is put back when this one ends.
  DialogWait(QDialog& dialog, DialogWait*& slot);
  ~DialogWait() override;
  DialogWait(const DialogWait&) = delete;
  DialogWait& operator=(const DialogWait&) = delete;

  // Sleeps until the dialog is hidden or gone, its parent window is hidden or
  // gone, or `done` holds (checked after every Wake). Returns at once when one
  // of these already holds.
  void Run(const std::function<bool()>& done = {});
  // The dialog's state changed: Run checks `done` again.
  void Wake();
  // Whether the dialog's parent window was hidden or went away.
  bool ParentGone() const { return ParentGone_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Over(const std::function<bool()>& done) const;

  QPointer<QDialog> Dialog_;
  QPointer<QWidget> Parent_;
  QEventLoop* Loop_ = nullptr;
  DialogWait** Slot_ = nullptr;
  DialogWait* Outer_ = nullptr;
  bool ParentGone_ = false;
};
