// Small helpers shared by the windows and the core: placing tool windows,
// combo-box histories, ASCII case folding and starting the external editor.
// The widget halves live in foundation/gui/WindowUtils.h.
#pragma once

#include <QRect>
#include <string>
#include <vector>

// The x coordinate for a tool window of `width` beside the main window whose
// frame is mainFrame: mode 0 its left edge + 5, 2 its right edge - width - 5,
// 3 its top, 1 and any other mode centred on it. 0 without a main window.
int PlaceNearMainForm(int mode, int width, const QRect* mainFrame);

// A window's frame rectangle moved (and, where it is larger, shrunk) so that
// it lies inside area, the screen's available part: the title bar and the
// buttons of a window must stay within reach.
QRect FitRectInside(const QRect& frame, const QRect& area);

// Moves text to the top of a history list (compared ignoring the case of
// A..Z). Nothing changes when it is on top already (index := 0). Otherwise
// index := the first position 1..maxItems that holds the text, is empty or is
// past the list's end; the item there is removed and the text inserted at 0,
// so the entries above index move down by one, as the histories kept beside
// a combo do.
void ComboAddToHistory(std::vector<std::string>& items, const std::string& text, int& index,
                       int maxItems);

inline constexpr int Min(int a, int b) { return a < b ? a : b; }
inline constexpr int Max(int a, int b) { return a > b ? a : b; }

// A..Z lowered, every other byte kept.
std::string LowerCaseShortCopy(const std::string& s);
void LowerCaseShortStr(std::string& s);
// Equal when only the case of A..Z differs.
bool SameTextAZ(const std::string& a, const std::string& b);

// Starts the configured external editor (setting ExternalEditor) with the
// parameters (split like a command line: blanks separate, double quotes
// group; never through a shell). errorText is empty on success, else
// "Could not start <program> - Error: " + FILE_NOT_FOUND, PATH_NOT_FOUND,
// BAD EXE FORMAT or a number.
bool StartExternalProgram(const std::string& parameters, std::string& errorText);
// One parameter for StartExternalProgram, quoted so that blanks and double
// quotes in it (both legal in file names) stay part of it.
std::string QuotedParameter(const std::string& text);
bool StartExternalProgram(const std::string& program, const std::string& parameters,
                          std::string& errorText);
