// Enhanced metafiles (EMF): records of a 32-bit type and a 32-bit size in
// bytes (a multiple of four), the first of them the header with the picture's
// bounds (device pixels) and frame (0.01 mm) and the reference device's size.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engines/pictures/MetafileCommon.h"
#include "engines/pictures/MetafilePlayer.h"

namespace {

// 88 bytes is where the header fields read below end: the last, the reference device's height in
// millimetres, sits at offset 84.
constexpr std::size_t kHeaderMin = 88;

// Record type numbers as stored in each record's first 32 bits. Types 85 to 92 repeat the point
// records from 2 to 9 with 16-bit coordinates.
enum : std::uint32_t {
  kHeader = 1,
  kPolyBezier = 2,
  kPolygon = 3,
  kPolyline = 4,
  kPolyBezierTo = 5,
  kPolylineTo = 6,
  kPolyPolyline = 7,
  kPolyPolygon = 8,
  kSetWindowExtEx = 9,
  kSetWindowOrgEx = 10,
  kSetViewportExtEx = 11,
  kSetViewportOrgEx = 12,
  kEof = 14,
  kSetPixelV = 15,
  kSetMapMode = 17,
  kSetBkMode = 18,
  kSetPolyFillMode = 19,
  kSetRop2 = 20,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kSetBkColor = 25,
  kMoveToEx = 27,
  kExcludeClipRect = 29,
  kIntersectClipRect = 30,
  kScaleViewportExtEx = 31,
  kScaleWindowExtEx = 32,
  kSaveDc = 33,
  kRestoreDc = 34,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrushIndirect = 39,
  kDeleteObject = 40,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kArc = 45,
  kChord = 46,
  kPie = 47,
  kLineTo = 54,
  kArcTo = 55,
  kPolyDraw = 56,
  kSetArcDirection = 57,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStrokeAndFillPath = 63,
  kStrokePath = 64,
  kSelectClipPath = 67,
  kAbortPath = 68,
  kExtSelectClipRgn = 75,
  kBitBlt = 76,
  kStretchBlt = 77,
  kSetDiBitsToDevice = 80,
  kStretchDiBits = 81,
  kExtCreateFontIndirectW = 82,
  kExtTextOutA = 83,
  kExtTextOutW = 84,
  kPolyBezier16 = 85,
  kPolygon16 = 86,
  kPolyline16 = 87,
  kPolyBezierTo16 = 88,
  kPolylineTo16 = 89,
  kPolyPolyline16 = 90,
  kPolyPolygon16 = 91,
  kPolyDraw16 = 92,
  kCreateMonoBrush = 93,
  kCreateDibPatternBrushPt = 94,
  kExtCreatePen = 95,
};

QPointF PointL(MfBytes r, std::size_t at) { return QPointF(r.I32(at), r.I32(at + 4)); }
QPointF PointS(MfBytes r, std::size_t at) { return QPointF(r.I16(at), r.I16(at + 2)); }
// Rectangles are stored as left, top, right, bottom, so the two points are opposite corners and
// the width is right minus left.
QRectF RectL(MfBytes r, std::size_t at) { return QRectF(PointL(r, at), PointL(r, at + 8)); }

// Holds the file view and the image size limit. dc_ points at the drawing device only while Play
// runs, and every Play* method assumes it is set.
class EmfPlayer {
 public:
  EmfPlayer(MfBytes file, std::uint64_t maxImageBytes) : file_(file), max_(maxImageBytes) {}
  MetafilePlayResult Play();

 private:
  bool ReadHeader(MfSetup& setup, QSize& size);
  bool PlayRecord(MfBytes r, std::uint32_t type);
  bool PlayState(MfBytes r, std::uint32_t type);
  bool PlayObject(MfBytes r, std::uint32_t type);
  bool PlayShape(MfBytes r, std::uint32_t type);
  bool PlayPoly(MfBytes r, std::uint32_t type);
  bool PlayPolyPoly(MfBytes r, std::uint32_t type);
  bool PlayText(MfBytes r, std::uint32_t type);
  bool PlayBitmap(MfBytes r, std::uint32_t type);
  bool PlayClipRegion(MfBytes r);
  std::optional<DibResult> Dib(MfBytes r, std::size_t offBmiAt);

