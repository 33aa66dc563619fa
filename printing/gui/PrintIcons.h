// The pictures of the print window's tool buttons and zoom items, drawn in
// code so that they need no image files and stay sharp at any scale.
#pragma once

#include <QIcon>

enum class PrintGlyph {
  Open,
  Save,
  PageSetup,
  PrinterSetup,
  PrintableArea,
  Print,
  ZoomOut,
  Zoom,
  ZoomIn,
  Grayscale,
  FirstPage,
  PriorPage,
  NextPage,
  LastPage,
  ActualSize,
  PageWidth,
  PageHeight,
  WholePage,
};

QIcon PrintGlyphIcon(PrintGlyph glyph);
