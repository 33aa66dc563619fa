/*
 * Qt widgets that the host window lays out itself: a row pane per side, the strip between the
 * panes, a picture panel per side and a column header. None of them holds content of its own. Each
 * paint asks the IPaneHost for the current scene (colours, layout, options, zoom) and draws it,
 * mostly through PaneRenderer. Mouse and wheel input goes back to the host; row-pane positions are
 * first turned into the host window's coordinates. The only local state is the mid strip's drag
 * flag and the header's last hinted section.
 */
#include "mainwindow/gui/PaneWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include "foundation/gui/PaneColors.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/HeaderHints.h"
#include "mainwindow/gui/PaneHost.h"
#include "mainwindow/gui/PaneRenderer.h"

namespace {

// Twelve captions, six per side, indexed like the layout's ColumnX and SectionWidth. Entries 0 and
// 6 are the line-number captions that paintEvent blanks when line numbers are off. The empty sixth
// entry of each side gets only its frame.
const char* const kSectionTexts[kSectionCount] = {"Ln#", "Name", "Size", "Modified", "Attr", "",
                                                  "Ln#", "Name", "Size", "Modified", "Attr", ""};

}  // namespace

PaneView::PaneView(IPaneHost* owner, int side, QWidget* parent)
    : QWidget(parent), Owner_(owner), Side_(side) {
  // Opaque painting is correct because paintEvent fills the whole dirty area before drawing, so Qt
  // need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);  // the hover text follows the mouse
}

void PaneView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // The window paints in its own coordinates; this pane is a window onto them.
  const QPoint origin = pos();
  // After this shift the renderer draws in parent-window coordinates. For example, with the pane
  // at (200, 30), window point (210, 40) lands on pane pixel (10, 40).
  p.translate(-origin);
  const PaneScene scene = Owner_->PaneSceneNow();
  // The dirty rect is in pane coordinates, so it is moved by the origin to match the shifted
  // painter, and the fill covers exactly the area Qt asked for.
  p.fillRect(event->rect().translated(origin), ToQColor(scene.Colors->TextBgCol));
  // Until the host has rows to paint, only the background is drawn.
  if (!Owner_->RowsReadyToPaint()) return;
  PaneRenderer(scene).PaintPane(p, Side_);
}

void PaneView::wheelEvent(QWheelEvent* event) {
  // The hover text is hidden before scrolling so it does not stay beside a row that moves away.
  Owner_->HideHoverText();
  Owner_->WheelOnPanes(event);
}

QPoint PaneView::FormPos(const QMouseEvent* event) const {
  // This is the same shift paintEvent uses, so the host gets points in the space it paints in.
  return event->position().toPoint() + pos();
}

void PaneView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = FormPos(event);
  Owner_->PaneMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void PaneView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = FormPos(event);
  Owner_->PaneMouseMove(event->modifiers(), p.x(), p.y());
}

void PaneView::mouseReleaseEvent(QMouseEvent*) { Owner_->PaneMouseUp(); }

// The second click of a double click is not a new press.
void PaneView::mouseDoubleClickEvent(QMouseEvent*) { Owner_->PaneDoubleClick(); }

