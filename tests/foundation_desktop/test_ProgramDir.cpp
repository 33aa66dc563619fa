/*
 * Tests ProgramDir, which works out from the program path, the arguments and a folder-write check
 * where the ini file and its companion files live. The last /IniFile= argument wins. A program
 * folder that cannot be written sends the ini to the XDG config folder, and the file beside the
 * program is then kept as the seed. The path-text helpers, MinimizePath and the version table are
 * plain functions checked case by case.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/desktop/ProgramDir.h"
#include "foundation/desktop/VersionInfo.h"
#include "foundation/text/Utf8Cells.h"

namespace fs = std::filesystem;

namespace {

// Folder-write checks passed to ProgramDir, so a test decides the answer without touching the
// disk.
bool Writable(const std::string&) { return true; }
bool ReadOnly(const std::string&) { return false; }

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Keeps the old value, if any, so the destructor can restore it. A null value unsets the
  // variable for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Points at the caller's string, which must outlive the object. The tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

class ProgramDirTest : public ::testing::Test {
 protected:
  // Each test gets its own folder in the temp directory, named with the process id, and removes it
  // with its contents afterwards.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik_prgdir_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Dir() const { return dir_.string(); }

  fs::path dir_;
};

}  // namespace

// With no switch the ini is the program path plus .ini, and the program folder keeps its trailing
// slash. GetIniFileP must give the same text as a C string.
TEST_F(ProgramDirTest, IniSwitchAnywhereLastOneWins) {
  struct Case {
    std::vector<std::string> args;
    std::string ini;
  };
  const Case cases[] = {
      {{}, "/opt/tools/tarvik.ini"},
      {{"left.txt", "/IniFile=/cfg/my.ini"}, "/cfg/my.ini"},
      {{"/IniFile=/cfg/first.ini", "x"}, "/cfg/first.ini"},
      {{"/IniFile=/a.ini", "y", "/IniFile=/b/second.ini"}, "/b/second.ini"},
      {{"/inifile=/cfg/lower.ini"}, "/opt/tools/tarvik.ini"},  // case-sensitive
      {{"/IniFile="}, "/opt/tools/tarvik.ini"},                // empty value ignored
      {{" /IniFile=/cfg/x.ini"}, "/opt/tools/tarvik.ini"},     // must start the argument
      {{"/IniFile=/with space/ä.ini"}, "/with space/ä.ini"},
  };
  for (const Case& c : cases) {
    ProgramDir p("/opt/tools/tarvik", c.args, Writable);
    EXPECT_EQ(p.GetIniFile(), c.ini) << (c.args.empty() ? "" : c.args.back());
    EXPECT_STREQ(p.GetIniFileP(), c.ini.c_str());
    EXPECT_EQ(p.GetPrgDir(), "/opt/tools/");
  }
}

// A relative /IniFile= value is joined to the current folder.
TEST_F(ProgramDirTest, RelativeIniSwitchIsTakenAgainstCurrentFolder) {
  ProgramDir p("/opt/tools/tarvik", {"/IniFile=cfg/rel.ini"}, Writable);
  EXPECT_EQ(p.GetIniFile(), (fs::current_path() / "cfg/rel.ini").string());
}

// A three-letter extension, also in capitals such as .INI, is replaced by ert, log or tmp. Other
// names get the suffix appended, so /cfg/rc becomes /cfg/rc.ert.
TEST_F(ProgramDirTest, CompanionNames) {
  struct Case {
    std::string ini, ert, log, tmp;
  };
  const Case cases[] = {
      {"/cfg/my.ini", "/cfg/my.ert", "/cfg/my.log", "/cfg/my.tmp"},
      {"/cfg/tarvik.INI", "/cfg/tarvik.ert", "/cfg/tarvik.log", "/cfg/tarvik.tmp"},
      // No three-letter extension: the companion is never written outside the folder.
      {"/cfg/rc", "/cfg/rc.ert", "/cfg/rc.log", "/cfg/rc.tmp"},
      {"/cfg/settings.conf", "/cfg/settings.conf.ert", "/cfg/settings.conf.log",
       "/cfg/settings.conf.tmp"},
  };
  for (const Case& c : cases) {
    ProgramDir p("/opt/tarvik", {"/IniFile=" + c.ini}, Writable);
    EXPECT_EQ(p.GetErtFile(), c.ert);
    EXPECT_EQ(p.GetLogFile(), c.log);
    EXPECT_EQ(p.GetTmpFile(), c.tmp);
  }
}

// ReadOnly refuses the program folder. The ini moves to XDG_CONFIG_HOME/tarvik, which is created,
// the seed names the ini beside the program, and the program folder stays as it was.
TEST_F(ProgramDirTest, UnwritableProgramFolderUsesXdgConfigHome) {
  ScopedEnv xdg("XDG_CONFIG_HOME", (Dir() + "/xdg").c_str());
  ProgramDir p("/opt/tools/tarvik", {}, ReadOnly);
  EXPECT_EQ(p.GetIniFile(), Dir() + "/xdg/tarvik/tarvik.ini");
  EXPECT_EQ(p.GetIniSeedFile(), "/opt/tools/tarvik.ini");  // the starting values
  EXPECT_EQ(p.GetPrgDir(), "/opt/tools/");
  EXPECT_EQ(p.GetLogFile(), Dir() + "/xdg/tarvik/tarvik.log");
  EXPECT_TRUE(fs::is_directory(Dir() + "/xdg/tarvik"));
}

// An unset, empty or relative XDG_CONFIG_HOME is passed over for HOME/.config.
TEST_F(ProgramDirTest, FallbackWithoutXdgUsesHomeConfig) {
  ScopedEnv home("HOME", Dir().c_str());
  for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_CONFIG_HOME", xdgValue);
    ProgramDir p("/opt/tools/tarvik", {}, ReadOnly);
    EXPECT_EQ(p.GetIniFile(), Dir() + "/.config/tarvik/tarvik.ini");
  }
}

// This uses the default write check. A path under a regular file cannot be written and falls back,
// while a real folder keeps the ini beside the program and has no seed.
TEST_F(ProgramDirTest, ProgramFolderThatIsNotAFolderFallsBack) {
  // A regular file as a path component: not writable even for root.
  std::ofstream(dir_ / "file") << "x";
  ScopedEnv xdg("XDG_CONFIG_HOME", (Dir() + "/xdg").c_str());
  ProgramDir blocked(Dir() + "/file/tarvik", {});
  EXPECT_EQ(blocked.GetIniFile(), Dir() + "/xdg/tarvik/tarvik.ini");

  fs::create_directories(dir_ / "bin");
  ProgramDir normal(Dir() + "/bin/tarvik", {});
  EXPECT_EQ(normal.GetIniFile(), Dir() + "/bin/tarvik.ini");
  EXPECT_EQ(normal.GetIniSeedFile(), "");
}

// An explicit ini is kept as given, no seed is set and the XDG folder is never created.
TEST_F(ProgramDirTest, ExplicitIniFileIsKeptEvenWhenProgramFolderIsReadOnly) {
  ScopedEnv xdg("XDG_CONFIG_HOME", (Dir() + "/xdg").c_str());
  ProgramDir p("/opt/tools/tarvik", {"/IniFile=/cfg/mine.ini"}, ReadOnly);
  EXPECT_EQ(p.GetIniFile(), "/cfg/mine.ini");
  EXPECT_EQ(p.GetIniSeedFile(), "");
  EXPECT_FALSE(fs::exists(Dir() + "/xdg"));
}

// The default constructor finds the running program itself. The expected values come from
// /proc/self/exe.
TEST_F(ProgramDirTest, RunningProgramIsFoundWithoutArguments) {
  // The test executable is in the writable build folder.
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  ProgramDir p;
  EXPECT_EQ(p.GetPrgDir(), exe.substr(0, exe.rfind('/') + 1));
  EXPECT_EQ(p.GetIniFile(), exe + ".ini");
}

// DeleteIniFile returns true when it removed the file, and false once the file is gone.
TEST_F(ProgramDirTest, DeleteIniFile) {
  std::string ini = Dir() + "/del.ini";
  std::ofstream(ini) << "[x]\n";
  ProgramDir p("/opt/tarvik", {"/IniFile=" + ini}, Writable);
  EXPECT_TRUE(p.DeleteIniFile());
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_FALSE(p.DeleteIniFile());
}

// Only '/' separates. FilePath keeps the trailing slash and FileDir drops it, so a file in the
// root has an empty FileDir. LastPathComponent returns the whole path when it ends in a slash.
TEST(PathTexts, SplitAndJoin) {
  struct Case {
    std::string path, filePath, fileDir, fileName, last;
  };
  const Case cases[] = {
      {"/a/b/file.txt", "/a/b/", "/a/b", "file.txt", "file.txt"},
      {"/a/b/", "/a/b/", "/a/b", "", "/a/b/"},
      {"/file", "/", "", "file", "file"},
      {"name", "", "", "name", "name"},
      {"", "", "", "", ""},
      {"c:file", "", "", "c:file", "c:file"},  // ":" is no separator here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePathA(c.path), c.filePath) << c.path;
    EXPECT_EQ(ExtractFileDirA(c.path), c.fileDir) << c.path;
    EXPECT_EQ(ExtractFileDirShort(c.path), c.fileDir) << c.path;
    EXPECT_EQ(ExtractFileNameA(c.path), c.fileName) << c.path;
    EXPECT_EQ(LastPathComponent(c.path), c.last) << c.path;
  }
  // A slash is added only where one is missing, and none at all after an empty folder.
  EXPECT_EQ(AppendPathName("/a", "b"), "/a/b");
  EXPECT_EQ(AppendPathName("/a/", "b"), "/a/b");
  EXPECT_EQ(AppendPathName("", "b"), "b");
}

namespace {

// Five pixels per character cell, so widths below 30 (the least allowed)
// keep six cells.
int CellWidth(const std::string& s) { return 5 * static_cast<int>(Utf8CellCount(s)); }

}  // namespace

// As the width narrows, leading folders give way to '...', then the root slash goes, then the
// '...', and finally the file name is cut and ended with three dots. At 25 cells the 26-cell path
// no longer fits, so /alpha is replaced, giving 24 cells: 4 for "/...", 5 for "/beta", 6 for
// "/gamma" and 9 for "/file.txt".
TEST(MinimizePath, EverNarrowerWidths) {
  const std::string path = "/alpha/beta/gamma/file.txt";  // 26 cells
  struct Case {
    int cells;
    const char* result;
  };
  const Case cases[] = {
      {40, "/alpha/beta/gamma/file.txt"},
      {26, "/alpha/beta/gamma/file.txt"},
      {25, "/.../beta/gamma/file.txt"},
      {24, "/.../beta/gamma/file.txt"},
      {23, "/.../gamma/file.txt"},
      {19, "/.../gamma/file.txt"},
      {18, "/.../file.txt"},
      {13, "/.../file.txt"},
      {12, ".../file.txt"},
      {11, "file.txt"},
      {8, "file.txt"},
      {7, "file..."},
      {6, "fil..."},
      {2, "fil..."},  // below 30 pixels counts as 30
      {0, "fil..."},
      {-5, "fil..."},
  };
  // Widths are passed in pixels, five per cell, matching CellWidth.
  for (const Case& c : cases)
    EXPECT_EQ(MinimizePath(CellWidth, path, 5 * c.cells), c.result) << c.cells;
  EXPECT_EQ(MinimizePath(CellWidth, "", 10), "");
}

// Relative paths get a leading '...' without a slash, and each multi-byte character counts as one
// cell.
TEST(MinimizePath, RelativeRootAndUtf8Paths) {
  struct Case {
    std::string path;
    int cells;
    std::string result;
  };
  const Case cases[] = {
      {"/file.txt", 8, "file.txt"},  // a file in the root folder (looped forever before)
      {"/file.txt", 6, "fil..."},
      {"/verylongname", 12, "verylongname"},
      {"/", 6, "/"},
      {"one/two/file.txt", 13, ".../file.txt"},
      {"onelong/two/file.txt", 16, ".../two/file.txt"},
      {"one/two/file.txt", 15, ".../file.txt"},
      {"noslash.txt", 10, "noslash..."},
      {"noslash.txt", 11, "noslash.txt"},
      {"/äöü/ÄÖÜ/ééééééé.txt", 12, "ééééééé.txt"},
      {"/äöü/ÄÖÜ/ééééééé.txt", 9, "éééééé..."},
      {"/a//b/f", 7, "/a//b/f"},
      {"/a//b/f", 6, "/.../f"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MinimizePath(CellWidth, c.path, 5 * c.cells), c.result) << c.path << " " << c.cells;
}

// For every path and every width from 0 to 20, the result is never empty and fits the allowed
// width of at least six cells, unless it is three cells or fewer. The paths include ones made only
// of slashes and dots, and bytes that are not valid UTF-8.
TEST(MinimizePath, EndsAndFitsForEveryWidth) {
  const std::string paths[] = {"/",     "//",      "/a/",        "a/",      "/.../x",
                               "/.../", ".../",    "/.../.../y", "////f",   "/a/b/c/d/e/f/g/h",
                               "x",     "/\xff/z", "\xe2\x82/q", "/a b/c d"};
  for (const std::string& path : paths) {
    for (int cells = 0; cells <= 20; ++cells) {
      std::string r = MinimizePath(CellWidth, path, 5 * cells);
      int allowed = 5 * std::max(cells, 6);
      EXPECT_TRUE(CellWidth(r) <= allowed || Utf8CellCount(r) <= 3) << path << " -> " << r;
      EXPECT_FALSE(r.empty()) << path;
    }
  }
}

// A value is cut at its first tab. The version is looked up only under the exact key FileVersion,
// and of two such keys the first is used. Without the key the text is Unknown!.
TEST(VersionInfoTest, FromTable) {
  static const VersionEntry table[] = {
      {"CompanyName", "Tarvik"}, {"FileVersion", "2.5.1\tbuild 7"}, {"FileVersion", "9.9"}};
  VersionInfo info;
  ReadVersionInfo(table, info);
  ASSERT_EQ(info.Count, 3);
  EXPECT_EQ(info.Keys[1], "FileVersion");
  EXPECT_EQ(info.Values[1], "2.5.1");  // cut at the TAB
  EXPECT_EQ(GetFileVersionString(info), "2.5.1");

  static const VersionEntry noVersion[] = {{"fileversion", "1.0"}};
  ReadVersionInfo(noVersion, info);
  EXPECT_EQ(info.Count, 1);
  EXPECT_EQ(GetFileVersionString(info), "Unknown!");
  ReadVersionInfo(std::span<const VersionEntry>(), info);
  EXPECT_EQ(info.Count, 0);
  EXPECT_EQ(GetFileVersionString(info), "Unknown!");
}

// Of 25 rows only the first 19 pairs are kept, and the slot after them stays empty.
TEST(VersionInfoTest, AtMostNineteenPairs) {
  std::vector<std::string> keys;
  for (int i = 0; i < 25; ++i) keys.push_back("K" + std::to_string(i));
  std::vector<std::array<const char*, 2>> rows;
  for (const std::string& k : keys) rows.push_back({k.c_str(), "v"});
  VersionInfo info;
  ReadVersionInfo(std::span<const VersionEntry>(reinterpret_cast<const VersionEntry*>(rows.data()),
                                                rows.size()),
                  info);
  EXPECT_EQ(info.Count, 19);
  EXPECT_EQ(info.Keys[18], "K18");
  EXPECT_TRUE(info.Keys[19].empty());
}

// Without a table, ReadVersionInfo reads the program's own table.
TEST(VersionInfoTest, ProgramTableHoldsVersionCopyrightAndDate) {
  VersionInfo info;
  ReadVersionInfo(info);
  std::vector<std::string> keys(info.Keys.begin(), info.Keys.begin() + info.Count);
  for (const char* key : {"FileVersion", "LegalCopyright", "ReleaseDate"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  std::string v = GetFileVersionString();
  EXPECT_NE(v, "Unknown!");
  EXPECT_FALSE(v.empty());
  EXPECT_NE(v.find('.'), std::string::npos);
}
