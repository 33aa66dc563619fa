#include "mainwindow/CloseProtocol.h"

CloseDecision DecideClose(int& countdown, const CloseState& state) {
  CloseDecision d;
  if (state.SaveUnderWay) {
    // Asking now would stack the same question over the open one, whose wait
    // could not end before the new one is answered. Nothing is waited for
    // here, so the countdown stays.
    d.EndQuestions = true;
    d.Defer = true;
    return d;
  }
  if (countdown > 0) --countdown;
  d.CancelColorEditor = state.ColorEditorOpen;
  if (countdown == 0) {
    // Waited long enough for what was stopped: stop all of it at once and
    // let the save question decide.
    d.CancelSettings = state.SettingsOpen;
    d.CancelFolderCompare = state.FolderCompareOpen;
    d.AbortCompare = state.CompareRunning;
    d.AskSaveModified = true;
    return d;
  }
  if (state.SettingsOpen) {
    d.CancelSettings = true;
    d.Defer = true;
  } else if (state.FolderCompareOpen) {
    d.CancelFolderCompare = true;
    d.Defer = true;
  } else if (!state.CompareRunning) {
    d.AskSaveModified = true;
  } else {
    d.AbortCompare = true;
    d.Defer = true;
  }
  return d;
}