  MfBytes file_;
  std::uint64_t max_;
  MetafileDevice* dc_ = nullptr;
};

// Checks the header, cuts the file to its stated length and derives the reference rectangle and
// the picture size. On any false the whole picture is rejected.
bool EmfPlayer::ReadHeader(MfSetup& setup, QSize& size) {
  const MfBytes& f = file_;
  // The header must be the first record, at offset 0, with all 88 bytes present.
  if (!f.Has(0, kHeaderMin) || f.U32(0) != kHeader) return false;
  const std::uint32_t headerSize = f.U32(4);
  if (headerSize < kHeaderMin || headerSize % 4 != 0 || headerSize > f.Size()) return false;
  // The file's own length: a file cut short of it is truncated; bytes after
  // it are not ours.
  const std::uint32_t bytes = f.U32(48);
  if (bytes < headerSize || bytes > f.Size()) return false;
  // f is a reference to file_, so reads after this go through the cut view. Every offset still
  // read lies below 88, which is at most bytes.
  file_ = f.Sub(0, bytes);
  const std::uint32_t records = f.U32(52);
  const std::uint16_t handles = f.U16(56);
  // A record takes at least 8 bytes, so records * 8 cannot exceed the length. For example, a
  // 100-byte file allows at most 12 records.
  if (handles == 0 || records == 0 || handles > std::uint64_t{records} + 1) return false;
  if (std::uint64_t{records} * 8 > bytes) return false;

  const QRectF bounds = RectL(f, 8);
  const QRectF frame = RectL(f, 24);
  double devW = f.I32(72), devH = f.I32(76), mmW = f.I32(80), mmH = f.I32(84);
  // Any non-positive device or millimetre size is replaced as a whole by a fixed 1024 x 768 pixel,
  // 320 x 240 mm device.
  if (devW <= 0 || devH <= 0 || mmW <= 0 || mmH <= 0) {
    devW = 1024, devH = 768, mmW = 320, mmH = 240;
  }
  // Pixels per millimetre of the reference device. For example, 1024 pixels over 320 mm gives 3.2.
  const QSizeF perMm(devW / mmW, devH / mmH);
  QRectF reference;
  if (frame.width() > 0 && frame.height() > 0) {
    // The frame is in 0.01 mm; the picture keeps its physical size at 96 dpi.
    reference = QRectF(frame.x() * perMm.width() / 100, frame.y() * perMm.height() / 100,
                       frame.width() * perMm.width() / 100, frame.height() * perMm.height() / 100);
    size = MetafilePictureSize(frame.width(), frame.height(), 2540);
  } else if (bounds.width() >= 0 && bounds.height() >= 0) {
    // Bounds are inclusive, so 0,0 to 99,49 gives a 100 x 50 rectangle.
    reference = QRectF(bounds.x(), bounds.y(), bounds.width() + 1, bounds.height() + 1);
    size = MetafilePictureSize(reference.width(), reference.height(), 96);
  } else {
    return false;
  }
  setup.Reference = reference;
  setup.PixelsPerMm = perMm;
  setup.ObjectCount = handles;
  return true;
}

// Plays in two passes. The first walks the chain of record sizes from offset 0 up to EOF and
// rejects a bad size before any image is made. The second replays the same chain, so each slice it
// takes has already been checked.
MetafilePlayResult EmfPlayer::Play() {
  MfSetup setup;
  QSize size;
  if (!ReadHeader(setup, size)) return MetafileFailure("Invalid metafile header");
  // Check every record's size before anything is drawn.
  std::size_t at = 0;
  while (at < file_.Size()) {
    const std::uint32_t n = file_.U32(at + 4);
    if (!file_.Has(at, 8) || n < 8 || n % 4 != 0 || n > file_.Size() - at)
      return MetafileFailure("Invalid metafile record");
    // Bytes after the EOF record are neither checked nor played.
    if (file_.U32(at) == kEof) break;
    at += n;
  }
  // The image is made only after the records pass the check. If it cannot be made, that failure is
  // returned as is.
  MetafilePlayResult result = NewMetafilePicture(size, max_);
  if (!result.Ok()) return result;
  setup.MaxImageBytes = max_;
  setup.DrawText = MetafileCanDrawText();
  // The device lives on this stack frame. dc_ is cleared on every way out, so no Play* method
  // keeps a dangling pointer.
  MetafileDevice dc(result.Image, setup);
  dc_ = &dc;
  // Playing starts just past the header record, whose size is stored at offset 4.
  at = file_.U32(4);
  while (at < file_.Size()) {
    const MfBytes r = file_.Sub(at, file_.U32(at + 4));
    const std::uint32_t type = r.U32(0);
    if (type == kEof) break;
    // A single malformed record fails the whole picture, and the partly drawn image is dropped.
    if (!PlayRecord(r, type)) {
      dc_ = nullptr;
      return MetafileFailure("Invalid metafile record");
    }
    at += r.Size();
  }
  dc_ = nullptr;
  return result;
}

// Sends each drawing record type to the handler that reads its layout. True means the record was
// well formed, not that it drew anything.
bool EmfPlayer::PlayRecord(MfBytes r, std::uint32_t type) {
  switch (type) {
    case kSetWindowExtEx:
    case kSetWindowOrgEx:
    case kSetViewportExtEx:
    case kSetViewportOrgEx:
    case kSetMapMode:
    case kSetBkMode:
    case kSetPolyFillMode:
    case kSetRop2:
    case kSetTextAlign:
    case kSetTextColor:
    case kSetBkColor:
    case kSetArcDirection:
    case kExcludeClipRect:
    case kIntersectClipRect:
    case kScaleViewportExtEx:
    case kScaleWindowExtEx:
    case kSaveDc:
    case kRestoreDc:
    case kSetWorldTransform:
    case kModifyWorldTransform:
    case kBeginPath:
    case kEndPath:
    case kCloseFigure:
    case kFillPath:
    case kStrokeAndFillPath:
    case kStrokePath:
    case kSelectClipPath:
    case kAbortPath:
      return PlayState(r, type);
    case kExtSelectClipRgn:
      return PlayClipRegion(r);
    case kSelectObject:
    case kDeleteObject:
    case kCreatePen:
    case kExtCreatePen:
    case kCreateBrushIndirect:
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt:
    case kExtCreateFontIndirectW:
      return PlayObject(r, type);
    case kMoveToEx:
    case kLineTo:
    case kSetPixelV:
    case kEllipse:
    case kRectangle:
    case kRoundRect:
    case kArc:
    case kArcTo:
    case kChord:
    case kPie:
      return PlayShape(r, type);
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16:
    case kPolyDraw:
    case kPolyDraw16:
      return PlayPoly(r, type);
    case kPolyPolyline:
    case kPolyPolygon:
    case kPolyPolyline16:
    case kPolyPolygon16:
      return PlayPolyPoly(r, type);
    case kExtTextOutA:
    case kExtTextOutW:
      return PlayText(r, type);
    case kBitBlt:
    case kStretchBlt:
    case kStretchDiBits:
    case kSetDiBitsToDevice:
      return PlayBitmap(r, type);
    default:
      return true;  // records that do not draw here are skipped by their size
  }
}

// The six floats are the 2 x 3 matrix in QTransform's m11, m12, m21, m22, dx, dy order. A value is
// always returned.
std::optional<QTransform> XForm(MfBytes r, std::size_t at) {
  QTransform t(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16),
               r.F32(at + 20));
  return t;
}

