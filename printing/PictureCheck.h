// A look through the records of a recorded page before Qt plays it. Qt reads
// the sizes of lists inside records (pen dash patterns, polygons, paths,
// regions, font families) and reserves that much memory before reading the
// items, so a crafted page could make it allocate gigabytes or loop for ever.
#pragma once

#include <QByteArray>

// True when the page holds only the kinds of records that Qt's picture
// recorder writes, each exactly as long as Qt reads it, with every list size
// fitting its record. Gradient and texture brushes, which pages of this
// program never hold, are refused as well.
bool IsSafePicture(const QByteArray& bytes);
