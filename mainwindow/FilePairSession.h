// One file-pair compare without widgets: loads both sides into the view data
// (as text, hex lines or an image), chooses between the enhanced binary
// compare and the line compare, and keeps the counts. The main window owns
// one and shows it; the batch mode runs one with no window at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engines/compare/ByteDiff.h"
#include "engines/compare/CompareText.h"
#include "engines/compare/CompareTextCore.h"
#include "engines/compare/EnhancedBinaryCompare.h"
#include "foundation/files/LineFile.h"
#include "foundation/shared/RetryPolicy.h"
#include "foundation/view/CompactLines.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/SaveSide.h"
#include "mainwindow/ViewLineCompare.h"

struct ProgramSettings;

// What loading one side came to. A side counts as loaded whole only when all
// of these are clear.
struct SideLoadResult {
  int ErrorCode = 0;       // open, folder or image error (the side is empty)
  std::string ErrorText;   // the file layer's text for ErrorCode, then the path
  int ReadError = 0;       // a read failed midway; the lines before it are kept
  bool Truncated = false;  // the file has more than MaxTextLines lines
  bool Aborted = false;    // the user stopped the load
  // Where the lines differ from the file's bytes because of the reading
  // (ffReadChanges bits), whether trailing blanks were cut, and the file's
  // line end: saving the side back asks about the first and keeps the last.
  unsigned ReadChanges = 0;
  bool BlanksStripped = false;
  LineEndStyle LineEnd = LineEndStyle::CrLf;
  bool FinalLineEnd = true;  // the file's last line had a line end
  bool BigEndian = false;    // UTF-16 with the high byte first
  bool HighBytes = false;    // an ANSI side held bytes above 127 (Windows-1252 text)
  KeptLineBytes KeptBytes;   // a UTF-8 side's lines that held stray bytes

  bool Whole() const { return ErrorCode == 0 && ReadError == 0 && !Truncated && !Aborted; }
};

// What the session needs from whoever shows it. Every call has a default that
// suits a run without a window, so the batch mode overrides little.
class IFilePairView {
 public:
  virtual ~IFilePairView() = default;
  virtual void ShowStatus(const std::string& /*text*/) {}
  // A status text ending in a path, which may be shortened to fit.
  virtual void ShowStatusPath(const std::string& prefix, const std::string& path) {
    ShowStatus(prefix + path);
  }
  // A side is about to be loaded: earlier answers to the error dialog no
  // longer hold.
  virtual void ResetErrorDialog() {}
  virtual void StartProgress(std::int64_t /*total*/) {}
  virtual void StepProgress(std::int64_t /*position*/) {}
  // The red memo over a pane whose file could not be read.
  virtual void ShowOpenError(int /*side*/, const std::string& /*text*/) {}
  virtual void HideOpenError(int /*side*/) {}
  // The enhanced binary compare ran out of time: switch to the standard one?
  virtual bool AskSwitchToStandardCompare() { return true; }
  virtual void SetDisplayMode(DisplayMode /*mode*/) {}
  // Called now and then during long work, so a window can stay alive.
  virtual void Pump() {}
};

// The options of one file pair compare that the batch mode takes from its
// command line.
struct FilePairOptions {
  LineOptions Lines;                  // ignore case, leading blanks, all blanks
  bool IgnoreTrailingBlanks = false;  // text lines are read without them
  bool TextDifferencesOnly = false;   // the filters a new compare starts with
  bool HexDifferencesOnly = false;
};
// The settings' values of these options.
FilePairOptions FilePairOptionsOf(const ProgramSettings& s);

// A path's extension with its dot, lower-cased (at most 7 characters); empty
// when the name has none.
std::string LowerExtension(const std::string& path);

class FilePairSession {
 public:
  FilePairSession(IFilePairView& view, RetryPolicy& retry);

  // Sets a side's file, split into folder (with trailing "/") and name.
  void SetSideFile(int side, const std::string& folder, const std::string& name);

  // The whole compare from scratch.
  void CompareFilePair(bool rebuildRowMap);
  void LoadSide(int side, int initialError);
  void LoadBothSides();
  bool UseEnhancedBinaryCompare(bool skipLeft, bool skipRight);
  void RunCompareOrReload(bool allowEbc);
  // Both loaded sides are taken as binary and pass the gate: the enhanced
  // binary compare reads them again and shows its rows.
  void CompareSidesAsBytes();
  void RunTextCompare();
  // Re-reads size and time of a side's file; returns the error code (0 when read).
  int RefreshSideFileInfo(int side);
  bool IsImageExtension(const std::string& path) const;
  // The text of a visible line row as the compare sees it.
  std::string GetCompareLine(int side, int row) const;
  // Marks and counts the differing rows of a hex pair.
  void MarkHexLineDifferences();
  // Counts a text pair's rows again after its lines changed in place (an
  // edit): modified, added and deleted rows, and their sum as the difference
  // count, so the status line's figures agree.
  void RecountTextDifferences();
  void CancelCompare();

