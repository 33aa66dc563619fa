/*
 * Checks LightenColor and DarkenColor, which add or subtract an amount on each channel and clamp
 * each channel to 0..255, and their variants that take one amount per channel. A system colour
 * reference is first turned into RGB, either by the installed resolver or by a built-in table. The
 * fixture clears the resolver after each test so no stub carries into the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "foundation/settings/ColorMath.h"
#include "foundation/settings/ColorSets.h"

namespace {

// Stub resolver: index 15 gives 0x102030, any other index white.
std::uint32_t TestSysColor(int index) { return index == 15 ? 0x00102030u : 0x00FFFFFFu; }

class ColorMathTest : public ::testing::Test {
 protected:
  void TearDown() override { SetSysColorResolver(nullptr); }
};

}  // namespace

TEST_F(ColorMathTest, PlainColours) {
  struct Case {
    std::uint32_t color;
    int amount;
    std::uint32_t lighter, darker;
  };
  const Case cases[] = {
      {0x00F0F0F0, 32, 0x00FFFFFF, 0x00D0D0D0},      {0x00101010, 32, 0x00303030, 0x00000000},
      {0x00FF0080, 16, 0x00FF1090, 0x00EF0070},  // channels clamp on their own
      {0x00123456, 0, 0x00123456, 0x00123456},       {0x00123456, -16, 0x00022446, 0x00224466},
      {0x00808080, INT_MAX, 0x00FFFFFF, 0x00000000}, {0x00808080, INT_MIN, 0x00000000, 0x00FFFFFF},
      {0x7F808080, 1, 0x00818181, 0x007F7F7F},  // stray high bits are dropped
  };
  // A negative amount reverses the direction: lightening 0x12 by -16 gives 0x02.
  for (const Case& c : cases) {
    EXPECT_EQ(LightenColor(c.color, c.amount), c.lighter) << std::hex << c.color;
    EXPECT_EQ(DarkenColor(c.color, c.amount), c.darker) << std::hex << c.color;
  }
  // Amounts come in red, green, blue order: red 0x08+0x20=0x28, green 0x10+6=0x16, blue
  // 0xF0+6=0xF6.
  EXPECT_EQ(LightenColorRGB(0x00F01008, 0x20, 6, 6), 0x00F61628u);  // red is the low byte
  // Green 0x10-6=0x0A and blue 0xF0-16=0xE0, while red keeps 0x08.
  EXPECT_EQ(DarkenColorRGB(0x00F01008, 0, 6, 16), 0x00E00A08);
}

TEST_F(ColorMathTest, SystemColourIsResolvedFirst) {
  SetSysColorResolver(TestSysColor);
  // 0xFF00000F refers to system colour 15, which the stub maps to 0x102030; lightening then works
  // on that value.
  EXPECT_EQ(ResolveColor(0xFF00000F), 0x00102030u);
  EXPECT_EQ(LightenColor(0xFF00000F, 0x10), 0x00203040u);
  EXPECT_EQ(DarkenColorRGB(0xFF00000F, 0x10, 0x10, 0x10), 0x00001020u);
  // The stub maps index 5 to white, so darkening by 1 gives 0xFEFEFE.
  EXPECT_EQ(DarkenColor(0xFF000005, 1), 0x00FEFEFEu);
  EXPECT_EQ(ResolveColor(0x00ABCDEF), 0x00ABCDEFu);
}

TEST_F(ColorMathTest, SystemColourWithoutResolverUsesBuiltInTable) {
  SetSysColorResolver(nullptr);
  std::uint32_t window = SysColorRGB(5);
  EXPECT_EQ(ResolveColor(0xFF000005), window);
  // The result no longer carries the system-colour high byte.
  EXPECT_EQ(DarkenColor(0xFF000005, 0) >> 24, 0u);
  EXPECT_EQ(DarkenColor(0xFF000005, 0), window);
}
