// Window halves of the small helpers (foundation/TarvikUtils.h).
#pragma once

#include <string>

class QComboBox;
class QWidget;

// The x coordinate for a tool window of `width` beside mainForm (see the
// core PlaceNearMainForm); 0 without a main form.
int PlaceNearMainForm(int mode, int width, const QWidget* mainForm);

// Moves the combo's edit text to the top of its list (at most maxItems items
// below it) and sets the edit text to it; index reports the old position.
void ComboAddToHistory(QComboBox* combo, int& index, int maxItems);

// A message box with an OK button, owned by the active window.
void ShowMessageBoxA(const std::string& title, const std::string& text);

// Removes the close button from the window's title bar.
void DisableCloseButton(QWidget* window);
