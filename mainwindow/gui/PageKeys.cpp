/*
 * Key presses for any widget of one window pass through an application-wide filter, and the
 * window's first-page and last-page keys go to its handler instead of the focused widget. The
 * filter is removed when the watch is destroyed along with the window that parents it.
 */
#include "mainwindow/gui/PageKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "mainwindow/KeyCommands.h"

namespace {

bool IsPageKey(const QKeyEvent& key) {
  // Only the Control state of the modifiers is considered when the key is mapped to an action.
  const KeyAction action = KeyCommand(key.key(), key.modifiers() & Qt::ControlModifier);
  return action == KeyAction::FirstPage || action == KeyAction::LastPage;
}

// A line editor that shows a text cursor moves it with Home and End.
bool KeepsPageKeys(const QWidget& widget) {
  const auto* editor = qobject_cast<const QLineEdit*>(&widget);
  return editor && !editor->isReadOnly();
}

}  // namespace

PageKeys::PageKeys(QWidget& window, Handler handle)
    : QObject(&window), Window_(window), Handle_(std::move(handle)) {
  // Installed on the application rather than the window, so presses are seen before the focused
  // child widget handles them.
  qApp->installEventFilter(this);
}

PageKeys::~PageKeys() { qApp->removeEventFilter(this); }

bool PageKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != &Window_ || KeepsPageKeys(*widget)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!IsPageKey(*key)) return false;
  Handle_(key->key(), key->modifiers());
  // Returning true consumes the press, so the focused widget never receives it.
  return true;
}
