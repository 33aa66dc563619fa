// Apply and OK of the settings dialog without widgets: the dialog copies its
// controls into a TSettingsForm, and ApplySettingsForm checks the numeric
// fields against the ranges their captions state, writes everything into
// Settings and hands the changes to the file layer and the main window.
#pragma once

#include <string>

#include "mainwindow/RangeCheck.h"

struct TSettings;

// One numeric field: its text and the caption that holds its range.
struct TRangeField {
  std::string Text;
  std::string Caption;
};

// The controls of the dialog as plain values.
struct TSettingsForm {
  // Range-checked fields.
  TRangeField TNBarWidth, Left, Top, Right, Bottom, TimeDif, EBCTimeout, MaxEBCFSize, HEX,
      MaxPingRetry, PingTimeOut, MaxRetry, MinRDelay, MaxRDelay, NumOfDB, EqualB, NEqualB, TabSize;
  // Startup.
  int AutoLoad = 0;  // 0 none, 1 files, 2 folder session
  int AutoUpdate = 0;
  bool BetaVers = false;
  // General.
  bool EditLines = false, StatLine = false, ShowLnNr = false, ShowDiffBar = false,
       ShowHints = false;
  std::string ExtEditor;
  bool BinaryUnits = true, MetricPrefixAlways = false;
  int DateFormatChoice = 0;
  // Display & Printer.
  bool Landscape = false;
  // Folder Compare.
  bool FCDifOnly = false, FCGraph = false, FCAutoExpand = false, FCHLFldDif = false,
       FCFldFirst = false, FCHScroll = false, FCSelFirstDif = false, FCHoverText = false,
       FCShowSize = false, FCShowDT = false, FCShowAttr = false, FCAutoClose = false,
       FCGenLog = false, FCBGFlash = false;
  // Text Compare.
  bool TCDifOnly = false, TCSelFirstDif = false, TCHoverText = false;
  int DiffDetect = 2;  // the checked button: 0 lines, 1 words, anything else characters
  bool IgnTrailBl = false, IgnAllBl = false, IgnCase = false, IgnLeadBl = false, TCReadOnly = false;
  // Binary Compare.
  bool BCDetailed = false, BCDifOnly = false, BCSelFirstDif = false, BCHoverText = false,
       BCAutoHEX = false, BCAutoSBC = false, BCOffsetAddr = false;
  // Image Compare.
  bool ICDoScale = false, ICShowJPG = false, ICShowTIF = false, ICShowGIF = false,
       ICShowBMP = false, ICShowICO = false, ICShowWMF = false, ICShowPNG = false,
       ICLastFrame = false, ICDownScale = false;
  // Copy.
  bool CSAutoClose = false, CSGenLog = false, CSGraph = false;
  // Error Handling.
  bool ESErrorBox = false, ESUsePing = false;
  // Tweaks.
  bool TSLargeFetch = false, TSShowTimes = false;
};

// The fields of a settings record as the dialog shows them (the captions
// are left empty; the dialog owns them).
TSettingsForm FormFromSettings(const TSettings& s);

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

struct TApplyResult {
  bool Ok = false;  // every field was in range
  bool ReloadNeeded = false;
  bool RecompareNeeded = false;
};

// Checks and stores form into s; on a refused field the fields checked before
// it stay stored and nothing else changes. Then, with every field valid,
// applies the changes through target and reloads, re-compares or repaints.
TApplyResult ApplySettingsForm(const TSettingsForm& form, TSettings& s, ISettingsTarget& target);
