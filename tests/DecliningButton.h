// The button a user presses to say no to a dialog, for the tests that end
// dialogs every way a user can.
#pragma once

#include <QDialog>
#include <QPushButton>

// Cancel, else No, else Close, else the OK of a message that only tells.
inline QPushButton* DecliningButton(QDialog& dialog) {
  for (const char* text : {"cancel", "no", "close", "ok"})
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->isVisible() && b->isEnabled() && b->text().remove('&').trimmed().toLower() == text)
        return b;
  return nullptr;
}
