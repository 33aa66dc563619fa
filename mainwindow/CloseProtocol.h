// The main window's close protocol: open dialogs and a running compare are
// stopped first and the close is tried again on the next timer tick; modified
// panes are asked about. After four deferred requests the window waits no
// longer for what it stopped, but modified panes are still asked about: a
// close never drops unsaved edits without an answer. A close that comes while
// a save question or a save is under way ends what is open over the window as
// a Cancel and is tried again: it never asks over a question of its own kind.
#pragma once

struct CloseState {
  bool ColorEditorOpen = false;
  bool SettingsOpen = false;
  bool FolderCompareOpen = false;
  bool CompareRunning = false;
  bool SaveUnderWay = false;  // a save question or a save of a side
};

struct CloseDecision {
  bool CancelColorEditor = false;    // then the request goes on
  bool CancelSettings = false;       // then the close is deferred
  bool CancelFolderCompare = false;  // set idle; then the close is deferred
  bool AbortCompare = false;         // then the close is deferred
  bool AskSaveModified = false;      // its answer decides the close
  bool EndQuestions = false;         // end the dialogs over the window as a Cancel
  bool Defer = false;                // refuse now, try again on the next tick
};

// One close request; countdown is the window's CloseCountdown (5 at creation).
CloseDecision DecideClose(int& countdown, const CloseState& state);
