// Apply and OK of the settings dialog without widgets: the dialog copies its
// controls into a SettingsForm, and ApplySettingsForm checks the numeric
// fields against the ranges their captions state, writes everything into
// Settings and hands the changes to the file layer and the main window.
#pragma once

#include <string>

#include "mainwindow/RangeCheck.h"

struct ProgramSettings;

// One numeric field: its text and the caption that holds its range.
struct RangeField {
  std::string Text;
  std::string Caption;
};

// The controls of the dialog as plain values.
struct SettingsForm {
  // Range-checked fields.
  RangeField ThumbBarWidth, Left, Top, Right, Bottom, TimeDif, EBCTimeout, MaxEBCFSize, HEX,
      MaxPingRetry, PingTimeOut, MaxRetry, MinDelayMs, MaxDelayMs, DataBufferCount, SyncChars,
      SearchLines, TabSize;
  // Startup.
  int AutoLoad = 0;  // 0 none, 1 files, 2 folder session
  int AutoUpdate = 0;
  bool BetaVers = false;
  // General.
  bool EditLines = false, StatusLine = false, LineNumbersShown = false, ShowDiffBar = false,
       ShowHints = false;
  std::string ExtEditor;
  bool BinaryUnits = true, MetricPrefixAlways = false;
  int DateFormatChoice = 0;
  // Display & Printer.
  bool Landscape = false;
  // Folder Compare.
  bool FolderDifferencesOnly = false, FolderShowGraph = false, FolderAutoExpand = false,
       FolderHighlightFolderData = false, FolderFoldersFirst = false,
       FolderHorizontalScroll = false, FolderSelectFirstDifference = false, FolderHoverText = false,
       FolderShowSize = false, FolderShowTime = false, FolderShowAttributes = false,
       FolderAutoCloseDialog = false, FolderWriteLog = false, FolderFlashWhileScanning = false;
  // Text Compare.
  bool TextDifferencesOnly = false, TextSelectFirstDifference = false, TextHoverText = false;
  int DiffDetect = 2;  // the checked button: 0 lines, 1 words, anything else characters
  bool IgnTrailBl = false, IgnAllBl = false, IgnCase = false, IgnLeadBl = false,
       TextReadOnly = false;
  // Binary Compare.
  bool BinaryDetailed = false, BinaryDifferencesOnly = false, BinarySelectFirstDifference = false,
       BinaryHoverText = false, BinaryAutoHexView = false, BinaryAutoStandardCompare = false,
       BinaryHexOffsets = false;
  // Image Compare.
  bool ImageScaleToFit = false, ImageCompareJpg = false, ImageCompareTif = false,
       ImageCompareGif = false, ImageCompareBmp = false, ImageCompareIco = false,
       ImageCompareWmf = false, ImageComparePng = false, ImageIconLastFrame = false,
       ImageScaleDownOnly = false;
  // Copy.
  bool CopyAutoClose = false, CopyWriteLog = false, CopyShowGraph = false;
  // Error Handling.
  bool ShowErrorBox = false, PingBeforeAccess = false;
  // Tweaks.
  bool LargeFetch = false, ShowTimings = false;
};

// The fields of a settings record as the dialog shows them (the captions
// are left empty; the dialog owns them).
SettingsForm FormFromSettings(const ProgramSettings& s);

// What applying needs of the main window.
class ISettingsTarget {
 public:
  virtual ~ISettingsTarget() = default;
  virtual void ShowInvalidValue(const std::string& tabName, const std::string& message) = 0;
  virtual void SetDiffBarWidth(int /*width*/) {}
  virtual void SetFirstPrintPage() {}
  virtual void SetHexScrollMax(int /*max*/) {}
  virtual void CheckHorzScroll() {}
  virtual void StartRelayout() {}
  virtual void UpdateUIState() {}
  virtual void ResetHorzScroll() {}
  // Shows the current view with this filter (0 all, 1 different).
  virtual void SetViewFilter(int /*filter*/) {}
  virtual void LayoutAll() {}
  // Loads and compares the current pair again.
  virtual void ReloadPair() {}
  // Compares the loaded lines again (fillers removed first).
  virtual void RecomparePair() {}
  virtual void Invalidate() {}
};

struct ApplyResult {
  bool Ok = false;  // every field was in range
  bool ReloadNeeded = false;
  bool RecompareNeeded = false;
};

// Checks and stores form into s; on a refused field the fields checked before
// it stay stored and nothing else changes. Then, with every field valid,
// applies the changes through target and reloads, re-compares or repaints.
ApplyResult ApplySettingsForm(const SettingsForm& form, ProgramSettings& s,
                              ISettingsTarget& target);
