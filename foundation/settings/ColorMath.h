// Colour arithmetic for the painters. A colour is 0x00BBGGRR or a system
// colour reference 0xFF0000nn; a system colour is first turned into the real
// colour it stands for (through the resolver of foundation/settings/ColorSets.h), so
// lightening a system colour lightens what the user sees.
#pragma once

#include <cstdint>

// The plain colour 0x00BBGGRR that a colour stands for.
std::uint32_t ResolveColor(std::uint32_t color);

// Each of red, green and blue changed on its own by the amount, clamped to
// 0..255. The result is a plain colour (high byte 0).
std::uint32_t LightenColor(std::uint32_t color, int amount);
std::uint32_t DarkenColor(std::uint32_t color, int amount);
std::uint32_t LightenColorRGB(std::uint32_t color, int r, int g, int b);
std::uint32_t DarkenColorRGB(std::uint32_t color, int r, int g, int b);
