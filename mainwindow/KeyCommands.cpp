#include "mainwindow/KeyCommands.h"

#include <Qt>

TKeyCommand KeyCommand(int key, bool ctrl) {
  if (ctrl) {
    if (key == Qt::Key_A) return TKeyCommand::SelectAll;
    if (key == Qt::Key_M) return TKeyCommand::ExpandToDeepest;
    return TKeyCommand::None;
  }
  switch (key) {
    case Qt::Key_F5:
      return TKeyCommand::NextDifference;
    case Qt::Key_F6:
      return TKeyCommand::PreviousDifference;
    case Qt::Key_F2:
      return TKeyCommand::CenterSplitter;
    case Qt::Key_Escape:
      return TKeyCommand::Abort;
    case Qt::Key_End:
      return TKeyCommand::LastPage;
    case Qt::Key_Home:
      return TKeyCommand::FirstPage;
    case Qt::Key_PageDown:
      return TKeyCommand::PageDown;
    case Qt::Key_PageUp:
      return TKeyCommand::PageUp;
    case Qt::Key_Down:
      return TKeyCommand::LineDown;
    case Qt::Key_Up:
      return TKeyCommand::LineUp;
    default:
      return TKeyCommand::None;
  }
}
