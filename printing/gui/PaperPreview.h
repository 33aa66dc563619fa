// The paper sheet of the print preview: a frame with a shadow around the page
// area, which the owner paints through OnPaint. PaperPreviewOptions holds
// the sheet's look for the preview and the thumbnails.
#pragma once

#include <QColor>
#include <QCursor>
#include <QWidget>
#include <functional>
#include <string>

class QMenu;
class PaperPreview;

class PaperPreviewOptions {
 public:
  // 0 cursors, hint, menu; 1 colours; 2 sizes.
  std::function<void(int kind)> OnChange;

  QColor PaperColor() const { return FPaperColor; }
  QColor BorderColor() const { return FBorderColor; }
  int BorderWidth() const { return FBorderWidth; }
  QColor ShadowColor() const { return FShadowColor; }
  int ShadowWidth() const { return FShadowWidth; }
  Qt::CursorShape Cursor() const { return FCursor; }
  Qt::CursorShape DragCursor() const { return FDragCursor; }
  Qt::CursorShape GrabCursor() const { return FGrabCursor; }
  const std::string& Hint() const { return FHint; }
  QMenu* PopupMenu() const { return FPopupMenu; }

  void SetBorderColor(QColor c) { Set(FBorderColor, c, 1); }
  void SetBorderWidth(int w) { Set(FBorderWidth, w, 2); }
  void SetShadowWidth(int w) { Set(FShadowWidth, w, 2); }
  void SetPopupMenu(QMenu* m) { Set(FPopupMenu, m, 0); }

  void AssignTo(PaperPreview& paper) const;

 private:
  template <class T>
  void Set(T& field, const T& value, int kind) {
    if (field == value) return;
    field = value;
    if (OnChange) OnChange(kind);
  }
  QColor FPaperColor = Qt::white;
  QColor FBorderColor = Qt::black;
  int FBorderWidth = 1;
  QColor FShadowColor = QColor(160, 160, 160);
  int FShadowWidth = 3;
  Qt::CursorShape FCursor = Qt::ArrowCursor;
  Qt::CursorShape FDragCursor = Qt::OpenHandCursor;
  Qt::CursorShape FGrabCursor = Qt::ClosedHandCursor;
  std::string FHint;
  QMenu* FPopupMenu = nullptr;
};

class PaperPreview : public QWidget {
  Q_OBJECT
 public:
  explicit PaperPreview(QWidget* parent = nullptr);

  std::function<void(QPainter& canvas, const QRect& pageRect)> OnPaint;

  QColor PaperColor = Qt::white;
  QColor BorderColor = Qt::black;
  QColor ShadowColor = QColor(160, 160, 160);
  QMenu* PopupMenu = nullptr;

  int BorderWidth() const { return FBorderWidth; }
  int ShadowWidth() const { return FShadowWidth; }
  void SetBorderWidth(int w);
  void SetShadowWidth(int w);

  // The page area (inside the border) in the control.
  QRect PageRect() const;
  int ClientToPaperWidth(int w) const { return w - 2 * FBorderWidth - FShadowWidth; }
  int ClientToPaperHeight(int h) const { return h - 2 * FBorderWidth - FShadowWidth; }
  void InvalidateAll() { update(); }
  void InvalidatePage() { update(PageRect()); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int FBorderWidth = 1;
  int FShadowWidth = 3;
  void DrawPageFrame(QPainter& p);
};

// The sheet's frame: shadow strips right and below, the border inside the
// paper rectangle; the corners beside the shadow in `background`.
void DrawPaperFrame(QPainter& p, QSize size, int borderWidth, int shadowWidth, QColor borderColor,
                    QColor shadowColor, QColor background);
