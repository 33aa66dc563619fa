#include "foundation/gui/PaneColors.h"

#include <QApplication>
#include <QPalette>

#include "foundation/settings/ColorMath.h"
#include "foundation/settings/ColorSets.h"

namespace {

std::uint32_t FromQColor(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The system colour indexes the colour sets use, by the palette role that
// plays the same part on this desktop.
std::uint32_t PaletteSysColor(int index) {
  const QPalette pal = QApplication::palette();
  switch (index) {
    case 1:   // desktop
    case 15:  // button face
    case 4:   // menu
      return FromQColor(pal.color(QPalette::Button));
    case 5:  // window
      return FromQColor(pal.color(QPalette::Base));
    case 7:   // menu text
    case 8:   // window text
    case 18:  // button text
      return FromQColor(pal.color(QPalette::WindowText));
    case 13:  // highlight
      return FromQColor(pal.color(QPalette::Highlight));
    case 14:  // highlight text
      return FromQColor(pal.color(QPalette::HighlightedText));
    case 16:  // button shadow
      return FromQColor(pal.color(QPalette::Mid));
    case 17:  // grey text
      return FromQColor(pal.color(QPalette::Disabled, QPalette::Text));
    case 20:  // button highlight
      return FromQColor(pal.color(QPalette::Light));
    case 21:  // dark shadow
      return FromQColor(pal.color(QPalette::Shadow));
    case 23:  // tool-tip text
      return FromQColor(pal.color(QPalette::ToolTipText));
    case 24:  // tool-tip background
      return FromQColor(pal.color(QPalette::ToolTipBase));
    default:
      return FromQColor(pal.color(QPalette::Window));
  }
}

}  // namespace

QColor ToQColor(std::uint32_t color) {
  const std::uint32_t c = ResolveColor(color);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

void InstallPaletteColorResolver() { SetSysColorResolver(&PaletteSysColor); }
