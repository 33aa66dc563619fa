#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "foundation/shared/WindowPlacement.h"

// Rectangles read as x,y wxh in a failure.
void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

const QRect kLarge(0, 0, 1600, 1000);

PlacementWish Wish(int gap, QSize least = {}, bool belowFirst = false, QRect keepClear = {}) {
  PlacementWish w;
  w.Gap = gap;
  w.Least = least;
  w.BelowFirst = belowFirst;
  w.KeepClear = keepClear;
  return w;
}
const QRect kSmall(0, 0, 1280, 800);

struct Case {
  const char* what;
  QRect screen, owner;
  QSize size;
  PlacementWish wish;
  QRect placed;
};

}  // namespace

TEST(WindowPlacement, BesideTheOwnerWhereThereIsRoomElseCoveringLeast) {
  const Case cases[] = {
      {"room right", kLarge, {100, 100, 700, 500}, {500, 400}, Wish(10), {810, 100, 500, 400}},
      {"room left only", kLarge, {800, 100, 700, 500}, {500, 400}, Wish(10), {290, 100, 500, 400}},
      {"room below only", kSmall, {300, 50, 700, 400}, {500, 300}, Wish(10), {300, 460, 500, 300}},
      {"room above only", kSmall, {300, 400, 700, 390}, {500, 300}, Wish(10), {300, 90, 500, 300}},
      // Beside and level with the owner's top, moved up only as far as the screen needs.
      {"kept level, lifted", kSmall, {0, 500, 700, 290}, {500, 400}, Wish(0), {700, 400, 500, 400}},
      // No side has room: the side that hides the least of the owner.
      {"no room", kSmall, {300, 100, 700, 600}, {520, 500}, Wish(10), {0, 100, 520, 500}},
      {"no room, tie", kSmall, {290, 100, 700, 600}, {510, 650}, Wish(10), {770, 100, 510, 650}},
      // A window that can shrink takes the room beside before covering the owner.
      {"shrinks beside",
       kSmall,
       {290, 100, 700, 600},
       {510, 650},
       Wish(10, {250, 300}),
       {1000, 100, 280, 650}},
      {"too little room",
       kSmall,
       {290, 100, 700, 600},
       {510, 650},
       Wish(10, {300, 300}),
       {770, 100, 510, 650}},
      // The same owner and window on both screens.
      {"1600x1000", kLarge, {300, 100, 700, 600}, {520, 500}, Wish(10), {1010, 100, 520, 500}},
      {"1280x800", kSmall, {300, 100, 700, 600}, {520, 500}, Wish(10), {0, 100, 520, 500}},
      {"owner off the left",
       kSmall,
       {-300, 200, 600, 400},
       {400, 300},
       Wish(0),
       {300, 200, 400, 300}},
      {"owner off the bottom",
       kSmall,
       {400, 600, 600, 400},
       {300, 300},
       Wish(0),
       {100, 500, 300, 300}},
      {"owner off the screen",
       kSmall,
       {-900, 100, 600, 400},
       {400, 300},
       Wish(0),
       {0, 100, 400, 300}},
      {"larger than the screen",
       kLarge,
       {100, 100, 700, 500},
       {2000, 1200},
       Wish(10),
       {0, 0, 1600, 1000}},
      {"taller than the screen",
       kSmall,
       {0, 100, 600, 500},
       {400, 900},
       Wish(0),
       {600, 0, 400, 800}},
      // A screen below a panel: above the owner stops at the panel.
      {"panel on top",
       {0, 40, 1280, 760},
       {300, 200, 700, 560},
       {500, 100},
       Wish(10),
       {300, 90, 500, 100}},
  };
  for (const Case& c : cases) {
    const QRect placed = PlaceBesideOwner(c.owner, c.size, c.screen, c.wish);
    EXPECT_EQ(placed, c.placed) << c.what;
    EXPECT_TRUE(c.screen.contains(placed)) << c.what;
  }
}

TEST(WindowPlacement, WithoutAScreenRightOfTheOwner) {
  EXPECT_EQ(PlaceBesideOwner({100, 100, 700, 500}, {300, 200}, QRect(), Wish(10)),
            QRect(810, 100, 300, 200));
}

TEST(WindowPlacement, BelowFirst) {
  const QRect owner(300, 100, 600, 400);
  // Below where it fits, else beside before above.
  const PlacementWish below = Wish(10, {}, true);
  EXPECT_EQ(PlaceBesideOwner(owner, {600, 250}, kLarge, below), QRect(300, 510, 600, 250));
  EXPECT_EQ(PlaceBesideOwner(owner, {600, 300}, kSmall, Wish(10, {600, 200}, true)),
            QRect(300, 510, 600, 290));
  EXPECT_EQ(PlaceBesideOwner(owner, {360, 400}, kSmall, below), QRect(910, 100, 360, 400));
}

