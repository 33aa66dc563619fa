#include <gtest/gtest.h>

#include "mainwindow/CloseProtocol.h"

TEST(CloseProtocol, FifthRequestStopsEverythingButStillAsks) {
  CloseState busy;
  busy.SettingsOpen = busy.FolderCompareOpen = busy.CompareRunning = busy.ColorEditorOpen = true;
  int countdown = 5;
  for (int i = 1; i <= 4; ++i) {
    CloseDecision d = DecideClose(countdown, busy);
    EXPECT_TRUE(d.Defer) << "request " << i;
    EXPECT_FALSE(d.AskSaveModified) << "request " << i;
  }
  for (int i = 5; i <= 7; ++i) {  // the fifth and every later one
    CloseDecision d = DecideClose(countdown, busy);
    EXPECT_FALSE(d.Defer) << "request " << i;
    EXPECT_TRUE(d.CancelSettings && d.CancelFolderCompare && d.AbortCompare && d.CancelColorEditor)
        << "request " << i;
    EXPECT_TRUE(d.AskSaveModified) << "request " << i;
    EXPECT_EQ(countdown, 0);
  }
}

TEST(CloseProtocol, StepsInTheirOrder) {
  struct Case {
    CloseState state;
    bool cancelColors, cancelSettings, cancelFolder, abort, ask, defer;
  } cases[] = {
      {{false, false, false, false}, false, false, false, false, true, false},
      {{true, false, false, false}, true, false, false, false, true, false},
      {{true, true, true, true}, true, true, false, false, false, true},
      {{false, false, true, true}, false, false, true, false, false, true},
      {{false, false, false, true}, false, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    int countdown = 5;
    CloseDecision d = DecideClose(countdown, c.state);
    EXPECT_EQ(countdown, 4);
    EXPECT_EQ(d.CancelColorEditor, c.cancelColors);
    EXPECT_EQ(d.CancelSettings, c.cancelSettings);
    EXPECT_EQ(d.CancelFolderCompare, c.cancelFolder);
    EXPECT_EQ(d.AbortCompare, c.abort);
    EXPECT_EQ(d.AskSaveModified, c.ask);
    EXPECT_EQ(d.Defer, c.defer);
  }
}

// While a save question or a save is under way a close never asks over it,
// not even past the countdown: it ends what is open and comes again, and the
// countdown is kept for what a later request has to stop.
TEST(CloseProtocol, ASaveUnderWayIsEndedNotAskedOver) {
  CloseState quiet;
  CloseState busy;
  busy.SettingsOpen = busy.FolderCompareOpen = busy.CompareRunning = busy.ColorEditorOpen = true;
  for (CloseState state : {quiet, busy}) {
    for (int start : {5, 1, 0}) {
      state.SaveUnderWay = true;
      int countdown = start;
      const CloseDecision d = DecideClose(countdown, state);
      EXPECT_TRUE(d.EndQuestions && d.Defer) << start;
      EXPECT_FALSE(d.AskSaveModified) << start;
      EXPECT_FALSE(d.CancelColorEditor || d.CancelSettings || d.CancelFolderCompare ||
                   d.AbortCompare)
          << start;
      EXPECT_EQ(countdown, start);
      // Once it is over the next request goes on as any other.
      state.SaveUnderWay = false;
      const CloseDecision next = DecideClose(countdown, state);
      EXPECT_FALSE(next.EndQuestions) << start;
      EXPECT_EQ(next.AskSaveModified, state.SettingsOpen ? start <= 1 : true) << start;
    }
  }
}
