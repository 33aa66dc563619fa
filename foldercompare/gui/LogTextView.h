// The read-only text pane of the log viewer. It draws only the lines in view
// from an index of the whole log, so a log of a million lines shows at once;
// text is selected with the mouse or Ctrl+A and copied as it is shown.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextLayout>
#include <string>

#include "foldercompare/LogLines.h"

class LogTextView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // A place in the text: a line and a position in its characters (UTF-16
  // units, as the drawn line counts them).
  struct TextPosition {
    int Line = 0;
    int Column = 0;
    auto operator<=>(const TextPosition&) const = default;
  };

  explicit LogTextView(QWidget* parent = nullptr);

  void SetLines(LogLines lines);
  void SetPlainText(const std::string& text);
  void Clear() { SetLines(LogLines()); }
  const LogLines& Lines() const { return Lines_; }
  int LineCount() const { return static_cast<int>(Lines_.LineCount()); }
  QString LineText(int line) const;
  // The whole text, "\n" between lines.
  QString ToPlainText() const;
  // The formats the line is drawn with (colours and bold of the log).
  QList<QTextLayout::FormatRange> LineFormats(int line) const;

  void SelectAll();
  void Select(TextPosition anchor, TextPosition cursor);
  bool HasSelection() const { return Anchor_ != Cursor_; }
  std::string SelectedText() const;
  void Copy() const;

  int FirstVisibleLine() const;
  // The place under a point of the viewport.
  TextPosition PosAt(QPoint viewportPos) const;
  // The top-left of a line's text in the viewport.
  QPoint LineOrigin(int line) const;
  int LineHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Relayout();
  void UpdateScrollBars();
  void Layout(QTextLayout& layout, int line) const;
  std::size_t ByteOffset(TextPosition pos) const;
  TextPosition Clamped(TextPosition pos) const;
  void DragTo(QPoint viewportPos);

  LogLines Lines_;
  TextPosition Anchor_, Cursor_;
  bool Selecting_ = false;
  QPoint LastMouse_;
  QBasicTimer AutoScroll_;
  int ContentWidth_ = 0;  // pixels, grows when a drawn line turns out wider
};