// Reads two fractions, x as 8/12 and y as 16/20. An extent of 1000 scaled by 1/2 becomes 500. A
// zero denominator leaves the extent unchanged.
QSizeF Scaled(QSizeF ext, MfBytes r) {
  // xNum, xDenom, yNum, yDenom
  const double xd = r.I32(12), yd = r.I32(20);
  if (xd == 0 || yd == 0) return ext;
  return QSizeF(ext.width() * r.I32(8) / xd, ext.height() * r.I32(16) / yd);
}

// Records without parameters act at once. The rest need the size chosen below, and those that move
// the window or viewport end in MappingChanged so the device recomputes its mapping.
bool EmfPlayer::PlayState(MfBytes r, std::uint32_t type) {
  MetafileDevice& dc = *dc_;
  MfState& s = dc.State();
  switch (type) {
    case kSaveDc:
      dc.SaveDC();
      return true;
    case kBeginPath:
      dc.BeginPath();
      return true;
    case kEndPath:
      dc.EndPath();
      return true;
    case kCloseFigure:
      dc.CloseFigure();
      return true;
    case kAbortPath:
      dc.AbortPath();
      return true;
    case kFillPath:
      dc.FillPath();
      return true;
    case kStrokePath:
      dc.StrokePath();
      return true;
    case kStrokeAndFillPath:
      dc.StrokeAndFillPath();
      return true;
    default:
      break;
  }
  // Each size is the 8-byte record head plus the payload. A transform is six floats (32), and the
  // modify form adds a mode (36). Scale records and clip rectangles take four integers (24). Types
  // 9 to 12 take two integers (16), and the rest take one value (12).
  const std::size_t need = type == kSetWorldTransform      ? 32
                           : type == kModifyWorldTransform ? 36
                           : type == kScaleViewportExtEx || type == kScaleWindowExtEx ||
                                   type == kExcludeClipRect || type == kIntersectClipRect
                               ? 24
                           : type <= kSetViewportOrgEx ? 16
                                                       : 12;
  if (r.Size() < need) return false;
  const std::uint32_t v = r.U32(8);
  switch (type) {
    case kSetMapMode:
      dc.SetMapMode(static_cast<int>(v));
      return true;
    case kSetBkMode:
      s.BkMode = static_cast<int>(v);
      return true;
    case kSetPolyFillMode:
      s.PolyFill = static_cast<int>(v);
      return true;
    case kSetRop2:
      s.Rop2 = static_cast<int>(v);
      return true;
    case kSetTextAlign:
      s.TextAlign = v;
      return true;
    case kSetTextColor:
      s.TextColor = MfColor(v);
      return true;
    case kSetBkColor:
      s.BkColor = MfColor(v);
      return true;
    case kSetArcDirection:
      // Only the value 2 selects clockwise. Any other value means counter-clockwise.
      s.Clockwise = v == 2;
      return true;
    case kRestoreDc:
      // Read signed, unlike v, because the level may be negative.
      dc.RestoreDC(r.I32(8));
      return true;
    case kSelectClipPath:
      dc.SelectClipPath(v);
      return true;
    case kExcludeClipRect:
      dc.ExcludeClip(RectL(r, 8));
      return true;
    case kIntersectClipRect:
      dc.IntersectClip(RectL(r, 8));
      return true;
    case kSetWorldTransform:
      dc.SetWorldTransform(*XForm(r, 8));
      return true;
    case kModifyWorldTransform:
      dc.ModifyWorldTransform(*XForm(r, 8), r.U32(32));
      return true;
    case kSetWindowExtEx:
      s.WinExt = QSizeF(r.I32(8), r.I32(12));
      break;
    case kSetWindowOrgEx:
      s.WinOrg = PointL(r, 8);
      break;
    case kSetViewportExtEx:
      s.VpExt = QSizeF(r.I32(8), r.I32(12));
      break;
    case kSetViewportOrgEx:
      s.VpOrg = PointL(r, 8);
      break;
    case kScaleViewportExtEx:
      s.VpExt = Scaled(s.VpExt, r);
      break;
    case kScaleWindowExtEx:
      s.WinExt = Scaled(s.WinExt, r);
      break;
    default:
      return true;
  }
  // Only the window and viewport cases reach this line. Every other case has already returned.
  dc.MappingChanged();
  return true;
}

