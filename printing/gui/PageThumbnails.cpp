/*
 * Shows the preview's pages as a wrapping grid in a list view whose model holds only a page count.
 * A delegate paints each cell by calling DrawThumbnail, which draws the page through the preview's
 * DrawPageImage. The view registers with a PagePreview and keeps its rows, current row and marker
 * in step with that preview's pages, current page and visible area. On the current page's
 * thumbnail, a marker shows the visible area: dragging it scrolls the preview, and dragging its
 * corner zooms through ZoomToRect. With AllowReorder, the single selected page can be dragged to a
 * new place through MovePage. Pages are 1-based and rows are 0-based.
 */
#include "printing/gui/PageThumbnails.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "printing/IntegerList.h"
#include "printing/PreviewUnits.h"
#include "printing/gui/PagePreview.h"

// The list holds no items of its own: only the count of the preview's pages.
class ThumbnailModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  // The number of rows. Change it through Reset so that attached views are told.
  int Count = 0;
  // A flat list: a valid parent has no children.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : Count; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) return QString::number(index.row() + 1);
    return {};
  }
  void Reset(int count) {
    beginResetModel();
    Count = count;
    endResetModel();
  }
  void Changed(int first, int last) {
    // Clamps the row range to the existing rows and does nothing when the list is empty. For
    // example, rows 2..9 with Count 5 become 2..4.
    if (Count > 0) emit dataChanged(index(std::max(0, first)), index(std::min(Count - 1, last)));
  }
};

namespace {

// Forwards painting to the view. Its size adds a text line plus 2 under the thumbnail, matching
// the caption DrawThumbnail draws.
class ThumbnailDelegate : public QStyledItemDelegate {
 public:
  explicit ThumbnailDelegate(PageThumbnails* view) : QStyledItemDelegate(view), view_(view) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    view_->DrawThumbnail(*p, option.rect, index.row() + 1, option.state & QStyle::State_Selected);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const QSize t = view_->ThumbnailSize();
    return QSize(t.width(), t.height() + option.fontMetrics.height() + 2);
  }

 private:
  PageThumbnails* view_;
};

}  // namespace

PageThumbnails::PageThumbnails(QWidget* parent)
    : QListView(parent), FModel(new ThumbnailModel(this)) {
  // A static wrapping grid of equal-size cells. Mouse tracking lets the cursor change over the
  // marker without a button held down.
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setWrapping(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setModel(FModel);
  setItemDelegate(new ThumbnailDelegate(this));
  setMouseTracking(true);
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    // A click that ends a reorder drag is not reported as a page click.
    if (OnPageClick && !FReordering) OnPageClick(i.row() + 1);
  });
  FPaperView.OnChange = [this](int kind) {
    // Kind 2 rebuilds the grid and rows; other kinds only repaint.
    if (kind == 2)
      RebuildThumbnails();
    else
      viewport()->update();
  };
}

PageThumbnails::~PageThumbnails() {
  if (FPreview) FPreview->UnregisterThumbnailView(this);
}

void PageThumbnails::SetPrintPreview(PagePreview* preview) {
  // Moves the registration from the old preview to the new one. A null preview detaches the view
  // and empties the list.
  if (preview == FPreview) return;
  if (FPreview) FPreview->UnregisterThumbnailView(this);
  FPreview = preview;
  if (FPreview) FPreview->RegisterThumbnailView(this);
  RebuildThumbnails();
}

