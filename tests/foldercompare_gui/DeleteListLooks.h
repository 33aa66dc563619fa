// What the delete list window shows at the two points where it waits for the
// user: the question, and the summary after the run.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "foldercompare/gui/ShowDel.h"

// Up with its list filled in, Yes to press and Cancel beside it.
inline bool AsksToDelete(const TF_ShowDel& w) {
  return w.isVisible() && w.P_PleaseWait->isHidden() && w.B_Yes->isEnabled() &&
         w.B_No->text() == "Cancel";
}

// Up with the summary of the run and Close.
inline bool ShowsDeleteSummary(const TF_ShowDel& w) {
  return w.isVisible() && w.P_PleaseWait->isHidden() && w.B_No->text() == "Close";
}
