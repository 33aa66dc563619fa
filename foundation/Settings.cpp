/*
 * Loads, checks and saves the global settings record through an INI image. One field list per
 * section, written once as the VisitMain, VisitPrinter and VisitWindows templates, is walked by
 * three visitors: Reader fills fields from the image, Writer puts them back and collects the keys
 * the image refuses, and Clamper forces each ranged value into the bounds given beside it.
 * ReadSettings and WriteSettings work on an image in memory; LoadSettings, SaveSettings and
 * DeleteIniSection add file reading, writing and error messages on top. The colour sets are read
 * and written apart, between the printer and window sections.
 */
#include "foundation/Settings.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "foundation/Notifier.h"
#include "foundation/PrgDir.h"
#include "foundation/ffLastError.h"
#include "platform/IniFile.h"
#include "platform/WinErrors.h"

// The single global record; LoadSettings replaces it whole.
TSettings Settings;

namespace {

// Title of every message box this file shows.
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
  // The digit is '0' + d, so d must stay 0..9, which kHistoryCount 10 allows; HistKey("AFHist", 3,
  // "PathL") gives "AFHist3PathL".
  return std::string(list) + static_cast<char>('0' + d) + field;
}
std::string ListKey(const char* list, int d) {
  // ListKey("FCFoldersL", 2) gives "FCFoldersL[2]".
  return std::string(list) + '[' + static_cast<char>('0' + d) + ']';
}

