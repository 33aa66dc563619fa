/*
 * Shows a read-only, scrollable view of a LogLines index and lays out with QTextLayout only the
 * lines that fit in the viewport on each paint. The vertical scroll bar value is the first visible
 * line and the horizontal one is a pixel offset. ContentWidth_ starts as an estimate that
 * paintEvent widens as it measures real lines. A selection is the pair Anchor_ and Cursor_,
 * counted in UTF-16 units of the decoded line, and the helpers below map these to byte offsets in
 * the UTF-8 log. A drag moves Cursor_, and a timer scrolls while the mouse stays outside the
 * viewport.
 */
#include "foldercompare/gui/LogTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLine>
#include <algorithm>
#include <climits>

#include "foundation/text/Utf8Cells.h"

namespace {

constexpr int kMargin = 4;      // around the text, as a text document has
constexpr qreal kTabStop = 80;  // pixels, as a plain text edit has
// One scroll step per tick of the drag timer, so about 20 steps a second while the mouse is
// outside the pane.
constexpr int kAutoScrollMs = 50;

// UTF-16 units of one cell: a byte that is no valid sequence is one
// replacement character.
int CellUnits(std::string_view s, std::size_t pos, std::size_t* len) {
  const std::size_t n = Utf8ValidSeqLen(s, pos);
  *len = n ? n : 1;
  // A four-byte sequence needs a surrogate pair in UTF-16, so it counts 2 units. Shorter valid
  // sequences and invalid bytes count 1. For example, "é" (2 bytes) sets len to 2 and returns 1,
  // and a zero length from Utf8ValidSeqLen steps over a single byte.
  return n == 4 ? 2 : 1;
}

// Walks whole cells until units is reached, so a count that falls inside a surrogate pair rounds
// up past the cell. For "a", "é", a four-byte character and "b", units 3 steps to pos 1, 3 and
// then 7 (u becomes 4) and returns 7. A count beyond the line returns the line's size.
std::size_t ByteOfUnit(std::string_view s, int units) {
  std::size_t pos = 0;
  for (int u = 0; pos < s.size() && u < units;) {
    std::size_t len = 0;
    u += CellUnits(s, pos, &len);
    pos += len;
  }
  return pos;
}

// Counts the units of every cell that starts before byte, so a byte inside a sequence counts its
// whole cell. For "aéb", byte 2 (inside é) and byte 3 both give 2.
int UnitOfByte(std::string_view s, std::size_t byte) {
  std::size_t pos = 0;
  int u = 0;
  while (pos < s.size() && pos < byte) {
    std::size_t len = 0;
    u += CellUnits(s, pos, &len);
    pos += len;
  }
  return u;
}

// Valid text converts in one call. Otherwise each cell is decoded alone and each invalid byte
// becomes one U+FFFD, so the decoded length matches the unit counts of CellUnits and columns agree
// with byte offsets.
QString Decode(std::string_view s) {
  if (IsValidUtf8(s)) return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  QString out;
  for (std::size_t pos = 0; pos < s.size();) {
    std::size_t len = 0;
    CellUnits(s, pos, &len);
    const bool valid = Utf8ValidSeqLen(s, pos) != 0;
    out += valid ? QString::fromUtf8(s.data() + pos, static_cast<qsizetype>(len))
                 : QString(QChar::ReplacementCharacter);
    pos += len;
  }
  return out;
}

}  // namespace

// StrongFocus lets the view take copy and scroll keys. A single step of 1 matches the vertical
// value, which counts lines.
LogTextView::LogTextView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  UpdateScrollBars();
}

// Old positions may lie beyond the new lines, so the selection, the drag, the timer and both
// scroll positions are reset before the new width is measured.
void LogTextView::SetLines(LogLines lines) {
  Lines_ = std::move(lines);
  Anchor_ = Cursor_ = {};
  Selecting_ = false;
  AutoScroll_.stop();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  Relayout();
}

void LogTextView::Relayout() {
  // Measured from the longest line: drawing corrects it for the lines seen.
  const QFontMetrics fm(font());
  // The estimate is capped at INT_MAX / 2 so it fits an int and adding margins in UpdateScrollBars
  // cannot overflow. For example, a longest line of 200 with 8 px average width gives 1600.
  ContentWidth_ = static_cast<int>(std::min<std::size_t>(
      Lines_.LongestLine() * static_cast<std::size_t>(fm.averageCharWidth()), INT_MAX / 2));
  UpdateScrollBars();
  viewport()->update();
}