MidPanel::MidPanel(IPaneHost* owner, QWidget* parent) : QWidget(parent), Owner_(owner) {
  setCursor(Qt::SplitHCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void MidPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const PaneScene scene = Owner_->PaneSceneNow();
  p.fillRect(rect(), ToQColor(scene.Colors->SplitterCol));
  // The arrows belong to the line-number column and need a settled view.
  if (!Owner_->MidStripArrowsShown()) return;
  PaneRenderer(scene).PaintMidStrip(p, rect());
}

void MidPanel::mousePressEvent(QMouseEvent* event) {
  // Only the left button starts a border drag; Dragging_ ties the later moves and the release to
  // that press.
  if (event->button() != Qt::LeftButton) return;
  Dragging_ = true;
  Owner_->BorderDragStart();
}

void MidPanel::mouseMoveEvent(QMouseEvent* event) {
  if (!Dragging_) return;
  // The x is mapped into the parent's coordinates, so the host gets a position that does not
  // depend on where the strip currently sits.
  Owner_->BorderDragTo(mapTo(parentWidget(), event->position().toPoint()).x());
}

void MidPanel::mouseReleaseEvent(QMouseEvent* event) {
  // A release of another button, or a release with no drag started, changes nothing.
  if (!Dragging_ || event->button() != Qt::LeftButton) return;
  Dragging_ = false;
  Owner_->BorderDragEnd();
}

void MidPanel::wheelEvent(QWheelEvent* event) { Owner_->WheelOnPanes(event); }

ImagePanel::ImagePanel(IPaneHost* owner, int side, QWidget* parent)
    : QWidget(parent), Owner_(owner), Side_(side) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect ImagePanel::ImageRect() const {
  const QImage& image = PaneImage[Side_];
  if (image.isNull()) return {};
  const PictureScene scene = Owner_->PictureSceneNow();
  // Zoom is a percentage, clamped to at least 1. The 64-bit product keeps large images from
  // overflowing int before the division, and each side is at least 1 pixel. For example, 400x300
  // at zoom 50 gives 200x150.
  const int zoom = std::max(scene.Zoom, 1);
  const int w = std::max(static_cast<int>(static_cast<long long>(image.width()) * zoom / 100), 1);
  const int h = std::max(static_cast<int>(static_cast<long long>(image.height()) * zoom / 100), 1);
  // A picture smaller than the panel sits in its middle; a larger one starts
  // at the top-left corner.
  const int x = w < width() ? (width() - w) / 2 : 0;
  // For example, 200x150 in a 600x400 panel sits at (200, 125) before the shared offset is added.
  const int y = h < height() ? (height() - h) / 2 : 0;
  // Both pictures move together when the user drags one of them.
  return QRect(QPoint(x, y) + scene.Offset, QSize(w, h));
}

void ImagePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const PictureScene scene = Owner_->PictureSceneNow();
  p.fillRect(rect(), ToQColor(scene.Colors->TextBgCol));
  const QImage& image = PaneImage[Side_];
  // Only the background is shown while the side has no picture or is not marked loaded.
  if (image.isNull() || !ImageLoaded[Side_]) return;
  // Smoothing is used only when the picture is shrunk; at 100 and above, pixels are drawn sharp.
  p.setRenderHint(QPainter::SmoothPixmapTransform, scene.Zoom < 100);
  // The side named by XorSide shows the host's XOR image in place of its own picture, in the same
  // rectangle.
  p.drawImage(ImageRect(), scene.XorSide == Side_ ? Owner_->XorImage(Side_) : image);
}

void ImagePanel::wheelEvent(QWheelEvent* event) { Owner_->WheelOnPanes(event); }

void ImagePanel::mousePressEvent(QMouseEvent* event) {
  Owner_->ImageMouseDown(Side_, event->button(), event->modifiers(),
                         event->globalPosition().toPoint());
}

void ImagePanel::mouseMoveEvent(QMouseEvent* event) {
  // Only moves with the left button held are passed on. Global positions stay comparable while the
  // picture itself shifts under the mouse.
  if (event->buttons() & Qt::LeftButton) Owner_->ImageMouseMove(event->globalPosition().toPoint());
}

HeaderControl::HeaderControl(IPaneHost* owner, QWidget* parent) : QWidget(parent), Owner_(owner) {
  setMouseTracking(true);
}

void HeaderControl::mouseMoveEvent(QMouseEvent* event) {
  const PaneScene scene = Owner_->PaneSceneNow();
  const int section =
      HeaderSectionAt(scene.Layout->ColumnX, static_cast<int>(event->position().x()));
  // If the section is unchanged, the current tooltip is left alone so it is not reset on every
  // pixel of movement.
  if (section == HintSection_) return;
  HintSection_ = section;
  // The old text is hidden first so the new section's hint replaces it instead of lingering.
  QToolTip::hideText();
  setToolTip(QString::fromStdString(HeaderSectionHint(section)));
}

void HeaderControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const PaneScene scene = Owner_->PaneSceneNow();
  const PaneLayout& layout = *scene.Layout;
  const ColorSet& c = *scene.Colors;
  p.setFont(font());
  for (int i = 0; i < kSectionCount; ++i) {
    const int w = layout.SectionWidth[i];
    // Sections of zero width are skipped entirely, frame included.
    if (w <= 0) continue;
    const QRect r(layout.ColumnX[i], 0, w, height());
    p.fillRect(r, ToQColor(c.StatLnBgCol));
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    std::string text = kSectionTexts[i];
    // Both sides' Ln# captions are blanked when line numbers are off, which leaves just the frame.
    if ((i == 0 || i == 6) && !scene.Options.LineNumbers) text.clear();
    if (text.empty()) continue;
    const QString qt = QString::fromStdString(text);
    // The caption is centred: a 60-pixel section with a 20-pixel caption starts the text 20 pixels
    // in. The left Ln# caption is moved further right by half of DiffBarWidth.
    int x = r.left() + (w - fontMetrics().horizontalAdvance(qt)) / 2;
    if (i == 0) x += layout.DiffBarWidth / 2;
    p.setPen(ToQColor(c.HeadlnCol));
    // A baseline at (height + ascent − descent) / 2 centres the text's ascent-to-descent box
    // vertically.
    p.drawText(x, (height() + fontMetrics().ascent() - fontMetrics().descent()) / 2, qt);
  }
}
