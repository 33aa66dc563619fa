// The texts of the status line under the panes and of the information lines
// above them, built from the view data and the window's view state. No
// widgets: the window puts the results into its labels.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/view/DisplayMode.h"

// The window's state that the status line shows.
struct StatusBarState {
  DisplayMode Mode = DisplayMode::Empty;
  int TopRow = 1;
  int PageRows = 0;     // rows the page shows
  int CurrentRow = -1;  // the row gone to or clicked (0-based); -1 none
  int HorizontalScrollPos = 1;
  int RowCount = 0;
  int DiffCount = 0;
  int Filter = 0;             // the current view's row filter
  int NotCompared = -1;       // files a cancelled folder compare left; -1: not cancelled
  bool FolderResult = false;  // a folder compare's result stands, whatever its rows
  int FolderFiles = -1;       // the file entries of the folder result; -1: not counted
  bool FileViewMode = false;
  bool HexPair = false;
  bool EbcDone = false;
  bool LeftModified = false;
  bool RightModified = false;
  bool BothNamesEmpty = true;
  bool BothNamesSet = false;
  int SelectedCount = 0;
  int ActiveSide = 1;
  int Zoom = 100;
  bool PictureShown = true;  // a side shows a picture (the zoom is about one)
  bool MaxZoomReached = false;
  bool UpdateFailed = false;
  int Utf16Warnings = 0;
  bool CompareToMode = false;
  bool ShowTimes = false;
  // A side of the pair was not read whole: its lines past the limit, or past
  // a read error or a stop, were never compared.
  bool SideCut = false;
  bool SideIncomplete = false;
  // The user stopped the file compare (or a load before it): no verdict.
  bool CompareCanceled = false;
  std::string CompareStats;  // "Mod=.. Add=.. Del=.." of the compare that ran
  std::string LoadTimeMs;
};

// The status line for the state.
std::string BuildStatusBarText(const StatusBarState& s);

class FilePairSession;

// Fills the parts of the state that come from the view data and the file pair
// session (counts, names, modified flags, compare counters, load time).
void FillStatusFromViewData(StatusBarState& s, const FilePairSession& session);

// The information line of a side: size, time, and either the image geometry
// or the line count and the file kind. Empty for a side without a file.
std::string SideInfoText(int side);