void PageThumbnails::SetMultiSelect(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void PageThumbnails::SetZoom(int zoom) {
  // The zoom is a percentage of the logical extent; values below 1 are ignored.
  if (zoom < 1 || zoom == FZoom) return;
  FZoom = zoom;
  RebuildThumbnails();
}

void PageThumbnails::SetGrayscale(ThumbnailGrayscale g) {
  if (g == FGrayscale) return;
  FGrayscale = g;
  viewport()->update();
}

bool PageThumbnails::EffectiveGrayscale() const {
  // tgsAlways and tgsNever override the preview. Otherwise the view follows the preview's
  // gsPreview flag, and is false without a preview.
  if (FGrayscale == tgsAlways) return true;
  if (FGrayscale == tgsNever || !FPreview) return false;
  return (FPreview->Grayscale() & gsPreview) != 0;
}

int PageThumbnails::ItemCount() const { return FModel->Count; }

QSize PageThumbnails::PaperSize() const {
  // The logical extent scaled by FZoom percent, each side at least 1. For example, 2100x2970 at 10
  // gives 210x297.
  if (!FPreview) return {1, 1};
  const QSize e = FPreview->LogicalExtent();
  return QSize(std::max(1, MulDiv(e.width(), FZoom, 100)),
               std::max(1, MulDiv(e.height(), FZoom, 100)));
}

QSize PageThumbnails::ThumbnailSize() const {
  const int extra = 2 * FPaperView.BorderWidth() + FPaperView.ShadowWidth();
  return PaperSize() + QSize(extra, extra);
}

void PageThumbnails::UpdateGrid() {
  const QSize t = ThumbnailSize();
  // A grid cell is the thumbnail plus spacing plus a caption line and 2.
  setGridSize(QSize(t.width() + SpacingHorizontal,
                    t.height() + SpacingVertical + fontMetrics().height() + 2));
}

void PageThumbnails::RebuildThumbnails() {
  UpdateGrid();
  FModel->Reset(FPreview ? FPreview->StoredPages() : 0);
  // Forgetting the marked row makes CurrentChanged reselect and scroll to the current page against
  // the new rows.
  FMarkedPage = -1;
  CurrentChanged();
  viewport()->update();
}

void PageThumbnails::PagesInsertedOrRemoved(int, int) { RebuildThumbnails(); }

void PageThumbnails::PagesChanged(int start, int end) { FModel->Changed(start - 1, end - 1); }

void PageThumbnails::GrayscaleChanged() { viewport()->update(); }

void PageThumbnails::CurrentChanged() {
  // The preview's 1-based current page mapped to a row, or -1 when no page is current.
  const int marked = FPreview && FPreview->CurrentPage() > 0 ? FPreview->CurrentPage() - 1 : -1;
  if (marked != FMarkedPage) {
    FMarkedPage = marked;
    if (marked >= 0 && marked < FModel->Count) {
      const QModelIndex idx = FModel->index(marked);
      // Moving the current index runs currentChanged below, which sends the preview to this same
      // page. NoUpdate leaves the selection as it is.
      if (currentIndex() != idx)
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
      scrollTo(idx);
    }
  }
  // The marker can move while the page stays the same, so the view repaints on every call.
  viewport()->update();
}

QPoint PageThumbnails::ThumbOrigin(const QRect& itemRect) const {
  // The thumbnail is centred horizontally in its cell and aligned to the top.
  return QPoint(itemRect.left() + (itemRect.width() - ThumbnailSize().width()) / 2, itemRect.top());
}

QRect PageThumbnails::MarkerRect() const {
  if (!FPreview) return {};
  // The visible logical rect scaled by FZoom, offset by the border and clipped to the paper,
  // relative to the thumbnail origin. For example, 0,0 1000x500 at zoom 10 with border 1 gives 1,1
  // 100x50.
  const QRect v = FPreview->VisiblePageRect();
  const int bw = FPaperView.BorderWidth();
  QRect m(QPoint(MulDiv(v.left(), FZoom, 100) + bw, MulDiv(v.top(), FZoom, 100) + bw),
          QSize(MulDiv(v.width(), FZoom, 100), MulDiv(v.height(), FZoom, 100)));
  return m & QRect(QPoint(bw, bw), PaperSize());
}

QRect PageThumbnails::CurrentItemRect() const {
  if (FMarkedPage < 0 || FMarkedPage >= FModel->Count) return {};
  return visualRect(FModel->index(FMarkedPage));
}

void PageThumbnails::DrawThumbnail(QPainter& p, const QRect& itemRect, int pageNo, bool selected) {
  const QPoint o = ThumbOrigin(itemRect);
  const QSize size = ThumbnailSize();
  const int bw = FPaperView.BorderWidth();
  const QRect pageRect(o + QPoint(bw, bw), PaperSize());
  p.save();
  p.translate(o);
  DrawPaperFrame(p, size, bw, FPaperView.ShadowWidth(), FPaperView.BorderColor(),
                 FPaperView.ShadowColor(), palette().color(QPalette::Base));
  p.restore();
  p.fillRect(pageRect, FPaperView.PaperColor());
  if (FPreview) FPreview->DrawPageImage(pageNo, p, pageRect, EffectiveGrayscale());
  if (FPreview && pageNo == FPreview->CurrentPage()) {
    // During a resize drag, the rect being dragged replaces the live marker.
    const QRect m = (FMode == mmResize && FDragging ? FDragRect : MarkerRect()).translated(o);
    if (!m.isEmpty()) {
      p.save();
      p.setPen(QPen(MarkerColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      p.setBrush(Qt::NoBrush);
      p.drawRect(m.adjusted(1, 1, -1, -1));
      // The 5x5 square at the bottom-right corner is the grip that ModeAt tests for resizing.
      p.fillRect(QRect(m.right() - 4, m.bottom() - 4, 5, 5), MarkerColor);
      p.restore();
    }
  }
  const QRect caption(itemRect.left(), o.y() + size.height() + 1, itemRect.width(),
                      fontMetrics().height());
  if (selected) p.fillRect(caption, palette().color(QPalette::Highlight));
  p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  p.drawText(caption, Qt::AlignCenter, QString::number(pageNo));
}

std::vector<int> PageThumbnails::SelectedPages() const {
  std::vector<int> pages;
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) pages.push_back(i.row() + 1);
  // Sorted ascending, which DeleteSelected relies on.
  std::sort(pages.begin(), pages.end());
  return pages;
}

void PageThumbnails::DeleteSelected() {
  if (!FPreview) return;
  const std::vector<int> pages = SelectedPages();
  // Highest first, so the lower numbers still name the same pages.
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) FPreview->DeletePage(*it);
  // Rows have shifted after the deletions, so the old selection no longer names the same pages.
  clearSelection();
}

void PageThumbnails::PrintSelected() {
  if (!FPreview) return;
  IntegerList list;
  for (int p : SelectedPages()) list.Add(p);
  FPreview->PrintPageList(list);
}

void PageThumbnails::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  if (FPreview && current.isValid()) {
    // The row is marked first, so when the preview reports that page as current, CurrentChanged
    // finds it already marked.
    FMarkedPage = current.row();
    FPreview->GotoPage(current.row() + 1);
  }
}

