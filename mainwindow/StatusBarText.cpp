#include "mainwindow/StatusBarText.h"

#include <algorithm>
#include <cstdio>

#include "engines/compare/EnhancedBinaryCompare.h"
#include "engines/pictures/ImageLoader.h"
#include "foundation/desktop/Timing.h"
#include "foundation/files/FileKind.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FilePairSession.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/ViewFilters.h"

namespace {

// The position is the row the user went to (a line number, a difference, a
// hit, a click) while the page shows it; else the page's first row. A
// picture pair has no rows: a row of the pair before it is none of its own.
std::string PositionText(const StatusBarState& s) {
  const int current = s.CurrentRow + 1;
  const bool shown = s.Mode != DisplayMode::Picture && s.CurrentRow >= 0 && current >= s.TopRow &&
                     current - s.TopRow < s.PageRows;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%4d:%02d | ", shown ? current : s.TopRow,
                s.HorizontalScrollPos);
  return buffer;
}

// "N different lines", the final "s" dropped for exactly one.
std::string CountText(int count, const char* noun) {
  std::string text = std::to_string(count) + noun;
  if (count == 1) text.pop_back();
  return text;
}

bool PartlyRead(const StatusBarState& s) {
  return ShowsFileLines(s.Mode) && (s.SideCut || s.SideIncomplete);
}

// The verdict is about the files: a row filter that shows only equal rows
// does not make them identical.
std::string DifferenceSummary(const StatusBarState& s) {
  // A cancelled folder compare found what it found; the rest is unknown.
  if (s.Mode == DisplayMode::Folder && s.NotCompared >= 0) {
    std::string text = " Compare canceled: ";
    if (s.DiffCount > 0) text += CountText(s.DiffCount, " different files") + ", ";
    return text + CountText(s.NotCompared, " files") + " not compared";
  }
  // Nor does a stopped file compare say anything about the files.
  if (ShowsFileLines(s.Mode) && s.CompareCanceled)
    return " Compare canceled: the files were not compared to the end";
  if (s.DiffCount == 0) {
    // Nothing compared is no verdict about the files.
    if (s.Mode == DisplayMode::Folder)
      return s.FolderFiles == 0 ? " No files compared" : " All files are identical";
    if (PartlyRead(s)) return " No differences in the lines read";
    return s.BothNamesSet ? " Files are identical" : "";
  }
  switch (s.Mode) {
    case DisplayMode::Folder:
      return CountText(s.DiffCount, " different files");
    case DisplayMode::Text:
    case DisplayMode::Hex:
      return CountText(s.DiffCount, " different lines");
    case DisplayMode::Picture:
      return s.DiffCount == 1 ? "Files are different" : "Files are different ";
    default:
      return std::to_string(s.DiffCount);
  }
}

}  // namespace

std::string BuildStatusBarText(const StatusBarState& s) {
  std::string text = PositionText(s);
  if (s.FileViewMode) {
    text += "View Mode";
    if (s.LeftModified) text += " | File is modified";
  } else {
    // A folder compare says what it found whatever few rows it left (none
    // for two empty folders); an empty view before any compare says nothing.
    const bool folderResult =
        s.Mode == DisplayMode::Folder && (s.FolderResult || s.NotCompared >= 0);
    if (!(s.RowCount <= 1 && s.BothNamesEmpty) || folderResult) {
      text += DifferenceSummary(s);
      if (ShowsFileLines(s.Mode) && !s.CompareStats.empty() && !s.CompareCanceled) {
        if (s.HexPair && s.EbcDone)
          text += " (Bytes: " + s.CompareStats + ")";
        else if (!s.HexPair)
          text += " (Lines: " + s.CompareStats + ")";
      }
    }
    if (PartlyRead(s)) {
      if (s.SideCut)
        text += " | Files cut after " + std::to_string(MaxTextLines) +
                " lines: the rest was not compared";
      else
        text += " | A file was not read completely: the rest was not compared";
    }
    if (s.Mode != DisplayMode::Picture) {
      if (s.LeftModified) text += " | Left file is modified";
      if (s.RightModified) text += " | Right file is modified";
      if (s.SelectedCount > 0) {
        text +=
            " | " + CountText(s.SelectedCount, s.Mode == DisplayMode::Folder ? " selected files"
                                                                             : " selected lines");
        text += s.ActiveSide == 1 ? " (left)" : " (right)";
      }
    }
  }
  if (s.Mode == DisplayMode::Picture && s.PictureShown) {
    text += " | Zoom: " + std::to_string(s.Zoom) + "%";
    if (s.MaxZoomReached) text += "  => MaxZoom is reached!";
  }
  if (s.UpdateFailed) text += " | ERROR: Update failed!";
  if (s.Utf16Warnings > 0) text += " | " + std::to_string(s.Utf16Warnings) + " UTF-16 Warnings";
  if (s.Mode == DisplayMode::Folder && s.CompareToMode) text += " | Compare To ...?";
  if (ShowsFilePair(s.Mode) && s.ShowTimes) text += " (load time: " + s.LoadTimeMs + ")";
  return text;
}

void FillStatusFromViewData(StatusBarState& s, const FilePairSession& session) {
  s.RowCount = GetRowCount();
  s.HexPair = HexPair;
  s.EbcDone = EbcDone;
  s.FileViewMode = FileViewMode;
  s.LeftModified = Modified[1];
  s.RightModified = Modified[2];
  s.BothNamesEmpty = FileName[1].empty() && FileName[2].empty();
  s.BothNamesSet = !FileName[1].empty() && !FileName[2].empty();
  s.SelectedCount = CountSelected(false);
  s.NotCompared = FolderNotCompared;
  if (FolderView) s.FolderFiles = GetFileItemCount();
  s.Filter = FilterOfMode(s.Mode);
  s.CompareCanceled = session.CompareAborted && s.BothNamesSet;
  s.CompareStats.clear();
  if (s.Mode == DisplayMode::Text && !HexPair) s.CompareStats = session.TextStats.Text();
  if (s.Mode == DisplayMode::Hex && HexPair && EbcDone) s.CompareStats = session.BinaryStats.Text();
  s.LoadTimeMs = TicksToMsText(LoadTime);
}

std::string SideInfoText(int side) {
  if (side != 1 && side != 2) return {};
  const std::int64_t size = FolderView ? FolderBytes[side] : FileSize[side];
  if (size < 0) return {};
  NumFormat format;
  format.Mode = 5;
  format.Prefix = " (";
  format.Suffix = " Bytes)";
  std::string text = FormatInt64Ex(format, size);
  if (!FileTimeText[side].empty()) text += "| " + FileTimeText[side];
  if (ImageLoaded[side]) {
    const QImage& image = PaneImage[side];
    text += "| w:" + std::to_string(image.width()) + " h:" + std::to_string(image.height());
    const int frames = ImageFrameCount(image);
    if (frames > 1) text += " | " + std::to_string(frames) + " Frames";
  } else if (!FolderView) {
    text +=
        "| " + IntToStrEx(SideLineTotal(side), 0, true) + " Lines| " + FileKindName(FileType[side]);
  }
  return text;
}
