/*
 * Loads, clamps and saves ProgramSettings through an IniFile. The three Visit templates list the
 * keys of the main, printer, log view and debug sections once, with their ranges. A Reader, Writer
 * or Clamper is passed as the visitor, so reading, writing and range checks walk the same keys in
 * the same order, with the colour sets handled between the printer and window sections.
 * ReadSettings resets the record, reads, then clamps, because the Reader ignores ranges. The
 * file-level functions choose the source file, report failures through ffLastError and a message,
 * and leave read-only files and files of binary bytes as they are.
 */
#include "foundation/settings/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <system_error>

#include "foundation/desktop/Notifier.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/LastError.h"
#include "platform/IniFile.h"
#include "platform/WindowsErrors.h"

// The one live record: LoadSettings replaces it, SaveSettings writes it, and SettingsSnapshot
// copies it.
ProgramSettings Settings;

namespace {

constexpr char kCaption[] = "Settings";

// Largest sensible values where the settings dialog gives no range: font
// sizes in points, the day filters (beyond them the file times would
// overflow), the print preview's thumbnail zoom in percent.
constexpr std::int32_t kMaxFontSize = 144;
constexpr std::int32_t kMaxDays = 1000000;
constexpr std::int32_t kMaxThumbZoom = 100;
// The attribute bits that the folder compare knows: R, H, S, A.
constexpr std::uint8_t kAttrMask = 1 | 2 | 4 | 32;

// Names the key of history entry d: "AFHist" + digit + field, or list + "[d]".
std::string HistKey(const char* list, int d, const char* field) {
  // Only one digit is added, which is enough for kHistoryCount of 10 (d is 0..9);
  // HistKey("AFHist", 3, "PathL") gives "AFHist3PathL".
  return std::string(list) + static_cast<char>('0' + d) + field;
}
std::string ListKey(const char* list, int d) {
  // ListKey("FCFoldersL", 3) gives "FCFoldersL[3]".
  return std::string(list) + '[' + static_cast<char>('0' + d) + ']';
}

// Every key of the store, section by section in the order a new file has
// them. The visitor decides what happens to each (read, write, clamp); the
// ranges live here once for all of them.
template <class S, class V>
void VisitMain(S& s, V& v) {
  // Section must come before the keys it holds, because Reader and Writer keep the current section
  // and use it for every key that follows.
  v.Section(kMainSection);
  v.Int("AFH", s.MainWindowHeight);
  v.Int("AFW", s.MainWindowWidth);
  v.Int("AFL", s.MainWindowLeft);
  v.Int("AFT", s.MainWindowTop);
  v.Bool("AFZ", s.MainWindowMaximized);
  v.Font("AFFont", s.PaneFont);
  // The four loops put all ten PathL keys first, then all PathR keys, and so on; the history
  // entries are not grouped entry by entry.
  for (int d = 0; d < kHistoryCount; ++d)
    v.Str(HistKey("AFHist", d, "PathL"), s.RecentFilePairs[d].PathL);
  for (int d = 0; d < kHistoryCount; ++d)
    v.Str(HistKey("AFHist", d, "PathR"), s.RecentFilePairs[d].PathR);
  for (int d = 0; d < kHistoryCount; ++d)
    v.Str(HistKey("AFHist", d, "NameL"), s.RecentFilePairs[d].NameL);
  for (int d = 0; d < kHistoryCount; ++d)
    v.Str(HistKey("AFHist", d, "NameR"), s.RecentFilePairs[d].NameR);
  v.Bool("SUBetaVers", s.UpdateIncludesBeta);
  v.Int("SUAutoUpdate", s.UpdateCheckInterval, 0, 4);
  v.Int("SUAutoLoad", s.StartAction, 0, 2);
  v.Bool("GSStaDisp", s.ShowStatusBar);
  v.Bool("GSEditLines", s.ShowLineEditors);
  v.Bool("GSShowHints", s.ShowToolTips);
  v.Bool("GSShowDiffBar", s.ShowThumbnailBar);
  v.Bool("GSLineNr", s.ShowLineNumbers);
  v.Bool("GSBinaryUnits", s.UseBinaryUnits);
  v.Bool("GSForceMUnits", s.MetricUnitNames);
  v.Int("GSTNBarWidth", s.ThumbnailBarWidth, 10, 43);
  v.Int("GSDateTimeFmt", s.DateTimeFormat, 0, 3);
  v.Str("GSExtEditor", s.ExternalEditor);
  v.Bool("TCDifOnly", s.TextDifferencesOnly);
  v.Bool("TCReadOnly", s.TextReadOnly);
  v.Bool("TCIgnAllBl", s.TextIgnoreAllBlanks);
  v.Bool("TCIgnLeadBl", s.TextIgnoreLeadingBlanks);
  v.Bool("TCIgnTrailBl", s.TextIgnoreTrailingBlanks);
  v.Bool("TCIgnCase", s.TextIgnoreCase);
  v.Bool("TCSelFirstDif", s.TextSelectFirstDifference);
  v.Bool("TCHoverText", s.TextHoverText);
  v.Int("TCDiffDetect", s.TextInlineDetail, 0, 2);
  v.Int("TCTabSize", s.TextTabSize, 1, 16);
  v.Bool("BCDetailed", s.BinaryDetailed);
  v.Bool("BCDifOnly", s.BinaryDifferencesOnly);
  v.Bool("BCAutoHEX", s.BinaryAutoHexView);
  v.Bool("BCSelFirstDif", s.BinarySelectFirstDifference);
  v.Bool("BCAutoSBC", s.BinaryAutoStandardCompare);
  v.Bool("BCHoverText", s.BinaryHoverText);
  v.Bool("BCOffsetAddr", s.BinaryHexOffsets);
  v.Int("BCHEXBytes", s.BinaryBytesPerLine, 1, 48);
  v.Int("BC_MATCH_CHARS", s.BinaryMatchChars, 10, 500);
  v.Int("BC_SHIFT_LINES", s.BinaryShiftLines, 10, 999);
  v.Int("BCEBCTimeOut", s.EnhancedBinaryTimeout, 0, 300);
  // The upper bound reads UseBinaryUnits from the same record, so a value of 262 stays with metric
  // units and is clamped to 256 with binary units.
  v.Int("BCMaxEBCFSize", s.EnhancedBinaryMaxSize, 0, s.UseBinaryUnits ? 256 : 262);
  v.Bool("ICShowBMP", s.ImageCompareBmp);
  v.Bool("ICShowJPG", s.ImageCompareJpg);
  v.Bool("ICShowGIF", s.ImageCompareGif);
  v.Bool("ICShowTIF", s.ImageCompareTif);
  v.Bool("ICShowPNG", s.ImageComparePng);
  v.Bool("ICShowWMF", s.ImageCompareWmf);
  v.Bool("ICShowICO", s.ImageCompareIco);
  v.Bool("ICDoScale", s.ImageScaleToFit);
  v.Bool("ICDownScale", s.ImageScaleDownOnly);
  v.Bool("ICLastFrame", s.ImageIconLastFrame);
  v.Bool("FCHScroll", s.FolderHorizontalScroll);
  v.Bool("FCDifOnly", s.FolderDifferencesOnly);
  v.Bool("FCGenLog", s.FolderWriteLog);
  v.Bool("FCBGFlash", s.FolderFlashWhileScanning);
  v.Bool("FCTreeView", s.FolderTreeView);
  v.Bool("FCAutoExpand", s.FolderAutoExpand);
  v.Bool("FCHLFldDif", s.FolderHighlightFolderData);
  v.Bool("FCFldFirst", s.FolderFoldersFirst);
  v.Bool("FCShowSize", s.FolderShowSize);
  v.Bool("FCShowDT", s.FolderShowTime);
  v.Bool("FCShowAttr", s.FolderShowAttributes);
  v.Bool("FCDateTime", s.FolderCompareTimes);
  v.Mask("FCAttr", s.FolderAttributeMask, kAttrMask);
  v.Bool("FCSubDir", s.FolderIncludeSubfolders);
  v.Bool("FCChkBoth", s.FolderCompareBothSides);
  v.Bool("FCUseFPL", s.FolderUsePairList);
  v.Bool("FCGraph", s.FolderShowGraph);
  v.Bool("FCAutoCLose", s.FolderAutoCloseDialog);
  v.Bool("FCSelFirstDif", s.FolderSelectFirstDifference);
  v.Bool("FCHoverText", s.FolderHoverText);
  v.Bool("FCExclSmaller", s.FilterSmallerOn);
  v.Bool("FCExclLarger", s.FilterLargerOn);
  v.Byte("FCExclArchive", s.FilterFileArchive, 0, 2);
  v.Byte("FCExclRdOnlyF", s.FilterFileReadOnly, 0, 2);
  v.Byte("FCExclHiddenF", s.FilterFileHidden, 0, 2);
  v.Byte("FCExclSystemF", s.FilterFileSystem, 0, 2);
  v.Byte("FCExclRdOnlyD", s.FilterFolderReadOnly, 0, 2);
  v.Byte("FCExclHiddenD", s.FilterFolderHidden, 0, 2);
  v.Byte("FCExclSystemD", s.FilterFolderSystem, 0, 2);
  v.Bool("FCExclOlder", s.FilterOlderOn);
  v.Bool("FCExclNewer", s.FilterNewerOn);
  v.Bool("FCUseDaysAgo", s.FilterDatesInDays);
  v.Int("FCSmaller", s.FilterSmallerSize, 0, INT32_MAX);
  v.Int("FCOlderDays", s.FilterOlderDays, 0, kMaxDays);
  v.Int("FCNewerDays", s.FilterNewerDays, 0, kMaxDays);
  v.Int64("FCOlderTS", s.FilterOlderTime);
  v.Int64("FCNewerTS", s.FilterNewerTime);
  v.Int("FCLarger", s.FilterLargerSize, 0, INT32_MAX);
  v.Int("FCSmallerUnit", s.FilterSmallerUnit, 0, 4);
  v.Int("FCLargerUnit", s.FilterLargerUnit, 0, 4);
  v.Int("FCBufSize", s.FolderBufferSizeIndex, 0, 7);
  v.Int("FCContent", s.FolderContentLevel, 0, 8);
  v.Int("FCIgnTimeDif", s.FolderTimeTolerance, 0, 25920000);
  // Each history list gets its own loop, so each list's ten keys stay together in visit order.
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCFoldersL", d), s.LeftFolderHistory[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCFoldersR", d), s.RightFolderHistory[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCFPLNames", d), s.PairListHistory[d]);
  for (int d = 0; d < kHistoryCount; ++d)
    v.Str(ListKey("FCFPLParam", d), s.PairListParamHistory[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCIncMasks", d), s.IncludeMaskHistory[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCExcMasks", d), s.ExcludeMaskHistory[d]);
  for (int d = 0; d < kHistoryCount; ++d)
    v.Str(ListKey("FCExcFldMasks", d), s.ExcludeFolderMaskHistory[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCSessions", d), s.SessionNameHistory[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCSessData", d), s.SessionDataHistory[d]);
  v.Bool("CSAutoClose", s.CopyAutoClose);
  v.Int("CSNumDatBuf", s.CopyBufferCount, 100, 500);
  v.Bool("CSGenLog", s.CopyWriteLog);
  v.Int("CSBufSize", s.CopyBufferSizeIndex, 0, 7);
  v.Bool("CSAttr", s.CopyAttributes);
  v.Bool("CSZeroBytes", s.CopyEmptyFiles);
  v.Bool("CSOverWrite", s.CopyOverwrite);
  v.Bool("CSGraph", s.CopyShowGraph);
  v.Bool("ESErrorBox", s.ShowErrorBox);
  v.Bool("ESUsePing", s.PingBeforeAccess);
  v.Int("ESMaxPings", s.PingRetries, 0, 20);
  v.Int("ESPingTimeOut", s.PingTimeout, 500, 10000);
  v.Int("ESMaxRetry", s.RetryCount, 0, 20);
  v.Int("ESMinRDelay", s.RetryMinDelay, 0, 10000);
  v.Int("ESMaxRDelay", s.RetryMaxDelay, 10, 10000);
  v.Bool("TSLargeFetch", s.LargeFetch);
  v.Bool("TSShowTimes", s.ShowTimings);
  v.Int("PGOpt", s.GraphOptions, 0, 3);
  v.Int("PGSmoothVal", s.GraphSmoothing, 0, 4);
}

template <class S, class V>
void VisitPrinter(S& s, V& v) {
  // For a new file, the printer keys follow the main section in visit order.
  v.Section(kPrinterSection);
  v.Int("APH", s.PrintWindowHeight);
  v.Int("APW", s.PrintWindowWidth);
  v.Int("APL", s.PrintWindowLeft);
  v.Int("APT", s.PrintWindowTop);
  v.Int("PRTPZoom", s.PreviewThumbnailZoom, 1, kMaxThumbZoom);
  v.Int("PRPPZoomState", s.PreviewZoomState, 0, 3);
  v.Int("PRLeft", s.PrintMarginLeft, 4, 50);
  v.Int("PRTop", s.PrintMarginTop, 12, 50);
  v.Int("PRRight", s.PrintMarginRight, 5, 50);
  v.Int("PRBottom", s.PrintMarginBottom, 4, 50);
  v.Bool("PRLandscape", s.PrintLandscapeDefault);
  v.Font("APFont", s.PrintFont);
}

template <class S, class V>
void VisitWindows(S& s, V& v) {
  // Two sections are visited in one call; each Section call moves the following keys to that
  // section.
  v.Section(kLogViewSection);
  v.Int("LFH", s.LogViewHeight);
  v.Int("LFW", s.LogViewWidth);
  v.Int("LFL", s.LogViewLeft);
  v.Int("LFT", s.LogViewTop);
  v.Str("LFSearch", s.LogViewSearchText);
  v.Section(kDebugSection);
  v.Int("DFH", s.DebugWindowHeight);
  v.Int("DFW", s.DebugWindowWidth);
  v.Int("DFL", s.DebugWindowLeft);
  v.Int("DFT", s.DebugWindowTop);
}

// Keeps the range rules in one place for the reader and for ClampSettings.
struct Clamper {
  // The members without a range do nothing. Int's default range is all of int32, so unranged
  // values such as window positions pass unchanged.
  void Section(const char*) {}
  void Bool(const std::string&, bool&) {}
  void Str(const std::string&, std::string&) {}
  void Int64(const std::string&, std::int64_t&) {}
  void Int(const std::string&, std::int32_t& f, std::int32_t lo = INT32_MIN,
           std::int32_t hi = INT32_MAX) {
    f = std::clamp(f, lo, hi);
  }
  void Byte(const std::string&, std::uint8_t& f, std::uint8_t lo, std::uint8_t hi) {
    // A byte filter read as 7 becomes 2.
    f = std::clamp(f, lo, hi);
  }
  void Mask(const std::string&, std::uint8_t& f, std::uint8_t mask) {
    f = static_cast<std::uint8_t>(f & mask);
  }
  void Font(const std::string&, FontSpec& f) {
    // A size of 0 becomes 1 and 200 becomes 144. The style keeps only the four known bits, so 0x13
    // becomes 3.
    f.Size = std::clamp(f.Size, std::int32_t{1}, kMaxFontSize);
    f.Style = static_cast<std::uint8_t>(f.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
  }
};

// Fills the fields from the INI image; a key it does not find leaves the field as it was, which is
// the default because ReadSettings resets the record first.
class Reader {
 public:
  explicit Reader(const IniFile& ini) : ini_(ini) {}
  void Section(const char* name) { section_ = name; }
  void Bool(const std::string& key, bool& f) {
    // Only the low byte counts, so "2" reads as true and "256" reads as false.
    if (auto v = Number(key)) f = (*v & 0xFF) != 0;
  }
  // The range arguments are ignored here; "300" stores 44 (its low byte), and ClampSettings then
  // brings it into range.
  void Byte(const std::string& key, std::uint8_t& f, std::uint8_t = 0, std::uint8_t = 255) {
    if (auto v = Number(key)) f = static_cast<std::uint8_t>(*v & 0xFF);
  }
  // The mask is applied later by the Clamper, not while reading.
  void Mask(const std::string& key, std::uint8_t& f, std::uint8_t) { Byte(key, f); }
  // The range is ignored; the value is stored as parsed and clamped afterwards.
  void Int(const std::string& key, std::int32_t& f, std::int32_t = 0, std::int32_t = 0) {
    if (auto v = Number(key)) f = *v;
  }
  // A value that is not a whole decimal 64-bit number keeps the default.
  void Int64(const std::string& key, std::int64_t& f) {
    if (auto text = ini_.ReadValue(section_, key))
      if (auto v = ParseIniInt64(*text)) f = *v;
  }
  void Str(const std::string& key, std::string& f) {
    // Any text ReadValue returns replaces the default. Unlike the numbers, an empty value is not
    // skipped.
    if (auto v = ini_.ReadValue(section_, key)) f = std::move(*v);
  }
  void Font(const std::string& prefix, FontSpec& f) {
    // The font is stored as three keys, prefix + "Name", "Size" and "Style", for example
    // "AFFontSize".
    Str(prefix + "Name", f.Name);
    Int(prefix + "Size", f.Size);
    Byte(prefix + "Style", f.Style);
  }