void PageThumbnails::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
  QListView::selectionChanged(selected, deselected);
  for (const QModelIndex& i : selected.indexes())
    if (OnPageSelect) OnPageSelect(i.row() + 1);
  for (const QModelIndex& i : deselected.indexes())
    if (OnPageUnselect) OnPageUnselect(i.row() + 1);
}

PageThumbnails::MarkerMode PageThumbnails::ModeAt(QPoint pos) const {
  // The point is in viewport coordinates. Within 4 px of the marker's bottom-right on each axis
  // means resize; inside the marker means move, but only when the preview can scroll.
  const QRect item = CurrentItemRect();
  if (item.isEmpty() || !FPreview) return mmNone;
  const QRect m = MarkerRect().translated(ThumbOrigin(item));
  if (m.isEmpty()) return mmNone;
  if ((pos - m.bottomRight()).manhattanLength() <= 8 && std::abs(pos.x() - m.right()) <= 4 &&
      std::abs(pos.y() - m.bottom()) <= 4)
    return mmResize;
  if (m.contains(pos) && FPreview->CanScroll()) return mmMove;
  return mmNone;
}

void PageThumbnails::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // A left press on the marker starts a move or resize. Any other press goes to the list and may
  // arm a reorder.
  FMode = event->button() == Qt::LeftButton ? ModeAt(pos) : mmNone;
  if (FMode == mmNone) {
    QListView::mousePressEvent(event);
    // A press on the one selected page may start dragging it elsewhere.
    const QModelIndex idx = indexAt(pos);
    const std::vector<int> selected = SelectedPages();
    if (event->button() == Qt::LeftButton && AllowReorder && FPreview && idx.isValid() &&
        selected.size() == 1 && selected[0] == idx.row() + 1) {
      FReorderPage = selected[0];
      FDragStart = pos;
      // The grab point inside the thumbnail, so that the dragged picture stays under the mouse.
      FReorderOffset = pos - ThumbOrigin(visualRect(idx));
    }
    return;
  }
  FDragging = true;
  FDragStart = pos;
  // A resize starts from the current marker.
  FDragRect = MarkerRect();
  if (FMode == mmMove) viewport()->setCursor(FPaperView.GrabCursor());
  event->accept();
}

