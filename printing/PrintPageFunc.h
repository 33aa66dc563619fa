// The page-body callback that the print window calls for every page: draw the
// view rows from firstLine on into pageRect (page units, 0.1 mm) and answer the
// first row not drawn, or kPrintNothingLeft when nothing remains.
#pragma once

#include <QRect>
#include <climits>
#include <functional>

class QPainter;

inline constexpr int kPrintNothingLeft = INT_MAX;

using PrintPageFunc = std::function<int(QPainter& Canvas, const QRect& PageRect, int FirstLine)>;