// Region data starts at offset 16. Its 32-byte header holds the rectangle count at offset 8, and
// 16-byte rectangles follow it. A zero data size passes an empty list with the mode.
bool EmfPlayer::PlayClipRegion(MfBytes r) {
  if (r.Size() < 16) return false;
  const std::uint32_t cb = r.U32(8);
  const std::uint32_t mode = r.U32(12);
  std::vector<QRectF> rects;
  if (cb > 0) {
    const MfBytes rgn = r.Sub(16, cb);
    if (rgn.Size() < 32) return false;
    const std::uint32_t count = rgn.U32(8);
    // Three rectangles, for example, need 48 bytes after the 32-byte header.
    if (!rgn.Has(32, std::uint64_t{count} * 16)) return false;
    for (std::uint32_t i = 0; i < count; ++i) rects.push_back(RectL(rgn, 32 + 16 * std::size_t{i}));
  }
  dc_->ClipToDeviceRects(rects, mode);
  return true;
}

// Reads the offset and size of the bitmap info and of the bits, both counted from the record's
// start. Only a malformed bitmap gives nullopt. Other statuses go back to the caller to judge.
std::optional<DibResult> EmfPlayer::Dib(MfBytes r, std::size_t offBmiAt) {
  const std::uint32_t offBmi = r.U32(offBmiAt), cbBmi = r.U32(offBmiAt + 4);
  const std::uint32_t offBits = r.U32(offBmiAt + 8), cbBits = r.U32(offBmiAt + 12);
  if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return std::nullopt;
  const DibResult d = DecodeDib(r.Sub(offBmi, cbBmi), r.Sub(offBits, cbBits), max_);
  if (d.Status == DibStatus::Malformed) return std::nullopt;
  return d;
}

