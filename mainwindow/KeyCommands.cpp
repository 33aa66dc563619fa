/*
 * Turns a Qt key code, with the state of Ctrl, into one of the main window's KeyAction commands;
 * any key not listed gives None.
 */
#include "mainwindow/KeyCommands.h"

#include <Qt>

KeyAction KeyCommand(int key, bool ctrl) {
  // With Ctrl held, only A and M count. Ctrl with any other key, including F5 or the arrows, gives
  // None instead of the command the key has without Ctrl.
  if (ctrl) {
    if (key == Qt::Key_A) return KeyAction::SelectAll;
    if (key == Qt::Key_M) return KeyAction::ExpandToDeepest;
    return KeyAction::None;
  }
  switch (key) {
    case Qt::Key_F5:
      return KeyAction::NextDifference;
    case Qt::Key_F6:
      return KeyAction::PreviousDifference;
    case Qt::Key_F2:
      return KeyAction::CenterSplitter;
    case Qt::Key_Escape:
      return KeyAction::Abort;
    case Qt::Key_End:
      return KeyAction::LastPage;
    case Qt::Key_Home:
      return KeyAction::FirstPage;
    case Qt::Key_PageDown:
      return KeyAction::PageDown;
    case Qt::Key_PageUp:
      return KeyAction::PageUp;
    case Qt::Key_Down:
      return KeyAction::LineDown;
    case Qt::Key_Up:
      return KeyAction::LineUp;
    default:
      return KeyAction::None;
  }
}
