/*
 * Turns settings into dialog values and applies a filled form back. FormFromSettings writes each
 * setting as text or a flag. ApplySettingsForm first runs CheckFields, which range-checks the
 * numeric texts in a fixed order, stores each accepted value at once and stops at the first
 * refused one. After every check passes, the published values are written and handed over first,
 * then the general, view and compare groups; each group flags a reload or re-compare, or calls the
 * target, when a setting really changed. A final step reloads or re-compares the pair outside the
 * folder view, and otherwise repaints.
 */
#include "mainwindow/SettingsApply.h"

#include <algorithm>

#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsPublish.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"

namespace {

std::string Num(int v) { return std::to_string(v); }

// Stores value into field when it differs; true when it did.
template <typename T, typename U>
bool Store(T& field, U value) {
  // Both the comparison and the assignment go through T, so the result reports a real change of
  // the stored value. Callers use it to trigger work only when a setting moved: a tab size of 8
  // stored over 8 returns false and asks for no reload.
  if (field == static_cast<T>(value)) return false;
  field = static_cast<T>(value);
  return true;
}

// The values the range checks produce, in check order.
struct CheckedField {
  // Hex, Match, Shift and Tab are kept out of the settings during the checks, so the later steps
  // can compare them with the stored values before deciding on a reload or re-compare. MinDelay
  // and MaxDelay are held only until their order is checked.
  int Hex = 0, MinDelay = 0, MaxDelay = 0, Match = 0, Shift = 0, Tab = 0;
};

class Checker {
 public:
  explicit Checker(ISettingsTarget& target) : Target_(target) {}
  // The value, or -1 after the warning.
  int operator()(const RangeField& f, const char* tab) {
    // CheckRangeField gets the field's text, the tab name and the caption. The lambda forwards any
    // warning's tab and message to the main window, and the caller sees -1.
    return CheckRangeField(
        f.Text, tab, f.Caption,
        [this](const std::string& t, const std::string& m) { Target_.ShowInvalidValue(t, m); });
  }

