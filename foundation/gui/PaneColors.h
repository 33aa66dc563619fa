// Colours of the colour sets as Qt colours, and the system colours taken
// from the application's palette.
#pragma once

#include <QColor>
#include <cstdint>

// A colour of a colour set (0x00BBGGRR or a system colour reference).
QColor ToQColor(std::uint32_t color);

// Makes system colour references resolve through the application's palette.
void InstallPaletteColorResolver();
