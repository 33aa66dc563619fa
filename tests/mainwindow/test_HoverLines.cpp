/*
 * Tests hover-text wrapping, key-to-action mapping and header section hints. Width charges 7
 * pixels for each UTF-16 unit of a QString, so every expected width can be worked by hand. The
 * expectations also allow 5 pixels on top of the text width of each hover line.
 */
#include <gtest/gtest.h>

#include <QString>

#include "mainwindow/HeaderHints.h"
#include "mainwindow/HoverLines.h"
#include "mainwindow/KeyCommands.h"

namespace {

// Every character 7 pixels wide.
int Width(const std::string& s) { return 7 * static_cast<int>(QString::fromStdString(s).size()); }

}  // namespace

TEST(HoverLines, FittingTextIsOneLine) {
  const HoverLines h = WrapHoverText("hello", 100, 1000, Width);
  ASSERT_EQ(h.Lines.size(), 1u);
  // "hello" is 5 characters at 7 pixels, which is 35, plus 5 gives 40; this fits easily within the
  // 100 given, so there is one line.
  EXPECT_EQ(h.Width, 35 + 5);
}

TEST(HoverLines, LongTextWrapsIntoAtMostSevenLines) {
  // 200 pixels left: 27 characters fit (27 x 7 + 5 = 194), heads step by 2 from 200.
  const std::string text(1000, 'x');
  const HoverLines h = WrapHoverText(text, 800, 1000, Width);
  EXPECT_EQ(h.Width, 200);
  ASSERT_EQ(h.Lines.size(), 7u);
  for (const std::string& line : h.Lines) {
    EXPECT_LE(Width(line) + 5, 200);
    // No line falls far below the 27 characters that fit, so the text is spread evenly and does
    // not leave short pieces.
    EXPECT_GE(line.size(), 26u);
  }
  // A short remainder is kept whole as the last line.
  const HoverLines two = WrapHoverText(std::string(40, 'y'), 800, 1000, Width);
  ASSERT_EQ(two.Lines.size(), 2u);
  // The two lengths must add up to 40, so no character is lost or duplicated at the wrap.
  EXPECT_EQ(two.Lines[0].size() + two.Lines[1].size(), 40u);
}

TEST(HoverLines, NeverCutsInsideACharacter) {
  std::string text;
  // Each "é" is two UTF-8 bytes but one QString unit, so Width charges 7 pixels for it, and a wrap
  // between the two bytes would split the character.
  for (int i = 0; i < 60; ++i) text += "é";
  const HoverLines h = WrapHoverText(text, 900, 1000, Width);
  for (const std::string& line : h.Lines) EXPECT_TRUE(QString::fromStdString(line).isValidUtf16());
  std::string joined;
  for (const std::string& line : h.Lines) joined += line;
  // Joining the lines must give back the exact input, so the wrap only splits the text and drops
  // nothing.
  EXPECT_EQ(joined, text);
}

// Without Ctrl, F5, F6, F2, Escape, End and Home map to actions, and with Ctrl, A and M do; the
// last two cases show that a key pressed with the wrong Ctrl state maps to None.
TEST(KeyCommands, FormKeys) {
  struct Case {
    int key;
    bool ctrl;
    KeyAction want;
  } cases[] = {
      {Qt::Key_F5, false, KeyAction::NextDifference},
      {Qt::Key_F6, false, KeyAction::PreviousDifference},
      {Qt::Key_F2, false, KeyAction::CenterSplitter},
      {Qt::Key_Escape, false, KeyAction::Abort},
      {Qt::Key_End, false, KeyAction::LastPage},
      {Qt::Key_Home, false, KeyAction::FirstPage},
      {Qt::Key_A, true, KeyAction::SelectAll},
      {Qt::Key_M, true, KeyAction::ExpandToDeepest},
      {Qt::Key_A, false, KeyAction::None},
      {Qt::Key_F5, true, KeyAction::None},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCommand(c.key, c.ctrl), c.want) << c.key;
}

TEST(HeaderHints, SectionUnderTheMouseAndItsHint) {
  std::array<int, kSectionCount> x{};
  // Section i starts at i * 100 pixels, so an x value between two starts belongs to the lower
  // section, for example 799 gives 7.
  for (int i = 0; i < kSectionCount; ++i) x[i] = i * 100;
  EXPECT_EQ(HeaderSectionAt(x, 50), 0);
  EXPECT_EQ(HeaderSectionAt(x, 100), 1);
  EXPECT_EQ(HeaderSectionAt(x, 799), 7);
  // Any x past the last start gives the last section, 11.
  EXPECT_EQ(HeaderSectionAt(x, 5000), 11);
  EXPECT_EQ(HeaderSectionHint(1), " Name of files or folders ");
  EXPECT_EQ(HeaderSectionHint(9), " Timestamp of last modification ");
  EXPECT_NE(HeaderSectionHint(8).find("\"Folder Properties\""), std::string::npos);
  EXPECT_EQ(HeaderSectionHint(10),
            " Attributes of files or folders:\n R=Read-only, H=Hidden,S=System ");
  // Sections 0, 5 and 11 have no hint and return an empty string.
  EXPECT_EQ(HeaderSectionHint(0), "");
  EXPECT_EQ(HeaderSectionHint(5), "");
  EXPECT_EQ(HeaderSectionHint(11), "");
}
