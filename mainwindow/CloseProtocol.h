// The main window's close protocol: open dialogs and a running compare are
// stopped first and the close is tried again on the next timer tick; modified
// panes are asked about. After four deferred requests the window waits no
// longer for what it stopped, but modified panes are still asked about: a
// close never drops unsaved edits without an answer.
#pragma once

struct CloseState {
  bool ColorEditorOpen = false;
  bool SettingsOpen = false;
  bool FolderCompareOpen = false;
  bool CompareRunning = false;
};

struct CloseDecision {
  bool CancelColorEditor = false;    // then the request goes on
  bool CancelSettings = false;       // then the close is deferred
  bool CancelFolderCompare = false;  // set idle; then the close is deferred
  bool AbortCompare = false;         // then the close is deferred
  bool AskSaveModified = false;      // its answer decides the close
  bool Defer = false;                // refuse now, try again on the next tick
};

// One close request; countdown is the window's CloseCountdown (5 at creation).
CloseDecision DecideClose(int& countdown, const CloseState& state);
