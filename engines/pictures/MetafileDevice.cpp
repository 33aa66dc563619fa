/*
 * Plays metafile drawing onto a QImage through one QPainter, keeping a GDI-like state (pen, brush,
 * font, modes, mapping, current position, object table) that the players change between calls.
 * Logical points pass through the world transform, then the window-to-viewport page mapping, then
 * referenceToImage_; Sync must run after any mapping change so transform_, degenerate_ and the
 * painter agree, and nothing is drawn while degenerate_ is set. Shape calls build a QPainterPath
 * that is either appended to path_ while a path bracket is open or handed to Draw, which charges
 * the work budget, applies the binary raster operation and paints. SaveDC and RestoreDC push and
 * pop saved_ and the painter's save stack together, so their depths stay equal.
 */
#include "engines/pictures/MetafileDevice.h"

#include <QFontMetricsF>
#include <QLineF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// SaveDC ignores calls beyond this depth.
constexpr std::size_t kMaxSavedStates = 4096;
// Element limit used by Bounded before the costly clip operations.
constexpr int kMaxClipElements = 4096;
// Upper clamp for the pixel size MakeFont computes.
constexpr double kMaxFontPixels = 4096;
// Pixels drawn per pixel of the picture before drawing stops, within bounds.
constexpr double kBudgetPerPixel = 1024;
// Floor of the budget: a 100x100 image gives 1024 * 10000 = 10,240,000, below 2^28 = 268,435,456,
// so it gets 2^28.
constexpr double kMinBudget = 1 << 28;
// A 4096x4096 image gives about 1.7e10, which this cap lowers to 2^33.
constexpr double kMaxBudget = 8589934592.0;  // 2^33

// Combine modes taken by the mode argument of ApplyClip, ClipToDeviceRects and SelectClipPath.
enum : std::uint32_t { kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5 };

// Rejects NaN, infinity and any coefficient of magnitude 1e9 or more, so that mapped rectangles
// and inverses stay in range.
bool Finite(const QTransform& t) {
  const double v[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(),
                      t.m23(), t.m31(), t.m32(), t.m33()};
  return std::all_of(std::begin(v), std::end(v),
                     [](double x) { return std::isfinite(x) && std::fabs(x) < 1e9; });
}

// Path operations between clip areas cost more than linear time; beyond
// kMaxClipElements elements an area stands in by its bounding box.
QPainterPath Bounded(const QPainterPath& p) {
  if (p.elementCount() <= kMaxClipElements) return p;
  QPainterPath box;
  box.addRect(p.boundingRect());
  return box;
}

// The inverse must also be finite, because ApplyClip and MakeBrush invert the painter's transform.
bool Usable(const QTransform& t) { return Finite(t) && t.isInvertible() && Finite(t.inverted()); }

// A zero extent counts as 1 so the divisions never divide by zero; a window width of 0 gives sx
// equal to the viewport width.
double Extent(double v) { return v == 0 ? 1 : v; }

// Millimetres per logical unit of the fixed mapping modes; kMmTwips and any other value take the
// default, 25.4 / 1440, about 0.0176 mm.
double MillimetresPerUnit(int mode) {
  switch (mode) {
    case kMmLoMetric:
      return 0.1;
    case kMmHiMetric:
      return 0.01;
    case kMmLoEnglish:
      return 0.254;
    case kMmHiEnglish:
      return 0.0254;
    default:
      return 25.4 / 1440;  // twips
  }
}

QColor StockGrey(int level) { return QColor(level, level, level); }

// Any hatch value above 4 gives the diagonal cross.
Qt::BrushStyle HatchStyle(std::uint32_t hatch) {
  switch (hatch) {
    case 0:
      return Qt::HorPattern;
    case 1:
      return Qt::VerPattern;
    case 2:
      return Qt::FDiagPattern;
    case 3:
      return Qt::BDiagPattern;
    case 4:
      return Qt::CrossPattern;
    default:
      return Qt::DiagCrossPattern;
  }
}