// Create records build an object and store it in the device's table at the index read from offset
// 8. Select and delete records only name an index.
bool EmfPlayer::PlayObject(MfBytes r, std::uint32_t type) {
  if (r.Size() < 12) return false;
  MetafileDevice& dc = *dc_;
  const std::uint32_t index = r.U32(8);
  MfObject o;
  switch (type) {
    case kSelectObject:
      dc.SelectObject(index);
      return true;
    case kDeleteObject:
      dc.DeleteObject(index);
      return true;
    case kCreatePen:
      if (r.Size() < 28) return false;
      o.Kind = MfObjectKind::Pen;
      // Style at 12, width at 16 (the value at 20 is not read), colour at 24.
      o.Pen = MfPen{r.U32(12), static_cast<double>(r.I32(16)), MfColor(r.U32(24))};
      break;
    case kExtCreatePen:
      if (r.Size() < 52) return false;
      o.Kind = MfObjectKind::Pen;
      // In the extended pen the style is at 28, the width at 32, the brush style at 36 and the
      // colour at 40.
      o.Pen = MfPen{r.U32(28), static_cast<double>(r.U32(32)), MfColor(r.U32(40))};
      if ((r.U32(28) & 0xF0000) == 0) o.Pen.Width = 0;               // a cosmetic pen is one pixel
      if (r.U32(36) == 1) o.Pen.Style = (o.Pen.Style & ~0x0Fu) | 5;  // hollow brush: no line
      break;
    case kCreateBrushIndirect:
      if (r.Size() < 24) return false;
      o.Kind = MfObjectKind::Brush;
      o.Brush = MfBrush{r.U32(12), MfColor(r.U32(16)), r.U32(20), {}};
      break;
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: {
      if (r.Size() < 32) return false;
      // The bitmap info offsets of both pattern brushes start at offset 16.
      const std::optional<DibResult> d = Dib(r, 16);
      if (!d) return false;
      o.Kind = MfObjectKind::Brush;
      o.Brush = MfBrush{3, QColor(128, 128, 128), 0, d->Image};
      break;
    }
    // The font fields lie 12 bytes into the record. The face name is 32 wide characters (64 bytes)
    // at offset 40, hence the minimum of 104. Weight is clamped to 0 through 1000.
    default: {  // EXTCREATEFONTINDIRECTW
      if (r.Size() < 104) return false;
      o.Kind = MfObjectKind::Font;
      o.Font.Height = r.I32(12);
      o.Font.Escapement = r.I32(20);
      o.Font.Weight = std::clamp(r.I32(28), 0, 1000);
      o.Font.Italic = r.U8(32) != 0;
      o.Font.Underline = r.U8(33) != 0;
      o.Font.StrikeOut = r.U8(34) != 0;
      o.Font.Face = MfWideText(r.Sub(40, 64), 32);
      break;
    }
  }
  dc.PutObject(index, std::move(o));
  return true;
}

bool EmfPlayer::PlayShape(MfBytes r, std::uint32_t type) {
  MetafileDevice& dc = *dc_;
  // Sizes are the 8-byte head plus one point (16), a point and a colour (20), a rectangle (24), a
  // rectangle and a corner size (32), or a rectangle and two points (40).
  const std::size_t need = type == kMoveToEx || type == kLineTo     ? 16
                           : type == kSetPixelV                     ? 20
                           : type == kEllipse || type == kRectangle ? 24
                           : type == kRoundRect                     ? 32
                                                                    : 40;
  if (r.Size() < need) return false;
  switch (type) {
    case kMoveToEx:
      dc.MoveTo(PointL(r, 8));
      break;
    case kLineTo:
      dc.LineTo(PointL(r, 8));
      break;
    case kSetPixelV:
      dc.SetPixel(PointL(r, 8), MfColor(r.U32(16)));
      break;
    case kEllipse:
      dc.Ellipse(RectL(r, 8));
      break;
    case kRectangle:
      dc.Rectangle(RectL(r, 8));
      break;
    case kRoundRect:
      dc.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28)));
      break;
    default: {
      const auto kind = type == kArc     ? MetafileDevice::ArcKind::Arc
                        : type == kArcTo ? MetafileDevice::ArcKind::ArcTo
                        : type == kPie   ? MetafileDevice::ArcKind::Pie
                                         : MetafileDevice::ArcKind::Chord;
      dc.Arc(kind, RectL(r, 8), PointL(r, 24), PointL(r, 32));
      break;
    }
  }
  return true;
}

