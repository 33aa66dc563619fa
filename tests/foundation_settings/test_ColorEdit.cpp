// The colour-set editor's buttons, saving into the user slots, deleting a set
// from the settings file at once, and the pulse of the scanning dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/settings/ColorEdit.h"
#include "foundation/settings/Settings.h"

namespace fs = std::filesystem;

namespace {

// Colours are packed with red in the low byte, green in the next and blue in the third.
std::uint8_t Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
std::uint8_t Blue(std::uint32_t c) { return (c >> 16) & 0xFF; }
std::uint8_t Red(std::uint32_t c) { return c & 0xFF; }

// Fills a set with v, v+1, v+2 and so on, so every cell differs and a mixed-up index breaks
// equality.
ColorSet Colors(std::uint32_t v) {
  ColorSet set;
  for (int i = 0; i < ColorSet::kCount; ++i) set[i] = v + static_cast<std::uint32_t>(i);
  return set;
}

}  // namespace

// Built-in names match in any case; any other name, even "-", counts as not built-in.
TEST(ColorEdit, BuiltInNamesIgnoreCase) {
  EXPECT_FALSE(IsNotBuiltInName("Sky Blue"));
  EXPECT_FALSE(IsNotBuiltInName("sKY bLUE"));
  EXPECT_TRUE(IsNotBuiltInName("Sky Blue 2"));
  EXPECT_TRUE(IsNotBuiltInName("-"));
}

TEST(ColorEdit, EditingABuiltInSetNeedsANewName) {
  ProgramSettings s;
  ColorEditModel m;
  m.Load(s);
  // Load starts at the active set, which by default is Sky Blue in slot 2.
  EXPECT_EQ(m.EditIdx, 2);
  ColorButtons b = m.Buttons("Sky Blue");
  EXPECT_TRUE(b.Ok);
  EXPECT_TRUE(b.Apply);
  EXPECT_FALSE(b.Save);
  EXPECT_FALSE(b.Delete);
  // Once colours have changed, a built-in name cannot be kept: OK and Save need another name.
  m.Dirty = true;
  b = m.Buttons("Sky Blue");
  EXPECT_FALSE(b.Ok);
  EXPECT_FALSE(b.Save);
  b = m.Buttons("Mine");
  EXPECT_TRUE(b.Ok);
  EXPECT_TRUE(b.Save);
  EXPECT_FALSE(b.Delete);  // slot 2 holds no set of that name
  // An empty name and "-", the mark of a free slot, are never accepted.
  EXPECT_FALSE(m.Buttons("").Ok);
  EXPECT_FALSE(m.Buttons("-").Ok);
  m.AllowApply = false;
  EXPECT_FALSE(m.Buttons("Mine").Apply);
}

TEST(ColorEdit, SaveGoesToFirstFreeSlotThenAsksBeforeReplacing) {
  ProgramSettings s;
  ColorEditModel m;
  m.Load(s);
  m.Dirty = true;
  // Slots 0 to 4 hold the built-in sets, so the first free user slot is 5.
  ASSERT_EQ(m.ChooseSaveSlot("Mine"), 5);
  // An empty question means no confirmation is needed.
  EXPECT_EQ(m.ReplaceQuestion("Mine"), "");
  ASSERT_TRUE(m.Save(s, "Mine", Colors(0x100)));
  EXPECT_EQ(s.ColorSetNames[5], "Mine");
  EXPECT_EQ(s.ColorSets[5], Colors(0x100));
  EXPECT_FALSE(m.Dirty);
  // The slot now holds the name, so Delete is offered.
  EXPECT_TRUE(m.Buttons("Mine").Delete);
  // Saving under the same name again keeps the slot.
  m.EditIdx = 0;
  EXPECT_EQ(m.ChooseSaveSlot("Mine"), 5);

  // Fill user slots 6 to 9 too, so no slot is free.
  for (int i = 6; i <= 9; ++i) m.Items[i] = s.ColorSetNames[i] = "Set" + std::to_string(i);
  m.EditIdx = 7;
  EXPECT_EQ(m.ChooseSaveSlot("New"), 7);  // all taken: the edited slot stays
  // The question separates its lines with \r.
  EXPECT_EQ(m.ReplaceQuestion("New"),
            "All color set storages are already in use!\r\rDo you want to replace old color set "
            "named: \"Set7\"\rwith the new color set named: \"New\"?");
  // A built-in name stores nothing.
  EXPECT_FALSE(m.Save(s, "dark night", Colors(1)));
  // Slot 7 keeps its old name.
  EXPECT_EQ(s.ColorSetNames[7], "Set7");
}

TEST(ColorEdit, DeleteRemovesTheSectionFromTheFileAtOnce) {
  const fs::path ini =
      fs::temp_directory_path() / ("tarvik_colors_" + std::to_string(::getpid()) + ".ini");
  // The file holds the set's own section and an unrelated one that must stay.
  std::ofstream(ini) << "[ColorSets]\nCOSetName5=Mine\nCOSetIdx=5\n"
                        "[ColorSet:Mine]\nTextColL=255\n[Other]\nKey=1\n";
  ProgramSettings s;
  s.ColorSetNames[5] = "Mine";
  s.ActiveColorSet = 5;
  ColorEditModel m;
  m.Load(s);
  ASSERT_EQ(m.EditIdx, 5);
  // Delete receives the section remover as a callback, so the file loses the section while the
  // settings are still in memory.
  ASSERT_TRUE(m.Delete(
      s, [&](const std::string& section) { return DeleteIniSection(ini.string(), section); }));
  std::stringstream text;
  text << std::ifstream(ini).rdbuf();
  EXPECT_EQ(text.str().find("ColorSet:Mine"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("TextColL"), std::string::npos);
  EXPECT_NE(text.str().find("[Other]"), std::string::npos);
  // The slot is freed both in the settings and in the editor's list, and editing moves to slot 0.
  EXPECT_EQ(s.ColorSetNames[5], "-");
  EXPECT_EQ(m.Items[5], "-");
  EXPECT_EQ(m.EditIdx, 0);
  EXPECT_EQ(s.ActiveColorSet, 0);  // the active set no longer exists
  fs::remove(ini);
}

TEST(ColorEdit, PulseDarkensNineTicksThenAlternatesEveryEight) {
  ColorPulse p;
  const std::uint32_t start = 0x00C8C8C8;
  // Starting from grey 200, with steps 0, 6 and 6 only green and blue move, by 6 per tick.
  p.InitFlash(start, 0, 6, 6, 8);
  std::uint32_t c = p.SetFlashing(true);  // one tick at once
  // Nine darkening ticks in all, counting the one at start: 200 - 54 = 146.
  for (int i = 0; i < 8; ++i) c = p.Tick();
  EXPECT_EQ(Red(c), 200);
  EXPECT_EQ(Green(c), 200 - 9 * 6);
  EXPECT_EQ(Blue(c), 200 - 9 * 6);
  c = p.Tick();  // the direction has flipped
  EXPECT_EQ(Green(c), 200 - 8 * 6);
  for (int i = 0; i < 7; ++i) c = p.Tick();
  // Eight lightening ticks: 146 + 48 = 194.
  EXPECT_EQ(Green(c), 200 - 9 * 6 + 8 * 6);
  c = p.Tick();  // darkening again
  EXPECT_EQ(Green(c), 200 - 9 * 6 + 7 * 6);
  // Stopping returns the starting colour and clears Running.
  EXPECT_EQ(p.SetFlashing(false), start);
  EXPECT_FALSE(p.Running);
}