// Only the low four style bits pick the dash; 2 and 8 both give dots, and values not listed,
// including 5 (handled in MakePen as no pen), give a solid line.
Qt::PenStyle PenDash(std::uint32_t style) {
  switch (style & 0x0F) {
    case 1:
      return Qt::DashLine;
    case 2:
    case 8:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

// The pattern and raster operations of the blit records.
struct BltOp {
  // When false, the source image is not drawn and dest is filled with the brush chosen by fill.
  bool usesSource = true;
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  enum class Fill : std::uint8_t { Brush, Black, White } fill = Fill::Brush;
  bool skip = false;
};

// haveSource matters only in the default case: an unlisted code draws the image when there is one
// and otherwise fills with the current brush.
BltOp BltOpOf(std::uint32_t rop, bool haveSource) {
  BltOp op;
  switch (rop) {
    case 0x00CC0020:  // SRCCOPY
    case 0x00C000CA:  // MERGECOPY, drawn as a copy
      break;
    case 0x00EE0086:
      op.mode = QPainter::RasterOp_SourceOrDestination;
      break;
    case 0x008800C6:
      op.mode = QPainter::RasterOp_SourceAndDestination;
      break;
    case 0x00660046:
      op.mode = QPainter::RasterOp_SourceXorDestination;
      break;
    case 0x00440328:
      op.mode = QPainter::RasterOp_SourceAndNotDestination;
      break;
    case 0x00330008:
      op.mode = QPainter::RasterOp_NotSource;
      break;
    case 0x001100A6:
      op.mode = QPainter::RasterOp_NotSourceAndNotDestination;
      break;
    case 0x00BB0226:
      op.mode = QPainter::RasterOp_NotSourceOrDestination;
      break;
    case 0x00AA0029:  // the destination as it is
      op.skip = true;
      break;
    case 0x00000042:
      op.usesSource = false;
      op.fill = BltOp::Fill::Black;
      break;
    case 0x00FF0062:
      op.usesSource = false;
      op.fill = BltOp::Fill::White;
      break;
    // A white source XORed onto the destination inverts its colour channels.
    case 0x00550009:  // DSTINVERT
      op.usesSource = false;
      op.fill = BltOp::Fill::White;
      op.mode = QPainter::RasterOp_SourceXorDestination;
      break;
    // The current brush is XORed onto the destination.
    case 0x005A0049:  // PATINVERT
      op.usesSource = false;
      op.mode = QPainter::RasterOp_SourceXorDestination;
      break;
    default:  // PATCOPY and every other operation
      op.usesSource = haveSource;
      break;
  }
  return op;
}

}  // namespace

// The painter begins on target here and referenceToImage_ stretches the reference frame over the
// whole image: frame (100, 200, 1000, 500) on a 500x250 image gives sx = sy = 0.5 and offset (-50,
// -100), so (100, 200) lands on (0, 0) and (1100, 700) on (500, 250).
MetafileDevice::MetafileDevice(QImage& target, const MfSetup& setup)
    : target_(target),
      painter_(&target),
      reference_(setup.Reference),
      pixelsPerMm_(setup.PixelsPerMm),
      fixedModesUseExtents_(setup.FixedModesUseExtents),
      drawText_(setup.DrawText),
      maxImageBytes_(setup.MaxImageBytes),
      state_(setup.Initial),
      objectCount_(setup.ObjectCount) {
  const double sx = target.width() / Extent(reference_.width());
  const double sy = target.height() / Extent(reference_.height());
  referenceToImage_ = QTransform(sx, 0, 0, sy, -reference_.x() * sx, -reference_.y() * sy);
  // With both hints off, edges and stretched bitmaps fall on whole pixels.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  budget_ = std::clamp(kBudgetPerPixel * target.width() * target.height(), kMinBudget, kMaxBudget);
  // Sync runs last so the painter has the initial mapping before any drawing.
  Sync();
}

// Each saved_ entry was pushed together with one painter save, so this loop restores exactly as
// many as are still open.
MetafileDevice::~MetafileDevice() {
  // States a file saved and never restored are not the painter's to keep.
  for (std::size_t i = 0; i < saved_.size(); ++i) painter_.restore();
}

// ---- Mapping -----------------------------------------------------------------

QTransform MetafileDevice::PageToDevice() const {
  // QTransform products apply the left factor first, so a point goes through World, then the page
  // mapping, then referenceToImage_.
  const MfState& s = state_;
  int mode = s.MapMode;
  // With this flag every mode except isotropic scales by the window and viewport extents.
  if (fixedModesUseExtents_ && mode != kMmIsotropic) mode = kMmAnisotropic;
  double sx = 1;
  double sy = 1;
  if (mode == kMmIsotropic || mode == kMmAnisotropic) {
    sx = s.VpExt.width() / Extent(s.WinExt.width());
    sy = s.VpExt.height() / Extent(s.WinExt.height());
    // Isotropic mode gives both axes the smaller magnitude and keeps each sign: viewport (200,
    // 100) over window (100, 100) gives sx 2 and sy 1, and both become 1.
    if (mode == kMmIsotropic) {
      const double m = std::min(std::fabs(sx), std::fabs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  } else if (mode != kMmText) {
    const double mm = MillimetresPerUnit(mode);
    sx = mm * pixelsPerMm_.width();
    sy = -mm * pixelsPerMm_.height();
  }
  // Maps WinOrg onto VpOrg: x' = VpOrg.x + (x - WinOrg.x) * sx.
  const QTransform page(sx, 0, 0, sy, s.VpOrg.x() - s.WinOrg.x() * sx,
                        s.VpOrg.y() - s.WinOrg.y() * sy);
  return s.World * page * referenceToImage_;
}

void MetafileDevice::Sync() {
  transform_ = PageToDevice();
  // An unusable mapping leaves the painter on its previous transform; degenerate_ then stops every
  // drawing and clipping call that checks it.
  degenerate_ = !Usable(transform_);
  if (!degenerate_) painter_.setWorldTransform(transform_);
}

void MetafileDevice::MappingChanged() { Sync(); }

void MetafileDevice::SetMapMode(int mode) {
  // Out-of-range modes leave the state unchanged.
  if (mode < kMmText || mode > kMmAnisotropic) return;
  state_.MapMode = mode;
  Sync();
}

void MetafileDevice::SetWorldTransform(const QTransform& t) {
  // An unusable transform is ignored, so the previous world transform stays.
  if (!Usable(t)) return;
  state_.World = t;
  Sync();
}

// Mode 1 resets to identity, 2 applies t before the current world, 3 after it, 4 replaces it;
// other modes are ignored. The result still passes SetWorldTransform's check.
void MetafileDevice::ModifyWorldTransform(const QTransform& t, std::uint32_t mode) {
  QTransform next;
  switch (mode) {
    case 1:
      break;
    case 2:
      next = t * state_.World;
      break;
    case 3:
      next = state_.World * t;
      break;
    case 4:
      next = t;
      break;
    default:
      return;
  }
  SetWorldTransform(next);
}

bool MetafileDevice::Spend(const QRectF& bounds, bool filled) {
  // Only the part of the device box inside the image is charged, so a shape wholly off the image
  // costs 1.
  const QRectF box = transform_.mapRect(bounds).intersected(QRectF(target_.rect()));
  double cost = 1;
  if (!box.isEmpty()) {
    const double pen = std::max(1.0, state_.Pen.Width * DeviceScale());
    // An outline costs the lesser of its area and (width + height) times pen width: a 100x50 box
    // with a 1-pixel pen costs 1 + min(5000, 150) = 151.
    cost += filled ? box.width() * box.height()
                   : std::min(box.width() * box.height(), (box.width() + box.height()) * pen);
  }
  // The budget keeps falling once negative, so every later call fails too.
  budget_ -= cost;
  return budget_ >= 0;
}

double MetafileDevice::DeviceScale() const {
  // The geometric mean of the axis scales: scales 2 and 8 give 4.
  return std::sqrt(std::fabs(transform_.determinant()));
}

// ---- Objects -----------------------------------------------------------------

void MetafileDevice::AddObject(MfObject object) {
  // The free-slot set is built lazily from the empty slots below objectCount_; PutObject and
  // DeleteObject only keep it up to date after that. std::set is ordered, so begin() is the lowest
  // free slot.
  if (!freeSlotsReady_) {
    for (std::uint32_t i = 0; i < objectCount_; ++i)
      if (i >= objects_.size() || !objects_[i]) freeSlots_.insert(i);
    freeSlotsReady_ = true;
  }
  if (freeSlots_.empty()) return;  // table full: GDI fails the creation
  PutObject(*freeSlots_.begin(), std::move(object));
}

void MetafileDevice::PutObject(std::uint32_t index, MfObject object) {
  // Indexes at or beyond objectCount_ are dropped; the table grows on demand and an object already
  // in the slot is replaced.
  if (index >= objectCount_) return;
  if (objects_.size() <= index) objects_.resize(index + 1);
  objects_[index] = std::move(object);
  if (freeSlotsReady_) freeSlots_.erase(index);
}

void MetafileDevice::SelectObject(std::uint32_t index) {
  // A set high bit names a stock object by the low 31 bits.
  if (index & 0x80000000u) return SelectStockObject(index & 0x7FFFFFFFu);
  if (index >= objects_.size() || !objects_[index]) return;
  // The object's fields are copied into the state, so deleting the object later leaves the
  // selected pen, brush or font in place.
  const MfObject& o = *objects_[index];
  switch (o.Kind) {
    case MfObjectKind::Pen:
      state_.Pen = o.Pen;
      break;
    case MfObjectKind::Brush:
      state_.Brush = o.Brush;
      break;
    case MfObjectKind::Font:
      state_.Font = o.Font;
      break;
    case MfObjectKind::Other:
      break;
  }
}

void MetafileDevice::SelectStockObject(std::uint32_t stock) {
  static const int kBrushGrey[] = {255, 192, 128, 64, 0};
  if (stock <= 4 || stock == 18) {
    // Stock 0 to 4 are solid greys 255, 192, 128, 64 and 0; 18 is solid white.
    state_.Brush = MfBrush{0, StockGrey(stock == 18 ? 255 : kBrushGrey[stock]), 0, {}};
  } else if (stock == 5) {
    state_.Brush = MfBrush{1, Qt::white, 0, {}};
  } else if (stock == 6 || stock == 7 || stock == 19) {
    // Stock 6 gives a white pen and 7 and 19 black ones, all solid with width 0, one device pixel.
    state_.Pen = MfPen{0, 0, stock == 6 ? Qt::white : Qt::black};
  } else if (stock == 8) {
    state_.Pen = MfPen{5, 0, Qt::black};
  } else if (stock >= 10 && stock <= 17 && stock != 15) {
    // Stock 10 to 17, except 15, reset the font to its defaults; other stock numbers change
    // nothing.
    state_.Font = MfFont{};
  }
}

void MetafileDevice::DeleteObject(std::uint32_t index) {
  if (index >= objects_.size() || !objects_[index]) return;
  objects_[index].reset();
  // The slot goes back to the free set so AddObject can reuse it.
  if (freeSlotsReady_) freeSlots_.insert(index);
}

// ---- Saved states ------------------------------------------------------------

void MetafileDevice::SaveDC() {
  // Skipping both the push and the painter save keeps the two stacks equal.
  if (saved_.size() >= kMaxSavedStates) return;
  saved_.push_back(state_);
  painter_.save();
}

void MetafileDevice::RestoreDC(int which) {
  const std::int64_t size = static_cast<std::int64_t>(saved_.size());
  // A positive which is the 1-based entry to return to, a negative one counts back from the top.
  // With three saved: -1 keeps 2 (one pop), 2 keeps 1 (two pops), 5 keeps 4 and is ignored, 0 is
  // ignored.
  const std::int64_t keep = which < 0 ? size + which : std::int64_t{which} - 1;
  if (which == 0 || keep < 0 || keep >= size) return;
  while (static_cast<std::int64_t>(saved_.size()) > keep) {
    state_ = std::move(saved_.back());
    saved_.pop_back();
    painter_.restore();
  }
  // The restored state may hold another mapping, so the transform is derived again.
  Sync();
}

// ---- Clipping ----------------------------------------------------------------

void MetafileDevice::ApplyClip(const QPainterPath& area, std::uint32_t mode) {
  // Intersect and copy take the area as it is; the other modes run path boolean operations, so
  // large areas become their bounding box first.
  const QPainterPath shape = mode == kRgnAnd || mode == kRgnCopy ? area : Bounded(area);
  const QTransform& t = painter_.worldTransform();
  QPainterPath all;
  // The whole image in the painter's current coordinates: the base that a difference subtracts
  // from and that an XOR starts from when there is no clip.
  all.addRect(t.inverted().mapRect(QRectF(target_.rect())));
  switch (mode) {
    case kRgnAnd:
      painter_.setClipPath(shape, Qt::IntersectClip);
      break;
    case kRgnCopy:
      painter_.setClipPath(shape, Qt::ReplaceClip);
      break;
    case kRgnDiff:
      painter_.setClipPath(all.subtracted(shape), Qt::IntersectClip);
      break;
    case kRgnOr:
      // With no clip the current region is the whole image, so a union would change nothing.
      if (painter_.hasClipping()) painter_.setClipPath(Bounded(painter_.clipPath()).united(shape));
      break;
    case kRgnXor: {
      const QPainterPath base = Bounded(painter_.hasClipping() ? painter_.clipPath() : all);
      // Symmetric difference built as (base minus shape) united with (shape minus base).
      painter_.setClipPath(base.subtracted(shape).united(shape.subtracted(base)));
      break;
    }
    default:
      break;
  }
}

void MetafileDevice::IntersectClip(const QRectF& r) {
  // Normalizing lets a rectangle given with swapped corners still clip.
  if (!degenerate_) painter_.setClipRect(r.normalized(), Qt::IntersectClip);
}

void MetafileDevice::ExcludeClip(const QRectF& r) {
  if (degenerate_) return;
  QPainterPath p;
  p.addRect(r.normalized());
  ApplyClip(p, kRgnDiff);
}

// The rectangles are in reference-device units, so the painter maps them with referenceToImage_
// alone while the clip is set. An empty list removes clipping under copy and does nothing under
// other modes.
void MetafileDevice::ClipToDeviceRects(const std::vector<QRectF>& rects, std::uint32_t mode) {
  if (rects.empty()) {
    if (mode == kRgnCopy) painter_.setClipping(false);
    return;
  }
  QPainterPath area;
  for (const QRectF& r : rects) area.addRect(r.normalized());
  painter_.setWorldTransform(referenceToImage_);
  ApplyClip(area, mode);
  if (!degenerate_) painter_.setWorldTransform(transform_);
}

// Closes the path bracket, turns the collected path into the clip, then discards it.
void MetafileDevice::SelectClipPath(std::uint32_t mode) {
  inPath_ = false;
  if (!degenerate_) ApplyClip(path_, mode);
  path_ = QPainterPath();
}

// ---- Drawing -----------------------------------------------------------------

QPen MetafileDevice::MakePen() const {
  const MfPen& p = state_.Pen;
  // Style 5 draws no outline.
  if ((p.Style & 0x0F) == 5) return Qt::NoPen;
  QPen pen(p.Color);
  const double scale = DeviceScale();
  const double limit = 4.0 * std::max(target_.width(), target_.height()) + 16;
  // Pens under 1.5 device pixels become Qt's one-pixel cosmetic pen; wider ones are capped at four
  // times the larger image side plus 16 device pixels, then divided by the scale since the painter
  // scales again. Width 10 at scale 3 on a 1000x800 image gives 30, under the cap of 4016, so it
  // stays 10.
  if (p.Width <= 0 || p.Width * scale < 1.5) {
    pen.setWidth(0);
  } else {
    pen.setWidthF(std::min(p.Width * scale, limit) / scale);
  }
  pen.setStyle(PenDash(p.Style));
  // Cap bits 0x100 give square ends and 0x200 flat ends; join bits 0x1000 give bevel and 0x2000
  // miter; anything else is round.
  const std::uint32_t cap = p.Style & 0xF00;
  pen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
  const std::uint32_t join = p.Style & 0xF000;
  pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
  return pen;
}

QBrush MetafileDevice::MakeBrush() const {
  const MfBrush& b = state_.Brush;
  switch (b.Style) {
    case 0:
      return QBrush(b.Color);
    case 1:
      return Qt::NoBrush;
    case 2:
      return QBrush(b.Color, HatchStyle(b.Hatch));
    default:
      break;
  }
  // A pattern style with no pattern image falls back to a solid brush in its colour.
  if (b.Pattern.isNull()) return QBrush(b.Color);
  QBrush brush(b.Pattern);
  brush.setTransform(transform_.inverted());  // patterns stay aligned to device pixels
  return brush;
}

bool MetafileDevice::ApplyRop2() {
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  // Unlisted values, including the default 13, keep normal painting; Draw sets the mode back to
  // normal after each shape.
  switch (state_.Rop2) {
    case 4:
      mode = QPainter::RasterOp_NotSource;
      break;
    case 6:
      mode = QPainter::RasterOp_NotDestination;
      break;
    case 7:
      mode = QPainter::RasterOp_SourceXorDestination;
      break;
    case 9:
      mode = QPainter::RasterOp_SourceAndDestination;
      break;
    case 10:
      mode = QPainter::RasterOp_NotSourceXorDestination;
      break;
    case 11:
      // Returning false makes Draw skip the shape.
      return false;  // R2_NOP
    case 15:
      mode = QPainter::RasterOp_SourceOrDestination;
      break;
    default:
      break;
  }
  painter_.setCompositionMode(mode);
  return true;
}

void MetafileDevice::Draw(QPainterPath shape, bool fill, bool stroke) {
  // The budget is charged before the raster-operation test, so a no-op shape still spends;
  // controlPointRect encloses curves without flattening them.
  if (degenerate_ || shape.isEmpty() || !Spend(shape.controlPointRect(), fill)) return;
  if (!ApplyRop2()) return;
  // PolyFill 2 gives nonzero winding, any other value even-odd.
  shape.setFillRule(state_.PolyFill == 2 ? Qt::WindingFill : Qt::OddEvenFill);
  painter_.setPen(stroke ? MakePen() : QPen(Qt::NoPen));
  painter_.setBrush(fill ? MakeBrush() : QBrush(Qt::NoBrush));
  // In opaque mode Qt fills the gaps of dashed pens and hatch brushes with BkColor.
  painter_.setBackgroundMode(state_.BkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_.setBackground(state_.BkColor);
  painter_.drawPath(shape);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void MetafileDevice::DrawShape(const QPainterPath& shape, bool closedFigure) {
  // Inside a path bracket the shape is only collected; closedFigure decides whether it is filled
  // when drawn.
  if (inPath_) {
    path_.addPath(shape);
  } else {
    Draw(shape, closedFigure, true);
  }
}

void MetafileDevice::MoveTo(QPointF p) {
  state_.Current = p;
  if (inPath_) path_.moveTo(p);
}

void MetafileDevice::LineTo(QPointF p) {
  if (inPath_) {
    // A moveTo is added when the path is empty or its end differs from Current, so the segment
    // starts at the current position.
    if (path_.elementCount() == 0 || path_.currentPosition() != state_.Current)
      path_.moveTo(state_.Current);
    path_.lineTo(p);
  } else {
    QPainterPath line(state_.Current);
    line.lineTo(p);
    Draw(line, false, true);
  }
  state_.Current = p;
}

void MetafileDevice::Rectangle(const QRectF& r) {
  QPainterPath s;
  s.addRect(r.normalized());
  DrawShape(s, true);
}

void MetafileDevice::RoundRect(const QRectF& r, QSizeF corner) {
  QPainterPath s;
  // The corner size is the full ellipse of the rounding; Qt takes radii, so it is halved.
  s.addRoundedRect(r.normalized(), std::fabs(corner.width()) / 2, std::fabs(corner.height()) / 2);
  DrawShape(s, true);
}

void MetafileDevice::Ellipse(const QRectF& r) {
  QPainterPath s;
  s.addEllipse(r.normalized());
  DrawShape(s, true);
}

void MetafileDevice::Arc(ArcKind kind, const QRectF& boxIn, QPointF start, QPointF end) {
  const QRectF box = boxIn.normalized();
  const QPointF c = box.center();
  const double rx = box.width() / 2;
  const double ry = box.height() / 2;
  // The arc runs between the rays from the centre through start and end; Qt
  // measures angles on the ellipse's own parameter, counter-clockwise on screen.
  auto angle = [&](QPointF p) {
    // Scaling each offset by the other radius turns the ray angle into the ellipse's parameter
    // angle. On a circle box (0, 0, 100, 100), start (100, 50) gives 0 and end (50, 0) gives 90
    // degrees.
    return std::atan2(-(p.y() - c.y()) * rx, (p.x() - c.x()) * ry) * 180 / std::numbers::pi;
  };
  const double a0 = angle(start);
  // fmod keeps the sign, so the sweep ends in (0, 360] counter-clockwise or (-360, 0) clockwise:
  // the 0-to-90 example sweeps 90 or -270, and equal angles draw the whole ellipse.
  double sweep = std::fmod(angle(end) - a0, 360.0);
  if (state_.Clockwise) {
    if (sweep >= 0) sweep -= 360;
  } else if (sweep <= 0) {
    sweep += 360;
  }
  QPainterPath s;
  // ArcTo draws a line from Current to the arc's start, then the arc, and leaves Current at the
  // arc's end.
  if (kind == ArcKind::ArcTo) {
    if (inPath_) {
      if (path_.elementCount() == 0) path_.moveTo(state_.Current);
      path_.arcTo(box, a0, sweep);
      state_.Current = path_.currentPosition();
      return;
    }
    s.moveTo(state_.Current);
    s.arcTo(box, a0, sweep);
    state_.Current = s.currentPosition();
    return Draw(s, false, true);
  }
  // A pie starts from the centre; chord and arc start on the ellipse. Pie and chord are closed and
  // filled, a plain arc is not.
  if (kind == ArcKind::Pie) {
    s.moveTo(c);
    s.arcTo(box, a0, sweep);
  } else {
    s.arcMoveTo(box, a0);
    s.arcTo(box, a0, sweep);
  }
  if (kind != ArcKind::Arc) s.closeSubpath();
  DrawShape(s, kind != ArcKind::Arc);
}

void MetafileDevice::Polygon(const QPolygonF& points) {
  // Fewer than two points draw nothing.
  if (points.size() < 2) return;
  QPainterPath s;
  s.addPolygon(points);
  s.closeSubpath();
  DrawShape(s, true);
}

void MetafileDevice::Polyline(const QPolygonF& points) {
  if (points.size() < 2) return;
  QPainterPath s;
  s.addPolygon(points);
  DrawShape(s, false);
}

void MetafileDevice::PolylineTo(const QPolygonF& points) {
  // Current moves to the last point.
  if (points.isEmpty()) return;
  if (inPath_) {
    if (path_.elementCount() == 0 || path_.currentPosition() != state_.Current)
      path_.moveTo(state_.Current);
    for (const QPointF& p : points) path_.lineTo(p);
  } else {
    QPainterPath s(state_.Current);
    for (const QPointF& p : points) s.lineTo(p);
    Draw(s, false, true);
  }
  state_.Current = points.back();
}

void MetafileDevice::PolyPolygon(const std::vector<QPolygonF>& polygons) {
  QPainterPath s;
  for (const QPolygonF& poly : polygons) {
    // Polygons of fewer than two points are skipped; an empty result is ignored by Draw.
    if (poly.size() < 2) continue;
    s.addPolygon(poly);
    s.closeSubpath();
  }
  DrawShape(s, true);
}

void MetafileDevice::PolyPolyline(const std::vector<QPolygonF>& lines) {
  QPainterPath s;
  for (const QPolygonF& line : lines)
    if (line.size() >= 2) s.addPolygon(line);
  DrawShape(s, false);
}

// With fromCurrent every point belongs to triples after Current; otherwise the first point is the
// start. Leftover points that do not fill a triple are ignored: seven points without fromCurrent
// give curves p1 to p3 and p4 to p6.
void MetafileDevice::PolyBezier(const QPolygonF& points, bool fromCurrent) {
  qsizetype i = 0;
  QPainterPath s;
  if (fromCurrent) {
    s.moveTo(state_.Current);
  } else {
    if (points.isEmpty()) return;
    s.moveTo(points[0]);
    i = 1;
  }
  for (; i + 2 < points.size(); i += 3) s.cubicTo(points[i], points[i + 1], points[i + 2]);
  if (fromCurrent) {
    state_.Current = s.currentPosition();
    if (inPath_) {
      // connectPath joins with a line to the path's last point, so an empty path first gets a
      // start point.
      if (path_.elementCount() == 0) path_.moveTo(s.elementAt(0));
      path_.connectPath(s);
      return;
    }
  }
  if (inPath_) return path_.addPath(s);
  Draw(s, false, true);
}

// Only as many points as both lists hold are read; the close bit is stripped to pick the kind and
// then closes the figure after the point. A Bézier point without two more points after it adds
// nothing, and unknown types are ignored.
void MetafileDevice::PolyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types) {
  QPainterPath s(state_.Current);
  const qsizetype n = std::min<qsizetype>(points.size(), static_cast<qsizetype>(types.size()));
  for (qsizetype i = 0; i < n; ++i) {
    const std::uint8_t t = types[static_cast<std::size_t>(i)];
    switch (t & ~1u) {
      case 6:
        s.moveTo(points[i]);
        break;
      case 2:
        s.lineTo(points[i]);
        break;
      case 4:
        if (i + 2 < n) {
          s.cubicTo(points[i], points[i + 1], points[i + 2]);
          i += 2;
        }
        break;
      default:
        break;
    }
    if (t & 1) s.closeSubpath();
  }
  state_.Current = s.currentPosition();
  if (inPath_) return path_.addPath(s);
  Draw(s, false, true);
}

void MetafileDevice::SetPixel(QPointF p, const QColor& c) {
  // A zero-size box costs 1.
  if (degenerate_ || !Spend(QRectF(p, QSizeF(0, 0)), true)) return;
  const QPointF d = transform_.map(p);
  // With the identity transform the pixel fills exactly one image pixel at any scale.
  painter_.setWorldTransform(QTransform());
  painter_.fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), c);
  painter_.setWorldTransform(transform_);
}

// ---- Paths -------------------------------------------------------------------

void MetafileDevice::BeginPath() {
  // Any unfinished path is discarded.
  path_ = QPainterPath();
  inPath_ = true;
}

void MetafileDevice::AbortPath() {
  path_ = QPainterPath();
  inPath_ = false;
}

void MetafileDevice::CloseFigure() {
  if (inPath_) path_.closeSubpath();
}

// Ends the bracket, fills with no outline, then discards the path.
void MetafileDevice::FillPath() {
  inPath_ = false;
  Draw(path_, true, false);
  path_ = QPainterPath();
}

void MetafileDevice::StrokePath() {
  inPath_ = false;
  Draw(path_, false, true);
  path_ = QPainterPath();
}

void MetafileDevice::StrokeAndFillPath() {
  inPath_ = false;
  Draw(path_, true, true);
  path_ = QPainterPath();
}

// ---- Text --------------------------------------------------------------------

QFont MetafileDevice::MakeFont(double scaleY) const {
  const MfFont& f = state_.Font;
  // An empty face becomes DejaVu Sans and height 0 becomes 16 pixels.
  QFont font(f.Face.isEmpty() ? QStringLiteral("DejaVu Sans") : f.Face);
  double pixels = f.Height == 0 ? 16 : std::fabs(f.Height) * scaleY;
  pixels = std::clamp(pixels, 1.0, kMaxFontPixels);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  // At 20 pixels with a 24-pixel cell, the size becomes 20 * 20 / 24, about 16.7, rounded to 17,
  // so the cell comes out near 20.
  if (f.Height > 0) {
    // A positive height is the whole cell (ascent and descent), not the em.
    const double cell = QFontMetricsF(font).height();
    if (cell > 0)
      font.setPixelSize(
          static_cast<int>(std::lround(std::clamp(pixels * pixels / cell, 1.0, kMaxFontPixels))));
  }
  // Weight 0 becomes 400; the result is clamped to 1 to 1000.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(f.Weight == 0 ? 400 : f.Weight, 1, 1000)));
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeOut);
  return font;
}

void MetafileDevice::TextOut(QPointF at, const QString& text, std::uint32_t options,
                             const std::optional<QRectF>& rect, const std::vector<double>& dx) {
  if (degenerate_) return;
  if (!Spend(rect.value_or(QRectF()), true)) return;
  // When the low TextAlign bit is set, text starts at Current and Current moves past it
  // afterwards.
  const bool updateCp = state_.TextAlign & 1;
  const QPointF ref = updateCp ? state_.Current : at;
  // The save keeps the opaque fill's clip, the rotation and the font local to this call.
  painter_.save();
  if (rect && (options & 2)) painter_.fillRect(rect->normalized(), state_.BkColor);
  if (rect && (options & 4)) painter_.setClipRect(rect->normalized(), Qt::IntersectClip);
  // Lengths of the mapped unit vectors: the device size of one logical unit along each axis.
  const double scaleX =
      QLineF(transform_.map(QPointF(0, 0)), transform_.map(QPointF(1, 0))).length();
  const double scaleY =
      QLineF(transform_.map(QPointF(0, 0)), transform_.map(QPointF(0, 1))).length();
  double width = 0;
  for (std::size_t i = 0; i < dx.size() && i < static_cast<std::size_t>(text.size()); ++i)
    width += dx[i] * scaleX;
  if (drawText_ && !text.isEmpty()) {
    const QFont font = MakeFont(scaleY);
    // Each character costs its pixel size squared; running out returns before anything but the
    // opaque rectangle is drawn.
    budget_ -= static_cast<double>(text.size()) * font.pixelSize() * font.pixelSize();
    if (budget_ < 0) {
      painter_.restore();
      return;
    }
    const QFontMetricsF fm(font, &target_);
    if (dx.empty()) width = fm.horizontalAdvance(text);
    const std::uint32_t h = state_.TextAlign & 6;
    // TextAlign bits 6: value 2 ends the text at the point, 6 centres it, else it starts there.
    // Bits 24: 24 is the baseline, 8 the bottom, else the top.
    const double x0 = h == 2 ? -width : h == 6 ? -width / 2 : 0;
    const std::uint32_t v = state_.TextAlign & 24;
    const double y = v == 24 ? 0 : v == 8 ? -fm.descent() : fm.ascent();
    painter_.setWorldTransform(QTransform());
    painter_.translate(transform_.map(ref));
    // Escapement is in tenths of a degree counter-clockwise, and Qt rotates clockwise on screen,
    // so 900 turns the text to run upward.
    painter_.rotate(-state_.Font.Escapement / 10);
    // The cell behind the text is filled only in opaque mode and when the opaque rectangle has not
    // already been filled.
    if (state_.BkMode == 2 && !(rect && (options & 2)))
      painter_.fillRect(QRectF(x0, y - fm.ascent(), width, fm.ascent() + fm.descent()),
                        state_.BkColor);
    painter_.setFont(font);
    painter_.setPen(state_.TextColor);
    if (dx.empty()) {
      painter_.drawText(QPointF(x0, y), text);
    } else {
      // Each character is placed at the sum of the advances before it.
      double x = x0;
      for (qsizetype i = 0; i < text.size(); ++i) {
        painter_.drawText(QPointF(x, y), QString(text[i]));
        if (static_cast<std::size_t>(i) < dx.size()) x += dx[static_cast<std::size_t>(i)] * scaleX;
      }
    }
  }
  painter_.restore();
  // The advance is converted back to logical units; with text drawing off and no dx the width
  // stays 0 and Current does not move.
  if (updateCp && scaleX > 0) state_.Current.rx() += width / scaleX;
}

// ---- Bitmaps -----------------------------------------------------------------

void MetafileDevice::StretchBlt(const QRectF& dest, const QImage& src, const QRectF& srcRect,
                                std::uint32_t rop) {
  const BltOp op = BltOpOf(rop, !src.isNull());
  // The skip code and a zero-width or zero-height destination draw nothing.
  if (degenerate_ || op.skip || dest.width() == 0 || dest.height() == 0) return;
  if (!Spend(dest.normalized(), true)) return;
  painter_.setCompositionMode(op.mode);
  if (!op.usesSource) {
    const QBrush brush = op.fill == BltOp::Fill::Black   ? QBrush(Qt::black)
                         : op.fill == BltOp::Fill::White ? QBrush(Qt::white)
                                                         : MakeBrush();
    painter_.fillRect(dest.normalized(), brush);
  } else if (!src.isNull() && srcRect.width() > 0 && srcRect.height() > 0) {
    // place maps srcRect onto dest in logical units: dest (0, 0, 200, 100) from srcRect (10, 10,
    // 50, 50) gives sx 4, sy 2 and offset (-40, -20), so (10, 10) goes to (0, 0) and (60, 60) to
    // (200, 100). A negative dest size mirrors the image.
    const double sx = dest.width() / srcRect.width();
    const double sy = dest.height() / srcRect.height();
    const QTransform place(sx, 0, 0, sy, dest.x() - srcRect.x() * sx, dest.y() - srcRect.y() * sy);
    painter_.setWorldTransform(place * transform_);
    painter_.drawImage(srcRect, src, srcRect);
    painter_.setWorldTransform(transform_);
  }
  // Later drawing must not keep this call's raster operation.
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}
