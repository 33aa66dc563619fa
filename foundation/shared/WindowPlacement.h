// Where a window opened from another one goes on the screen. Rectangles are
// frames (title bar and borders included); screen is the available part of
// the screen (without panels and docks).
#pragma once

#include <QRect>
#include <QSize>

struct PlacementWish {
  int Gap = 0;  // pixels between the window and its owner (negative: overlap)
  // The smallest size the window may be given to fit beside the owner (a
  // window that can shrink); empty: it keeps its size.
  QSize Least;
  bool BelowFirst = false;  // below and above before right and left
  // The part of the owner the window must leave free (its buttons) where it
  // has to cover some of the owner.
  QRect KeepClear;
  // Another window of the owner (a frame) the window should not cover: a
  // side where it would is taken only where no other side has room.
  QRect Avoid;
};

// The frame of a window of `size` opened from the window whose frame is
// owner: beside the owner (right, left, below, above, in that order) at the
// first side with room for the whole window; else at the first side with
// room for wish.Least, as large as that room allows (both first among the
// sides where it leaves wish.Avoid free); else over the owner,
// covering as little of it as it can while leaving wish.KeepClear free
// (shorter, down to wish.Least, or moved up or down, where that helps).
// Along the side it is level with the owner's top (left) edge as far as the
// screen allows. The result always lies inside screen, shrunk where the
// window is larger.
QRect PlaceBesideOwner(const QRect& owner, const QSize& size, const QRect& screen,
                       const PlacementWish& wish = {});

// A window's place as a settings file keeps it (the frame's top left and the
// size of the inside; any values, also those of a damaged or hand-edited
// file) brought inside screen before anything is computed from it: the size
// at most the screen's and at least least (as far as the screen allows), the
// place where the window lies inside. No value, however large or negative,
// overflows on the way.
QRect StoredPlaceInside(int left, int top, int width, int height, const QRect& screen,
                        const QSize& least);