 private:
  // The key as a number; nullopt (the default stays) when it is missing or
  // empty.
  std::optional<std::int32_t> Number(const std::string& key) const {
    std::optional<std::string> text = ini_.ReadValue(section_, key);
    if (!text || text->empty()) return std::nullopt;
    return ParseIniInteger(*text);
  }

  const IniFile& ini_;
  std::string section_;
};

// Mirrors Reader key by key. It takes values by copy or const reference, so the Visit templates
// can run on a const record.
class Writer {
 public:
  explicit Writer(IniFile& ini) : ini_(ini) {}
  void Section(const char* name) { section_ = name; }
  // Bools are written as "1" or "0", which Reader turns back into true or false.
  void Bool(const std::string& key, bool f) { Put(key, f ? "1" : "0"); }
  void Byte(const std::string& key, std::uint8_t f, std::uint8_t = 0, std::uint8_t = 255) {
    Put(key, std::to_string(f));
  }
  void Mask(const std::string& key, std::uint8_t f, std::uint8_t) { Byte(key, f); }
  void Int(const std::string& key, std::int32_t f, std::int32_t = 0, std::int32_t = 0) {
    Put(key, std::to_string(f));
  }
  void Int64(const std::string& key, std::int64_t f) { Put(key, std::to_string(f)); }
  void Str(const std::string& key, const std::string& f) { Put(key, f); }
  void Font(const std::string& prefix, const FontSpec& f) {
    Str(prefix + "Name", f.Name);
    Int(prefix + "Size", f.Size);
    Byte(prefix + "Style", f.Style);
  }
  // The keys that WriteString refused, in visit order; the remaining keys are still written.
  std::vector<std::string> rejected;

