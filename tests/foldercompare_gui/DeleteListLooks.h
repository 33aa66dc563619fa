// What the delete list window shows at the two points where it waits for the
// user: the question, and the summary after the run.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTimer>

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

// Answers the delete list as a user does, however slow the machine: presses
// `confirm` once the list asks, then Close once the summary stands. It must
// live for as long as the delete it answers runs.
class DeleteListAnswers {
 public:
  DeleteListAnswers(DeleteListDialog& w, QPushButton* confirm) {
    Poll_.setInterval(10);
    QObject::connect(&Poll_, &QTimer::timeout, &w, [&w, confirm] {
      if (AsksToDelete(w))
        confirm->click();
      else if (ShowsDeleteSummary(w))
        w.AnswerNoButton->click();
    });
    Poll_.start();
  }

 private:
  QTimer Poll_;
};