// The 16-bit point record types.
bool IsShort(std::uint32_t type) { return type >= 85 && type <= 92; }

// count points at at, 16-bit or 32-bit, or nothing when they do not fit.
std::optional<QPolygonF> Points(MfBytes r, std::size_t at, std::uint64_t count, bool shortPoints) {
  const std::size_t each = shortPoints ? 4 : 8;
  // Bounding count by the record's size first keeps count * each within size_t before Has checks
  // the span.
  if (count > r.Size() || !r.Has(at, static_cast<std::size_t>(count) * each)) return std::nullopt;
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count; ++i)
    poly.append(shortPoints ? PointS(r, at + each * i) : PointL(r, at + each * i));
  return poly;
}

bool EmfPlayer::PlayPoly(MfBytes r, std::uint32_t type) {
  // The bounds take offsets 8 to 24, the point count is at 24 and the points start at 28.
  if (r.Size() < 28) return false;
  const bool s = IsShort(type);
  const std::uint32_t count = r.U32(24);
  const std::optional<QPolygonF> pts = Points(r, 28, count, s);
  if (!pts) return false;
  MetafileDevice& dc = *dc_;
  // For example, 88 minus 83 gives 5, which is kPolyBezierTo. PolyDraw16 becomes 9, which no case
  // takes, so it reaches default just as PolyDraw (56) does.
  switch (s ? type - 83 : type) {  // the 16-bit forms follow the 32-bit order from 85
    case kPolyBezier:
      dc.PolyBezier(*pts, false);
      break;
    case kPolygon:
      dc.Polygon(*pts);
      break;
    case kPolyline:
      dc.Polyline(*pts);
      break;
    case kPolyBezierTo:
      dc.PolyBezier(*pts, true);
      break;
    case kPolylineTo:
      dc.PolylineTo(*pts);
      break;
    default: {  // POLYDRAW: the point types follow the points
      // One type byte per point, straight after the points.
      const std::size_t typesAt = 28 + static_cast<std::size_t>(count) * (s ? 4 : 8);
      if (!r.Has(typesAt, count)) return false;
      std::vector<std::uint8_t> types(r.Data() + typesAt, r.Data() + typesAt + count);
      dc.PolyDraw(*pts, types);
      break;
    }
  }
  return true;
}

// Holds the polygon count (24), the total point count (28), then one count per polygon, then all
// the points, which are split into consecutive slices.
bool EmfPlayer::PlayPolyPoly(MfBytes r, std::uint32_t type) {
  if (r.Size() < 32) return false;
  const bool s = IsShort(type);
  const std::uint64_t polys = r.U32(24);
  const std::uint64_t total = r.U32(28);
  if (!r.Has(32, polys * 4)) return false;
  const std::size_t pointsAt = 32 + static_cast<std::size_t>(polys) * 4;
  const std::optional<QPolygonF> pts = Points(r, pointsAt, total, s);
  if (!pts) return false;
  std::vector<QPolygonF> all;
  std::uint64_t used = 0;
  for (std::size_t i = 0; i < polys; ++i) {
    const std::uint64_t n = r.U32(32 + 4 * i);
    // Each polygon's count must fit in the points still unused. With a total of 6, counts 3 and 4
    // fail on the second. Points left over after the last polygon are ignored.
    if (n > total - used) return false;
    all.push_back(pts->mid(static_cast<qsizetype>(used), static_cast<qsizetype>(n)));
    used += n;
  }
  if (type == kPolyPolygon || type == kPolyPolygon16) {
    dc_->PolyPolygon(all);
  } else {
    dc_->PolyPolyline(all);
  }
  return true;
}

