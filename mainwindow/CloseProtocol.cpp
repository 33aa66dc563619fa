#include "mainwindow/CloseProtocol.h"

TCloseDecision FormCloseQuery(int& countdown, const TCloseState& state) {
  TCloseDecision d;
  --countdown;
  if (countdown <= 0) {
    countdown = 0;
    d.CloseNow = true;
    return d;
  }
  d.CancelColorEditor = state.ColorEditorOpen;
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