 private:
  void Put(const std::string& key, const std::string& value) {
    // A refusal does not stop the walk; the key is only recorded.
    if (!ini_.WriteString(section_, key, value)) rejected.push_back(key);
  }
  IniFile& ini_;
  std::string section_;
};

std::string ErrorText(int err) {
  // The settings file's own refusals say what is wrong with the file.
  if (err == kIniNotRegularFile) return "It is not a regular file.";
  // The shift turns the byte limit into whole MiB, rounded down.
  if (err == EFBIG)
    return "It is larger than a settings file can be (more than " +
           std::to_string(kIniMaxFileBytes >> 20) + " MiB).";
  return std::error_code(err, std::generic_category()).message();
}

void Report(const std::string& what, const std::string& path, int err) {
  // ffLastError is set before the message is shown.
  ffLastError = MapErrnoForPath(err, path);
  NotifyMessage(MessageKind::Error, kCaption, what + "\n" + path + "\n\n" + ErrorText(err));
}

// A settings file that is not there yet (as LoadFromFile sees it).
bool IsMissing(const std::string& path) {
  struct stat st {};
  // Only ENOENT or ENOTDIR count as missing. Any other stat failure, such as a denied permission,
  // counts as present, so the seed is not used and the read reports the error.
  return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The file the settings come from: iniPath, or while that does not exist, a
// readable regular file at seedPath.
std::string SettingsSource(const std::string& iniPath, const std::string& seedPath) {
  // The seed is used only while iniPath is missing. Saving also reads from it and then writes to
  // iniPath, so the first save carries the seed's other keys over.
  if (seedPath.empty() || !IsMissing(iniPath)) return iniPath;
  struct stat st {};
  const bool readable = ::stat(seedPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        ::access(seedPath.c_str(), R_OK) == 0;
  return readable ? seedPath : iniPath;
}

// Bytes such as no text holds, and none of the program's sections: nothing
// in the file is settings, and nothing of it may be written over.
bool HoldsNoSettingsText(const IniFile& ini) {
  // Text without any known section still counts as settings text; binary bytes with one known
  // section count as settings text too.
  if (!ini.HoldsBinaryBytes()) return false;
  for (const char* section :
       {kMainSection, kPrinterSection, kColorSetsSection, kLogViewSection, kDebugSection})
    if (ini.HasSection(section)) return false;
  return true;
}

bool IsFreeSlot(const ProgramSettings& s, int n) {
  // Built-in slots 0..4 are never free, even if named "-". The caller must pass an n in 0..9.
  return n >= kFirstUserColorSet && s.ColorSetNames[n] == kFreeColorSetName;
}

}  // namespace

ProgramSettings::ProgramSettings() {
  // The built-in sets are filled here; the user slots are only marked free, with zero colours,
  // until LoadColorSets fills them.
  FillBuiltInColorSets(*this);
  for (int n = kFirstUserColorSet; n < kColorSetCount; ++n) ColorSetNames[n] = kFreeColorSetName;
}

std::shared_ptr<const ProgramSettings> SettingsSnapshot() {
  // Copies the whole record, so the worker never sees later changes to Settings.
  return std::make_shared<const ProgramSettings>(Settings);
}

void ClampSettings(ProgramSettings& s) {
  Clamper c;
  VisitMain(s, c);
  VisitPrinter(s, c);
  VisitWindows(s, c);
  // The random retry delay needs min <= max.
  s.RetryMinDelay = std::min(s.RetryMinDelay, s.RetryMaxDelay);
  // The active colour set must exist.
  if (s.ActiveColorSet < 0 || s.ActiveColorSet >= kColorSetCount || IsFreeSlot(s, s.ActiveColorSet))
    s.ActiveColorSet = kDefaultColorSetIdx;
}

void ReadSettings(ProgramSettings& s, const IniFile& ini) {
  // The reset gives every key missing from the file its default, and no values are left over from
  // an earlier read into the same record.
  s = ProgramSettings();
  Reader r(ini);
  VisitMain(s, r);
  VisitPrinter(s, r);
  // The colour sets sit between the printer and window visits, in the same order WriteSettings
  // uses.
  LoadColorSets(s, ini);
  VisitWindows(s, r);
  // Clamping comes last because Reader stores values without their ranges.
  ClampSettings(s);
}

std::vector<std::string> WriteSettings(const ProgramSettings& s, IniFile& ini) {
  Writer w(ini);
  VisitMain(s, w);
  VisitPrinter(s, w);
  // A failed colour-set save is reported under the section name "ColorSets", not under its keys.
  if (!SaveColorSets(s, ini)) w.rejected.push_back(kColorSetsSection);
  VisitWindows(s, w);
  return std::move(w.rejected);
}

void LoadSettings(const std::string& iniPath, const std::string& seedPath) {
  const std::string source = SettingsSource(iniPath, seedPath);
  IniFile ini;
  int err = 0;
  if (!ini.LoadFromFile(source, &err)) {
    Report("The settings file could not be read; the default settings are used:", source, err);
    // An empty image lets ReadSettings produce the defaults through the same path as a normal
    // read.
    ini = IniFile();
  } else if (HoldsNoSettingsText(ini)) {
    NotifyMessage(MessageKind::Error, kCaption,
                  "The settings file holds no text that can be read; the default settings are "
                  "used, and the file is kept as it is:\n" +
                      source);
    ini = IniFile();
  }
  ProgramSettings loaded;
  ReadSettings(loaded, ini);
  // Settings is replaced only after the full read, so it never holds a half-read record.
  Settings = std::move(loaded);
}

bool SaveSettings(const std::string& iniPath, const std::string& seedPath) {
  // A file the user may not write holds settings that are to stay as they
  // are: the run's changes go without a word.
  if (IniFileIsReadOnly(iniPath)) return false;
  // The file is read again first, so that keys and sections this program does
  // not know (or that changed since the start) are kept.
  const std::string source = SettingsSource(iniPath, seedPath);
  IniFile ini;
  int err = 0;
  // Unlike loading, a read failure stops the save, so the file is not overwritten with only the
  // keys this program knows.
  if (!ini.LoadFromFile(source, &err)) {
    Report("The settings could not be saved, since the settings file cannot be read:", source, err);
    return false;
  }
  if (HoldsNoSettingsText(ini)) {
    // The start said so already; the bytes stay for the user to look at.
    if (source == iniPath) return false;
    ini = IniFile();
  }
  std::vector<std::string> rejected = WriteSettings(Settings, ini);
  if (!ini.SaveToFile(iniPath, &err)) {
    Report("The settings could not be saved to the file:", iniPath, err);
    return false;
  }
  // The file has already been saved; the warning lists the refused keys joined by ", ", for
  // example "GSExtEditor, ColorSets".
  if (!rejected.empty()) {
    std::string keys;
    for (const std::string& k : rejected) keys += (keys.empty() ? "" : ", ") + k;
    NotifyMessage(MessageKind::Warning, kCaption,
                  "These settings hold a line break and were not saved: " + keys);
  }
  return true;
}

bool DeleteIniSection(const std::string& iniPath, const std::string& section) {
  if (IniFileIsReadOnly(iniPath)) return false;  // kept as it is, as at exit
  IniFile ini;
  int err = 0;
  if (!ini.LoadFromFile(iniPath, &err)) {
    Report("The settings file could not be read:", iniPath, err);
    return false;
  }
  // A section that is not there counts as success, and the file is not rewritten.
  if (!ini.HasSection(section)) return true;
  ini.DeleteSection(section);
  if (!ini.SaveToFile(iniPath, &err)) {
    Report("The settings file could not be written:", iniPath, err);
    return false;
  }
  return true;
}

std::string SettingsIniPath() {
  // ProgramDirectory is created on first use; later calls reuse it.
  if (!ProgramDirectory) ProgramDirectory = std::make_unique<ProgramDir>();
  return ProgramDirectory->GetIniFile();
}

// SettingsIniPath makes the program folder's instance: it is called before
// the instance is read (arguments have no order of evaluation).
void LoadSettings() {
  const std::string path = SettingsIniPath();
  LoadSettings(path, ProgramDirectory->GetIniSeedFile());
}
// Same order as LoadSettings: the path call creates ProgramDirectory before its seed file is asked
// for.
bool SaveSettings() {
  const std::string path = SettingsIniPath();
  return SaveSettings(path, ProgramDirectory->GetIniSeedFile());
}
bool DeleteIniSection(const std::string& section) {
  // Only the settings file itself is used here; a seed file plays no part in deleting a section.
  return DeleteIniSection(SettingsIniPath(), section);
}
