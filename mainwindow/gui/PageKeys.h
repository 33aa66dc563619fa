// Home and End of a window: they belong to the window whichever of its
// widgets has the focus. A scroll bar or a button with the focus would
// otherwise take them for itself (a scroll bar scrolls, and the window's own
// meaning of the keys is lost). Only a line editor the user can type in
// keeps them, to move its text cursor.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

class PageKeys : public QObject {
 public:
  using Handler = std::function<void(int key, Qt::KeyboardModifiers modifiers)>;
  // Watches the application's key presses for window, which owns the watch.
  PageKeys(QWidget& window, Handler handle);
  ~PageKeys() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& Window_;
  Handler Handle_;
};
