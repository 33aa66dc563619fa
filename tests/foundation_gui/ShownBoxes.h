// Watches for the message boxes that come up while it lives (those of the
// program's screen receiver among them): keeps caption, text and icon of each
// and closes it, so the code that showed it goes on.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class ShownBoxes : public QObject {
 public:
  struct ShownBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
  };
  std::vector<ShownBox> Boxes;

  ShownBoxes() {
    Timer_.setInterval(5);
    connect(&Timer_, &QTimer::timeout, this, [this] { Poll(); });
    Timer_.start();
  }

  bool AnyContains(const QString& part) const {
    for (const ShownBox& b : Boxes)
      if (b.Text.contains(part)) return true;
    return false;
  }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("tst_seen").toBool()) return;
    box->setProperty("tst_seen", true);
    Boxes.push_back({box->windowTitle(), box->text(), box->icon()});
    QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
  }
  QTimer Timer_;
};
