#include "mainwindow/SettingsApply.h"

#include <algorithm>

#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/FCDataText.h"
#include "foundation/Settings.h"
#include "foundation/SettingsPublish.h"

namespace {

std::string Num(int v) { return std::to_string(v); }

// Stores value into field when it differs; true when it did.
template <typename T, typename U>
bool Store(T& field, U value) {
  if (field == static_cast<T>(value)) return false;
  field = static_cast<T>(value);
  return true;
}

// The values the range checks produce, in check order.
struct TChecked {
  int Hex = 0, MinDelay = 0, MaxDelay = 0, Match = 0, Shift = 0, Tab = 0;
};

class TChecker {
 public:
  explicit TChecker(ISettingsTarget& target) : Target_(target) {}
  // The value, or -1 after the warning.
  int operator()(const TRangeField& f, const char* tab) {
    return CheckRangeField(
        f.Text, tab, f.Caption,
        [this](const std::string& t, const std::string& m) { Target_.ShowInvalidValue(t, m); });
  }

 private:
  ISettingsTarget& Target_;
};

bool StoreMargin(int v, std::int32_t& field, ISettingsTarget& target) {
  if (v < 0) return false;
  if (v != field) {
    target.SetFirstPrintPage();
    field = v;
  }
  return true;
}

// The checks, in the order the dialog has always made them; false at the first
// refused field.
bool CheckFields(const TSettingsForm& f, TSettings& s, ISettingsTarget& target, TChecked& c) {
  TChecker check(target);
  int v = check(f.TNBarWidth, "\"General\"");
  if (v < 0) return false;
  s.GSTNBarWidth = v;
  target.SetDiffBarWidth(v);
  const char* display = "\"Display & Printer\"";
  if (!StoreMargin(check(f.Left, display), s.PRLeft, target)) return false;
  if (!StoreMargin(check(f.Top, display), s.PRTop, target)) return false;
  if (!StoreMargin(check(f.Right, display), s.PRRight, target)) return false;
  if (!StoreMargin(check(f.Bottom, display), s.PRBottom, target)) return false;
  if ((v = check(f.TimeDif, "\"Folder Compare\"")) < 0) return false;
  s.FCIgnTimeDif = v;
  if ((v = check(f.EBCTimeout, "\"Binary Compare\"")) < 0) return false;
  s.BCEBCTimeOut = v;
  if ((v = check(f.MaxEBCFSize, "\"Binary Compare\"")) < 0) return false;
  s.BCMaxEBCFSize = v;
  if ((c.Hex = check(f.HEX, "\"Binary Compare\"")) < 0) return false;
  const char* errors = "\"Error handling\"";
  if ((v = check(f.MaxPingRetry, errors)) < 0) return false;
  s.ESMaxPings = v;
  if ((v = check(f.PingTimeOut, errors)) < 0) return false;
  s.ESPingTimeOut = v;
  if ((v = check(f.MaxRetry, errors)) < 0) return false;
  s.ESMaxRetry = v;
  if ((c.MinDelay = check(f.MinRDelay, errors)) < 0) return false;
  if ((c.MaxDelay = check(f.MaxRDelay, errors)) < 0) return false;
  if (c.MinDelay > c.MaxDelay) {
    target.ShowInvalidValue("Error handling:",
                            "The maximal random delay cannot be less\rthan the minimum random "
                            "delay!");
    return false;
  }
  s.ESMinRDelay = c.MinDelay;
  s.ESMaxRDelay = c.MaxDelay;
  if ((v = check(f.NumOfDB, "Copy")) < 0) return false;
  s.CSNumDatBuf = v;
  if ((c.Match = check(f.EqualB, "Binary Compare")) < 0) return false;
  if ((c.Shift = check(f.NEqualB, "Binary Compare")) < 0) return false;
  if ((c.Tab = check(f.TabSize, "Text Compare")) < 0) return false;
  return true;
}

bool TextViewShown() {
  return !FolderView && !HexPair && !FileViewMode && CurrentDisplayMode != DisplayMode::Picture;
}
bool HexViewShown() {
  return !FolderView && HexPair && !FileViewMode && CurrentDisplayMode != DisplayMode::Picture;
}

// A "show only differences" default changed: the view on screen switches its
// filter; a view not on screen starts with it next time.
void ApplyDifOnly(bool now, TViewFilter& filter, bool onScreen, ISettingsTarget& target,
                  bool folder) {
  const TViewFilter wanted = now ? vfDiff : vfAll;
  if (onScreen) {
    if (filter != wanted) target.SetViewFilter(wanted);
    return;
  }
  filter = wanted;
  if (folder) BuildFolderRowMap();
}

// The values that lower layers keep (PublishSettings) are stored first and
// handed over at once, before anything is laid out or reloaded with them.
void ApplyPublished(const TSettingsForm& f, const TChecked& c, TSettings& s, TApplyResult& r) {
  s.ESUsePing = f.ESUsePing;
  s.GSBinaryUnits = f.BinaryUnits;
  s.GSForceMUnits = f.MetricPrefixAlways;
  s.GSDateTimeFmt = f.DateFormatChoice;
  if (Store(s.TCTabSize, c.Tab)) r.ReloadNeeded = true;
  PublishSettings(s);
}

void ApplyGeneral(const TSettingsForm& f, TSettings& s, ISettingsTarget& target, TApplyResult& r) {
  s.SUAutoUpdate = f.AutoUpdate;
  s.CSAutoClose = f.CSAutoClose;
  s.SUBetaVers = f.BetaVers;
  s.SUAutoLoad = f.AutoLoad == 1 || f.AutoLoad == 2 ? f.AutoLoad : 0;
  s.GSLineNr = f.ShowLnNr;
  if (s.GSLineNr) CalcLineNumberWidth();
  s.GSStaDisp = f.StatLine;
  s.GSExtEditor = f.ExtEditor;  // no length limit on this system
  if (Store(s.PRLandscape, f.Landscape)) target.SetFirstPrintPage();
  s.TCSelFirstDif = f.TCSelFirstDif;
  s.TCHoverText = f.TCHoverText;
  s.BCDetailed = f.BCDetailed;
  s.BCSelFirstDif = f.BCSelFirstDif;
  s.BCAutoSBC = f.BCAutoSBC;
  s.BCHoverText = f.BCHoverText;
  if (Store(s.BCOffsetAddr, f.BCOffsetAddr) && HexPair) r.ReloadNeeded = true;
  s.GSEditLines = f.EditLines;
  s.GSShowHints = f.ShowHints;
  s.GSShowDiffBar = f.ShowDiffBar;
  s.ESErrorBox = f.ESErrorBox;
}

void ApplyViews(const TSettingsForm& f, TSettings& s, ISettingsTarget& target, TApplyResult& r) {
  s.ICShowBMP = f.ICShowBMP;
  s.ICShowJPG = f.ICShowJPG;
  s.ICShowGIF = f.ICShowGIF;
  s.ICShowTIF = f.ICShowTIF;
  s.ICShowPNG = f.ICShowPNG;
  s.ICShowWMF = f.ICShowWMF;
  s.ICShowICO = f.ICShowICO;
  if (Store(s.FCHScroll, f.FCHScroll)) target.CheckHorzScroll();
  s.FCAutoClose = f.FCAutoClose;
  s.FCGenLog = f.FCGenLog;
  s.FCShowSize = f.FCShowSize;
  s.FCShowDT = f.FCShowDT;
  s.FCShowAttr = f.FCShowAttr;
  s.FCGraph = f.FCGraph;
  s.FCBGFlash = f.FCBGFlash;
  s.FCSelFirstDif = f.FCSelFirstDif;
  s.FCAutoExpand = f.FCAutoExpand;
  s.FCHLFldDif = f.FCHLFldDif;
  s.FCFldFirst = f.FCFldFirst;
  s.FCHoverText = f.FCHoverText;
  s.CSGenLog = f.CSGenLog;
  s.CSGraph = f.CSGraph;
  s.TCReadOnly = f.TCReadOnly;
  s.TSLargeFetch = f.TSLargeFetch;
  s.TSShowTimes = f.TSShowTimes;
  if (Store(s.ICLastFrame, f.ICLastFrame)) r.ReloadNeeded = true;
  s.ICDownScale = f.ICDownScale;
  if (Store(s.ICDoScale, f.ICDoScale) && s.ICDoScale) target.StartRelayout();
  target.UpdateUIState();
  if (!s.FCHScroll) target.ResetHorzScroll();
  if (Store(s.FCDifOnly, f.FCDifOnly))
    ApplyDifOnly(s.FCDifOnly, FolderFilter, FolderView, target, true);
  target.LayoutAll();
}

void ApplyCompare(const TSettingsForm& f, TSettings& s, ISettingsTarget& target, TApplyResult& r) {
  if (Store(s.TCIgnTrailBl, f.IgnTrailBl)) r.ReloadNeeded = true;
  if (Store(s.TCDifOnly, f.TCDifOnly))
    ApplyDifOnly(s.TCDifOnly, TextFilter, TextViewShown(), target, false);
  if (Store(s.BCDifOnly, f.BCDifOnly))
    ApplyDifOnly(s.BCDifOnly, HexFilter, HexViewShown(), target, false);
  if (Store(s.TCIgnAllBl, f.IgnAllBl)) r.RecompareNeeded = true;
  if (Store(s.TCIgnLeadBl, f.IgnLeadBl)) r.RecompareNeeded = true;
  if (Store(s.TCIgnCase, f.IgnCase)) r.RecompareNeeded = true;
  if (CurrentDisplayMode == DisplayMode::Text && r.RecompareNeeded) FreeLineMarkup();
  if (Store(s.BCAutoHEX, f.BCAutoHEX)) r.ReloadNeeded = true;
}

}  // namespace

