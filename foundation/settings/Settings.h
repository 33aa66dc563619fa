// The settings store: every user setting of the program in one record, read
// from the settings file once at start and written back once at exit. Field
// names say what a setting holds; Settings.cpp names each field's key in the
// settings file (the keys keep their short historic spellings).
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

#include "foundation/settings/ColorSets.h"

class IniFile;

// A font as plain data; the windows turn it into a real font.
struct FontSpec {
  std::string Name;
  std::int32_t Size = 0;
  std::uint8_t Style = 0;  // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
  bool operator==(const FontSpec&) const = default;
};

inline constexpr std::uint8_t fsBold = 1;
inline constexpr std::uint8_t fsItalic = 2;
inline constexpr std::uint8_t fsUnderline = 4;
inline constexpr std::uint8_t fsStrikeOut = 8;

struct FilePairHistoryEntry {
  std::string PathL;  // left folder
  std::string PathR;  // right folder
  std::string NameL;  // left file name
  std::string NameR;  // right file name
  bool operator==(const FilePairHistoryEntry&) const = default;
};

inline constexpr int kHistoryCount = 10;
using History = std::array<std::string, kHistoryCount>;

struct ProgramSettings {
  // ---- main section " Velloran " ----
  std::int32_t MainWindowHeight = 700;
  std::int32_t MainWindowWidth = 1000;
  std::int32_t MainWindowLeft = 1;
  std::int32_t MainWindowTop = 1;
  bool MainWindowMaximized = false;
  FontSpec PaneFont{"Consolas", 9, 0};
  std::array<FilePairHistoryEntry, kHistoryCount> RecentFilePairs{};  // index 0 = most recent

  bool UpdateIncludesBeta = true;
  std::int32_t UpdateCheckInterval = 2;  // 0..4
  std::int32_t StartAction = 0;          // 0..2

  bool ShowStatusBar = true;
  bool ShowLineEditors = true;
  bool ShowToolTips = true;
  bool ShowThumbnailBar = true;
  bool ShowLineNumbers = true;
  bool UseBinaryUnits = true;
  bool MetricUnitNames = false;
  std::int32_t ThumbnailBarWidth = 21;  // 10..43
  std::int32_t DateTimeFormat = 0;      // 0..3
  std::string ExternalEditor = "xdg-open";

  bool TextDifferencesOnly = false;
  bool TextReadOnly = false;
  bool TextIgnoreAllBlanks = false;
  bool TextIgnoreLeadingBlanks = true;
  bool TextIgnoreTrailingBlanks = true;
  bool TextIgnoreCase = false;
  bool TextSelectFirstDifference = true;
  bool TextHoverText = true;
  std::int32_t TextInlineDetail = 2;  // 0..2
  std::int32_t TextTabSize = 4;       // 1..16

  bool BinaryDetailed = true;
  bool BinaryDifferencesOnly = false;
  bool BinaryAutoHexView = true;
  bool BinarySelectFirstDifference = true;
  bool BinaryAutoStandardCompare = true;
  bool BinaryHoverText = false;
  bool BinaryHexOffsets = true;
  std::int32_t BinaryBytesPerLine = 16;      // 1..48
  std::int32_t BinaryMatchChars = 32;        // 10..500
  std::int32_t BinaryShiftLines = 20;        // 10..999
  std::int32_t EnhancedBinaryTimeout = 30;   // seconds, 0..300
  std::int32_t EnhancedBinaryMaxSize = 256;  // KiB (kB with metric units), 0..256 (262 metric)

  bool ImageCompareBmp = true;
  bool ImageCompareJpg = true;
  bool ImageCompareGif = true;
  bool ImageCompareTif = true;
  bool ImageComparePng = true;
  bool ImageCompareWmf = true;
  bool ImageCompareIco = true;
  bool ImageScaleToFit = true;
  bool ImageScaleDownOnly = true;
  bool ImageIconLastFrame = true;

