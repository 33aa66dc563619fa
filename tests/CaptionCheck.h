// Lists the captions of a shown window that are cut: a label, check box,
// radio button or push button narrower than its text, or a wrapped label
// lower than its lines.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

inline QStringList CutCaptions(const QWidget* window) {
  QStringList cut;
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    QString text;
    bool fits = true;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      text = label->text();
      if (text.isEmpty() || !label->pixmap().isNull()) continue;
      fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                               : label->width() >= label->sizeHint().width();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      text = button->text();
      if (text.isEmpty()) continue;
      fits = button->width() >= button->sizeHint().width();
    } else {
      continue;
    }
    if (!fits) cut << text;
  }
  return cut;
}