 private:
  ISettingsTarget& Target_;
};

// A refused check arrives here as -1 and returns false, which stops CheckFields. A changed margin
// calls SetFirstPrintPage before it is stored; an unchanged one only returns true.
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
bool CheckFields(const SettingsForm& f, ProgramSettings& s, ISettingsTarget& target,
                 CheckedField& c) {
  Checker check(target);
  // The thumbnail bar width is stored and handed to the target before any later field is checked,
  // so a refusal further down leaves it applied.
  int v = check(f.ThumbBarWidth, "\"General\"");
  if (v < 0) return false;
  s.ThumbnailBarWidth = v;
  target.SetDiffBarWidth(v);
  const char* display = "\"Display & Printer\"";
  if (!StoreMargin(check(f.Left, display), s.PrintMarginLeft, target)) return false;
  if (!StoreMargin(check(f.Top, display), s.PrintMarginTop, target)) return false;
  if (!StoreMargin(check(f.Right, display), s.PrintMarginRight, target)) return false;
  if (!StoreMargin(check(f.Bottom, display), s.PrintMarginBottom, target)) return false;
  if ((v = check(f.TimeDif, "\"Folder Compare\"")) < 0) return false;
  s.FolderTimeTolerance = v;
  if ((v = check(f.EBCTimeout, "\"Binary Compare\"")) < 0) return false;
  s.EnhancedBinaryTimeout = v;
  if ((v = check(f.MaxEBCFSize, "\"Binary Compare\"")) < 0) return false;
  s.EnhancedBinaryMaxSize = v;
  // The bytes-per-line value is only checked here; ApplySettingsForm stores it once every field
  // has passed.
  if ((c.Hex = check(f.HEX, "\"Binary Compare\"")) < 0) return false;
  const char* errors = "\"Error handling\"";
  if ((v = check(f.MaxPingRetry, errors)) < 0) return false;
  s.PingRetries = v;
  if ((v = check(f.PingTimeOut, errors)) < 0) return false;
  s.PingTimeout = v;
  if ((v = check(f.MaxRetry, errors)) < 0) return false;
  s.RetryCount = v;
  if ((c.MinDelay = check(f.MinDelayMs, errors)) < 0) return false;
  if ((c.MaxDelay = check(f.MaxDelayMs, errors)) < 0) return false;
  // Each delay has already passed its own range; this check adds their order. With min 500 and max
  // 200, the warning shows and nothing more is checked. Neither delay is stored, while the retry
  // values before it stay stored.
  if (c.MinDelay > c.MaxDelay) {
    target.ShowInvalidValue("Error handling:",
                            "The maximal random delay cannot be less\rthan the minimum random "
                            "delay!");
    return false;
  }
  s.RetryMinDelay = c.MinDelay;
  s.RetryMaxDelay = c.MaxDelay;
  if ((v = check(f.DataBufferCount, "Copy")) < 0) return false;
  s.CopyBufferCount = v;
  if ((c.Match = check(f.SyncChars, "Binary Compare")) < 0) return false;
  if ((c.Shift = check(f.SearchLines, "Binary Compare")) < 0) return false;
  // The last three values go back through c only. Tab is stored in ApplyPublished, and Match and
  // Shift in ApplySettingsForm.
  if ((c.Tab = check(f.TabSize, "Text Compare")) < 0) return false;
  return true;
}

// The text and hex views are on screen only outside the folder view, file view mode and picture
// mode; HexPair decides which of the two is shown.
bool TextViewShown() {
  return !FolderView && !HexPair && !FileViewMode && CurrentDisplayMode != DisplayMode::Picture;
}
bool HexViewShown() {
  return !FolderView && HexPair && !FileViewMode && CurrentDisplayMode != DisplayMode::Picture;
}

// A "show only differences" default changed: the view on screen switches its
// filter; a view not on screen starts with it next time.
void ApplyDifOnly(bool now, ViewFilter& filter, bool onScreen, ISettingsTarget& target,
                  bool folder) {
  const ViewFilter wanted = now ? vfDiff : vfAll;
  if (onScreen) {
    // The target switches the visible view only when its filter actually differs from the wanted
    // one.
    if (filter != wanted) target.SetViewFilter(wanted);
    return;
  }
  // A view not on screen just gets its filter; the folder view's row map is built again after its
  // filter changed.
  filter = wanted;
  if (folder) BuildFolderRowMap();
}

// The values that lower layers keep (PublishSettings) are stored first and
// handed over at once, before anything is laid out or reloaded with them.
void ApplyPublished(const SettingsForm& f, const CheckedField& c, ProgramSettings& s,
                    ApplyResult& r) {
  s.PingBeforeAccess = f.PingBeforeAccess;
  s.UseBinaryUnits = f.BinaryUnits;
  s.MetricUnitNames = f.MetricPrefixAlways;
  s.DateTimeFormat = f.DateFormatChoice;
  // c.Tab was not stored during the checks, so this comparison still sees the old tab size; a
  // change asks for a reload, not just a re-compare.
  if (Store(s.TextTabSize, c.Tab)) r.ReloadNeeded = true;
  PublishSettings(s);
}

void ApplyGeneral(const SettingsForm& f, ProgramSettings& s, ISettingsTarget& target,
                  ApplyResult& r) {
  s.UpdateCheckInterval = f.AutoUpdate;
  s.CopyAutoClose = f.CopyAutoClose;
  s.UpdateIncludesBeta = f.BetaVers;
  // Only 1 and 2 are kept as a start action; any other choice, such as 3, stores 0.
  s.StartAction = f.AutoLoad == 1 || f.AutoLoad == 2 ? f.AutoLoad : 0;
  s.ShowLineNumbers = f.LineNumbersShown;
  // The line-number width is computed again only when numbers are shown; hiding them skips it.
  if (s.ShowLineNumbers) CalcLineNumberWidth();
  s.ShowStatusBar = f.StatusLine;
  s.ExternalEditor = f.ExtEditor;  // no length limit on this system
  if (Store(s.PrintLandscapeDefault, f.Landscape)) target.SetFirstPrintPage();
  s.TextSelectFirstDifference = f.TextSelectFirstDifference;
  s.TextHoverText = f.TextHoverText;
  s.BinaryDetailed = f.BinaryDetailed;
  s.BinarySelectFirstDifference = f.BinarySelectFirstDifference;
  s.BinaryAutoStandardCompare = f.BinaryAutoStandardCompare;
  s.BinaryHoverText = f.BinaryHoverText;
  // A change of the offset style forces a reload only when HexRows has an entry for side 1 or side
  // 2.
  if (Store(s.BinaryHexOffsets, f.BinaryHexOffsets) && (HexRows[1] || HexRows[2]))
    r.ReloadNeeded = true;
  s.ShowLineEditors = f.EditLines;
  s.ShowToolTips = f.ShowHints;
  s.ShowThumbnailBar = f.ShowDiffBar;
  s.ShowErrorBox = f.ShowErrorBox;
}

void ApplyViews(const SettingsForm& f, ProgramSettings& s, ISettingsTarget& target,
                ApplyResult& r) {
  s.ImageCompareBmp = f.ImageCompareBmp;
  s.ImageCompareJpg = f.ImageCompareJpg;
  s.ImageCompareGif = f.ImageCompareGif;
  s.ImageCompareTif = f.ImageCompareTif;
  s.ImageComparePng = f.ImageComparePng;
  s.ImageCompareWmf = f.ImageCompareWmf;
  s.ImageCompareIco = f.ImageCompareIco;
  if (Store(s.FolderHorizontalScroll, f.FolderHorizontalScroll)) target.CheckHorzScroll();
  s.FolderAutoCloseDialog = f.FolderAutoCloseDialog;
  s.FolderWriteLog = f.FolderWriteLog;
  s.FolderShowSize = f.FolderShowSize;
  s.FolderShowTime = f.FolderShowTime;
  s.FolderShowAttributes = f.FolderShowAttributes;
  s.FolderShowGraph = f.FolderShowGraph;
  s.FolderFlashWhileScanning = f.FolderFlashWhileScanning;
  s.FolderSelectFirstDifference = f.FolderSelectFirstDifference;
  s.FolderAutoExpand = f.FolderAutoExpand;
  s.FolderHighlightFolderData = f.FolderHighlightFolderData;
  s.FolderFoldersFirst = f.FolderFoldersFirst;
  s.FolderHoverText = f.FolderHoverText;
  s.CopyWriteLog = f.CopyWriteLog;
  s.CopyShowGraph = f.CopyShowGraph;
  s.TextReadOnly = f.TextReadOnly;
  s.LargeFetch = f.LargeFetch;
  s.ShowTimings = f.ShowTimings;
  if (Store(s.ImageIconLastFrame, f.ImageIconLastFrame)) r.ReloadNeeded = true;
  s.ImageScaleDownOnly = f.ImageScaleDownOnly;
  // Turning scale-to-fit on starts a relayout; turning it off does not.
  if (Store(s.ImageScaleToFit, f.ImageScaleToFit) && s.ImageScaleToFit) target.StartRelayout();
  target.UpdateUIState();
  // This runs on every apply, changed or not: with horizontal scrolling off, the scroll is reset
  // after the UI state is updated.
  if (!s.FolderHorizontalScroll) target.ResetHorzScroll();
  if (Store(s.FolderDifferencesOnly, f.FolderDifferencesOnly))
    ApplyDifOnly(s.FolderDifferencesOnly, FolderFilter, FolderView, target, true);
  // Layout runs once, after every view setting above is stored.
  target.LayoutAll();
}

void ApplyCompare(const SettingsForm& f, ProgramSettings& s, ISettingsTarget& target,
                  ApplyResult& r) {
  // A change to trailing-blank handling asks for a full reload, not just a re-compare.
  if (Store(s.TextIgnoreTrailingBlanks, f.IgnTrailBl)) r.ReloadNeeded = true;
  if (Store(s.TextDifferencesOnly, f.TextDifferencesOnly))
    ApplyDifOnly(s.TextDifferencesOnly, TextFilter, TextViewShown(), target, false);
  if (Store(s.BinaryDifferencesOnly, f.BinaryDifferencesOnly))
    ApplyDifOnly(s.BinaryDifferencesOnly, HexFilter, HexViewShown(), target, false);
  // These three options only need the loaded lines compared again.
  if (Store(s.TextIgnoreAllBlanks, f.IgnAllBl)) r.RecompareNeeded = true;
  if (Store(s.TextIgnoreLeadingBlanks, f.IgnLeadBl)) r.RecompareNeeded = true;
  if (Store(s.TextIgnoreCase, f.IgnCase)) r.RecompareNeeded = true;
  // In text mode the line markup is freed for any re-compare. That includes one flagged earlier in
  // ApplySettingsForm by the inline detail or the binary match settings.
  if (CurrentDisplayMode == DisplayMode::Text && r.RecompareNeeded) FreeLineMarkup();
  if (Store(s.BinaryAutoHexView, f.BinaryAutoHexView)) r.ReloadNeeded = true;
}

}  // namespace