  bool FolderHorizontalScroll = false;
  bool FolderDifferencesOnly = false;
  bool FolderWriteLog = false;
  bool FolderFlashWhileScanning = true;
  bool FolderTreeView = true;
  bool FolderAutoExpand = false;
  bool FolderHighlightFolderData = false;
  bool FolderFoldersFirst = true;
  bool FolderShowSize = true;
  bool FolderShowTime = true;
  bool FolderShowAttributes = true;
  bool FolderCompareTimes = true;
  std::uint8_t FolderAttributeMask = 7;  // 1 read-only, 2 hidden, 4 system, 32 archive
  bool FolderIncludeSubfolders = true;
  bool FolderCompareBothSides = true;
  bool FolderUsePairList = false;
  bool FolderShowGraph = false;
  bool FolderAutoCloseDialog = false;  // written with the key spelled "FCAutoCLose"
  bool FolderSelectFirstDifference = true;
  bool FolderHoverText = true;
  bool FilterSmallerOn = false;
  bool FilterLargerOn = false;
  std::uint8_t FilterFileArchive = 0;  // 0 ignore, 1 must be clear, 2 must be set
  std::uint8_t FilterFileReadOnly = 0;
  std::uint8_t FilterFileHidden = 0;
  std::uint8_t FilterFileSystem = 0;
  std::uint8_t FilterFolderReadOnly = 0;
  std::uint8_t FilterFolderHidden = 0;
  std::uint8_t FilterFolderSystem = 0;
  bool FilterOlderOn = false;
  bool FilterNewerOn = false;
  bool FilterDatesInDays = true;
  std::int32_t FilterSmallerSize = 0;
  std::int32_t FilterOlderDays = 0;
  std::int32_t FilterNewerDays = 0;
  std::int64_t FilterOlderTime = 0;  // FILETIME (UTC), 0 = not set
  std::int64_t FilterNewerTime = 0;
  std::int32_t FilterLargerSize = 0;
  std::int32_t FilterSmallerUnit = 0;  // 0 Bytes .. 4 TiB
  std::int32_t FilterLargerUnit = 0;
  std::int32_t FolderBufferSizeIndex = 2;  // index into BlockSizeTable, 0..7
  std::int32_t FolderContentLevel = 0;     // content level 0..8
  std::int32_t FolderTimeTolerance = 2;    // seconds, 0..25920000
  History LeftFolderHistory{};             // with RightFolderHistory: the folder pair history
  History RightFolderHistory{};
  History PairListHistory{};
  History PairListParamHistory{};
  History IncludeMaskHistory{};
  History ExcludeMaskHistory{};
  History ExcludeFolderMaskHistory{};
  History SessionNameHistory{};
  History SessionDataHistory{};  // serialised folder-compare sessions

  bool CopyAutoClose = false;
  std::int32_t CopyBufferCount = 200;  // 100..500
  bool CopyWriteLog = false;
  std::int32_t CopyBufferSizeIndex = 2;  // index into BlockSizeTable, 0..7
  bool CopyAttributes = true;
  bool CopyEmptyFiles = true;
  bool CopyOverwrite = false;
  bool CopyShowGraph = false;

  bool ShowErrorBox = true;
  bool PingBeforeAccess = true;
  std::int32_t PingRetries = 1;       // 0..20
  std::int32_t PingTimeout = 2000;    // ms, 500..10000
  std::int32_t RetryCount = 0;        // 0..20
  std::int32_t RetryMinDelay = 100;   // ms, 0..10000, at most RetryMaxDelay
  std::int32_t RetryMaxDelay = 1000;  // ms, 10..10000

  bool LargeFetch = false;
  bool ShowTimings = false;
  std::int32_t GraphOptions = 1;    // bits: 1 show the time, 2 show the index
  std::int32_t GraphSmoothing = 3;  // 0..4