// Where the window has to cover part of its owner, it leaves the owner's
// buttons free: shorter, down to its least height, or on another side.
TEST(WindowPlacement, OverTheOwnerButNotItsButtons) {
  // A dialog in the middle of a 1280 x 800 screen, Start and Cancel along its
  // bottom; a graph wider than the room on either side.
  const QRect dialog(321, 96, 641, 576);
  const QRect buttons(341, 630, 600, 30);
  const QSize graph(504, 580);
  struct Case {
    const char* what;
    PlacementWish wish;
    QRect placed;
  };
  const Case cases[] = {
      {"buttons not named", Wish(10), {0, 96, 504, 580}},
      {"shorter, above the buttons", Wish(10, {504, 240}, false, buttons), {0, 96, 504, 534}},
      // Too short above them: below them, else covering them after all.
      {"below the buttons", Wish(10, {504, 200}, false, {341, 150, 600, 30}), {0, 180, 504, 496}},
      // Too long to end above them: moved up beside them, which hides less
      // of the owner than its top would.
      {"moved up", Wish(10, {504, 560}, false, buttons), {0, 50, 504, 580}},
      {"no place leaves them free", Wish(10, {504, 560}, false, dialog), {0, 96, 504, 580}},
  };
  for (const Case& c : cases) {
    const QRect placed = PlaceBesideOwner(dialog, graph, kSmall, c.wish);
    EXPECT_EQ(placed, c.placed) << c.what;
  }
  // Buttons on the left half only: the side over the right half is taken.
  const QRect start(341, 630, 290, 30);
  EXPECT_EQ(PlaceBesideOwner(dialog, graph, kSmall, Wish(10, {504, 560}, false, start)),
            QRect(776, 96, 504, 580));
}

// A second window of the same owner (the graph, then "More Filters") takes
// a side the first leaves free; where none is free it stands beside the
// owner as before, over the first rather than over the owner.
TEST(WindowPlacement, BesideTheOwnerClearOfItsOtherWindow) {
  const QRect dialog(481, 213, 639, 594);
  const QRect graph(1130, 213, 470, 594);  // right of the dialog
  PlacementWish wish = Wish(-2);
  wish.Avoid = graph;
  EXPECT_EQ(PlaceBesideOwner(dialog, {420, 560}, kLarge, wish), QRect(63, 213, 420, 560));
  // Room left only for a smaller window: smaller, still clear of the graph.
  PlacementWish shrink = Wish(-2, {300, 560});
  shrink.Avoid = graph;
  EXPECT_EQ(PlaceBesideOwner(dialog, {520, 560}, kLarge, shrink), QRect(0, 213, 483, 560));
  // The dialog at the left edge: the graph's side is the only one.
  const QRect leftDialog(0, 213, 639, 594);
  wish.Avoid = QRect(649, 213, 470, 594);
  EXPECT_EQ(PlaceBesideOwner(leftDialog, {420, 560}, kLarge, wish), QRect(637, 213, 420, 560));
  // Nothing to avoid: the right side as ever.
  EXPECT_EQ(PlaceBesideOwner(dialog, {420, 560}, kLarge, Wish(-2)), QRect(1118, 213, 420, 560));
}

// A window that cannot shrink ("More Filters" on a 1280 x 800 screen) and
// has no room beside its owner: off level with the owner's top, up or down,
// where standing level would hide the buttons or most of the owner.
TEST(WindowPlacement, AWindowThatCannotShrinkMovesOffLevelToLeaveTheButtonsFree) {
  const QSize filters(580, 564);
  const QRect buttons(203, 595, 597, 21);
  struct Case {
    const char* what;
    QRect owner;
    QRect keepClear;
    QRect placed;
  };
  const Case cases[] = {
      {"raised over the owner's right edge", {183, 65, 639, 594}, buttons, {700, 31, 580, 564}},
      // Buttons along the top: lowered below them.
      {"lowered", {183, 65, 639, 594}, {203, 90, 597, 21}, {700, 111, 580, 564}},
      // No room to move it clear of them: level, where it hides the least.
      {"no place leaves them free", {183, 0, 639, 800}, {203, 300, 597, 21}, {700, 0, 580, 564}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceBesideOwner(c.owner, filters, kSmall, Wish(-2, {}, false, c.keepClear)),
              c.placed)
        << c.what;
}

// A stored place and size, whatever values a settings file holds, come back
// inside the screen with the size bounded by it; a place already inside
// stays as it is. A sanitizer build traps any overflow on the way.
TEST(WindowPlacement, StoredPlaceComesInsideTheScreen) {
  const QSize least(200, 150);
  const QRect second(1600, -200, 1280, 800);  // a screen right of the first, higher up
  struct Stored {
    const char* what;
    int left, top, width, height;
    QRect screen, placed;
  };
  const Stored cases[] = {
      {"inside", 100, 120, 800, 500, kLarge, {100, 120, 800, 500}},
      {"top at the limit", 100, INT_MAX, 800, 500, kLarge, {100, 500, 800, 500}},
      {"left at the limit", INT_MAX, 100, 800, 500, kLarge, {800, 100, 800, 500}},
      {"negative limits", INT_MIN, INT_MIN, 800, 500, kLarge, {0, 0, 800, 500}},
      {"size at the limit", 100, 100, INT_MAX, INT_MAX, kSmall, {0, 0, 1280, 800}},
      {"all at the limit", INT_MAX, INT_MAX, INT_MAX, INT_MAX, kSmall, {0, 0, 1280, 800}},
      {"all at the negative limit", INT_MIN, INT_MIN, INT_MIN, INT_MIN, kSmall, {0, 0, 200, 150}},
      {"no size", 50, 60, 0, 0, kSmall, {50, 60, 200, 150}},
      {"partly off the right", 1200, 700, 800, 500, kSmall, {480, 300, 800, 500}},
      {"on the second screen", 2000, 0, 700, 400, second, {2000, 0, 700, 400}},
      {"above the second screen", 2000, INT_MIN, 700, INT_MAX, second, {2000, -200, 700, 800}},
      {"a screen smaller than least", 5, 5, 10, 10, QRect(0, 0, 100, 100), {0, 0, 100, 100}},
  };
  for (const Stored& c : cases)
    EXPECT_EQ(StoredPlaceInside(c.left, c.top, c.width, c.height, c.screen, least), c.placed)
        << c.what;
}