SettingsForm FormFromSettings(const ProgramSettings& s) {
  SettingsForm f;
  f.ThumbBarWidth.Text = Num(s.ThumbnailBarWidth);
  f.Left.Text = Num(s.PrintMarginLeft);
  f.Top.Text = Num(s.PrintMarginTop);
  f.Right.Text = Num(s.PrintMarginRight);
  f.Bottom.Text = Num(s.PrintMarginBottom);
  f.TimeDif.Text = Num(s.FolderTimeTolerance);
  f.EBCTimeout.Text = Num(s.EnhancedBinaryTimeout);
  f.MaxEBCFSize.Text = Num(s.EnhancedBinaryMaxSize);
  f.HEX.Text = Num(s.BinaryBytesPerLine);
  f.MaxPingRetry.Text = Num(s.PingRetries);
  f.PingTimeOut.Text = Num(s.PingTimeout);
  f.MaxRetry.Text = Num(s.RetryCount);
  f.MinDelayMs.Text = Num(s.RetryMinDelay);
  f.MaxDelayMs.Text = Num(s.RetryMaxDelay);
  f.DataBufferCount.Text = Num(s.CopyBufferCount);
  f.SyncChars.Text = Num(s.BinaryMatchChars);
  f.SearchLines.Text = Num(s.BinaryShiftLines);
  f.TabSize.Text = Num(s.TextTabSize);
  f.AutoLoad = s.StartAction;
  f.AutoUpdate = s.UpdateCheckInterval;
  f.BetaVers = s.UpdateIncludesBeta;
  f.EditLines = s.ShowLineEditors;
  f.StatusLine = s.ShowStatusBar;
  f.LineNumbersShown = s.ShowLineNumbers;
  f.ShowDiffBar = s.ShowThumbnailBar;
  f.ShowHints = s.ShowToolTips;
  f.ExtEditor = s.ExternalEditor;
  f.BinaryUnits = s.UseBinaryUnits;
  f.MetricPrefixAlways = s.MetricUnitNames;
  // A date format outside 1..3 shows as choice 0; a stored 7 appears as 0.
  f.DateFormatChoice = s.DateTimeFormat >= 1 && s.DateTimeFormat <= 3 ? s.DateTimeFormat : 0;
  f.Landscape = s.PrintLandscapeDefault;
  f.FolderDifferencesOnly = s.FolderDifferencesOnly;
  f.FolderShowGraph = s.FolderShowGraph;
  f.FolderAutoExpand = s.FolderAutoExpand;
  f.FolderHighlightFolderData = s.FolderHighlightFolderData;
  f.FolderFoldersFirst = s.FolderFoldersFirst;
  f.FolderHorizontalScroll = s.FolderHorizontalScroll;
  f.FolderSelectFirstDifference = s.FolderSelectFirstDifference;
  f.FolderHoverText = s.FolderHoverText;
  f.FolderShowSize = s.FolderShowSize;
  f.FolderShowTime = s.FolderShowTime;
  f.FolderShowAttributes = s.FolderShowAttributes;
  f.FolderAutoCloseDialog = s.FolderAutoCloseDialog;
  f.FolderWriteLog = s.FolderWriteLog;
  f.FolderFlashWhileScanning = s.FolderFlashWhileScanning;
  f.TextDifferencesOnly = s.TextDifferencesOnly;
  f.TextSelectFirstDifference = s.TextSelectFirstDifference;
  f.TextHoverText = s.TextHoverText;
  f.DiffDetect = s.TextInlineDetail;
  f.IgnTrailBl = s.TextIgnoreTrailingBlanks;
  f.IgnAllBl = s.TextIgnoreAllBlanks;
  f.IgnCase = s.TextIgnoreCase;
  f.IgnLeadBl = s.TextIgnoreLeadingBlanks;
  f.TextReadOnly = s.TextReadOnly;
  f.BinaryDetailed = s.BinaryDetailed;
  f.BinaryDifferencesOnly = s.BinaryDifferencesOnly;
  f.BinarySelectFirstDifference = s.BinarySelectFirstDifference;
  f.BinaryHoverText = s.BinaryHoverText;
  f.BinaryAutoHexView = s.BinaryAutoHexView;
  f.BinaryAutoStandardCompare = s.BinaryAutoStandardCompare;
  f.BinaryHexOffsets = s.BinaryHexOffsets;
  f.ImageScaleToFit = s.ImageScaleToFit;
  f.ImageCompareJpg = s.ImageCompareJpg;
  f.ImageCompareTif = s.ImageCompareTif;
  f.ImageCompareGif = s.ImageCompareGif;
  f.ImageCompareBmp = s.ImageCompareBmp;
  f.ImageCompareIco = s.ImageCompareIco;
  f.ImageCompareWmf = s.ImageCompareWmf;
  f.ImageComparePng = s.ImageComparePng;
  f.ImageIconLastFrame = s.ImageIconLastFrame;
  f.ImageScaleDownOnly = s.ImageScaleDownOnly;
  f.CopyAutoClose = s.CopyAutoClose;
  f.CopyWriteLog = s.CopyWriteLog;
  f.CopyShowGraph = s.CopyShowGraph;
  f.ShowErrorBox = s.ShowErrorBox;
  f.PingBeforeAccess = s.PingBeforeAccess;
  f.LargeFetch = s.LargeFetch;
  f.ShowTimings = s.ShowTimings;
  return f;
}

