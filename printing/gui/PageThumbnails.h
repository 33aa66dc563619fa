// The page thumbnails of a print preview: one small paper per page with its
// number, the part of the current page in view marked on it. The marker can be
// dragged to scroll the preview, or resized at its grip to zoom it; with
// AllowReorder a selected page is dragged to another place in the document.
#pragma once

#include <QAbstractListModel>
#include <QBasicTimer>
#include <QListView>
#include <QPointer>
#include <functional>
#include <vector>

#include "printing/gui/PaperPreview.h"

class PagePreview;
class ThumbnailModel;

enum ThumbnailGrayscale : int { tgsPreview, tgsNever, tgsAlways };

class PageThumbnails : public QListView {
  Q_OBJECT
 public:
  explicit PageThumbnails(QWidget* parent = nullptr);
  ~PageThumbnails() override;

  PagePreview* PrintPreview() const { return FPreview; }
  void SetPrintPreview(PagePreview* preview);
  int Zoom() const { return FZoom; }
  void SetZoom(int zoom);  // below 1 ignored
  void SetMultiSelect(bool on);
  ThumbnailGrayscale Grayscale() const { return FGrayscale; }
  void SetGrayscale(ThumbnailGrayscale g);
  PaperPreviewOptions& PaperView() { return FPaperView; }
  // The strip's own context menu: anywhere on the strip, except over a page
  // when the paper options name a menu of their own.
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }
  QColor MarkerColor = Qt::blue;
  bool AllowReorder = false;
  int SpacingHorizontal = 8;
  int SpacingVertical = 8;

  std::function<void(int pageNo)> OnPageClick, OnPageDblClick, OnPageSelect, OnPageUnselect;

  // Calls from the preview (page numbers from 1).
  void RebuildThumbnails();
  void PagesInsertedOrRemoved(int start, int end);
  void PagesChanged(int start, int end);
  void GrayscaleChanged();
  void CurrentChanged();

  void DeleteSelected();
  void PrintSelected();
  std::vector<int> SelectedPages() const;         // ascending
  int MarkedPage() const { return FMarkedPage; }  // item index, -1 for none
  int ItemCount() const;
  // One thumbnail: paper with frame and shadow.
  QSize ThumbnailSize() const;
  void DrawThumbnail(QPainter& p, const QRect& itemRect, int pageNo, bool selected);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  enum MarkerMode { mmNone, mmMove, mmResize };
  QPointer<PagePreview> FPreview;
  ThumbnailModel* FModel;
  PaperPreviewOptions FPaperView;
  QMenu* FPopupMenu = nullptr;  // not owned
  ThumbnailGrayscale FGrayscale = tgsPreview;
  int FZoom = 10;
  int FMarkedPage = -1;
  MarkerMode FMode = mmNone;
  bool FDragging = false;
  QPoint FDragStart;
  QRect FDragRect;  // in thumbnail coordinates while resizing
  // Reordering: the page pressed (0 none), whether it is being dragged, and
  // where it would go (before or after the target page).
  int FReorderPage = 0;
  bool FReordering = false;
  QPoint FReorderOffset;  // of the mouse in the dragged thumbnail
  QPoint FReorderMouse;
  int FDropTarget = 0;
  bool FDropAfter = false;
  QBasicTimer FReorderScroll;  // scrolls while the mouse is at an edge

  bool EffectiveGrayscale() const;
  QSize PaperSize() const;
  QPoint ThumbOrigin(const QRect& itemRect) const;
  QRect MarkerRect() const;  // in thumbnail coordinates
  QRect CurrentItemRect() const;
  MarkerMode ModeAt(QPoint pos) const;
  void UpdateGrid();
  bool SingleColumn() const;
  void ReorderMove(QPoint pos);
  void ReorderDrop();
  void EndReorder();
  void PaintReorder(QPainter& p);
};
