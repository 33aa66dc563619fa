// The settings store: every user setting of the program in one record, read
// from the settings file once at start and written back once at exit. Field
// names are the keys of the settings file.
//
// Threads: Settings belongs to the GUI thread. A worker thread takes its own
// copy with SettingsSnapshot() on the GUI thread before it starts and reads
// only that copy.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ColorSets.h"

class TIniFile;

// A font as plain data; the windows turn it into a real font.
struct TFontData {
  std::string Name;
  std::int32_t Size = 0;
  std::uint8_t Style = 0;  // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
  bool operator==(const TFontData&) const = default;
};

inline constexpr std::uint8_t fsBold = 1;
inline constexpr std::uint8_t fsItalic = 2;
inline constexpr std::uint8_t fsUnderline = 4;
inline constexpr std::uint8_t fsStrikeOut = 8;

struct TFilePairHistoryEntry {
  std::string PathL;  // left folder
  std::string PathR;  // right folder
  std::string NameL;  // left file name
  std::string NameR;  // right file name
  bool operator==(const TFilePairHistoryEntry&) const = default;
};

inline constexpr int kHistoryCount = 10;
using THistory = std::array<std::string, kHistoryCount>;

struct TSettings {
  // ---- main section " Velloran " ----
  std::int32_t AFH = 700;
  std::int32_t AFW = 1000;
  std::int32_t AFL = 1;
  std::int32_t AFT = 1;
  bool AFZ = false;
  TFontData AFFont{"Consolas", 9, 0};
  std::array<TFilePairHistoryEntry, kHistoryCount> AFHist{};  // index 0 = most recent

  bool SUBetaVers = true;
  std::int32_t SUAutoUpdate = 2;  // 0..4
  std::int32_t SUAutoLoad = 0;    // 0..2

  bool GSStaDisp = true;
  bool GSEditLines = true;
  bool GSShowHints = true;
  bool GSShowDiffBar = true;
  bool GSLineNr = true;
  bool GSBinaryUnits = true;
  bool GSForceMUnits = false;
  std::int32_t GSTNBarWidth = 21;  // 10..43
  std::int32_t GSDateTimeFmt = 0;  // 0..3
  std::string GSExtEditor = "xdg-open";

  bool TCDifOnly = false;
  bool TCReadOnly = false;
  bool TCIgnAllBl = false;
  bool TCIgnLeadBl = true;
  bool TCIgnTrailBl = true;
  bool TCIgnCase = false;
  bool TCSelFirstDif = true;
  bool TCHoverText = true;
  std::int32_t TCDiffDetect = 2;  // 0..2
  std::int32_t TCTabSize = 4;     // 1..16

  bool BCDetailed = true;
  bool BCDifOnly = false;
  bool BCAutoHEX = true;
  bool BCSelFirstDif = true;
  bool BCAutoSBC = true;
  bool BCHoverText = false;
  bool BCOffsetAddr = true;
  std::int32_t BCHEXBytes = 16;      // 1..48
  std::int32_t BC_MATCH_CHARS = 32;  // 10..500
  std::int32_t BC_SHIFT_LINES = 20;  // 10..999
  std::int32_t BCEBCTimeOut = 30;    // seconds, 0..300
  std::int32_t BCMaxEBCFSize = 256;  // KiB (kB with metric units), 0..256 (262 metric)

  bool ICShowBMP = true;
  bool ICShowJPG = true;
  bool ICShowGIF = true;
  bool ICShowTIF = true;
  bool ICShowPNG = true;
  bool ICShowWMF = true;
  bool ICShowICO = true;
  bool ICDoScale = true;
  bool ICDownScale = true;
  bool ICLastFrame = true;

  bool FCHScroll = false;
  bool FCDifOnly = false;
  bool FCGenLog = false;
  bool FCBGFlash = true;
  bool FCTreeView = true;
  bool FCAutoExpand = false;
  bool FCHLFldDif = false;
  bool FCFldFirst = true;
  bool FCShowSize = true;
  bool FCShowDT = true;
  bool FCShowAttr = true;
  bool FCDateTime = true;
  std::uint8_t FCAttr = 7;  // 1 read-only, 2 hidden, 4 system, 32 archive
  bool FCSubDir = true;
  bool FCChkBoth = true;
  bool FCUseFPL = false;
  bool FCGraph = false;
  bool FCAutoClose = false;  // written with the key spelled "FCAutoCLose"
  bool FCSelFirstDif = true;
  bool FCHoverText = true;
  bool FCExclSmaller = false;
  bool FCExclLarger = false;
  std::uint8_t FCExclArchive = 0;  // 0 ignore, 1 must be clear, 2 must be set
  std::uint8_t FCExclRdOnlyF = 0;
  std::uint8_t FCExclHiddenF = 0;
  std::uint8_t FCExclSystemF = 0;
  std::uint8_t FCExclRdOnlyD = 0;
  std::uint8_t FCExclHiddenD = 0;
  std::uint8_t FCExclSystemD = 0;
  bool FCExclOlder = false;
  bool FCExclNewer = false;
  bool FCUseDaysAgo = true;
  std::int32_t FCSmaller = 0;
  std::int32_t FCOlderDays = 0;
  std::int32_t FCNewerDays = 0;
  std::int64_t FCOlderTS = 0;  // FILETIME (UTC), 0 = not set
  std::int64_t FCNewerTS = 0;
  std::int32_t FCLarger = 0;
  std::int32_t FCSmallerUnit = 0;  // 0 Bytes .. 4 TiB
  std::int32_t FCLargerUnit = 0;
  std::int32_t FCBufSize = 2;     // index into BlockSizeTable, 0..7
  std::int32_t FCContent = 0;     // content level 0..8
  std::int32_t FCIgnTimeDif = 2;  // seconds, 0..25920000
  THistory FCFoldersL{};          // with FCFoldersR: the folder pair history
  THistory FCFoldersR{};
  THistory FCFPLNames{};
  THistory FCFPLParam{};
  THistory FCIncMasks{};
  THistory FCExcMasks{};
  THistory FCExcFldMasks{};
  THistory FCSessions{};
  THistory FCSessData{};  // serialised folder-compare sessions

