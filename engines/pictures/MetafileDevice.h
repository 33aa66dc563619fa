// The drawing surface a metafile is played onto: the device context state that
// GDI keeps (objects, colours, modes, mapping, current position, path) and the
// drawing calls the WMF and EMF players translate their records into, carried
// out with QPainter on a QImage. Coordinates passed in are logical units.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

struct MfPen {
  std::uint32_t Style = 0;  // PS_* style, end cap and join bits
  double Width = 0;         // logical units; 0 is one device pixel
  QColor Color = Qt::black;
};

struct MfBrush {
  std::uint32_t Style = 0;  // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, pattern otherwise
  QColor Color = Qt::white;
  std::uint32_t Hatch = 0;
  QImage Pattern;  // for pattern brushes
};

struct MfFont {
  double Height = 0;      // logical units; negative is the character height
  double Escapement = 0;  // tenths of a degree, counter-clockwise
  int Weight = 0;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  QString Face;
};

enum class MfObjectKind : std::uint8_t { Pen, Brush, Font, Other };

struct MfObject {
  MfObjectKind Kind = MfObjectKind::Other;
  MfPen Pen;
  MfBrush Brush;
  MfFont Font;
};

// Mapping modes as GDI numbers them.
enum MfMapMode : int {
  kMmText = 1,
  kMmLoMetric = 2,
  kMmHiMetric = 3,
  kMmLoEnglish = 4,
  kMmHiEnglish = 5,
  kMmTwips = 6,
  kMmIsotropic = 7,
  kMmAnisotropic = 8,
};

struct MfState {
  MfPen Pen;
  MfBrush Brush;
  MfFont Font;
  QColor TextColor = Qt::black;
  QColor BkColor = Qt::white;
  int BkMode = 2;    // TRANSPARENT 1, OPAQUE 2
  int PolyFill = 1;  // ALTERNATE 1, WINDING 2
  int Rop2 = 13;     // R2_COPYPEN
  std::uint32_t TextAlign = 0;
  bool Clockwise = false;  // arc direction
  int MapMode = kMmText;
  QPointF WinOrg{0, 0};
  QSizeF WinExt{1, 1};
  QPointF VpOrg{0, 0};
  QSizeF VpExt{1, 1};
  QTransform World;
  QPointF Current{0, 0};
};

// How a player's header sets the surface up.
struct MfSetup {
  QRectF Reference;                   // the picture's frame in reference-device units
  QSizeF PixelsPerMm{1, 1};           // reference device, for the fixed mapping modes
  bool FixedModesUseExtents = false;  // WMF: the picture is always scaled to its frame
  MfState Initial;
  std::uint32_t ObjectCount = 0;
  std::uint64_t MaxImageBytes = 0;
  bool DrawText = true;
};

class MetafileDevice {
 public:
  MetafileDevice(QImage& target, const MfSetup& setup);
  ~MetafileDevice();
  MetafileDevice(const MetafileDevice&) = delete;
  MetafileDevice& operator=(const MetafileDevice&) = delete;

  MfState& State() { return state_; }
  std::uint64_t MaxImageBytes() const { return maxImageBytes_; }

  // Object table. WMF takes the lowest free slot, EMF names the slot.
  void AddObject(MfObject object);
  void PutObject(std::uint32_t index, MfObject object);
  void SelectObject(std::uint32_t index);
  void SelectStockObject(std::uint32_t stock);
  void DeleteObject(std::uint32_t index);

  void SaveDC();
  void RestoreDC(int which);

  // Mapping; call MappingChanged after changing the state's fields directly.
  void SetMapMode(int mode);
  void MappingChanged();
  void SetWorldTransform(const QTransform& t);
  void ModifyWorldTransform(const QTransform& t, std::uint32_t mode);

  void IntersectClip(const QRectF& r);
  void ExcludeClip(const QRectF& r);
  void ClipToDeviceRects(const std::vector<QRectF>& rects, std::uint32_t mode);
  void SelectClipPath(std::uint32_t mode);

  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  void Rectangle(const QRectF& r);
  void RoundRect(const QRectF& r, QSizeF corner);
  void Ellipse(const QRectF& r);
  enum class ArcKind : std::uint8_t { Arc, ArcTo, Chord, Pie };
  void Arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
  void Polygon(const QPolygonF& points);
  void Polyline(const QPolygonF& points);
  void PolylineTo(const QPolygonF& points);
  void PolyPolygon(const std::vector<QPolygonF>& polygons);
  void PolyPolyline(const std::vector<QPolygonF>& lines);
  void PolyBezier(const QPolygonF& points, bool fromCurrent);
  // types: PT_MOVETO 6, PT_LINETO 2, PT_BEZIERTO 4, | PT_CLOSEFIGURE 1
  void PolyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types);
  void SetPixel(QPointF p, const QColor& c);

  void BeginPath();
  void EndPath() { inPath_ = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();

  // options: ETO_OPAQUE 2, ETO_CLIPPED 4. dx: advance of each character in
  // logical units, or empty.
  void TextOut(QPointF at, const QString& text, std::uint32_t options,
               const std::optional<QRectF>& rect, const std::vector<double>& dx);

  // Copies src (the part srcRect, top row first) into dest with the raster
  // operation rop. A null src is a pattern operation with the brush.
  void StretchBlt(const QRectF& dest, const QImage& src, const QRectF& srcRect, std::uint32_t rop);

 private:
  QTransform PageToDevice() const;
  void Sync();
  QPen MakePen() const;
  QBrush MakeBrush() const;
  bool ApplyRop2();
  void Draw(QPainterPath shape, bool fill, bool stroke);
  void ApplyClip(const QPainterPath& area, std::uint32_t mode);
  QFont MakeFont(double scaleY) const;
  void DrawShape(const QPainterPath& shape, bool closedFigure);
  double DeviceScale() const;
  // Charges the drawing of logical bounds (filled, or only outlined) to the
  // work budget; false once it is spent, so that a file of many huge shapes
  // ends in bounded time with what was drawn so far.
  bool Spend(const QRectF& bounds, bool filled);

  QImage& target_;
  QPainter painter_;
  QRectF reference_;
  QSizeF pixelsPerMm_;
  QTransform referenceToImage_;
  bool fixedModesUseExtents_;
  bool drawText_;
  std::uint64_t maxImageBytes_;
  MfState state_;
  std::vector<MfState> saved_;
  std::vector<std::optional<MfObject>> objects_;
  std::uint32_t objectCount_;
  std::set<std::uint32_t> freeSlots_;
  bool freeSlotsReady_ = false;
  QPainterPath path_;
  bool inPath_ = false;
  QTransform transform_;     // the painter's current logical-to-image mapping
  double budget_ = 0;        // device pixels left to draw
  bool degenerate_ = false;  // a mapping that cannot be drawn with (zero or huge scale)
};