ApplyResult ApplySettingsForm(const SettingsForm& f, ProgramSettings& s, ISettingsTarget& target) {
  ApplyResult r;
  CheckedField c;
  // On a refused field, Ok stays false and no flag is set; the fields checked before it remain
  // stored.
  if (!CheckFields(f, s, target, c)) return r;
  r.Ok = true;
  // Match and Shift are stored together when either one changed. A re-compare is asked only when a
  // hex pair is loaded.
  if (c.Match != s.BinaryMatchChars || c.Shift != s.BinaryShiftLines) {
    s.BinaryMatchChars = c.Match;
    s.BinaryShiftLines = c.Shift;
    r.RecompareNeeded = HexPair;
  }
  // The new width is stored in any case; the scroll range and reload follow only with a hex pair.
  // The range is three per byte, so 16 bytes per line gives 48.
  if (Store(s.BinaryBytesPerLine, c.Hex) && HexPair) {
    target.SetHexScrollMax(s.BinaryBytesPerLine * 3);
    r.ReloadNeeded = true;
  }
  // Buttons 0 and 1 are kept, and anything else means characters: a DiffDetect of 5 is stored as
  // 2.
  const int detect = f.DiffDetect == 0 || f.DiffDetect == 1 ? f.DiffDetect : 2;
  if (Store(s.TextInlineDetail, detect)) r.RecompareNeeded = true;
  // Published values go first so that the lower layers hold them before anything below lays out or
  // reloads with them.
  ApplyPublished(f, c, s, r);
  ApplyGeneral(f, s, target, r);
  ApplyViews(f, s, target, r);
  ApplyCompare(f, s, target, r);
  // A reload wins over a re-compare. In the folder view only a repaint happens, yet both flags are
  // still returned to the caller.
  if (r.ReloadNeeded && !FolderView)
    target.ReloadPair();
  else if (r.RecompareNeeded && !FolderView)
    target.RecomparePair();
  else
    target.Invalidate();
  return r;
}