  const SideLoadResult& LoadResult(int side) const { return Result_[side == 2 ? 2 : 1]; }
  // The two sides exchanged their files with their lines: what loading each
  // file came to goes with it, and the added and deleted counts change places.
  void SwapSides();
  // The side's file now holds exactly its lines (it was just saved).
  void MarkSideSaved(int side);

  // The compare options; unset, the settings' values at each compare (the
  // window's settings dialog may change them between two compares).
  std::optional<FilePairOptions> Options;
  FilePairOptions CurrentOptions() const;

  // The counts of the last line compare (the status bar shows them).
  TextCompareStats TextStats;
  // The byte counts of the last enhanced binary compare (shown once it is done).
  BinaryCompareStats BinaryStats;

  // The file view's state: a compare sets it, the window reads and moves it.
  bool AbortRequested = false;
  // The side's kind was chosen by "Treat file as" (else it is detected, and
  // the reading settles ANSI or UTF-8 over the whole file).
  bool KindChosen[3] = {false, false, false};
  bool Busy = false;
  bool CompareRunning = false;
  bool HexMode = false;
  bool ImagePair = false;
  int DiffCount = 0;
  int PrevDiffCount = 0;
  int CurrentDiff = -1;
  int CurrentRowFile = -1;
  int TopRowFile = 1;
  bool EbcTimedOut = false;     // the last enhanced binary compare hit its time limit
  bool CompareAborted = false;  // the last line compare was stopped before its end
  // Image files are loaded and compared as bytes (the batch mode judges by
  // content, not by the pictures' file sizes).
  bool ImagesAsBytes = false;
  // Decodes a picture side into PaneImage; 0 or the load's error code. A
  // session without one (the batch mode) loads image files as bytes and so
  // links no image library. The window gives it LoadSidePicture.
  using PictureLoaderFunc = int (*)(int side, const std::string& path);
  PictureLoaderFunc PictureLoader = nullptr;
  // Changed text rows get their in-line marks (the window shows them; the
  // batch mode has no use for them).
  bool MarkInLine = false;
  // Text sides are read into packed lines instead of the view data, and the
  // line compare runs on them (the batch mode needs no rows to show, and a
  // million view records cost more than the compare itself). The view data
  // then holds no lines; the result is read through the two calls below.
  bool CompactText = false;

  // The last compare read its text sides into packed lines: CompactText was
  // asked for and neither side was shown as hex lines (a text side beside a
  // binary one is read into the view data, as the window reads it).
  bool TextPacked() const { return Packed_ && !HexPair; }
  // A side's packed lines (TextPacked).
  const CompactLines& PackedLines(int side) const { return Compact_[side == 2 ? 2 : 1]; }
  // The rows of the last packed compare that the "differences only" filter
  // shows, in order: line indexes per side, kNoLine for a filler.
  std::vector<RowPair> PackedDifferingRows() const;

 private:
  bool AskReadRetry(int side, int op);
  void ReadLines(int side, int slot, bool hex);
  void ApplyLineFixes(int side, int slot, FileKind kind);
  void LoadImageSide(int side);
  bool WaitForFolder(int side);
  void ShowOpenError(int side, const std::string& path, int code);
  void RunEnhancedBinaryCompare();
  void ApplyDisplayMode(DisplayMode mode);
  // Marks within the rows of changed (the rows a text compare changed, in
  // row order) that the view shows.
  void MarkVisibleRows(const std::vector<std::int32_t>& changed);
  // A staged side, for the compare that places it.
  StagedSide Staged(int side);
  void RunPackedTextCompare();

  class ProgressAdapter;
  friend class ProgressAdapter;

  IFilePairView& View_;
  RetryPolicy& Retry_;
  SideLoadResult Result_[3];
  int InfoError_[3] = {0, 0, 0};  // error of reading a side's file information
  int Depth_ = 0;                 // guards the reload that a gate change can start
  bool PackSides() const;
  void PlaceStagedSides();
  bool Packed_ = false;  // the sides being loaded go into Compact_ and stay there
  // The text sides being loaded go into Compact_ and become view records
  // once, in the rows the compare gives them (or in their own rows when no
  // compare runs): the compare reads packed lines, and no record is written
  // twice.
  bool Staged_ = false;
  CompactLines Compact_[3];        // [1] left, [2] right, when Packed_ or Staged_
  StagedKeptBytes StagedKept_[3];  // a staged UTF-8 side's lines that held stray bytes
  AlignedRows PackedRows_;         // the rows of the last packed compare
  TextComparer Text_;
  ByteDiff Bytes_;                 // the enhanced binary compare's engine
  CompareCancel BinaryCancel_;     // stops the binary compare running now
  CompareStatusCallbacks Status_;  // the binary compares' status, during CompareFilePair
};