  bool CSAutoClose = false;
  std::int32_t CSNumDatBuf = 200;  // 100..500
  bool CSGenLog = false;
  std::int32_t CSBufSize = 2;  // index into BlockSizeTable, 0..7
  bool CSAttr = true;
  bool CSZeroBytes = true;
  bool CSOverWrite = false;
  bool CSGraph = false;

  bool ESErrorBox = true;
  bool ESUsePing = true;
  std::int32_t ESMaxPings = 1;        // 0..20
  std::int32_t ESPingTimeOut = 2000;  // ms, 500..10000
  std::int32_t ESMaxRetry = 0;        // 0..20
  std::int32_t ESMinRDelay = 100;     // ms, 0..10000, at most ESMaxRDelay
  std::int32_t ESMaxRDelay = 1000;    // ms, 10..10000

  bool TSLargeFetch = false;
  bool TSShowTimes = false;
  std::int32_t PGOpt = 1;        // bits: 1 show the time, 2 show the index
  std::int32_t PGSmoothVal = 3;  // 0..4

  // ---- "Printer" ----
  std::int32_t APH = 700;
  std::int32_t APW = 900;
  std::int32_t APL = 1;
  std::int32_t APT = 1;
  std::int32_t PRTPZoom = 10;      // thumbnail zoom in percent
  std::int32_t PRPPZoomState = 3;  // 0 other, 1 width, 2 height, 3 whole page
  std::int32_t PRLeft = 5;         // mm, 4..50
  std::int32_t PRTop = 12;         // mm, 12..50
  std::int32_t PRRight = 5;        // mm, 5..50
  std::int32_t PRBottom = 5;       // mm, 4..50
  bool PRLandscape = true;
  TFontData APFont{"Consolas", 8, 0};

  // ---- "ColorSets" ----
  TColorSets ColorSets{};
  TColorSetNames ColorSetNames{};
  std::int32_t COSetIdx = kDefaultColorSetIdx;  // 0..9

  // ---- "LogView" ----
  std::int32_t LFH = 350;
  std::int32_t LFW = 580;
  std::int32_t LFL = 100;
  std::int32_t LFT = 100;
  std::string LFSearch;

  // ---- "Debug" ----
  std::int32_t DFH = 350;
  std::int32_t DFW = 600;
  std::int32_t DFL = 1;
  std::int32_t DFT = 1;

  TSettings();  // every field at its default, built-in colour sets filled
  TSettings(const TSettings&) = default;
  TSettings& operator=(const TSettings&) = default;
};

// The program's settings. Read and written on the GUI thread only.
extern TSettings Settings;

// A copy of Settings for a thread that is about to start (call it on the GUI
// thread; the copy never changes afterwards).
std::shared_ptr<const TSettings> SettingsSnapshot();

inline constexpr char kMainSection[] = " Velloran ";
inline constexpr char kPrinterSection[] = "Printer";
inline constexpr char kLogViewSection[] = "LogView";
inline constexpr char kDebugSection[] = "Debug";

// The settings file that PrgDir names; creates PrgDir when there is none yet.
std::string SettingsIniPath();
// LoadSettings, SaveSettings and DeleteIniSection on that file.
void LoadSettings();
bool SaveSettings();
bool DeleteIniSection(const std::string& section);

// Reads the settings file at iniPath into Settings. A missing file, section
// or key gives the defaults. Values out of range are brought into range. A
// file that exists but cannot be read is reported once; the defaults are used.
void LoadSettings(const std::string& iniPath);
// Writes every field of Settings into the settings file; keys and sections it
// does not know stay. The file is replaced atomically; when that fails, the
// old file stays as it was and the failure is reported once. Returns success.
bool SaveSettings(const std::string& iniPath);
// Removes a whole section from the settings file at once. A failure is
// reported once; returns success.
bool DeleteIniSection(const std::string& iniPath, const std::string& section);

// The same, on any record and an INI image in memory (used by the above and
// by the tests).
void ReadSettings(TSettings& s, const TIniFile& ini);
// Returns the keys whose value could not be stored (a line break in it).
std::vector<std::string> WriteSettings(const TSettings& s, TIniFile& ini);
// Brings every ranged value of s into its range.
void ClampSettings(TSettings& s);