TSettingsForm FormFromSettings(const TSettings& s) {
  TSettingsForm f;
  f.TNBarWidth.Text = Num(s.GSTNBarWidth);
  f.Left.Text = Num(s.PRLeft);
  f.Top.Text = Num(s.PRTop);
  f.Right.Text = Num(s.PRRight);
  f.Bottom.Text = Num(s.PRBottom);
  f.TimeDif.Text = Num(s.FCIgnTimeDif);
  f.EBCTimeout.Text = Num(s.BCEBCTimeOut);
  f.MaxEBCFSize.Text = Num(s.BCMaxEBCFSize);
  f.HEX.Text = Num(s.BCHEXBytes);
  f.MaxPingRetry.Text = Num(s.ESMaxPings);
  f.PingTimeOut.Text = Num(s.ESPingTimeOut);
  f.MaxRetry.Text = Num(s.ESMaxRetry);
  f.MinRDelay.Text = Num(s.ESMinRDelay);
  f.MaxRDelay.Text = Num(s.ESMaxRDelay);
  f.NumOfDB.Text = Num(s.CSNumDatBuf);
  f.EqualB.Text = Num(s.BC_MATCH_CHARS);
  f.NEqualB.Text = Num(s.BC_SHIFT_LINES);
  f.TabSize.Text = Num(s.TCTabSize);
  f.AutoLoad = s.SUAutoLoad;
  f.AutoUpdate = s.SUAutoUpdate;
  f.BetaVers = s.SUBetaVers;
  f.EditLines = s.GSEditLines;
  f.StatLine = s.GSStaDisp;
  f.ShowLnNr = s.GSLineNr;
  f.ShowDiffBar = s.GSShowDiffBar;
  f.ShowHints = s.GSShowHints;
  f.ExtEditor = s.GSExtEditor;
  f.BinaryUnits = s.GSBinaryUnits;
  f.MetricPrefixAlways = s.GSForceMUnits;
  f.DateFormatChoice = s.GSDateTimeFmt >= 1 && s.GSDateTimeFmt <= 3 ? s.GSDateTimeFmt : 0;
  f.Landscape = s.PRLandscape;
  f.FCDifOnly = s.FCDifOnly;
  f.FCGraph = s.FCGraph;
  f.FCAutoExpand = s.FCAutoExpand;
  f.FCHLFldDif = s.FCHLFldDif;
  f.FCFldFirst = s.FCFldFirst;
  f.FCHScroll = s.FCHScroll;
  f.FCSelFirstDif = s.FCSelFirstDif;
  f.FCHoverText = s.FCHoverText;
  f.FCShowSize = s.FCShowSize;
  f.FCShowDT = s.FCShowDT;
  f.FCShowAttr = s.FCShowAttr;
  f.FCAutoClose = s.FCAutoClose;
  f.FCGenLog = s.FCGenLog;
  f.FCBGFlash = s.FCBGFlash;
  f.TCDifOnly = s.TCDifOnly;
  f.TCSelFirstDif = s.TCSelFirstDif;
  f.TCHoverText = s.TCHoverText;
  f.DiffDetect = s.TCDiffDetect;
  f.IgnTrailBl = s.TCIgnTrailBl;
  f.IgnAllBl = s.TCIgnAllBl;
  f.IgnCase = s.TCIgnCase;
  f.IgnLeadBl = s.TCIgnLeadBl;
  f.TCReadOnly = s.TCReadOnly;
  f.BCDetailed = s.BCDetailed;
  f.BCDifOnly = s.BCDifOnly;
  f.BCSelFirstDif = s.BCSelFirstDif;
  f.BCHoverText = s.BCHoverText;
  f.BCAutoHEX = s.BCAutoHEX;
  f.BCAutoSBC = s.BCAutoSBC;
  f.BCOffsetAddr = s.BCOffsetAddr;
  f.ICDoScale = s.ICDoScale;
  f.ICShowJPG = s.ICShowJPG;
  f.ICShowTIF = s.ICShowTIF;
  f.ICShowGIF = s.ICShowGIF;
  f.ICShowBMP = s.ICShowBMP;
  f.ICShowICO = s.ICShowICO;
  f.ICShowWMF = s.ICShowWMF;
  f.ICShowPNG = s.ICShowPNG;
  f.ICLastFrame = s.ICLastFrame;
  f.ICDownScale = s.ICDownScale;
  f.CSAutoClose = s.CSAutoClose;
  f.CSGenLog = s.CSGenLog;
  f.CSGraph = s.CSGraph;
  f.ESErrorBox = s.ESErrorBox;
  f.ESUsePing = s.ESUsePing;
  f.TSLargeFetch = s.TSLargeFetch;
  f.TSShowTimes = s.TSShowTimes;
  return f;
}

