// The window tests reach the main window's components by their object
// names, as style sheets and accessibility tools do, not through members.
#pragma once

#include <QObject>
#include <QtGlobal>

// The component of the window named `name`; stops the test run with the name
// when the window has none of that type (a renamed or missing component).
template <class T>
T* Part(const QObject& window, const char* name) {
  T* part = window.findChild<T*>(QString::fromLatin1(name));
  if (!part) qFatal("the window has no component named %s", name);
  return part;
}
