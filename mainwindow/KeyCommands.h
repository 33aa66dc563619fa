// The keys the main window handles itself, as commands. Menu shortcuts
// (Ctrl+C, Ctrl+F, F3, Ctrl+G) belong to their menu items; these are the
// keys of the form. Qt key codes and modifier flags.
#pragma once

enum class KeyAction {
  None,
  NextDifference,      // F5
  PreviousDifference,  // F6
  CenterSplitter,      // F2
  Abort,               // Esc
  LastPage,            // End
  FirstPage,           // Home
  PageDown,
  PageUp,
  LineDown,
  LineUp,
  SelectAll,        // Ctrl+A
  ExpandToDeepest,  // Ctrl+M
};

KeyAction KeyCommand(int key, bool ctrl);