void PageThumbnails::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FReorderPage > 0) {
    // Moves before the drag starts are swallowed too: they would select.
    if (!FReordering && (pos - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
      FReordering = true;
      viewport()->setCursor(Qt::DragMoveCursor);
    }
    if (FReordering) ReorderMove(pos);
    event->accept();
    return;
  }
  if (!FDragging || !FPreview) {
    const MarkerMode m = ModeAt(pos);
    viewport()->setCursor(m == mmResize ? Qt::SizeFDiagCursor
                          : m == mmMove ? FPaperView.DragCursor()
                                        : FPaperView.Cursor());
    return QListView::mouseMoveEvent(event);
  }
  // The total distance since the press. A move resets the start, so for moving it is an increment.
  const QPoint d = pos - FDragStart;
  if (FMode == mmMove) {
    FDragStart = pos;
    QScrollBar* hb = FPreview->horizontalScrollBar();
    QScrollBar* vb = FPreview->verticalScrollBar();
    // The distance is scaled from thumbnail pixels to preview pixels by the zoom ratio. For
    // example, 10 px at thumbnail zoom 10 and preview zoom 100 scrolls 100.
    if (hb->maximum() > 0)
      hb->setValue(
          std::clamp(hb->value() + MulDiv(d.x(), FPreview->Zoom(), FZoom), 0, hb->maximum()));
    if (vb->maximum() > 0)
      vb->setValue(
          std::clamp(vb->value() + MulDiv(d.y(), FPreview->Zoom(), FZoom), 0, vb->maximum()));
  } else {
    const QRect base = MarkerRect();
    const int bw = FPaperView.BorderWidth();
    const QRect page(QPoint(bw, bw), PaperSize());
    // The top-left stays fixed while the size grows by the drag, at least 8 px, clipped to the
    // paper.
    QRect r(base.topLeft(),
            QSize(std::max(8, base.width() + d.x()), std::max(8, base.height() + d.y())));
    FDragRect = r & page;
    viewport()->update();
  }
  event->accept();
}

void PageThumbnails::mouseReleaseEvent(QMouseEvent* event) {
  if (FReorderPage > 0) {
    if (!FReordering) {
      QListView::mouseReleaseEvent(event);
    } else {
      // The list sees the press end where it began: a drag changes no selection.
      QMouseEvent back(event->type(), QPointF(FDragStart), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers());
      QListView::mouseReleaseEvent(&back);
      ReorderDrop();
    }
    EndReorder();
    return;
  }
  if (!FDragging) return QListView::mouseReleaseEvent(event);
  FDragging = false;
  // The rect is converted back to logical units by removing the border and dividing by FZoom
  // percent. For example, 11,11 50x40 at zoom 10 with border 1 gives 100,100 500x400.
  if (FMode == mmResize && FPreview && !FDragRect.isEmpty()) {
    const int bw = FPaperView.BorderWidth();
    const QRect r = FDragRect.translated(-bw, -bw);
    FPreview->ZoomToRect(QRect(MulDiv(r.left(), 100, FZoom), MulDiv(r.top(), 100, FZoom),
                               MulDiv(r.width(), 100, FZoom), MulDiv(r.height(), 100, FZoom)));
  }
  if (FMode == mmMove) viewport()->setCursor(FPaperView.DragCursor());
  FMode = mmNone;
  viewport()->update();
  event->accept();
}

void PageThumbnails::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex idx = indexAt(event->position().toPoint());
  if (idx.isValid() && OnPageDblClick) OnPageDblClick(idx.row() + 1);
  QListView::mouseDoubleClickEvent(event);
}

void PageThumbnails::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex idx = indexAt(event->pos());
  // Over a page, the paper view's menu is used if it has one; otherwise FPopupMenu. With neither,
  // the base class handles the event.
  QMenu* menu = idx.isValid() && FPaperView.PopupMenu() ? FPaperView.PopupMenu() : FPopupMenu;
  if (menu) {
    menu->popup(event->globalPos());
    return;
  }
  QListView::contextMenuEvent(event);
}

// ---- reordering ----

bool PageThumbnails::SingleColumn() const {
  // Compares the first two cells' left edges; fewer than two pages counts as one column.
  if (FModel->Count < 2) return true;
  return visualRect(FModel->index(1)).left() == visualRect(FModel->index(0)).left();
}

namespace {
constexpr int kScrollEdge = 16;  // pixels at the top and bottom where a drag scrolls
constexpr int kScrollMs = 50;
}  // namespace

