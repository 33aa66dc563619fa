/*
 * Checks the status bar text built from a StatusBarState, and the per-side file summary from
 * SideInfoText. The Cases test collects named states with their exact expected strings and
 * compares them all at the end; a separate table checks only the first ten characters, the
 * position. SideInfoText reads the global view data (file sizes, times, types, lines, images), so
 * that test fills the globals and resets them with InitViewData afterwards.
 */
#include <gtest/gtest.h>

#include "engines/pictures/ImageLoader.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/StatusBarText.h"

namespace {

// A loaded text pair with ten rows, both names set and compare counters that later cases append or
// clear.
StatusBarState TextState() {
  StatusBarState s;
  s.Mode = DisplayMode::Text;
  s.RowCount = 10;
  s.BothNamesEmpty = false;
  s.BothNamesSet = true;
  s.CompareStats = "Mod=1 Add=0 Del=0";
  return s;
}

}  // namespace

TEST(StatusBarText, Cases) {
  struct Case {
    const char* name;
    StatusBarState state;
    const char* expected;
  };
  std::vector<Case> cases;
  {
    StatusBarState s = TextState();
    s.DiffCount = 1;
    // A count of one takes the singular "line"; the counters are appended after "Lines:".
    cases.push_back({"one difference", s, "   1:01 | 1 different line (Lines: Mod=1 Add=0 Del=0)"});
  }
  {
    StatusBarState s = TextState();
    s.TopRow = 7;
    s.HorizontalScrollPos = 3;
    s.DiffCount = 4;
    // TopRow 7 and HorizontalScrollPos 3 give "   7:03": the row is right-aligned to width 4 and
    // the column has two digits.
    cases.push_back({"position", s, "   7:03 | 4 different lines (Lines: Mod=1 Add=0 Del=0)"});
  }
  {
    StatusBarState s = TextState();
    // A count of zero gives the identical verdict with a leading space, hence the two spaces after
    // the bar.
    cases.push_back({"identical", s, "   1:01 |  Files are identical (Lines: Mod=1 Add=0 Del=0)"});
  }
  {
    // A cancelled compare gives no verdict and no counts, found or not.
    StatusBarState s = TextState();
    s.CompareCanceled = true;
    // The cancel text replaces both the verdict and the counters, even when differences were found
    // or the hex view is shown.
    const char* canceled = "   1:01 |  Compare canceled: the files were not compared to the end";
    cases.push_back({"canceled, nothing found", s, canceled});
    s.DiffCount = 3;
    cases.push_back({"canceled, differences found", s, canceled});
    s.Mode = DisplayMode::Hex;
    s.HexPair = true;
    s.EbcDone = true;
    cases.push_back({"canceled, hex", s, canceled});
  }
  {
    StatusBarState s = TextState();
    s.DiffCount = 2;
    // Filter 2 shows only equal rows, but the text still reports the difference count.
    s.Filter = 2;  // only equal rows shown: the files still differ
    s.CompareStats.clear();
    cases.push_back({"equal filter", s, "   1:01 | 2 different lines"});
    s.Mode = DisplayMode::Folder;
    // In the folder mode the counted items are files rather than lines.
    cases.push_back({"equal filter, folders", s, "   1:01 | 2 different files"});
  }
  {
    StatusBarState s = TextState();
    s.SideCut = true;  // equal as far as read
    s.CompareStats.clear();
    // A cut side changes the identical verdict to "no differences in the lines read" and appends
    // the cut notice.
    cases.push_back({"cut, no difference read", s,
                     "   1:01 |  No differences in the lines read | Files cut after 999999 "
                     "lines: the rest was not compared"});
    s.DiffCount = 3;
    cases.push_back({"cut, differences", s,
                     "   1:01 | 3 different lines | Files cut after 999999 lines: the rest was "
                     "not compared"});
    s.SideCut = false;
    // An incomplete read gives its own notice in place of the cut notice.
    s.SideIncomplete = true;
    s.DiffCount = 0;
    cases.push_back({"read error", s,
                     "   1:01 |  No differences in the lines read | A file was not read "
                     "completely: the rest was not compared"});
  }
  {
    StatusBarState s = TextState();
    s.DiffCount = 2;
    s.SelectedCount = 1;
    s.ActiveSide = 2;
    s.RightModified = true;
    s.CompareStats.clear();
    cases.push_back(
        {"selection", s,
         "   1:01 | 2 different lines | Right file is modified | 1 selected line (right)"});
  }
  {
    StatusBarState s = TextState();
    s.Mode = DisplayMode::Hex;
    s.HexPair = true;
    s.EbcDone = true;
    s.DiffCount = 3;
    s.CompareStats = "Mod=3 Add=0 Del=0";
    // Only a finished enhanced binary compare adds counters, and they are labelled "Bytes:".
    cases.push_back(
        {"enhanced binary", s, "   1:01 | 3 different lines (Bytes: Mod=3 Add=0 Del=0)"});
    s.EbcDone = false;  // the standard binary compare adds no counters
    cases.push_back({"standard binary", s, "   1:01 | 3 different lines"});
  }
  {
    StatusBarState s = TextState();
    s.Mode = DisplayMode::Picture;
    s.DiffCount = 1;
    s.Zoom = 800;
    s.MaxZoomReached = true;
    s.CompareStats.clear();
    cases.push_back(
        {"image", s, "   1:01 | Files are different | Zoom: 800%  => MaxZoom is reached!"});
  }
  {
    StatusBarState s = TextState();
    s.FileViewMode = true;
    s.LeftModified = true;
    // The view mode replaces the compare verdict and says "File is modified" without naming a
    // side.
    cases.push_back({"file view", s, "   1:01 | View Mode | File is modified"});
  }
  {
    StatusBarState s;
    s.Mode = DisplayMode::Text;
    s.RowCount = 1;
    // With no names set, only the position and the separator are shown.
    cases.push_back({"nothing loaded", s, "   1:01 | "});
  }
  {
    StatusBarState s;
    s.Mode = DisplayMode::Folder;
    s.RowCount = 5;
    s.DiffCount = 1;
    s.BothNamesEmpty = true;
    cases.push_back({"folder", s, "   1:01 | 1 different file"});
  }
  {
    // A finished folder compare says what it found, also with no row or
    // one; the folder view before any compare says nothing.
    StatusBarState s;
    s.Mode = DisplayMode::Folder;
    s.RowCount = 0;
    cases.push_back({"no folder compare yet", s, "   1:01 | "});
    s.FolderResult = true;
    // With FolderResult set, zero rows still give the identical verdict, but zero files listed
    // give "No files compared".
    cases.push_back({"folder result without rows", s, "   1:01 |  All files are identical"});
    // A result that lists no file compared nothing: no verdict about files.
    s.FolderFiles = 0;
    cases.push_back({"folder result without files", s, "   1:01 |  No files compared"});
    s.FolderFiles = 2;
    cases.push_back({"folder result of equal files", s, "   1:01 |  All files are identical"});
    s.RowCount = 1;
    s.DiffCount = 1;
    cases.push_back({"folder result of one row", s, "   1:01 | 1 different file"});
  }
  {
    // A cancelled folder compare says so and never "identical".
    StatusBarState s;
    s.Mode = DisplayMode::Folder;
    s.RowCount = 5;
    s.NotCompared = 3;
    // NotCompared replaces the verdict with a cancel text; a count of zero is still printed.
    cases.push_back({"cancelled", s, "   1:01 |  Compare canceled: 3 files not compared"});
    s.DiffCount = 1;
    s.NotCompared = 1;
    cases.push_back({"cancelled with a difference", s,
                     "   1:01 |  Compare canceled: 1 different file, 1 file not compared"});
    s.NotCompared = 0;
    cases.push_back({"cancelled after the last file", s,
                     "   1:01 |  Compare canceled: 1 different file, 0 files not compared"});
  }
  {
    // The position: the current row while the page shows it, else the
    // page's first row.
    StatusBarState s = TextState();
    s.RowCount = 200;
    s.TopRow = 41;
    s.PageRows = 30;
    s.HorizontalScrollPos = 7;
    // With TopRow 41 and PageRows 30, the zero-based current rows 40 to 69 are on the page and
    // print as row + 1 (57 gives 58); -1, 39, 70 and 149 fall back to the top row 41.
    const std::pair<int, const char*> rows[] = {
        {-1, "  41:07 | "}, {39, "  41:07 | "}, {40, "  41:07 | "},  {57, "  58:07 | "},
        {69, "  70:07 | "}, {70, "  41:07 | "}, {149, "  41:07 | "},
    };
    for (const auto& [row, position] : rows) {
      s.CurrentRow = row;
      EXPECT_EQ(BuildStatusBarText(s).substr(0, 10), position) << "current row " << row;
    }
  }
  for (const Case& c : cases) EXPECT_EQ(BuildStatusBarText(c.state), c.expected) << c.name;
}