// Every key of the store, section by section in the order a new file has
// them. The visitor decides what happens to each (read, write, clamp); the
// ranges live here once for all of them.
template <class S, class V>
void VisitMain(S& s, V& v) {
  // S is TSettings for Reader and Clamper, which change fields through references, and const
  // TSettings for Writer, whose methods take values.
  v.Section(kMainSection);
  v.Int("AFH", s.AFH);
  v.Int("AFW", s.AFW);
  v.Int("AFL", s.AFL);
  v.Int("AFT", s.AFT);
  v.Bool("AFZ", s.AFZ);
  v.Font("AFFont", s.AFFont);
  // Each history field has one key per slot, and every PathL key comes before the PathR keys.
  for (int d = 0; d < kHistoryCount; ++d) v.Str(HistKey("AFHist", d, "PathL"), s.AFHist[d].PathL);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(HistKey("AFHist", d, "PathR"), s.AFHist[d].PathR);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(HistKey("AFHist", d, "NameL"), s.AFHist[d].NameL);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(HistKey("AFHist", d, "NameR"), s.AFHist[d].NameR);
  v.Bool("SUBetaVers", s.SUBetaVers);
  v.Int("SUAutoUpdate", s.SUAutoUpdate, 0, 4);
  v.Int("SUAutoLoad", s.SUAutoLoad, 0, 2);
  v.Bool("GSStaDisp", s.GSStaDisp);
  v.Bool("GSEditLines", s.GSEditLines);
  v.Bool("GSShowHints", s.GSShowHints);
  v.Bool("GSShowDiffBar", s.GSShowDiffBar);
  v.Bool("GSLineNr", s.GSLineNr);
  v.Bool("GSBinaryUnits", s.GSBinaryUnits);
  v.Bool("GSForceMUnits", s.GSForceMUnits);
  v.Int("GSTNBarWidth", s.GSTNBarWidth, 10, 43);
  v.Int("GSDateTimeFmt", s.GSDateTimeFmt, 0, 3);
  v.Str("GSExtEditor", s.GSExtEditor);
  v.Bool("TCDifOnly", s.TCDifOnly);
  v.Bool("TCReadOnly", s.TCReadOnly);
  v.Bool("TCIgnAllBl", s.TCIgnAllBl);
  v.Bool("TCIgnLeadBl", s.TCIgnLeadBl);
  v.Bool("TCIgnTrailBl", s.TCIgnTrailBl);
  v.Bool("TCIgnCase", s.TCIgnCase);
  v.Bool("TCSelFirstDif", s.TCSelFirstDif);
  v.Bool("TCHoverText", s.TCHoverText);
  v.Int("TCDiffDetect", s.TCDiffDetect, 0, 2);
  v.Int("TCTabSize", s.TCTabSize, 1, 16);
  v.Bool("BCDetailed", s.BCDetailed);
  v.Bool("BCDifOnly", s.BCDifOnly);
  v.Bool("BCAutoHEX", s.BCAutoHEX);
  v.Bool("BCSelFirstDif", s.BCSelFirstDif);
  v.Bool("BCAutoSBC", s.BCAutoSBC);
  v.Bool("BCHoverText", s.BCHoverText);
  v.Bool("BCOffsetAddr", s.BCOffsetAddr);
  v.Int("BCHEXBytes", s.BCHEXBytes, 1, 48);
  v.Int("BC_MATCH_CHARS", s.BC_MATCH_CHARS, 10, 500);
  v.Int("BC_SHIFT_LINES", s.BC_SHIFT_LINES, 10, 999);
  v.Int("BCEBCTimeOut", s.BCEBCTimeOut, 0, 300);
  // The upper bound is read from s when the visit reaches this line: 256 with binary units, 262
  // without.
  v.Int("BCMaxEBCFSize", s.BCMaxEBCFSize, 0, s.GSBinaryUnits ? 256 : 262);
  v.Bool("ICShowBMP", s.ICShowBMP);
  v.Bool("ICShowJPG", s.ICShowJPG);
  v.Bool("ICShowGIF", s.ICShowGIF);
  v.Bool("ICShowTIF", s.ICShowTIF);
  v.Bool("ICShowPNG", s.ICShowPNG);
  v.Bool("ICShowWMF", s.ICShowWMF);
  v.Bool("ICShowICO", s.ICShowICO);
  v.Bool("ICDoScale", s.ICDoScale);
  v.Bool("ICDownScale", s.ICDownScale);
  v.Bool("ICLastFrame", s.ICLastFrame);
  v.Bool("FCHScroll", s.FCHScroll);
  v.Bool("FCDifOnly", s.FCDifOnly);
  v.Bool("FCGenLog", s.FCGenLog);
  v.Bool("FCBGFlash", s.FCBGFlash);
  v.Bool("FCTreeView", s.FCTreeView);
  v.Bool("FCAutoExpand", s.FCAutoExpand);
  v.Bool("FCHLFldDif", s.FCHLFldDif);
  v.Bool("FCFldFirst", s.FCFldFirst);
  v.Bool("FCShowSize", s.FCShowSize);
  v.Bool("FCShowDT", s.FCShowDT);
  v.Bool("FCShowAttr", s.FCShowAttr);
  v.Bool("FCDateTime", s.FCDateTime);
  v.Mask("FCAttr", s.FCAttr, kAttrMask);
  v.Bool("FCSubDir", s.FCSubDir);
  v.Bool("FCChkBoth", s.FCChkBoth);
  v.Bool("FCUseFPL", s.FCUseFPL);
  v.Bool("FCGraph", s.FCGraph);
  v.Bool("FCAutoCLose", s.FCAutoClose);
  v.Bool("FCSelFirstDif", s.FCSelFirstDif);
  v.Bool("FCHoverText", s.FCHoverText);
  v.Bool("FCExclSmaller", s.FCExclSmaller);
  v.Bool("FCExclLarger", s.FCExclLarger);
  v.Byte("FCExclArchive", s.FCExclArchive, 0, 2);
  v.Byte("FCExclRdOnlyF", s.FCExclRdOnlyF, 0, 2);
  v.Byte("FCExclHiddenF", s.FCExclHiddenF, 0, 2);
  v.Byte("FCExclSystemF", s.FCExclSystemF, 0, 2);
  v.Byte("FCExclRdOnlyD", s.FCExclRdOnlyD, 0, 2);
  v.Byte("FCExclHiddenD", s.FCExclHiddenD, 0, 2);
  v.Byte("FCExclSystemD", s.FCExclSystemD, 0, 2);
  v.Bool("FCExclOlder", s.FCExclOlder);
  v.Bool("FCExclNewer", s.FCExclNewer);
  v.Bool("FCUseDaysAgo", s.FCUseDaysAgo);
  v.Int("FCSmaller", s.FCSmaller, 0, INT32_MAX);
  v.Int("FCOlderDays", s.FCOlderDays, 0, kMaxDays);
  v.Int("FCNewerDays", s.FCNewerDays, 0, kMaxDays);
  v.Int64("FCOlderTS", s.FCOlderTS);
  v.Int64("FCNewerTS", s.FCNewerTS);
  v.Int("FCLarger", s.FCLarger, 0, INT32_MAX);
  v.Int("FCSmallerUnit", s.FCSmallerUnit, 0, 4);
  v.Int("FCLargerUnit", s.FCLargerUnit, 0, 4);
  v.Int("FCBufSize", s.FCBufSize, 0, 7);
  v.Int("FCContent", s.FCContent, 0, 8);
  v.Int("FCIgnTimeDif", s.FCIgnTimeDif, 0, 25920000);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCFoldersL", d), s.FCFoldersL[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCFoldersR", d), s.FCFoldersR[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCFPLNames", d), s.FCFPLNames[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCFPLParam", d), s.FCFPLParam[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCIncMasks", d), s.FCIncMasks[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCExcMasks", d), s.FCExcMasks[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCExcFldMasks", d), s.FCExcFldMasks[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCSessions", d), s.FCSessions[d]);
  for (int d = 0; d < kHistoryCount; ++d) v.Str(ListKey("FCSessData", d), s.FCSessData[d]);
  v.Bool("CSAutoClose", s.CSAutoClose);
  v.Int("CSNumDatBuf", s.CSNumDatBuf, 100, 500);
  v.Bool("CSGenLog", s.CSGenLog);
  v.Int("CSBufSize", s.CSBufSize, 0, 7);
  v.Bool("CSAttr", s.CSAttr);
  v.Bool("CSZeroBytes", s.CSZeroBytes);
  v.Bool("CSOverWrite", s.CSOverWrite);
  v.Bool("CSGraph", s.CSGraph);
  v.Bool("ESErrorBox", s.ESErrorBox);
  v.Bool("ESUsePing", s.ESUsePing);
  v.Int("ESMaxPings", s.ESMaxPings, 0, 20);
  v.Int("ESPingTimeOut", s.ESPingTimeOut, 500, 10000);
  v.Int("ESMaxRetry", s.ESMaxRetry, 0, 20);
  v.Int("ESMinRDelay", s.ESMinRDelay, 0, 10000);
  v.Int("ESMaxRDelay", s.ESMaxRDelay, 10, 10000);
  v.Bool("TSLargeFetch", s.TSLargeFetch);
  v.Bool("TSShowTimes", s.TSShowTimes);
  v.Int("PGOpt", s.PGOpt, 0, 3);
  v.Int("PGSmoothVal", s.PGSmoothVal, 0, 4);
}