void LogTextView::SetPlainText(const std::string& text) { SetLines(LogLines::Plain(text)); }

QString LogTextView::LineText(int line) const {
  // An out-of-range line gives an empty string, which callers such as SelectAll rely on.
  if (line < 0 || line >= LineCount()) return {};
  return Decode(Lines_.Line(static_cast<std::size_t>(line)));
}

QString LogTextView::ToPlainText() const { return Decode(Lines_.Text()); }

// Log formats hold byte ranges, and both ends go through UnitOfByte to match the decoded text. For
// example, Start 1 and Length 2 over "aéb" give start 1 and length 1.
QList<QTextLayout::FormatRange> LogTextView::LineFormats(int line) const {
  QList<QTextLayout::FormatRange> out;
  if (line < 0 || line >= LineCount()) return out;
  const std::string_view text = Lines_.Line(static_cast<std::size_t>(line));
  for (const LogLineFormat& f : Lines_.Formats(static_cast<std::size_t>(line))) {
    QTextLayout::FormatRange r;
    r.start = UnitOfByte(text, f.Start);
    r.length = UnitOfByte(text, f.Start + f.Length) - r.start;
    if (f.Bold) r.format.setFontWeight(QFont::Bold);
    if (f.HasColor) r.format.setForeground(QColor(f.R, f.G, f.B));
    out.push_back(r);
  }
  return out;
}

// The height is at least 1, so the divisions in UpdateScrollBars and PosAt never divide by zero.
int LogTextView::LineHeight() const { return std::max(1, QFontMetrics(font()).height()); }

int LogTextView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

QPoint LogTextView::LineOrigin(int line) const {
  return QPoint(kMargin - horizontalScrollBar()->value(),
                kMargin + (line - FirstVisibleLine()) * LineHeight());
}

void LogTextView::UpdateScrollBars() {
  // A page is the count of whole lines that fit. A viewport 404 px high with 16 px lines gives 25,
  // so the range ends at LineCount - 25 and the last page is full.
  const int page = std::max(1, (viewport()->height() - kMargin) / LineHeight());
  QScrollBar* vb = verticalScrollBar();
  vb->setPageStep(page);
  vb->setRange(0, std::max(0, LineCount() - page));
  QScrollBar* hb = horizontalScrollBar();
  hb->setPageStep(viewport()->width());
  hb->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth() * 2));
  // Content plus both margins, less the viewport width. A pane wider than the content gets range
  // 0.
  hb->setRange(0, std::max(0, ContentWidth_ + 2 * kMargin - viewport()->width()));
}

void LogTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void LogTextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Line height and character widths follow the font, so the estimate and both scroll ranges are
  // recomputed.
  if (event->type() == QEvent::FontChange) Relayout();
}

// Lays out one unwrapped line with tab stops every 80 px; the huge width keeps QTextLayout from
// breaking it. Painting, PosAt and double-click all use this, so they agree on x positions.
void LogTextView::Layout(QTextLayout& layout, int line) const {
  layout.setText(LineText(line));
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(kTabStop);
  layout.setTextOption(option);
  layout.setFormats(LineFormats(line));
  layout.beginLayout();
  QTextLine l = layout.createLine();
  if (l.isValid()) l.setLineWidth(INT_MAX / 4);
  layout.endLayout();
}

void LogTextView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::Text));
  // TextPosition compares by line, then by column, so a drag upward still gives from before to.
  const auto [from, to] = std::minmax(Anchor_, Cursor_);
  const int h = LineHeight();
  const int widthBefore = ContentWidth_;
  for (int line = FirstVisibleLine(); line < LineCount(); ++line) {
    const QPoint at = LineOrigin(line);
    // Lines are drawn from the first visible one until a line's top falls below the viewport.
    if (at.y() >= viewport()->height()) break;
    QTextLayout layout;
    Layout(layout, line);
    QList<QTextLayout::FormatRange> selection;
    // The selection runs from from.Column on its first line to to.Column on its last, and covers
    // whole lines between them.
    if (from != to && line >= from.Line && line <= to.Line) {
      QTextLayout::FormatRange r;
      r.start = line == from.Line ? from.Column : 0;
      r.length = (line == to.Line ? to.Column : static_cast<int>(layout.text().size())) - r.start;
      r.format.setBackground(palette().brush(QPalette::Highlight));
      r.format.setForeground(palette().brush(QPalette::HighlightedText));
      selection.push_back(r);
    }
    layout.draw(&p, at, selection);
    // The width the line really takes. ContentWidth_ only grows from this, and a change resets the
    // scroll ranges after the loop.
    const int width = static_cast<int>(layout.lineAt(0).naturalTextWidth()) + 1;
    // A selected line end shows as a small block after the text.
    if (from != to && line >= from.Line && line < to.Line)
      p.fillRect(QRect(at.x() + width, at.y(), QFontMetrics(font()).horizontalAdvance(' '), h),
                 palette().brush(QPalette::Highlight));
    ContentWidth_ = std::max(ContentWidth_, width);
  }
  if (ContentWidth_ != widthBefore) UpdateScrollBars();
}