TEST(StatusBarText, SideInfo) {
  InitViewData();
  EXPECT_EQ(SideInfoText(1), "");  // no file
  FileSize[1] = 2048;
  FileTimeText[1] = "2024-01-02 03:04:05";
  FileType[1] = fkUtf8;
  for (int i = 0; i < 3; ++i) {
    ViewEntry* rec = NewViewEntry();
    rec->Number = i + 1;
    Lines[1][i] = rec;
  }
  SideLineCount[1] = 3;
  LineCount = 3;
  const std::string text = SideInfoText(1);
  // The prefix check shows 2048 bytes as "2.00 KiB (2.048 Bytes)", followed by the time, the line
  // count and the type.
  EXPECT_EQ(text.rfind("2.00 KiB (2.048 Bytes)| 2024-01-02 03:04:05| 3 Lines| UTF-8", 0), 0u)
      << text;
  // A negative size marks a side that failed to load, and it gives no text at all.
  FileSize[1] = -2;  // the side failed to load
  EXPECT_EQ(SideInfoText(1), "");

  // A picture: its size, and the frame count only for several frames.
  FileSize[1] = 10;
  FileTimeText[1].clear();
  ImageLoaded[1] = true;
  PaneImage[1] = QImage(4, 3, QImage::Format_RGB32);
  // Only the part from the first '|' on is compared; a frame count appears only after the frames
  // key is set.
  EXPECT_EQ(SideInfoText(1).substr(SideInfoText(1).find('|')), "| w:4 h:3");
  PaneImage[1].setText(kImageFramesKey, "5");
  EXPECT_EQ(SideInfoText(1).substr(SideInfoText(1).find('|')), "| w:4 h:3 | 5 Frames");
  InitViewData();
}