void PageThumbnails::ReorderMove(QPoint pos) {
  FReorderMouse = pos;
  // Near the top or bottom edge a timer keeps scrolling; anywhere else it stops.
  const bool edge = pos.y() < kScrollEdge || pos.y() >= viewport()->height() - kScrollEdge;
  if (edge && !FReorderScroll.isActive()) FReorderScroll.start(kScrollMs, this);
  if (!edge) FReorderScroll.stop();
  const QModelIndex idx = indexAt(pos);
  // 0 when the mouse is over no page, which makes a drop do nothing.
  FDropTarget = idx.isValid() ? idx.row() + 1 : 0;
  if (idx.isValid()) {
    // The half of the target the mouse is in: the lower one in a column of
    // pages, the right one in rows.
    const QPoint c = visualRect(idx).center();
    FDropAfter = SingleColumn() ? pos.y() > c.y() : pos.x() > c.x();
  }
  viewport()->update();
}

void PageThumbnails::ReorderDrop() {
  if (!FPreview || FDropTarget < 1) return;
  const std::vector<int> selected = SelectedPages();
  // The drop applies only if the selection is still exactly the dragged page.
  if (selected.size() != 1 || selected[0] != FReorderPage) return;
  // The page lands in the gap the insertion mark showed; taking it out first
  // moves the later gaps up by one.
  const int gap = FDropTarget - 1 + (FDropAfter ? 1 : 0);
  const int from = FReorderPage - 1;
  // For example, with 5 pages, dragging page 2 after page 4 gives gap 4, from 1 and to 3, so the
  // page becomes page 4. A drop just before or after itself gives to == from and does nothing.
  const int to = gap > from ? gap - 1 : gap;
  if (to == from || !FPreview->MovePage(FReorderPage, to + 1)) return;
  const QModelIndex moved = FModel->index(to);
  // The moved page stays selected at its new row.
  selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect);
}

void PageThumbnails::timerEvent(QTimerEvent* event) {
  if (event->timerId() != FReorderScroll.timerId()) return QListView::timerEvent(event);
  // Each tick scrolls one step toward the near edge, then finds the target again because the rows
  // have moved under the mouse.
  if (!FReordering) return FReorderScroll.stop();
  QScrollBar* bar = verticalScrollBar();
  bar->triggerAction(FReorderMouse.y() < kScrollEdge ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
  ReorderMove(FReorderMouse);
}

void PageThumbnails::EndReorder() {
  // Clears all reorder state. It runs after a release and on Escape.
  FReorderScroll.stop();
  FReorderPage = 0;
  FReordering = false;
  FDropTarget = 0;
  viewport()->setCursor(FPaperView.Cursor());
  viewport()->update();
}

void PageThumbnails::keyPressEvent(QKeyEvent* event) {
  if (FReorderPage > 0 && event->key() == Qt::Key_Escape) {
    EndReorder();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void PageThumbnails::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  // The insertion mark and the dragged picture are painted over the finished list.
  if (!FReordering) return;
  QPainter p(viewport());
  PaintReorder(p);
}

void PageThumbnails::PaintReorder(QPainter& p) {
  // The insertion mark, in the gap between the target and its neighbour.
  if (FDropTarget > 0 && FDropTarget <= FModel->Count) {
    const QRect r = visualRect(FModel->index(FDropTarget - 1));
    p.setPen(QPen(palette().color(QPalette::Text), 2));
    if (SingleColumn()) {
      // The line sits halfway into the spacing: below or above the target in a column, to its
      // right or left in rows.
      const int y =
          FDropAfter ? r.bottom() + 1 + SpacingVertical / 2 : r.top() - SpacingVertical / 2;
      p.drawLine(r.left(), y, r.right(), y);
    } else {
      const int x =
          FDropAfter ? r.right() + 1 + SpacingHorizontal / 2 : r.left() - SpacingHorizontal / 2;
      p.drawLine(x, r.top(), x, r.bottom());
    }
  }
  // The dragged page's picture under the mouse.
  const QSize item(ThumbnailSize().width(), ThumbnailSize().height() + fontMetrics().height() + 2);
  p.setOpacity(0.5);
  // Half opacity keeps the mark and the pages underneath visible.
  DrawThumbnail(p, QRect(FReorderMouse - FReorderOffset, item), FReorderPage, false);
}
