// Window halves of the small helpers (foundation/shared/SharedHelpers.h).
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <initializer_list>
#include <optional>
#include <string>

#include "foundation/shared/WindowPlacement.h"

class QComboBox;
class QCoreApplication;
class QWidget;

// The x coordinate for a tool window of `width` beside mainForm (see the
// core PlaceNearMainForm); 0 without a main form.
int PlaceNearMainForm(int mode, int width, const QWidget* mainForm);

// The available part of the screen the window is on (or would be on at its
// present position): the desktop without panels and docks.
QRect AvailableScreenArea(const QWidget* window);

// Moves a top-level window, and shrinks it where it is larger, so that its
// frame lies inside the available screen area. A maximized, full-screen or
// minimized window is the window manager's to place and is left alone.
void KeepOnScreen(QWidget* window);

// The place of a top-level window in its normal state (neither maximized,
// full screen nor minimized) in the form a settings file keeps: the frame's
// top left with the inside's size. A window put at a stored place and read
// back at its close gives the same values, however often that is done, also
// when it was maximized all the time in between (its normal place is then
// the one it was given) or its frame differs while maximized.
class NormalPlace : public QObject {
 public:
  // Puts window (not shown yet) at the stored place, brought into the
  // window system's coordinate range first (the screen keeper puts it whole
  // on its screen once shown), and watches it from then on; window owns the
  // watch.
  NormalPlace(QWidget& window, int left, int top, int width, int height);
  // Where the window stands in its normal state now.
  QRect Place() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Takes the frame the window has now; brings it whole onto the screen
  // when the frame came after the show.
  void NoteFrame();

  QWidget& Window_;
  QRect Given_;                      // the place it was given
  std::optional<QMargins> Margins_;  // its frame as last seen in the normal state
  // Looks for a frame that came after the show, every 50 ms for 3 seconds.
  static constexpr int kFrameLooks = 60;
  QTimer FrameWait_;
  int FrameLooks_ = 0;  // looks taken; above kFrameLooks: the frame came
};

// Gives a top-level window the size its layout asks for (every caption in
// full), as far as the screen allows, and keeps it on the screen.
void SizeToContents(QWidget* window);

// Keeps window in front of owner whenever it is shown: the window manager
// takes it for a window of the owner (a dialog or tool window of it), so the
// owner never covers it, also after another window of the owner closed.
// The window stays where it belongs (no new parent): its owner may go first.
void KeepInFrontOf(QWidget* window, const QWidget* owner);

// Moves (and, where the screen is too small, shrinks) a top-level window so
// that its frame stands beside owner's frame where the available screen has
// room; see PlaceBesideOwner. Here wish.Least is a size of the window without
// its frame, and wish.KeepClear is in global coordinates.
void PlaceBeside(QWidget* window, const QWidget* owner, PlacementWish wish = {});

// The frame PlaceBeside gives the window, without moving it (an owner without
// its frame yet counts with the frame it will get); a window that
// sizes itself (its layout holds parts of fixed size) takes the size from
// here and is then moved to the frame's top left.
QRect FrameBeside(const QWidget* window, const QWidget* owner, PlacementWish wish = {});

// Moves a top-level window so that its frame's top left comes to
// frameTopLeft, also where it has no frame yet (it gets one like owner's).
void MoveFrameTo(QWidget* window, const QPoint& frameTopLeft, const QWidget* owner);

// What the window's frame adds to its size; for a window without its frame
// yet (not shown, or shown a moment ago), what its owner's frame adds, or
// that of another shown window.
QSize FrameExtra(const QWidget* window, const QWidget* owner);

// The global rectangle that holds the given child widgets (an owner's
// buttons), for PlacementWish::KeepClear.
QRect GlobalBounds(std::initializer_list<const QWidget*> widgets);

// From now on every window, dialog and tool window of the application is
// kept inside the available screen area whenever it is shown (also one
// whose stored place lies on a screen that is gone) or grows with its
// contents.
void KeepWindowsOnScreen(QCoreApplication& app);

// Moves the combo's edit text to the top of its list (at most maxItems items
// below it) and sets the edit text to it; index reports the old position.
void ComboAddToHistory(QComboBox* combo, int& index, int maxItems);

// Removes the close button from the window's title bar.
void DisableCloseButton(QWidget* window);

// Esc in the window closes it as its close box does (window->close()), where
// the field that has the focus leaves the key alone (an open list takes it
// first).
void CloseOnEscape(QWidget* window);