template <class S, class V>
void VisitPrinter(S& s, V& v) {
  v.Section(kPrinterSection);
  v.Int("APH", s.APH);
  v.Int("APW", s.APW);
  v.Int("APL", s.APL);
  v.Int("APT", s.APT);
  v.Int("PRTPZoom", s.PRTPZoom, 1, kMaxThumbZoom);
  v.Int("PRPPZoomState", s.PRPPZoomState, 0, 3);
  v.Int("PRLeft", s.PRLeft, 4, 50);
  v.Int("PRTop", s.PRTop, 12, 50);
  v.Int("PRRight", s.PRRight, 5, 50);
  v.Int("PRBottom", s.PRBottom, 4, 50);
  v.Bool("PRLandscape", s.PRLandscape);
  v.Font("APFont", s.APFont);
}

template <class S, class V>
void VisitWindows(S& s, V& v) {
  // One visitor covers two sections; each Section call switches where the following keys go.
  v.Section(kLogViewSection);
  v.Int("LFH", s.LFH);
  v.Int("LFW", s.LFW);
  v.Int("LFL", s.LFL);
  v.Int("LFT", s.LFT);
  v.Str("LFSearch", s.LFSearch);
  v.Section(kDebugSection);
  v.Int("DFH", s.DFH);
  v.Int("DFW", s.DFW);
  v.Int("DFL", s.DFL);
  v.Int("DFT", s.DFT);
}