TApplyResult ApplySettingsForm(const TSettingsForm& f, TSettings& s, ISettingsTarget& target) {
  TApplyResult r;
  TChecked c;
  if (!CheckFields(f, s, target, c)) return r;
  r.Ok = true;
  if (c.Match != s.BC_MATCH_CHARS || c.Shift != s.BC_SHIFT_LINES) {
    s.BC_MATCH_CHARS = c.Match;
    s.BC_SHIFT_LINES = c.Shift;
    r.RecompareNeeded = HexPair;
  }
  if (Store(s.BCHEXBytes, c.Hex) && HexPair) {
    target.SetHexScrollMax(s.BCHEXBytes * 3);
    r.ReloadNeeded = true;
  }
  const int detect = f.DiffDetect == 0 || f.DiffDetect == 1 ? f.DiffDetect : 2;
  if (Store(s.TCDiffDetect, detect)) r.RecompareNeeded = true;
  ApplyPublished(f, c, s, r);
  ApplyGeneral(f, s, target, r);
  ApplyViews(f, s, target, r);
  ApplyCompare(f, s, target, r);
  if (r.ReloadNeeded && !FolderView)
    target.ReloadPair();
  else if (r.RecompareNeeded && !FolderView)
    target.RecomparePair();
  else
    target.Invalidate();
  return r;
}
