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

// r cut above or below the free part, where it stays at least leastHeight.
QRect Clear(const QRect& r, const QRect& keepClear, int leastHeight) {
  if (keepClear.isEmpty() || !r.intersects(keepClear)) return r;
  QRect upper = r;
  upper.setBottom(keepClear.top() - 1);
  if (upper.height() >= leastHeight) return upper;
  QRect lower = r;
  lower.setTop(keepClear.bottom() + 1);
  if (lower.height() >= leastHeight) return lower;
  return r;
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
  // never its buttons where a place leaves them free.
  QRect best;
  qint64 covered = -1;
  bool bestClear = false;
  for (Side side : sides) {
    const QRect r = Clear(OnSide(side, owner, size, screen, gap), wish.KeepClear, least.height());
    const bool clear = wish.KeepClear.isEmpty() || !r.intersects(wish.KeepClear);
    const qint64 c = Area(r.intersected(owner));
    if (covered < 0 || (clear && !bestClear) || (clear == bestClear && c < covered)) {
      best = r;
      covered = c;
      bestClear = clear;
    }
  }
  return best;
}
