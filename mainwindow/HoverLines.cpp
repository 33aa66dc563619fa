#include "mainwindow/HoverLines.h"

#include <QString>
#include <algorithm>

THoverLines WrapHoverText(const std::string& text, int x, int screenWidth,
                          const std::function<int(const std::string&)>& textWidth) {
  THoverLines out;
  out.Width = textWidth(text) + 5;
  if (x + out.Width <= screenWidth) {
    out.Lines.push_back(text);
    return out;
  }
  out.Width = std::max(screenWidth - x, 1);
  QString rest = QString::fromStdString(text);
  while (!rest.isEmpty() && static_cast<int>(out.Lines.size()) < kHoverMaxLines) {
    // Heads are tried from the whole remainder down in steps of two, never
    // below six characters; the last try is taken even when it is too wide.
    // A character is at least a pixel wide, so no head longer than the
    // width fits: long rows cost no more than short ones.
    qsizetype n = std::min<qsizetype>(rest.size(), out.Width);
    while (n > 6 && textWidth(rest.left(n).toStdString()) + 5 > out.Width) n -= 2;
    n = std::min(std::max<qsizetype>(n, 1), rest.size());
    out.Lines.push_back(rest.left(n).toStdString());
    rest = rest.mid(n);
  }
  return out;
}
