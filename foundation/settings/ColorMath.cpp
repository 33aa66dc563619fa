/*
 * Adds per-channel amounts to a colour, after turning a system colour reference into its real RGB,
 * and clamps each channel to 0..255.
 */
#include "foundation/settings/ColorMath.h"

#include <algorithm>

#include "foundation/settings/ColorSets.h"

namespace {

// Wide arithmetic, so no amount can overflow before the clamp.
std::uint32_t Channel(std::uint32_t color, int shift, long long delta) {
  long long value = static_cast<long long>((color >> shift) & 0xFF) + delta;
  // Example: channel 0xF0 plus 32 is 272, stored as 0xFF; minus 300 gives 0.
  return static_cast<std::uint32_t>(std::clamp(value, 0LL, 255LL)) << shift;
}

std::uint32_t AddRGB(std::uint32_t color, long long r, long long g, long long b) {
  color = ResolveColor(color);
  return Channel(color, 0, r) | Channel(color, 8, g) | Channel(color, 16, b);
}

}  // namespace

std::uint32_t ResolveColor(std::uint32_t color) {
  // The low byte of a reference is the system colour index.
  if (IsSystemColor(color)) return SysColorRGB(static_cast<int>(color & 0xFF));
  return color & 0x00FFFFFFu;
}

std::uint32_t LightenColor(std::uint32_t color, int amount) {
  return AddRGB(color, amount, amount, amount);
}

std::uint32_t DarkenColor(std::uint32_t color, int amount) {
  // Negating in long long keeps INT_MIN from overflowing.
  long long a = amount;
  return AddRGB(color, -a, -a, -a);
}

std::uint32_t LightenColorRGB(std::uint32_t color, int r, int g, int b) {
  return AddRGB(color, r, g, b);
}

std::uint32_t DarkenColorRGB(std::uint32_t color, int r, int g, int b) {
  return AddRGB(color, -static_cast<long long>(r), -static_cast<long long>(g),
                -static_cast<long long>(b));
}
