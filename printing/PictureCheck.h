// A look through the records of a recorded page before Qt plays it. Qt reads
// the sizes of lists inside records (pen dash patterns, polygons, paths,
// regions, font families) and reserves that much memory before reading the
// items, so a page file could make it allocate gigabytes or loop for ever.
// Pages whose record framing or list sizes do not fit their bytes are refused.
#pragma once

#include <QByteArray>

// True when every record lies inside the page and every list size it holds
// fits the bytes of its record. Gradient and texture brushes, which pages of
// this program never hold, are refused as well.
bool IsSafePicture(const QByteArray& bytes);