// The text fields start at offset 36: reference point, character count (44), string offset (48),
// options (52), rectangle (56) and spacing offset (72). Offsets count from the record's start.
bool EmfPlayer::PlayText(MfBytes r, std::uint32_t type) {
  if (r.Size() < 76) return false;
  const QPointF at = PointL(r, 36);
  const std::uint32_t chars = r.U32(44);
  const std::uint32_t offString = r.U32(48);
  const std::uint32_t options = r.U32(52);
  const QRectF rect = RectL(r, 56);
  const std::uint32_t offDx = r.U32(72);
  const bool wide = type == kExtTextOutW;
  const std::uint64_t bytes = std::uint64_t{chars} * (wide ? 2 : 1);
  if (chars > 0 && !r.Has(offString, bytes)) return false;
  const MfBytes str = r.Sub(offString, static_cast<std::size_t>(bytes));
  const QString text = wide ? MfWideText(str, chars) : MfAnsiText(str);
  std::vector<double> dx;
  if (chars > 0 && offDx != 0) {
    if (!r.Has(offDx, std::uint64_t{chars} * 4)) return false;
    for (std::uint32_t i = 0; i < chars; ++i) dx.push_back(r.I32(offDx + 4 * std::size_t{i}));
  }
  // The rectangle is passed only when one of the two option bits tested is set and it has non-zero
  // width and height.
  const bool hasRect = (options & 6) && rect.width() != 0 && rect.height() != 0;
  dc_->TextOut(at, text, options, hasRect ? std::optional<QRectF>(rect) : std::nullopt, dx);
  return true;
}

// DIB records read their source rectangle at 32 to 44 and their bitmap offsets from 48. Blit
// records read a single raster operation at 40 and their bitmap offsets from 84. A record with no
// bitmap info is played as a pattern operation with an empty image.
bool EmfPlayer::PlayBitmap(MfBytes r, std::uint32_t type) {
  MetafileDevice& dc = *dc_;
  if (type == kStretchDiBits || type == kSetDiBitsToDevice) {
    if (r.Size() < (type == kStretchDiBits ? 80u : 76u)) return false;
    const double sx = r.I32(32), sy = r.I32(36), sw = r.I32(40), sh = r.I32(44);
    const QRectF dest = type == kStretchDiBits ? QRectF(r.I32(24), r.I32(28), r.I32(72), r.I32(76))
                                               : QRectF(r.I32(24), r.I32(28), sw, sh);
    // The record kind without an operation field is given the plain source copy.
    const std::uint32_t rop = type == kStretchDiBits ? r.U32(68) : 0x00CC0020;
    if (r.U32(52) == 0) {  // no bitmap: a pattern operation
      dc.StretchBlt(dest, QImage(), QRectF(), rop);
      return true;
    }
    const std::optional<DibResult> d = Dib(r, 48);
    if (!d) return false;
    // Returning true here skips the record but keeps playing the rest of the picture.
    if (r.U32(64) != 0 || d->Status != DibStatus::Ok) return true;  // palette indices: not drawn
    if (type == kSetDiBitsToDevice) {
      // The rows given are the band starting at the first scan line.
      MfBlitDib(dc, dest, *d, sx, sy - r.U32(68), sw, sh, rop);
    } else {
      MfBlitDib(dc, dest, *d, sx, sy, sw, sh, rop);
    }
    return true;
  }
  // BitBlt has no source size, so its source is as large as the destination. StretchBlt adds the
  // source width and height at 100 and 104.
  if (r.Size() < (type == kStretchBlt ? 108u : 100u)) return false;
  const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
  const std::uint32_t rop = r.U32(40);
  if (r.U32(88) == 0) {
    dc.StretchBlt(dest, QImage(), QRectF(), rop);
    return true;
  }
  std::optional<DibResult> d = Dib(r, 84);
  if (!d) return false;
  if (r.U32(80) != 0 || d->Status != DibStatus::Ok) return true;
  d->BottomUp = false;  // the source is a device context: its y counts from the top
  const double sw = type == kStretchBlt ? r.I32(100) : dest.width();
  const double sh = type == kStretchBlt ? r.I32(104) : dest.height();
  MfBlitDib(dc, dest, *d, r.I32(44), r.I32(48), sw, sh, rop);
  return true;
}

}  // namespace

// Wraps the bytes in a view and plays them once. The player lives only for this call.
MetafilePlayResult PlayEmf(const QByteArray& data, std::uint64_t maxImageBytes) {
  EmfPlayer player(MfBytes(reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<std::size_t>(data.size())),
                   maxImageBytes);
  return player.Play();
}
