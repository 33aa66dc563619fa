// Window halves of the small helpers (foundation/SharedHelpers.h).
#pragma once

#include <QRect>
#include <string>

class QComboBox;
class QCoreApplication;
class QWidget;

// The x coordinate for a tool window of `width` beside mainForm (see the
// core PlaceNearMainForm); 0 without a main form.
int PlaceNearMainForm(int mode, int width, const QWidget* mainForm);

// The available part of the screen the window is on (or would be on at its
// present position): the desktop without panels and docks.
QRect AvailableScreenArea(const QWidget* window);

// Moves a top-level window, and shrinks it where it is larger, so that its
// frame lies inside the available screen area.
void KeepOnScreen(QWidget* window);

// Gives a top-level window the size its layout asks for (every caption in
// full), as far as the screen allows, and keeps it on the screen.
void SizeToContents(QWidget* window);

// From now on every window, dialog and tool window of the application is
// kept inside the available screen area whenever it is shown (also one
// whose stored place lies on a screen that is gone) or grows with its
// contents.
void KeepWindowsOnScreen(QCoreApplication& app);

// Moves the combo's edit text to the top of its list (at most maxItems items
// below it) and sets the edit text to it; index reports the old position.
void ComboAddToHistory(QComboBox* combo, int& index, int maxItems);

// Removes the close button from the window's title bar.
void DisableCloseButton(QWidget* window);