// Keeps the range rules in one place for the reader and for ClampSettings.
struct Clamper {
  // Clamper ignores sections and keys; only the ranged kinds, masks and fonts change anything.
  void Section(const char*) {}
  void Bool(const std::string&, bool&) {}
  void Str(const std::string&, std::string&) {}
  void Int64(const std::string&, std::int64_t&) {}
  void Int(const std::string&, std::int32_t& f, std::int32_t lo = INT32_MIN,
           std::int32_t hi = INT32_MAX) {
    // The default bounds span all of int32, so an Int without a range is left as it is; TCTabSize
    // 0 becomes 1 and 40 becomes 16.
    f = std::clamp(f, lo, hi);
  }
  void Byte(const std::string&, std::uint8_t& f, std::uint8_t lo, std::uint8_t hi) {
    f = std::clamp(f, lo, hi);
  }
  void Mask(const std::string&, std::uint8_t& f, std::uint8_t mask) {
    f = static_cast<std::uint8_t>(f & mask);
  }
  void Font(const std::string&, TFontData& f) {
    // A font size of 0 becomes 1 and 200 becomes 144; a Style of 0x1F keeps only its four style
    // bits and becomes 0x0F.
    f.Size = std::clamp(f.Size, std::int32_t{1}, kMaxFontSize);
    f.Style = static_cast<std::uint8_t>(f.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
  }
};

class Reader {
 public:
  // Holds a reference to the image, which must outlive the reader.
  explicit Reader(const TIniFile& ini) : ini_(ini) {}
  void Section(const char* name) { section_ = name; }
  void Bool(const std::string& key, bool& f) {
    // Only the low byte decides: "2" reads as true, "256" as false.
    if (auto v = Number(key)) f = (*v & 0xFF) != 0;
  }
  void Byte(const std::string& key, std::uint8_t& f, std::uint8_t = 0, std::uint8_t = 255) {
    // The range is ignored here and only the low eight bits are kept, so "300" stores 44;
    // ClampSettings applies the ranges after the read.
    if (auto v = Number(key)) f = static_cast<std::uint8_t>(*v & 0xFF);
  }
  // Read as a plain byte; Clamper removes the unknown bits afterwards.
  void Mask(const std::string& key, std::uint8_t& f, std::uint8_t) { Byte(key, f); }
  // Stores the parsed number whatever its range; ReadSettings clamps it at the end.
  void Int(const std::string& key, std::int32_t& f, std::int32_t = 0, std::int32_t = 0) {
    if (auto v = Number(key)) f = *v;
  }
  // A value that is not a whole decimal 64-bit number keeps the default.
  void Int64(const std::string& key, std::int64_t& f) {
    if (auto text = ini_.ReadValue(section_, key))
      if (auto v = ParseIniInt64(*text)) f = *v;
  }
  void Str(const std::string& key, std::string& f) {
    // Unlike numbers, a key that is present with an empty value sets the field to an empty string.
    if (auto v = ini_.ReadValue(section_, key)) f = std::move(*v);
  }
  // A font is stored as three keys with a shared prefix, such as AFFontName, AFFontSize and
  // AFFontStyle.
  void Font(const std::string& prefix, TFontData& f) {
    Str(prefix + "Name", f.Name);
    Int(prefix + "Size", f.Size);
    Byte(prefix + "Style", f.Style);
  }