  // ---- "Printer" ----
  std::int32_t PrintWindowHeight = 700;
  std::int32_t PrintWindowWidth = 900;
  std::int32_t PrintWindowLeft = 1;
  std::int32_t PrintWindowTop = 1;
  std::int32_t PreviewThumbnailZoom = 10;  // thumbnail zoom in percent
  std::int32_t PreviewZoomState = 3;       // 0 other, 1 width, 2 height, 3 whole page
  std::int32_t PrintMarginLeft = 5;        // mm, 4..50
  std::int32_t PrintMarginTop = 12;        // mm, 12..50
  std::int32_t PrintMarginRight = 5;       // mm, 5..50
  std::int32_t PrintMarginBottom = 5;      // mm, 4..50
  bool PrintLandscapeDefault = true;
  FontSpec PrintFont{"Consolas", 8, 0};

  // ---- "ColorSets" ----
  ColorSetArray ColorSets{};
  ColorSetNameArray ColorSetNames{};
  std::int32_t ActiveColorSet = kDefaultColorSetIdx;  // 0..9

  // ---- "LogView" ----
  std::int32_t LogViewHeight = 350;
  std::int32_t LogViewWidth = 580;
  std::int32_t LogViewLeft = 100;
  std::int32_t LogViewTop = 100;
  std::string LogViewSearchText;

  // ---- "Debug" ----
  std::int32_t DebugWindowHeight = 350;
  std::int32_t DebugWindowWidth = 600;
  std::int32_t DebugWindowLeft = 1;
  std::int32_t DebugWindowTop = 1;

  ProgramSettings();  // every field at its default, built-in colour sets filled
  ProgramSettings(const ProgramSettings&) = default;
  ProgramSettings& operator=(const ProgramSettings&) = default;
};

// The program's settings. Read and written on the GUI thread only.
extern ProgramSettings Settings;

// A copy of Settings for a thread that is about to start (call it on the GUI
// thread; the copy never changes afterwards).
std::shared_ptr<const ProgramSettings> SettingsSnapshot();

inline constexpr char kMainSection[] = " Velloran ";
inline constexpr char kPrinterSection[] = "Printer";
inline constexpr char kLogViewSection[] = "LogView";
inline constexpr char kDebugSection[] = "Debug";

// The settings file that ProgramDirectory names; creates ProgramDirectory when there is none yet.
std::string SettingsIniPath();
// LoadSettings, SaveSettings and DeleteIniSection on that file.
void LoadSettings();
bool SaveSettings();
bool DeleteIniSection(const std::string& section);

// Reads the settings file at iniPath into Settings. A missing file, section
// or key gives the defaults; while iniPath does not exist, a readable file at
// seedPath (when given) gives the starting values. Values out of range are
// brought into range. A file that exists but cannot be read, or that holds no
// text the program can read, is reported once; the defaults are used.
void LoadSettings(const std::string& iniPath, const std::string& seedPath = {});
// Writes every field of Settings into the settings file; keys and sections it
// does not know stay (those of seedPath while iniPath does not exist yet).
// The file is replaced atomically; when that fails, the old file stays as it
// was and the failure is reported once. A file the user may not write
// (IniFileIsReadOnly), and one that holds no readable text (reported at
// start), stay as they are without a message. Returns whether it was written.
bool SaveSettings(const std::string& iniPath, const std::string& seedPath = {});
// Removes a whole section from the settings file at once. A failure is
// reported once; a read-only file stays as it is, silently; returns success.
bool DeleteIniSection(const std::string& iniPath, const std::string& section);

// The same, on any record and an INI image in memory (used by the above and
// by the tests).
void ReadSettings(ProgramSettings& s, const IniFile& ini);
// Returns the keys whose value could not be stored (a line break in it).
std::vector<std::string> WriteSettings(const ProgramSettings& s, IniFile& ini);
// Brings every ranged value of s into its range.
void ClampSettings(ProgramSettings& s);