void LogTextView::SelectAll() {
  const int last = LineCount() - 1;
  // The selection ends after the last line's final UTF-16 unit.
  Select({0, 0}, {last, static_cast<int>(LineText(last).size())});
}

LogTextView::TextPosition LogTextView::Clamped(TextPosition pos) const {
  pos.Line = std::clamp(pos.Line, 0, LineCount() - 1);
  const std::string_view text = Lines_.Line(static_cast<std::size_t>(pos.Line));
  // A column can run from 0 to the line's unit count, which is UnitOfByte of its whole length.
  pos.Column = std::clamp(pos.Column, 0, UnitOfByte(text, text.size()));
  return pos;
}

void LogTextView::Select(TextPosition anchor, TextPosition cursor) {
  Anchor_ = Clamped(anchor);
  Cursor_ = Clamped(cursor);
  viewport()->update();
}

std::size_t LogTextView::ByteOffset(TextPosition pos) const {
  const auto line = static_cast<std::size_t>(pos.Line);
  // Gives a byte offset into Lines_.Text(): the line's start plus its column turned back into
  // bytes.
  return Lines_.LineStart(line) + ByteOfUnit(Lines_.Line(line), pos.Column);
}

std::string LogTextView::SelectedText() const {
  const auto [from, to] = std::minmax(Anchor_, Cursor_);
  const std::size_t a = ByteOffset(from), b = ByteOffset(to);
  // Takes the stored bytes, so invalid bytes stay as they are until Copy decodes them.
  return Lines_.Text().substr(a, b - a);
}

void LogTextView::Copy() const {
  // An empty selection leaves the clipboard untouched.
  if (!HasSelection()) return;
  const std::string text = SelectedText();
  QApplication::clipboard()->setText(Decode(text));
}

LogTextView::TextPosition LogTextView::PosAt(QPoint viewportPos) const {
  const int h = LineHeight();
  const int dy = viewportPos.y() - kMargin;
  // A point above the top margin maps to the line before the first visible one, so a drag upward
  // reaches it. For example, y 40 with a margin of 4 and a height of 16 gives dy 36, which is the
  // first line plus 2.
  const int line =
      std::clamp(FirstVisibleLine() + (dy < 0 ? -1 : dy / h), 0, std::max(0, LineCount() - 1));
  QTextLayout layout;
  Layout(layout, line);
  const QTextLine l = layout.lineAt(0);
  // The x is taken relative to the line's origin, so the horizontal scroll is included.
  const int column = l.isValid() ? l.xToCursor(viewportPos.x() - LineOrigin(line).x()) : 0;
  return Clamped({line, column});
}

void LogTextView::keyPressEvent(QKeyEvent* event) {
  // The moving keys step the scroll bars; Home goes to the top left corner.
  struct KeyStep {
    int Key;
    bool Vertical, Horizontal;
    QAbstractSlider::SliderAction Action;
  };
  // Home resets both axes. End moves only vertically, so the horizontal offset stays where it is.
  static constexpr KeyStep kSteps[] = {
      {Qt::Key_Up, true, false, QAbstractSlider::SliderSingleStepSub},
      {Qt::Key_Down, true, false, QAbstractSlider::SliderSingleStepAdd},
      {Qt::Key_PageUp, true, false, QAbstractSlider::SliderPageStepSub},
      {Qt::Key_PageDown, true, false, QAbstractSlider::SliderPageStepAdd},
      {Qt::Key_Left, false, true, QAbstractSlider::SliderSingleStepSub},
      {Qt::Key_Right, false, true, QAbstractSlider::SliderSingleStepAdd},
      {Qt::Key_Home, true, true, QAbstractSlider::SliderToMinimum},
      {Qt::Key_End, true, false, QAbstractSlider::SliderToMaximum},
  };
  if (event == QKeySequence::Copy) {
    Copy();
  } else if (event == QKeySequence::SelectAll) {
    SelectAll();
  } else {
    const auto step = std::find_if(std::begin(kSteps), std::end(kSteps),
                                   [&](const KeyStep& k) { return k.Key == event->key(); });
    // Keys that are not in the table go to the base class and are not accepted here.
    if (step == std::end(kSteps)) return QAbstractScrollArea::keyPressEvent(event);
    if (step->Vertical) verticalScrollBar()->triggerAction(step->Action);
    if (step->Horizontal) horizontalScrollBar()->triggerAction(step->Action);
  }
  event->accept();
}

void LogTextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const TextPosition pos = PosAt(event->position().toPoint());
  // With Shift held the anchor stays, so the click extends the existing selection.
  if (!(event->modifiers() & Qt::ShiftModifier)) Anchor_ = pos;
  Cursor_ = pos;
  Selecting_ = true;
  // The timer scrolls toward this point while the button stays down.
  LastMouse_ = event->position().toPoint();
  viewport()->update();
  event->accept();
}

void LogTextView::DragTo(QPoint viewportPos) {
  LastMouse_ = viewportPos;
  Cursor_ = PosAt(viewportPos);
  // Outside the pane the view follows the mouse until it comes back.
  const bool outside = viewportPos.y() < 0 || viewportPos.y() >= viewport()->height() ||
                       viewportPos.x() < 0 || viewportPos.x() >= viewport()->width();
  // QBasicTimer::start restarts the countdown, so it is started only when inactive. Otherwise
  // moves arriving faster than 50 ms would keep putting off the tick.
  if (outside && !AutoScroll_.isActive()) AutoScroll_.start(kAutoScrollMs, this);
  if (!outside) AutoScroll_.stop();
  viewport()->update();
}

void LogTextView::mouseMoveEvent(QMouseEvent* event) {
  if (!Selecting_) return QAbstractScrollArea::mouseMoveEvent(event);
  DragTo(event->position().toPoint());
  event->accept();
}

void LogTextView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != AutoScroll_.timerId()) return QAbstractScrollArea::timerEvent(event);
  // A tick that arrives after the release stops the timer instead of scrolling.
  if (!Selecting_) return AutoScroll_.stop();
  const QPoint m = LastMouse_;
  if (m.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (m.y() >= viewport()->height())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (m.x() < 0) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (m.x() >= viewport()->width())
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Hit-tests the same point again against the new scroll positions, so the selection grows as the
  // view moves.
  DragTo(m);
}

void LogTextView::mouseReleaseEvent(QMouseEvent* event) {
  if (!Selecting_) return QAbstractScrollArea::mouseReleaseEvent(event);
  Selecting_ = false;
  AutoScroll_.stop();
  event->accept();
}

void LogTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const TextPosition pos = PosAt(event->position().toPoint());
  QTextLayout layout;
  Layout(layout, pos.Line);
  const int column = std::min(pos.Column, static_cast<int>(layout.text().size()));
  int start = column, end = column;
  // Selects the word under the click. A click on a space or past the line end leaves start equal
  // to end, which clears the selection.
  if (column < layout.text().size() && !layout.text()[column].isSpace()) {
    end = layout.nextCursorPosition(column, QTextLayout::SkipWords);
    // Start moves back only when the character before is not a space, so a click on a word's first
    // character keeps that character as the start.
    if (column > 0 && !layout.text()[column - 1].isSpace())
      start = layout.previousCursorPosition(column, QTextLayout::SkipWords);
  }
  Select({pos.Line, start}, {pos.Line, end});
  event->accept();
}

void LogTextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(
      tr("&Copy") + '\t' + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
  copy->setEnabled(HasSelection());
  connect(copy, &QAction::triggered, this, [this] { Copy(); });
  QAction* all =
      menu.addAction(tr("Select All") + '\t' +
                     QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
  // Disabled only for a single empty line.
  all->setEnabled(LineCount() > 1 || !Lines_.Text().empty());
  connect(all, &QAction::triggered, this, [this] { SelectAll(); });
  menu.exec(event->globalPos());
}
