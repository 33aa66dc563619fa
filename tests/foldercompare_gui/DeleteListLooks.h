// What the delete list window shows at the two points where it waits for the
// user: the question, and the summary after the run.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "foldercompare/gui/DeleteListDialog.h"

// Up with its list filled in, Yes to press and Cancel beside it.
inline bool AsksToDelete(const DeleteListDialog& w) {
  return w.isVisible() && w.PleaseWaitLabel->isHidden() && w.AnswerYesButton->isEnabled() &&
         w.AnswerNoButton->text() == "Cancel";
}

// Up with the summary of the run and Close.
inline bool ShowsDeleteSummary(const DeleteListDialog& w) {
  return w.isVisible() && w.PleaseWaitLabel->isHidden() && w.AnswerNoButton->text() == "Close";
}