 private:
  // The key as a number; nullopt (the default stays) when it is missing or
  // empty.
  std::optional<std::int32_t> Number(const std::string& key) const {
    std::optional<std::string> text = ini_.ReadValue(section_, key);
    // A missing or empty value keeps the field's default.
    if (!text || text->empty()) return std::nullopt;
    return ParseIniInteger(*text);
  }

  const TIniFile& ini_;
  std::string section_;
};

class Writer {
 public:
  explicit Writer(TIniFile& ini) : ini_(ini) {}
  void Section(const char* name) { section_ = name; }
  // Writes "1" or "0"; the reader takes any non-zero low byte as true.
  void Bool(const std::string& key, bool f) { Put(key, f ? "1" : "0"); }
  void Byte(const std::string& key, std::uint8_t f, std::uint8_t = 0, std::uint8_t = 255) {
    // std::to_string promotes the byte to int, so decimal digits are written, not the raw byte.
    Put(key, std::to_string(f));
  }
  void Mask(const std::string& key, std::uint8_t f, std::uint8_t) { Byte(key, f); }
  void Int(const std::string& key, std::int32_t f, std::int32_t = 0, std::int32_t = 0) {
    Put(key, std::to_string(f));
  }
  void Int64(const std::string& key, std::int64_t f) { Put(key, std::to_string(f)); }
  void Str(const std::string& key, const std::string& f) { Put(key, f); }
  void Font(const std::string& prefix, const TFontData& f) {
    Str(prefix + "Name", f.Name);
    Int(prefix + "Size", f.Size);
    Byte(prefix + "Style", f.Style);
  }
  // Keys the image refused, in visit order.
  std::vector<std::string> rejected;

 private:
  void Put(const std::string& key, const std::string& value) {
    // A refused key is recorded and the remaining keys are still written.
    if (!ini_.WriteString(section_, key, value)) rejected.push_back(key);
  }
  TIniFile& ini_;
  std::string section_;
};

std::string ErrorText(int err) {
  // The settings file's own refusals say what is wrong with the file.
  if (err == kIniNotRegularFile) return "It is not a regular file.";
  if (err == EFBIG)
    return "It is larger than a settings file can be (more than " +
           std::to_string(kIniMaxFileBytes >> 20) + " MiB).";
  // Any other code gets the standard text of the generic errno category.
  return std::error_code(err, std::generic_category()).message();
}

void Report(const std::string& what, const std::string& path, int err) {
  // Sets the thread's ffLastError from the errno and the path, then shows one message: the
  // description, the path, a blank line and the reason.
  ffLastError = MapErrnoForPath(err, path);
  NotifyMessage(TMsgKind::Error, kCaption, what + "\n" + path + "\n\n" + ErrorText(err));
}

bool IsFreeSlot(const TSettings& s, int n) {
  // Built-in slots below kFirstUserColorSet are never free; a user slot is free while it holds
  // kFreeColorSetName.
  return n >= kFirstUserColorSet && s.ColorSetNames[n] == kFreeColorSetName;
}

}  // namespace

TSettings::TSettings() {
  // Fills the built-in sets and marks every user slot free, so a new record has no user sets until
  // names are given.
  FillBuiltInColorSets(*this);
  for (int n = kFirstUserColorSet; n < kColorSetCount; ++n) ColorSetNames[n] = kFreeColorSetName;
}

std::shared_ptr<const TSettings> SettingsSnapshot() {
  // make_shared copies the current record, so the worker's copy is not changed by later changes to
  // Settings.
  return std::make_shared<const TSettings>(Settings);
}

