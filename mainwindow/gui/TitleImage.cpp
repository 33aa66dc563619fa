#include "mainwindow/gui/TitleImage.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMargin = 12;

}  // namespace

TitleImage::TitleImage(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  // The tool bar's gradient shows around the name.
  setAttribute(Qt::WA_TranslucentBackground);
  if (parent) parent->installEventFilter(this);
}

void TitleImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font = p.font();
  font.setBold(true);
  font.setItalic(true);
  font.setPixelSize(std::max(height() * 11 / 20, 8));
  p.setFont(font);
  const QRect box = rect().adjusted(0, 0, -kMargin, 0);
  // A soft shadow under the name keeps it readable on any gradient.
  p.setPen(QColor(0, 0, 0, 60));
  p.drawText(box.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter, "Tarvik");
  p.setPen(QColor(0x20, 0x40, 0x90));
  p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, "Tarvik");
}

void TitleImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnClick) OnClick();
}

bool TitleImage::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  const bool relayout = t == QEvent::Resize || t == QEvent::LayoutRequest || t == QEvent::Show;
  if (watched == parent() && relayout && !PlacePending_) {
    // The bar moves its buttons while it handles the event: place afterwards.
    PlacePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          PlacePending_ = false;
          if (OnPlace) OnPlace();
        },
        Qt::QueuedConnection);
  }
  return false;
}
