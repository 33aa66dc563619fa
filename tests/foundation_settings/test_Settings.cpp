/*
 * Tests LoadSettings and SaveSettings for the whole of ProgramSettings: defaults, key order,
 * clamping of hand-edited values, round trips, keeping unknown lines, and the failure paths of
 * reading and writing. A CaptureNotifier installed through SetNotifier records each message the
 * settings code shows, so tests can count them. Each test works in its own temporary folder and
 * starts from default Settings. Tests that set ProgramDirectory reset it at the end, since
 * SettingsIniPath and the calls without a path depend on it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RandomBytes.h"
#include "foundation/desktop/Notifier.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/LastError.h"
#include "foundation/settings/Settings.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

// One message as received by the notifier.
struct CapturedMessage {
  MessageKind kind;
  std::string caption, text;
};

// Records messages instead of showing them.
class CaptureNotifier final : public INotifier {
 public:
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
    messages.push_back({kind, caption, text});
  }
  std::vector<CapturedMessage> messages;
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tarvik-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // The capturing notifier is installed before any load or save.
    SetNotifier(&notes_);
    Settings = ProgramSettings();
  }
  void TearDown() override {
    // The pointer to notes_ is removed before the fixture goes away.
    SetNotifier(nullptr);
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name = "tarvik.ini") const { return (dir_ / name).string(); }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Loads a settings file made of text.
  void LoadText(const std::string& text) {
    WriteBytes(Path(), text);
    LoadSettings(Path());
  }
  // Saves, expecting success, and reads the file back for key lookups.
  IniFile SavedFile() {
    EXPECT_TRUE(SaveSettings(Path()));
    IniFile ini;
    EXPECT_TRUE(ini.LoadFromFile(Path()));
    return ini;
  }
  // Lines of the saved file that start with prefix.
  std::vector<std::string> LinesStarting(const std::string& prefix) {
    std::vector<std::string> out;
    std::ifstream in(Path());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  fs::path dir_;
  CaptureNotifier notes_;
};

// Writes s into a fresh IniFile without touching the disk, so two settings can be compared by
// their written text.
std::string Text(const ProgramSettings& s) {
  IniFile ini;
  WriteSettings(s, ini);
  return ini.Text();
}

}  // namespace

TEST_F(SettingsTest, NoFileGivesEveryDefaultAndAnExitWritesEverySection) {
  Settings.ThumbnailBarWidth = 0;  // anything left from before must go
  LoadSettings(Path());
  EXPECT_TRUE(notes_.messages.empty());
  // Every field equals its default.
  EXPECT_EQ(Text(Settings), Text(ProgramSettings()));
  EXPECT_EQ(Settings.ThumbnailBarWidth, 21);
  EXPECT_EQ(Settings.PaneFont, (FontSpec{"Consolas", 9, 0}));
  EXPECT_EQ(Settings.PrintFont, (FontSpec{"Consolas", 8, 0}));
  EXPECT_EQ(Settings.MainWindowWidth, 1000);
  EXPECT_EQ(Settings.FolderAttributeMask, 7);
  EXPECT_TRUE(Settings.FilterDatesInDays);
  EXPECT_EQ(Settings.RetryMaxDelay, 1000);
  EXPECT_EQ(Settings.PrintMarginTop, 12);
  EXPECT_EQ(Settings.LogViewLeft, 100);
  EXPECT_EQ(Settings.DebugWindowWidth, 600);

  ASSERT_TRUE(SaveSettings(Path()));
  // A save from defaults writes these five sections in order, with no [ColorSet:] section.
  EXPECT_EQ(LinesStarting("["), (std::vector<std::string>{"[ Velloran ]", "[Printer]",
                                                          "[ColorSets]", "[LogView]", "[Debug]"}));
}

TEST_F(SettingsTest, KeysAreWrittenInTableOrder) {
  ASSERT_TRUE(SaveSettings(Path()));
  std::vector<std::string> lines;
  std::ifstream in(Path());
  // Only the part before "=" is kept, which leaves section headers whole.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('=')));
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin(), lines.begin() + 11),
      (std::vector<std::string>{"[ Velloran ]", "AFH", "AFW", "AFL", "AFT", "AFZ", "AFFontName",
                                "AFFontSize", "AFFontStyle", "AFHist0PathL", "AFHist1PathL"}));
  // Position of a key line, or the size of lines if it is absent.
  auto at = [&](const std::string& key) {
    return std::find(lines.begin(), lines.end(), key) - lines.begin();
  };
  // Within the history, all left folders come first; each list before the next.
  EXPECT_EQ(at("AFHist0PathR"), at("AFHist9PathL") + 1);
  EXPECT_EQ(at("AFHist0NameR"), at("AFHist9NameL") + 1);
  EXPECT_EQ(at("FCFoldersR[0]"), at("FCFoldersL[9]") + 1);
  EXPECT_EQ(at("FCSessData[0]"), at("FCSessions[9]") + 1);
  EXPECT_EQ(at("CSAutoClose"), at("FCSessData[9]") + 1);
  // [Printer] starts right after the last key of the first section.
  EXPECT_EQ(at("[Printer]"), at("PGSmoothVal") + 1);
  EXPECT_EQ(at("APFontStyle") + 1, at("[ColorSets]"));
  // The written spelling of the auto-close key has a capital L.
  EXPECT_LT(at("FCAutoCLose"), at("FCSelFirstDif"));
}

TEST_F(SettingsTest, HandEditedValuesAreBroughtIntoTheirRanges) {
  struct Case {
    const char* key;
    const char* value;
    std::int32_t ProgramSettings::*field;
    std::int32_t expected;
  } cases[] = {
      {"GSTNBarWidth", "5", &ProgramSettings::ThumbnailBarWidth, 10},
      {"GSTNBarWidth", "99", &ProgramSettings::ThumbnailBarWidth, 43},
      {"GSTNBarWidth", "30", &ProgramSettings::ThumbnailBarWidth, 30},
      {"BC_MATCH_CHARS", "0", &ProgramSettings::BinaryMatchChars, 10},
      {"BC_MATCH_CHARS", "100000", &ProgramSettings::BinaryMatchChars, 500},
      {"BC_SHIFT_LINES", "-3", &ProgramSettings::BinaryShiftLines, 10},
      {"BCHEXBytes", "0", &ProgramSettings::BinaryBytesPerLine, 1},
      {"BCHEXBytes", "4000", &ProgramSettings::BinaryBytesPerLine, 48},
      {"BCEBCTimeOut", "100000", &ProgramSettings::EnhancedBinaryTimeout, 300},
      {"BCMaxEBCFSize", "1000", &ProgramSettings::EnhancedBinaryMaxSize, 256},
      {"CSNumDatBuf", "5", &ProgramSettings::CopyBufferCount, 100},
      {"CSNumDatBuf", "99999", &ProgramSettings::CopyBufferCount, 500},
      {"CSBufSize", "-1", &ProgramSettings::CopyBufferSizeIndex, 0},
      {"CSBufSize", "99", &ProgramSettings::CopyBufferSizeIndex, 7},
      {"FCBufSize", "8", &ProgramSettings::FolderBufferSizeIndex, 7},
      {"FCContent", "12", &ProgramSettings::FolderContentLevel, 8},
      {"FCIgnTimeDif", "-1", &ProgramSettings::FolderTimeTolerance, 0},
      {"FCSmallerUnit", "9", &ProgramSettings::FilterSmallerUnit, 4},
      {"FCSmaller", "-100", &ProgramSettings::FilterSmallerSize, 0},
      {"FCOlderDays", "2147483647", &ProgramSettings::FilterOlderDays, 1000000},
      {"TCTabSize", "0", &ProgramSettings::TextTabSize, 1},
      {"TCTabSize", "64", &ProgramSettings::TextTabSize, 16},
      {"TCDiffDetect", "7", &ProgramSettings::TextInlineDetail, 2},
      {"SUAutoUpdate", "9", &ProgramSettings::UpdateCheckInterval, 4},
      {"SUAutoLoad", "-2", &ProgramSettings::StartAction, 0},
      {"GSDateTimeFmt", "4", &ProgramSettings::DateTimeFormat, 3},
      {"ESMaxPings", "50", &ProgramSettings::PingRetries, 20},
      {"ESPingTimeOut", "1", &ProgramSettings::PingTimeout, 500},
      {"ESMaxRetry", "-7", &ProgramSettings::RetryCount, 0},
      {"ESMaxRDelay", "0", &ProgramSettings::RetryMaxDelay, 10},
      {"PGOpt", "12", &ProgramSettings::GraphOptions, 3},
      {"PGSmoothVal", "5", &ProgramSettings::GraphSmoothing, 4},
  };
  // Each case loads a file holding one key and reads the field back through the member pointer:
  // GSTNBarWidth 5 rises to 10, 99 drops to 43, and 30 is kept.
  for (const Case& c : cases) {
    LoadText(std::string("[ Velloran ]\n") + c.key + "=" + c.value + "\n");
    EXPECT_EQ(Settings.*c.field, c.expected) << c.key << "=" << c.value;
  }
  LoadText(
      "[Printer]\nPRLeft=1\nPRTop=0\nPRRight=99\nPRBottom=3\nPRTPZoom=0\nPRPPZoomState=9\n"
      "APFontSize=0\nAPFontStyle=255\n");
  // PRTop=0 yields the default 12, while PRLeft=1 and PRBottom=3 rise to 4 and PRRight=99 drops to
  // 50.
  EXPECT_EQ(Settings.PrintMarginLeft, 4);
  EXPECT_EQ(Settings.PrintMarginTop, 12);
  EXPECT_EQ(Settings.PrintMarginRight, 50);
  EXPECT_EQ(Settings.PrintMarginBottom, 4);
  EXPECT_EQ(Settings.PreviewThumbnailZoom, 1);
  EXPECT_EQ(Settings.PreviewZoomState, 3);
  EXPECT_EQ(Settings.PrintFont.Size, 1);
  // APFontStyle=255 ends as 15.
  EXPECT_EQ(Settings.PrintFont.Style, 15);
  LoadText("[ Velloran ]\nFCAttr=255\nFCExclArchive=9\nFCExclSystemD=3\nAFFontSize=100000\n");
  // Of 255 only the bits 1, 2, 4 and 32 remain, which is 39.
  EXPECT_EQ(Settings.FolderAttributeMask, 1 | 2 | 4 | 32);
  EXPECT_EQ(Settings.FilterFileArchive, 2);
  EXPECT_EQ(Settings.FilterFolderSystem, 2);
  EXPECT_EQ(Settings.PaneFont.Size, 144);
}

TEST_F(SettingsTest, RangesThatDependOnOtherValues) {
  LoadText("[ Velloran ]\nGSBinaryUnits=0\nBCMaxEBCFSize=1000\n");
  EXPECT_EQ(Settings.EnhancedBinaryMaxSize, 262);  // 256 KiB in metric units
  // The retry delay is drawn from min..max: min may not pass max.
  LoadText("[ Velloran ]\nESMinRDelay=5000\nESMaxRDelay=400\n");
  // The minimum drops to the maximum: 5000 becomes 400.
  EXPECT_EQ(Settings.RetryMinDelay, 400);
  EXPECT_EQ(Settings.RetryMaxDelay, 400);
}

TEST_F(SettingsTest, ClampedValueIsWrittenBack) {
  // The save writes the clamped 10, not the 5 from the file.
  LoadText("[ Velloran ]\nGSTNBarWidth=5\n");
  SavedFile();
  EXPECT_EQ(LinesStarting("GSTNBarWidth="), std::vector<std::string>{"GSTNBarWidth=10"});
}

TEST_F(SettingsTest, BooleansTakeTheLowByte) {
  // AFZ=2 has low byte 2, so true, saved as 1; 256 has low byte 0, so false; -1 has low byte 0xFF,
  // so true.
  LoadText("[ Velloran ]\nAFZ=2\nGSStaDisp=256\nGSEditLines=abc\nGSShowHints=\nFCHScroll=-1\n");
  EXPECT_TRUE(Settings.MainWindowMaximized);
  EXPECT_FALSE(Settings.ShowStatusBar);
  EXPECT_FALSE(Settings.ShowLineEditors);  // not a number reads as 0
  EXPECT_TRUE(Settings.ShowToolTips);      // empty keeps the default
  EXPECT_TRUE(Settings.FolderHorizontalScroll);
  SavedFile();
  EXPECT_EQ(LinesStarting("AFZ="), std::vector<std::string>{"AFZ=1"});
  EXPECT_EQ(LinesStarting("GSStaDisp="), std::vector<std::string>{"GSStaDisp=0"});
}

TEST_F(SettingsTest, AutoCloseKeyIsOneLineWhateverItsSpelling) {
  LoadText("[ Velloran ]\nAFH=600\nFCAutoClose=1\nMyOwnKey=kept\n[Elsewhere]\nx=y\n");
  EXPECT_TRUE(Settings.FolderAutoCloseDialog);
  IniFile saved = SavedFile();
  EXPECT_EQ(LinesStarting("FCAutoC"), std::vector<std::string>{"FCAutoCLose=1"});
  // The line stayed where it was: right after the AFH key, before the unknown key.
  std::string text = ReadBytes(Path());
  EXPECT_NE(text.find("AFH=600\nFCAutoCLose=1\nMyOwnKey=kept\n"), std::string::npos);
  EXPECT_EQ(saved.ReadString("Elsewhere", "x", ""), "y");
}

TEST_F(SettingsTest, TimeStampsAre64BitNumbers) {
  LoadText("[ Velloran ]\nFCOlderTS=-5\nFCNewerTS=133456789012345678\n");
  EXPECT_EQ(Settings.FilterOlderTime, -5);
  // The value is beyond 32 bits, so the field is 64-bit.
  EXPECT_EQ(Settings.FilterNewerTime, 133456789012345678LL);
  SavedFile();
  EXPECT_EQ(LinesStarting("FCOlderTS="), std::vector<std::string>{"FCOlderTS=-5"});
  EXPECT_EQ(LinesStarting("FCNewerTS="), std::vector<std::string>{"FCNewerTS=133456789012345678"});
  // Trailing junk or a number past the 64-bit range reads as 0.
  LoadText("[ Velloran ]\nFCOlderTS=12x\nFCNewerTS=99999999999999999999\n");
  EXPECT_EQ(Settings.FilterOlderTime, 0);
  EXPECT_EQ(Settings.FilterNewerTime, 0);
}

TEST_F(SettingsTest, NoValueIsCut) {
  // Long values, bytes that are not UTF-8, blanks at both ends, 0x1E separators and quotes must
  // all come back unchanged.
  Settings.ExternalEditor = "/opt/" + std::string(300, 'e');
  Settings.RecentFilePairs[3].PathL = "/" + std::string(4000, 'p') + "/\xe4\xff raw";
  Settings.RecentFilePairs[9].NameR = " blank around ";
  std::string session = "X->";
  // 36 blocks of 100 letters, each closed by 0x1E, with "X->" before and "X" after, make a value
  // of 3640 characters.
  for (int f = 0; f < 36; ++f)
    session += std::string(100, static_cast<char>('a' + f % 26)) + '\x1e';
  session += "X";
  Settings.SessionDataHistory[0] = session;
  Settings.IncludeMaskHistory[5] = "\"*.txt\"";
  Settings.LogViewSearchText = std::string(2000, 's');
  // Copy taken before the save, to compare with after the reload.
  const ProgramSettings written = Settings;
  ASSERT_TRUE(SaveSettings(Path()));
  Settings = ProgramSettings();
  LoadSettings(Path());
  EXPECT_EQ(Settings.ExternalEditor, written.ExternalEditor);
  EXPECT_EQ(Settings.RecentFilePairs[3].PathL, written.RecentFilePairs[3].PathL);
  EXPECT_EQ(Settings.RecentFilePairs[9].NameR, written.RecentFilePairs[9].NameR);
  EXPECT_EQ(Settings.SessionDataHistory[0], session);
  EXPECT_EQ(Settings.IncludeMaskHistory[5], written.IncludeMaskHistory[5]);
  EXPECT_EQ(Settings.LogViewSearchText, written.LogViewSearchText);
  EXPECT_EQ(Text(Settings), Text(written));
}

TEST_F(SettingsTest, EveryFieldSurvivesARoundTrip) {
  // Change every value to something other than its default, in range.
  ProgramSettings s;
  s.MainWindowHeight = 333;
  s.MainWindowMaximized = true;
  s.PaneFont = {"DejaVu Sans Mono", 11, fsBold | fsItalic};
  s.PrintFont = {"Courier New", 7, fsUnderline};
  s.ThumbnailBarWidth = 40;
  s.ExternalEditor = "kate";
  s.TextIgnoreLeadingBlanks = false;
  s.BinaryShiftLines = 999;
  s.FolderAttributeMask = 32;
  s.FilterFileHidden = 1;
  s.FilterNewerTime = -1;
  s.PairListParamHistory[9] = "%1=x";
  s.CopyOverwrite = true;
  s.RetryMinDelay = 0;
  s.GraphOptions = 3;
  s.PrintLandscapeDefault = false;
  s.PreviewZoomState = 0;
  s.LogViewSearchText = "needle";
  s.DebugWindowTop = -20;
  Settings = s;
  ASSERT_TRUE(SaveSettings(Path()));
  Settings = ProgramSettings();
  LoadSettings(Path());
  // The reload writes the same text as the saved settings, and that text differs from the
  // defaults.
  EXPECT_EQ(Text(Settings), Text(s));
  EXPECT_NE(Text(s), Text(ProgramSettings()));
}

TEST_F(SettingsTest, UnknownLinesOfTheFileStay) {
  const std::string mine =
      "; my notes\n[ Velloran ]\nAFH=600\nFutureKey=1\n\n[ColorSet:Old]\nTextColL=5\n"
      "[Plugins]\nname=value\n";
  // Comments, unknown keys, blank lines and unknown sections survive the save, and the comment
  // stays at the very start.
  LoadText(mine);
  SavedFile();
  std::string text = ReadBytes(Path());
  EXPECT_EQ(text.rfind("; my notes\n[ Velloran ]\nAFH=600\n", 0), 0u);
  EXPECT_NE(text.find("FutureKey=1\n"), std::string::npos);
  EXPECT_NE(text.find("[ColorSet:Old]\nTextColL=5\n"), std::string::npos);
  EXPECT_NE(text.find("[Plugins]\nname=value\n"), std::string::npos);
}

TEST_F(SettingsTest, UnwritableFolderIsReportedOnceAndNothingIsLost) {
  // A regular file named "plain" keeps plain/tarvik.ini from ever being created.
  WriteBytes(Path("plain"), "a file, not a folder");
  const std::string path = Path("plain") + "/tarvik.ini";
  LoadSettings(path);  // missing: defaults, no message
  EXPECT_TRUE(notes_.messages.empty());
  Settings.MainWindowHeight = 555;
  // Cleared so the check below sees the value this save sets.
  ffLastError = 0;
  EXPECT_FALSE(SaveSettings(path));
  ASSERT_EQ(notes_.messages.size(), 1u);
  EXPECT_EQ(notes_.messages[0].kind, MessageKind::Error);
  EXPECT_NE(notes_.messages[0].text.find(path), std::string::npos);
  EXPECT_EQ(ffLastError, 3);  // path not found
  EXPECT_EQ(Settings.MainWindowHeight, 555);
  // The file in the way is left untouched.
  EXPECT_EQ(ReadBytes(Path("plain")), "a file, not a folder");
}

TEST_F(SettingsTest, FailedSaveKeepsTheOldFileWhole) {
  LoadText("[ Velloran ]\nAFH=600\n");
  const std::string old = ReadBytes(Path());
  Settings.SessionDataHistory[0] = std::string(50000, 'z');

  // The process's file size is capped at 8192 bytes so writing the 50000-character value fails,
  // and SIGXFSZ is ignored so the write returns an error instead of ending the process.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 8192;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = SaveSettings(Path());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(notes_.messages.size(), 1u);
  EXPECT_EQ(ReadBytes(Path()), old);
  // Only the settings file remains in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
}

TEST_F(SettingsTest, UnreadableFileIsReportedAndNotOverwritten) {
  // A folder in place of the file cannot be read: one message at load, defaults kept, then the
  // save refuses with a second message and the folder stays.
  fs::create_directory(Path());
  LoadSettings(Path());
  EXPECT_EQ(notes_.messages.size(), 1u);
  EXPECT_EQ(Text(Settings), Text(ProgramSettings()));
  EXPECT_FALSE(SaveSettings(Path()));
  EXPECT_EQ(notes_.messages.size(), 2u);
  EXPECT_TRUE(fs::is_directory(Path()));
}

// A settings file the user may not write is read, and at exit (or when a
// colour set goes) left as it is, with no message: neither written nor
// replaced, although its folder would allow a new file in its place.
TEST_F(SettingsTest, ReadOnlyFileIsReadAndKeptAsItIs) {
  const std::string text = "[ Velloran ]\nAFH=600\n[ColorSet:Mine]\nTextColL=1\n";
  WriteBytes(Path(), text);
  // The file is reached once directly and once through a symbolic link.
  fs::create_symlink(Path(), Path("link.ini"));
  // 0444 takes write permission from everyone.
  ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(Path().c_str(), &before), 0);
  for (const std::string& path : {Path(), Path("link.ini")}) {
    SCOPED_TRACE(path);
    Settings = ProgramSettings();
    LoadSettings(path);
    EXPECT_EQ(Settings.MainWindowHeight, 600);
    Settings.MainWindowHeight = 555;
    EXPECT_FALSE(SaveSettings(path));
    EXPECT_FALSE(DeleteIniSection(path, "ColorSet:Mine"));
    EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
  }
  struct stat after {};
  ASSERT_EQ(::stat(Path().c_str(), &after), 0);
  EXPECT_EQ(ReadBytes(Path()), text);
  // Same inode and mode: the file was neither replaced nor rewritten.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 0777, 0444u);
  EXPECT_TRUE(notes_.messages.empty());
}

// A file that holds no text the program can read says so once, at the
// start, naming the file; the defaults apply and the file keeps its bytes.
// Text the program reads (an empty file, comments, settings after stray
// bytes) is taken without a word and saved as usual.
TEST_F(SettingsTest, FileWithoutReadableTextIsToldOnceAndKept) {
  const std::string random = RandomBytes(4096, 7);
  struct Case {
    std::string Name, Bytes;
    bool Told;
    std::int32_t Height;
  } cases[] = {
      {"random bytes", random, true, 700},
      {"UTF-16", std::string("\xff\xfe[\0 \0V\0]\0\n\0A\0F\0H\0=\0\x36\0", 22), true, 700},
      {"empty", "", false, 700},
      {"comments", "; mine\n", false, 700},
      {"settings after stray bytes", random + "\n[ Velloran ]\nAFH=600\n", false, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    notes_.messages.clear();
    LoadText(c.Bytes);
    // Without readable text the default height 700 applies; settings found after the stray bytes
    // still load.
    EXPECT_EQ(Settings.MainWindowHeight, c.Height);
    ASSERT_EQ(notes_.messages.size(), c.Told ? 1u : 0u);
    if (c.Told) {
      EXPECT_EQ(notes_.messages[0].kind, MessageKind::Error);
      EXPECT_NE(notes_.messages[0].text.find("holds no text that can be read"), std::string::npos);
      EXPECT_NE(notes_.messages[0].text.find(Path()), std::string::npos);
    }
    Settings.MainWindowWidth = 1234;
    // A file that was reported is not saved over, so the save fails, and no second message
    // follows.
    EXPECT_EQ(SaveSettings(Path()), !c.Told);
    EXPECT_EQ(notes_.messages.size(), c.Told ? 1u : 0u);  // not told again at exit
    const std::string saved = ReadBytes(Path());
    if (c.Told)
      EXPECT_TRUE(saved == c.Bytes) << "size " << saved.size() << " of " << c.Bytes.size();
    else
      EXPECT_NE(saved.find("AFW=1234"), std::string::npos);
  }
}

// Settings in the user's folder (the program's folder cannot be written)
// start from the file beside the program until the user's own file exists;
// the first exit makes it, keeping what the starting file held, and never
// writes the file beside the program.
TEST_F(SettingsTest, UsersFileStartsFromTheOneBesideTheProgram) {
  fs::create_directories(dir_ / "bin");
  const std::string beside = Path("bin/tarvik.ini");
  const std::string text = "[ Velloran ]\nAFH=600\nFutureKey=1\n";
  WriteBytes(beside, text);
  ::setenv("XDG_CONFIG_HOME", Path("xdg").c_str(), 1);
  ProgramDirectory = std::make_unique<ProgramDir>(Path("bin/tarvik"), std::vector<std::string>{},
                                                  [](const std::string&) { return false; });
  ::unsetenv("XDG_CONFIG_HOME");
  const std::string mine = Path("xdg/tarvik/tarvik.ini");
  // The settings path is the user's file under XDG_CONFIG_HOME/tarvik.
  ASSERT_EQ(SettingsIniPath(), mine);
  LoadSettings();
  EXPECT_EQ(Settings.MainWindowHeight, 600);
  Settings.MainWindowWidth = 1234;
  EXPECT_TRUE(SaveSettings());
  // The file beside the program is never written.
  EXPECT_EQ(ReadBytes(beside), text);
  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(mine));
  EXPECT_EQ(ini.ReadInteger(" Velloran ", "AFH", 0), 600);
  EXPECT_EQ(ini.ReadInteger(" Velloran ", "AFW", 0), 1234);
  EXPECT_EQ(ini.ReadString(" Velloran ", "FutureKey", ""), "1");
  // From now on the user's file alone counts.
  WriteBytes(beside, "[ Velloran ]\nAFH=300\nAFW=300\n");
  LoadSettings();
  // The values still come from the user's file, not from the new file beside the program.
  EXPECT_EQ(Settings.MainWindowHeight, 600);
  EXPECT_EQ(Settings.MainWindowWidth, 1234);
  // Without a file beside the program the defaults apply, silently.
  fs::remove(mine);
  fs::remove(beside);
  LoadSettings();
  EXPECT_EQ(Settings.MainWindowHeight, ProgramSettings().MainWindowHeight);
  EXPECT_TRUE(notes_.messages.empty());
  ProgramDirectory.reset();
}

// A program that never made the program folder's instance reads its
// settings all the same (the tools of bench/ do so).
TEST_F(SettingsTest, LoadingWithoutAProgramFolderMakesIt) {
  // LoadSettings creates ProgramDirectory when none exists.
  ProgramDirectory.reset();
  LoadSettings();
  ASSERT_NE(ProgramDirectory, nullptr);
  EXPECT_EQ(SettingsIniPath(), ProgramDirectory->GetIniFile());
  ProgramDirectory.reset();
}

TEST_F(SettingsTest, ValueWithALineBreakIsReportedAndTheRestSaved) {
  // An INI value cannot hold a line break: the save warns, names the key FCFoldersL[0], and still
  // writes the other keys.
  Settings.LeftFolderHistory[0] = "/tmp/two\nlines";
  Settings.MainWindowHeight = 444;
  IniFile saved = SavedFile();
  ASSERT_EQ(notes_.messages.size(), 1u);
  EXPECT_EQ(notes_.messages[0].kind, MessageKind::Warning);
  EXPECT_NE(notes_.messages[0].text.find("FCFoldersL[0]"), std::string::npos);
  EXPECT_EQ(saved.ReadInteger(" Velloran ", "AFH", 0), 444);
}

TEST_F(SettingsTest, DeleteIniSectionActsOnTheFileAtOnce) {
  WriteBytes(Path(), "[ Velloran ]\nAFH=1\n[ColorSet:Mine]\nTextColL=1\n[Debug]\nDFH=2\n");
  // Section names match in any case; removing a missing section, or from a missing file, counts as
  // success.
  EXPECT_TRUE(DeleteIniSection(Path(), "colorset:mine"));
  EXPECT_EQ(ReadBytes(Path()), "[ Velloran ]\nAFH=1\n[Debug]\nDFH=2\n");
  EXPECT_TRUE(DeleteIniSection(Path(), "Not there"));
  EXPECT_TRUE(DeleteIniSection(Path("none.ini"), "X"));
  EXPECT_FALSE(fs::exists(Path("none.ini")));  // nothing to delete: no file made
  EXPECT_TRUE(notes_.messages.empty());
}

TEST_F(SettingsTest, SnapshotIsAFrozenCopy) {
  Settings.BinaryBytesPerLine = 24;
  // SettingsSnapshot holds a copy of the current settings, so later changes to Settings do not
  // reach it.
  std::shared_ptr<const ProgramSettings> snap = SettingsSnapshot();
  Settings.BinaryBytesPerLine = 8;
  Settings.LeftFolderHistory[0] = "/changed";
  EXPECT_EQ(snap->BinaryBytesPerLine, 24);
  EXPECT_EQ(snap->LeftFolderHistory[0], "");
}

TEST_F(SettingsTest, WithoutAPathTheFileComesFromTheProgramPaths) {
  // The /IniFile= argument picks the settings file, and SaveSettings, LoadSettings and
  // DeleteIniSection called without a path all use it.
  ProgramDirectory = std::make_unique<ProgramDir>(
      "/opt/tarvik/tarvik", std::vector<std::string>{"/IniFile=" + Path("cfg.ini")});
  EXPECT_EQ(SettingsIniPath(), Path("cfg.ini"));
  Settings.MainWindowWidth = 1234;
  EXPECT_TRUE(SaveSettings());
  Settings = ProgramSettings();
  LoadSettings();
  EXPECT_EQ(Settings.MainWindowWidth, 1234);
  EXPECT_TRUE(DeleteIniSection("Debug"));
  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(Path("cfg.ini")));
  EXPECT_FALSE(ini.HasSection("Debug"));
  ProgramDirectory.reset();
}
