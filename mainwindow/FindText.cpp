/*
 * Decides whether a pattern occurs in a row text, and walks the visible rows to the first one that
 * holds it. TextMatches uses a plain byte search when no word test is needed and case can be
 * settled on bytes. Otherwise it converts both strings to QString for Unicode case folding and
 * word bounds. SearchRows tries each row through HitSide, opening a collapsed tree folder first,
 * and returns the side and 0-based row of the first hit.
 */
#include "mainwindow/FindText.h"

#include <QString>
#include <algorithm>

#include "foundation/view/RowMaps.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Case-sensitive or ASCII case-blind search on the bytes: UTF-8 bytes of
// other characters never equal an ASCII byte, so a hit is a hit.
bool ByteMatch(std::string_view text, std::string_view pattern, bool matchCase) {
  if (matchCase) return text.find(pattern) != std::string_view::npos;
  // Only A–Z are folded and every byte from 0x80 up passes unchanged, so a case-blind search takes
  // this path only when the pattern is ASCII.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

bool WordMatch(const QString& text, const QString& pattern, Qt::CaseSensitivity cs) {
  for (qsizetype at = text.indexOf(pattern, 0, cs); at >= 0;
       at = text.indexOf(pattern, at + 1, cs)) {
    const qsizetype end = at + pattern.size();
    const bool before = at > 0 && IsWordChar(text[at - 1]);
    const bool after = end < text.size() && IsWordChar(text[end]);
    if (!before && !after) return true;
  }
  return false;
}

// Opens a collapsed folder of the tree before its row is searched; returns
// how many rows appeared below it.
int OpenIfCollapsed(int row) {
  if (!FolderView || !TreeMode || GetRowFolderState(row) != fsCollapsed) return 0;
  // A negative result from ToggleFolder counts as no rows added, so callers never move backwards.
  return std::max(ToggleFolder(row), 0);
}

int HitSide(int row, std::string_view pattern, const FindOptions& o, bool bothSides) {
  for (int side = 1; side <= (bothSides ? 2 : 1); ++side)
    if (TextMatches(GetRowText(side, row), pattern, o.MatchCase, o.WholeWord)) return side;
  return 0;
}

}  // namespace

bool TextMatches(std::string_view text, std::string_view pattern, bool matchCase, bool wholeWord) {
  if (pattern.empty()) return false;
  // Example: a case-blind "é" is not ASCII and takes the QString path, where it also matches "É".
  if (!wholeWord && (matchCase || IsAscii(pattern))) return ByteMatch(text, pattern, matchCase);
  const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QString p = QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size()));
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (!wholeWord) return t.contains(p, cs);
  return WordMatch(t, p, cs);
}

FindHit SearchRows(std::string_view pattern, int findRow, const FindOptions& options,
                   bool bothSides) {
  FindHit hit;
  if (pattern.empty()) return hit;
  if (options.Down) {
    for (int row = std::max(findRow, 0); row < GetRowCount(); ++row) {
      OpenIfCollapsed(row);
      if (const int side = HitSide(row, pattern, options, bothSides)) return {side, row};
    }
    return hit;
  }
  // The start is held to the last row, and a start below 0 skips the loop, giving no hit.
  for (int row = std::min(findRow - 2, GetRowCount() - 1); row >= 0; --row) {
    // Example: a folder at row 10 that opens rows 11–13 moves row to 13, so 13, 12 and 11 are
    // searched before 10, which is open by then and adds nothing.
    row += OpenIfCollapsed(row);  // the folder's contents come first going up
    if (const int side = HitSide(row, pattern, options, bothSides)) return {side, row};
  }
  return hit;
}

std::string NotFoundMessage(const std::string& text) {
  // left counts QString characters, not UTF-8 bytes, so the cut does not land inside a multibyte
  // character.
  const QString cut = QString::fromStdString(text).left(100);
  return "'" + cut.toStdString() + "' not found!";
}
