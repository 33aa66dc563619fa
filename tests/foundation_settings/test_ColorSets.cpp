/*
 * Checks the colour sets held in ProgramSettings: the five built-in tables, the INI key names of
 * the colours, system colour references, and how user sets in slots 5 to 9 are read from and
 * written to the settings file. Each user set lives in a [ColorSet:<name>] section, and
 * [ColorSets] lists the slot names as COSetName<n> and the active slot as COSetIdx. The fixture
 * gives each test a fresh temporary folder and default Settings, and clears the system colour
 * resolver afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/settings/ColorSets.h"
#include "foundation/settings/Settings.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

class ColorSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so tmpl then names the folder it created.
    std::string tmpl = (fs::temp_directory_path() / "tarvik-colors-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "tarvik.ini").string();
    // Settings is the object LoadSettings fills and SaveSettings writes, so each test starts from
    // the defaults.
    Settings = ProgramSettings();
  }
  void TearDown() override {
    SetSysColorResolver(nullptr);
    fs::remove_all(dir_);
  }
  void LoadText(const std::string& text) {
    // Binary mode keeps the \n line ends byte for byte.
    std::ofstream(path_, std::ios::binary) << text;
    LoadSettings(path_);
  }
  std::string FileText() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Saves the current Settings, expecting success, and reads the file back for key lookups.
  IniFile Saved() {
    EXPECT_TRUE(SaveSettings(path_));
    IniFile ini;
    EXPECT_TRUE(ini.LoadFromFile(path_));
    return ini;
  }
  // Section header lines of the saved file, in file order.
  std::vector<std::string> Sections() const {
    std::vector<std::string> out;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] == '[') out.push_back(line);
    return out;
  }

  fs::path dir_;
  std::string path_;
};

// Stub resolver: the window colour (index 5) becomes 0x123456, any other index 0xABCDEF.
std::uint32_t Gray123(int index) { return index == 5 ? 0x00123456u : 0x00ABCDEFu; }

}  // namespace

// Slots 0 to 4 hold the built-in sets under these names.
TEST(ColorSetTables, BuiltInSetsAsTabled) {
  const char* names[] = {"Dull Silver", "Desert Sand", "Sky Blue", "Mars Storm", "Dark Night"};
  ProgramSettings s;
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(s.ColorSetNames[n], names[n]);
    EXPECT_EQ(s.ColorSets[n], BuiltInColorSet(n));
  }
  // Corners and the cells that differ from their neighbours.
  struct Cell {
    int set, index;
    std::uint32_t color;
  } cells[] = {
      {0, 0, 0x00FF0000},  {2, 0, 0x00CC0000},  {4, 0, 0x009D0000},  {1, 1, 0x00009700},
      {0, 7, 0xFF00000E},  {4, 7, 0x00000000},  {0, 10, 0xFF00000F}, {1, 10, 0x00B7D6DD},
      {1, 14, 0x00B7D7DD}, {3, 15, 0x008080FF}, {0, 16, 0xFF000010}, {3, 16, 0x0000005B},
      {1, 17, 0xFF000018}, {0, 17, 0x00E2E2E2}, {3, 26, 0x00E1F2F7}, {2, 28, 0x00FFC295},
      {4, 29, 0x00000080}, {4, 9, 0x00FFFFFF},  {3, 12, 0x00D5D5EA}, {2, 27, 0x00F3E9DE},
  };
  // Values such as 0xFF00000E are system colour references, not plain RGB.
  for (const Cell& c : cells)
    EXPECT_EQ(BuiltInColorSet(c.set)[c.index], c.color) << c.set << "/" << c.index;
  EXPECT_EQ(BuiltInColorSet(2).TextBgCol, 0x00FFFFFFu);
  EXPECT_EQ(BuiltInColorSet(3).SelLnBgCol, 0x00404080u);
}

// Index 9 is read as HeadlnCol but written as HeadLnCol.
TEST(ColorSetTables, KeysAndTheirTwoSpellings) {
  EXPECT_STREQ(ColorKeyRead(0), "TextColL");
  EXPECT_STREQ(ColorKeyRead(29), "OrphanedCol");
  EXPECT_STREQ(ColorKeyRead(9), "HeadlnCol");
  EXPECT_STREQ(ColorKeyWritten(9), "HeadLnCol");
  EXPECT_STREQ(ColorKeyWritten(10), "HeadLnBgCol");
  // For every index, the read and written keys must be equal under IniNamesEqual.
  for (int i = 0; i < ColorSet::kCount; ++i)
    EXPECT_TRUE(IniNamesEqual(ColorKeyRead(i), ColorKeyWritten(i))) << i;
  // Index and named access are the same colour.
  ColorSet set;
  // Indexed and named access reach the same cell.
  set[26] = 0x0000ABCD;
  EXPECT_EQ(set.SelMateBgCol, 0x0000ABCDu);
}

TEST(ColorSetTables, SystemColorsResolveThroughTheInstalledResolver) {
  // A high byte of 0xFF marks a system colour reference; a plain colour has 0 there.
  EXPECT_TRUE(IsSystemColor(0xFF00000F));
  EXPECT_FALSE(IsSystemColor(0x00FFFFFF));
  // Without a resolver the built-in table gives white for the window and 0xD77800 for the
  // highlight.
  EXPECT_EQ(SysColorRGB(5), 0x00FFFFFFu);   // window
  EXPECT_EQ(SysColorRGB(13), 0x00D77800u);  // highlight
  SetSysColorResolver(&Gray123);
  EXPECT_EQ(SysColorRGB(5), 0x00123456u);
  SetSysColorResolver(nullptr);
  EXPECT_EQ(SysColorRGB(5), 0x00FFFFFFu);
}

// With no file, the user slots are free ("-"), Sky Blue in slot 2 is active, and the save writes
// no [ColorSet:] section.
TEST_F(ColorSetsTest, NoFileGivesFreeUserSlotsAndSkyBlue) {
  LoadSettings(path_);
  for (int n = 5; n < 10; ++n) EXPECT_EQ(Settings.ColorSetNames[n], "-") << n;
  EXPECT_EQ(Settings.ActiveColorSet, 2);
  EXPECT_EQ(Settings.ColorSetNames[Settings.ActiveColorSet], "Sky Blue");
  IniFile ini = Saved();
  for (int n = 5; n < 10; ++n)
    EXPECT_EQ(ini.ReadString("ColorSets", "COSetName" + std::to_string(n), "?"), "-");
  EXPECT_EQ(ini.ReadInteger("ColorSets", "COSetIdx", -1), 2);
  for (const std::string& s : Sections()) EXPECT_EQ(s.find("[ColorSet:"), std::string::npos);
}

TEST_F(ColorSetsTest, EmptyNameIsAFreeSlotAndItsSectionIsNotRead) {
  // An empty COSetName reads as a free slot, so the section with the empty name is ignored and
  // COSetIdx=6 falls back to 2.
  LoadText("[ColorSets]\nCOSetName6=\nCOSetIdx=6\n[ColorSet:]\nTextColL=77\n");
  EXPECT_EQ(Settings.ColorSetNames[6], "-");
  EXPECT_EQ(Settings.ColorSets[6], ColorSet{});
  EXPECT_EQ(Settings.ActiveColorSet, 2);  // a free slot cannot be the active set
}

TEST_F(ColorSetsTest, MissingKeysOfAUserSetTakeTheDefaults) {
  // The stub is installed before loading, because defaults are resolved while the file is read.
  SetSysColorResolver(&Gray123);
  LoadText("[ColorSets]\nCOSetName5=Mine\nCOSetIdx=5\n[ColorSet:Mine]\nTextColL=255\n");
  EXPECT_EQ(Settings.ActiveColorSet, 5);
  const ColorSet& set = Settings.ColorSets[5];
  // Keys missing from the section take the defaults: some become plain colours through the
  // resolver, others stay system colour references.
  EXPECT_EQ(set.TextColL, 255u);
  EXPECT_EQ(set.TextColR, 0x00008000u);
  EXPECT_EQ(set.TextBgCol, 0x00123456u);    // the window colour, as a plain colour
  EXPECT_EQ(set.LNumBgCol, 0x00ABCDEFu);    // scroll bar (0)
  EXPECT_EQ(set.SelTxtBgCol, 0x00ABCDEFu);  // highlight (13)
  EXPECT_EQ(set.DiffBgCol, 0x00C0C0C0u);
  EXPECT_EQ(set.TBEndCol, 0xFF000010u);  // stays a system colour reference
  EXPECT_EQ(set.TNBarSlCol, 0xFF000002u);
  EXPECT_EQ(set.ModFldBgCol, 0x00E6E6FFu);
  SetSysColorResolver(nullptr);
  IniFile ini = Saved();
  EXPECT_EQ(ini.ReadInteger("ColorSet:Mine", "TextBgCol", 0), 0x00123456);
  // A system colour reference is written as a signed 32-bit number: 0xFF000010 is -16777200.
  EXPECT_EQ(ini.ReadInteger("ColorSet:Mine", "TBEndCol", 0), -16777200);
}

TEST_F(ColorSetsTest, SystemColorIsWrittenNegativeAndReadBack) {
  Settings.ColorSetNames[7] = "Night Owl";
  Settings.ColorSets[7] = BuiltInColorSet(0);
  Settings.ColorSets[7].DiffCol = 0xFF00000F;
  Settings.ActiveColorSet = 7;
  IniFile ini = Saved();
  // 0xFF00000F is written as -16777201.
  EXPECT_EQ(ini.ReadString("ColorSet:Night Owl", "DiffCol", ""), "-16777201");
  EXPECT_EQ(ini.ReadString("ColorSets", "COSetName7", ""), "Night Owl");
  const ColorSet written = Settings.ColorSets[7];
  Settings = ProgramSettings();
  LoadSettings(path_);
  EXPECT_EQ(Settings.ColorSets[7], written);
  EXPECT_EQ(Settings.ActiveColorSet, 7);
  // An unsigned text written by hand names the same colour.
  LoadText("[ColorSets]\nCOSetName9=X\n[ColorSet:X]\nDiffCol=4278190095\n");
  EXPECT_EQ(Settings.ColorSets[9].DiffCol, 0xFF00000Fu);
}

TEST_F(ColorSetsTest, HeadlineKeysAreOneLineInEitherSpelling) {
  // Reading accepts both spellings in any case; the save keeps the two lines where they were, in
  // the written spelling, ahead of the TextColL it adds.
  LoadText("[ColorSets]\nCOSetName8=Old\n[ColorSet:Old]\nHeadlnCol=255\nHEADLNBGCOL=128\n");
  EXPECT_EQ(Settings.ColorSets[8].HeadlnCol, 255u);
  EXPECT_EQ(Settings.ColorSets[8].HeadlnBgCol, 128u);
  Saved();
  const std::string text = FileText();
  EXPECT_NE(text.find("[ColorSet:Old]\nHeadLnCol=255\nHeadLnBgCol=128\nTextColL="),
            std::string::npos);
  EXPECT_EQ(text.find("Headln"), std::string::npos);
}

TEST_F(ColorSetsTest, SectionOrderWithUserSets) {
  // Names are set out of order, yet the sections follow slot order between [ColorSets] and
  // [LogView].
  Settings.ColorSetNames[6] = "B";
  Settings.ColorSetNames[5] = "A";
  Saved();
  EXPECT_EQ(Sections(),
            (std::vector<std::string>{"[ Velloran ]", "[Printer]", "[ColorSets]", "[ColorSet:A]",
                                      "[ColorSet:B]", "[LogView]", "[Debug]"}));
}

TEST_F(ColorSetsTest, DeletedSetLeavesTheFileAtOnceAndRenamedSetKeepsTheOld) {
  Settings.ColorSetNames[5] = "Mine";
  Settings.ColorSetNames[6] = "Other";
  ASSERT_TRUE(SaveSettings(path_));
  // The editor deletes "Mine": its section goes at once, before any exit.
  ASSERT_TRUE(DeleteIniSection(path_, "ColorSet:Mine"));
  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(path_));
  EXPECT_FALSE(ini.HasSection("ColorSet:Mine"));
  EXPECT_TRUE(ini.HasSection("ColorSet:Other"));
  EXPECT_EQ(ini.ReadString("ColorSets", "COSetName5", ""), "Mine");  // rewritten at exit
  // The freed slot reaches the file only with the next save.
  Settings.ColorSetNames[5] = "-";
  // A set renamed in memory is written under its new name; the old section stays.
  Settings.ColorSetNames[6] = "Renamed";
  ini = Saved();
  EXPECT_EQ(ini.ReadString("ColorSets", "COSetName5", ""), "-");
  EXPECT_TRUE(ini.HasSection("ColorSet:Other"));
  EXPECT_TRUE(ini.HasSection("ColorSet:Renamed"));
  EXPECT_FALSE(ini.HasSection("ColorSet:Mine"));
}

TEST_F(ColorSetsTest, BuiltInSetsAreNeverReadFromTheFile) {
  // A built-in name in a user slot still loads the user section into that slot, while slot 0 keeps
  // its table.
  LoadText("[ColorSets]\nCOSetName5=Dull Silver\n[ColorSet:Dull Silver]\nTextColL=1\n");
  EXPECT_EQ(Settings.ColorSets[0], BuiltInColorSet(0));
  EXPECT_EQ(Settings.ColorSets[5].TextColL, 1u);
}

TEST_F(ColorSetsTest, ActiveSetIndexOutOfRangeFallsBack) {
  // -1, 10 and 99999 are out of range and give Sky Blue (2); "abc" reads as 0, which is in range.
  for (const char* idx : {"-1", "10", "99999", "abc"}) {
    LoadText(std::string("[ColorSets]\nCOSetIdx=") + idx + "\n");
    EXPECT_EQ(Settings.ActiveColorSet, std::string(idx) == "abc" ? 0 : 2) << idx;
  }
  LoadText("[ColorSets]\nCOSetIdx=4\n");
  EXPECT_EQ(Settings.ActiveColorSet, 4);
}
