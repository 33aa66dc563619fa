#include "foundation/shared/WindowPlacement.h"

#include <algorithm>
#include <array>

#include "foundation/shared/SharedHelpers.h"

namespace {

enum class Side { Right, Left, Below, Above };
using SideOrder = std::array<Side, 4>;
constexpr SideOrder kBesideFirst = {Side::Right, Side::Left, Side::Below, Side::Above};
constexpr SideOrder kBelowFirst = {Side::Below, Side::Above, Side::Right, Side::Left};

// The room the screen leaves on one side of the owner: width for the left and
// right sides, height above and below.
int RoomBeside(Side side, const QRect& owner, const QRect& screen, int gap) {
  switch (side) {
    case Side::Right:
      return screen.right() - owner.right() - gap;
    case Side::Left:
      return owner.left() - gap - screen.left();
    case Side::Below:
      return screen.bottom() - owner.bottom() - gap;
    case Side::Above:
      return owner.top() - gap - screen.top();
  }
  return 0;
}

// The window of `size` on that side, aligned with the owner's top (left)
// edge and then kept inside the screen along that edge.
QRect OnSide(Side side, const QRect& owner, const QSize& size, const QRect& screen, int gap) {
  QPoint at;
  switch (side) {
    case Side::Right:
      at = {owner.right() + 1 + gap, owner.top()};
      break;
    case Side::Left:
      at = {owner.left() - gap - size.width(), owner.top()};
      break;
    case Side::Below:
      at = {owner.left(), owner.bottom() + 1 + gap};
      break;
    case Side::Above:
      at = {owner.left(), owner.top() - gap - size.height()};
      break;
  }
  return FitRectInside(QRect(at, size), screen);
}

bool Horizontal(Side side) { return side == Side::Right || side == Side::Left; }

// The window on the first side whose room holds `needed`, shrunk to that room,
// where it leaves `avoid` free.
bool FirstSideWithRoom(const SideOrder& sides, const QRect& owner, const QSize& size,
                       const QSize& needed, const QRect& screen, int gap, const QRect& avoid,
                       QRect& placed) {
  for (Side side : sides) {
    const int room = RoomBeside(side, owner, screen, gap);
    const int want = Horizontal(side) ? needed.width() : needed.height();
    if (room < want) continue;
    QSize fitted = size.boundedTo(screen.size());
    if (Horizontal(side))
      fitted.setWidth(std::min(fitted.width(), room));
    else
      fitted.setHeight(std::min(fitted.height(), room));
    const QRect r = OnSide(side, owner, fitted, screen, gap);
    if (!avoid.isEmpty() && r.intersects(avoid)) continue;
    placed = r;
    return true;
  }
  return false;
}

qint64 Area(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

// r cut above or below the free part, where it stays at least leastHeight;
// else, with move, moved whole above or below it where the screen has room.
QRect Clear(const QRect& r, const QRect& keepClear, int leastHeight, const QRect& screen,
            bool move) {
  if (keepClear.isEmpty() || !r.intersects(keepClear)) return r;
  QRect upper = r;
  upper.setBottom(keepClear.top() - 1);
  if (upper.height() >= leastHeight) return upper;
  QRect lower = r;
  lower.setTop(keepClear.bottom() + 1);
  if (lower.height() >= leastHeight) return lower;
  if (!move) return r;
  const QRect raised = r.translated(0, keepClear.top() - 1 - r.bottom());
  if (screen.contains(raised)) return raised;
  const QRect lowered = r.translated(0, keepClear.bottom() + 1 - r.top());
  if (screen.contains(lowered)) return lowered;
  return r;
}

// A place over the owner: whether it leaves the buttons free, and how much
// of the owner it hides.
struct OverOwner {
  QRect Frame;
  bool Clear = false;
  qint64 Covered = -1;
  bool Better(const OverOwner& o) const {
    return Covered < 0 || (o.Clear && !Clear) || (o.Clear == Clear && o.Covered < Covered);
  }
};

OverOwner BestOverOwner(const SideOrder& sides, const QRect& owner, const QSize& size,
                        const QRect& screen, const PlacementWish& wish, int leastHeight,
                        bool move) {
  OverOwner best;
  for (Side side : sides) {
    OverOwner o;
    o.Frame = Clear(OnSide(side, owner, size, screen, wish.Gap), wish.KeepClear, leastHeight,
                    screen, move);
    o.Clear = wish.KeepClear.isEmpty() || !o.Frame.intersects(wish.KeepClear);
    o.Covered = Area(o.Frame.intersected(owner));
    if (best.Better(o)) best = o;
  }
  return best;
}

}  // namespace

QRect PlaceBesideOwner(const QRect& owner, const QSize& size, const QRect& screen,
                       const PlacementWish& wish) {
  const int gap = wish.Gap;
  if (screen.isEmpty()) return QRect(QPoint(owner.right() + 1 + gap, owner.top()), size);
  const QSize least = wish.Least.isEmpty() ? size : wish.Least.boundedTo(size);
  const SideOrder& sides = wish.BelowFirst ? kBelowFirst : kBesideFirst;
  QRect placed;
  // Leaving the other window free where a side allows it, else as if it
  // were not there: covering it is better than covering the owner.
  for (const QRect& avoid : {wish.Avoid, QRect()}) {
    if (FirstSideWithRoom(sides, owner, size, size, screen, gap, avoid, placed)) return placed;
    if (FirstSideWithRoom(sides, owner, size, least, screen, gap, avoid, placed)) return placed;
  }
  // No side has room: over the owner where it hides the least of it, and
  // never its buttons where a place leaves them free. Level with the owner
  // where such a place hides at most half of it; else moved up or down
  // where that hides less.
  const OverOwner level = BestOverOwner(sides, owner, size, screen, wish, least.height(), false);
  if (level.Clear && level.Covered * 2 <= Area(owner)) return level.Frame;
  const OverOwner moved = BestOverOwner(sides, owner, size, screen, wish, least.height(), true);
  return level.Better(moved) ? moved.Frame : level.Frame;
}

namespace {

// value within [low, high] (low wins where high lies below it), in 64 bits.
int Within(qint64 value, qint64 low, qint64 high) {
  return static_cast<int>(std::max(low, std::min(value, high)));
}

}  // namespace

QRect StoredPlaceInside(int left, int top, int width, int height, const QRect& screen,
                        const QSize& least) {
  // Without a screen, a range no window system coordinate leaves.
  const QRect area = screen.isEmpty() ? QRect(0, 0, 1 << 15, 1 << 15) : screen;
  const qint64 areaLeft = area.left();
  const qint64 areaTop = area.top();
  const qint64 areaWidth = area.width();
  const qint64 areaHeight = area.height();
  const int w = Within(width, std::min<qint64>(least.width(), areaWidth), areaWidth);
  const int h = Within(height, std::min<qint64>(least.height(), areaHeight), areaHeight);
  const int x = Within(left, areaLeft, areaLeft + areaWidth - w);
  const int y = Within(top, areaTop, areaTop + areaHeight - h);
  return QRect(x, y, w, h);
}