void ClampSettings(TSettings& s) {
  // The same visits as reading and writing, so the ranges live in one place.
  Clamper c;
  VisitMain(s, c);
  VisitPrinter(s, c);
  VisitWindows(s, c);
  // The random retry delay needs min <= max.
  s.ESMinRDelay = std::min(s.ESMinRDelay, s.ESMaxRDelay);
  // The active colour set must exist.
  if (s.COSetIdx < 0 || s.COSetIdx >= kColorSetCount || IsFreeSlot(s, s.COSetIdx))
    s.COSetIdx = kDefaultColorSetIdx;
}

void ReadSettings(TSettings& s, const TIniFile& ini) {
  // Starts from the defaults, so a missing key keeps its default and nothing from the earlier
  // content of s survives.
  s = TSettings();
  Reader r(ini);
  VisitMain(s, r);
  VisitPrinter(s, r);
  // The colour sets are read from the image directly, outside the visitors.
  LoadColorSets(s, ini);
  VisitWindows(s, r);
  // Needed because Reader ignores every range.
  ClampSettings(s);
}

std::vector<std::string> WriteSettings(const TSettings& s, TIniFile& ini) {
  Writer w(ini);
  VisitMain(s, w);
  VisitPrinter(s, w);
  // A colour set failure is reported by the section's name in the same list as the keys.
  if (!SaveColorSets(s, ini)) w.rejected.push_back(kColorSetsSection);
  VisitWindows(s, w);
  return std::move(w.rejected);
}

void LoadSettings(const std::string& iniPath) {
  TIniFile ini;
  int err = 0;
  if (!ini.LoadFromFile(iniPath, &err)) {
    Report("The settings file could not be read; the default settings are used:", iniPath, err);
    // A failed read leaves an empty image, so ReadSettings produces the defaults.
    ini = TIniFile();
  }
  TSettings loaded;
  // Reads into a local record and assigns it afterwards, so Settings changes in one step.
  ReadSettings(loaded, ini);
  Settings = std::move(loaded);
}

bool SaveSettings(const std::string& iniPath) {
  // The file is read again first, so that keys and sections this program does
  // not know (or that changed since the start) are kept.
  TIniFile ini;
  int err = 0;
  // Saving needs a readable file; when it cannot be read nothing is written, so keys the program
  // does not know are not lost.
  if (!ini.LoadFromFile(iniPath, &err)) {
    Report("The settings could not be saved, since the settings file cannot be read:", iniPath,
           err);
    return false;
  }
  std::vector<std::string> rejected = WriteSettings(Settings, ini);
  if (!ini.SaveToFile(iniPath, &err)) {
    Report("The settings could not be saved to the file:", iniPath, err);
    return false;
  }
  // Refused keys only bring a warning: everything else was saved, so the result is still true.
  if (!rejected.empty()) {
    std::string keys;
    // Joins the keys with ", ", such as "GSExtEditor, LFSearch".
    for (const std::string& k : rejected) keys += (keys.empty() ? "" : ", ") + k;
    NotifyMessage(TMsgKind::Warning, kCaption,
                  "These settings hold a line break and were not saved: " + keys);
  }
  return true;
}

bool DeleteIniSection(const std::string& iniPath, const std::string& section) {
  TIniFile ini;
  int err = 0;
  if (!ini.LoadFromFile(iniPath, &err)) {
    Report("The settings file could not be read:", iniPath, err);
    return false;
  }
  // A file without that section is left untouched and counts as success.
  if (!ini.HasSection(section)) return true;
  ini.DeleteSection(section);
  if (!ini.SaveToFile(iniPath, &err)) {
    Report("The settings file could not be written:", iniPath, err);
    return false;
  }
  return true;
}

std::string SettingsIniPath() {
  // PrgDir is created on first use, so any of the short overloads below can be called first.
  if (!PrgDir) PrgDir = std::make_unique<TPrgDir>();
  return PrgDir->GetIniFile();
}

void LoadSettings() { LoadSettings(SettingsIniPath()); }
bool SaveSettings() { return SaveSettings(SettingsIniPath()); }
bool DeleteIniSection(const std::string& section) {
  return DeleteIniSection(SettingsIniPath(), section);
}
