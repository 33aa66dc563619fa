#include "foundation/gui/WindowUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMargins>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "foundation/shared/SharedHelpers.h"

namespace {
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
}  // namespace

int PlaceNearMainForm(int mode, int width, const QWidget* mainForm) {
  if (!mainForm) return 0;
  const QRect frame = mainForm->frameGeometry();
  return PlaceNearMainForm(mode, width, &frame);
}

QRect AvailableScreenArea(const QWidget* window) {
  QScreen* screen = nullptr;
  if (window) screen = QGuiApplication::screenAt(window->frameGeometry().center());
  if (!screen && window) screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

namespace {

bool InNormalState(const QWidget& window) {
  return !(window.windowState() &
           (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

}  // namespace

void KeepOnScreen(QWidget* window) {
  if (!window || !InNormalState(*window)) return;
  const QRect area = AvailableScreenArea(window);
  const QRect frame = window->frameGeometry();
  const QRect fitted = FitRectInside(frame, area);
  if (fitted == frame) return;
  // The frame (title bar, borders) adds to the client size.
  const QSize extra = frame.size() - window->size();
  if (fitted.size() != frame.size()) window->resize(fitted.size() - extra);
  window->move(fitted.topLeft());
}

namespace {

// The smallest window a stored size may give: its menus and buttons stay
// within reach.
constexpr QSize kLeastStoredSize(200, 150);

// Coordinates any window system takes (X11 has 16 bits): a stored place
// comes into this range first; the screen keeper then puts the shown window
// whole on its screen, as any window.
constexpr QRect kWindowSystemRange(-(1 << 15), -(1 << 15), 1 << 16, 1 << 16);

}  // namespace

NormalPlace::NormalPlace(QWidget& window, int left, int top, int width, int height)
    : QObject(&window),
      Window_(window),
      Given_(StoredPlaceInside(left, top, width, height, kWindowSystemRange, kLeastStoredSize)) {
  // Before it is shown, Qt takes a window's position as that of its frame.
  window.resize(Given_.size());
  window.move(Given_.topLeft());
  window.installEventFilter(this);
  FrameWait_.setInterval(50);
  connect(&FrameWait_, &QTimer::timeout, this, [this] {
    if (++FrameLooks_ >= kFrameLooks) FrameWait_.stop();
    NoteFrame();
  });
}

QRect NormalPlace::Place() const {
  if (Window_.isVisible() && InNormalState(Window_))
    return {Window_.frameGeometry().topLeft(), Window_.size()};
  // Qt knows the inside of the normal place only once the window was shown
  // in it; its frame is the one it had there (a maximized window may lose
  // its borders).
  const QRect inside = Window_.normalGeometry();
  if (Margins_ && inside.isValid())
    return {inside.topLeft() - QPoint(Margins_->left(), Margins_->top()), inside.size()};
  // Never shown in its normal state: the place it was given, whole on the
  // screen with the frame it has now.
  const QSize extra = Window_.frameGeometry().size() - Window_.size();
  const QRect framed = StoredPlaceInside(
      Given_.left(), Given_.top(), Given_.width() + extra.width(), Given_.height() + extra.height(),
      AvailableScreenArea(&Window_), kLeastStoredSize + extra);
  return {framed.topLeft(), framed.size() - extra};
}

bool NormalPlace::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == &Window_ &&
      (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange))
    NoteFrame();
  return false;
}

void NormalPlace::NoteFrame() {
  if (!Window_.isVisible() || !InNormalState(Window_)) return;
  const QRect frame = Window_.frameGeometry();
  const QRect inside = Window_.geometry();
  Margins_ = QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                      frame.right() - inside.right(), frame.bottom() - inside.bottom());
  if (Margins_->isNull()) {
    // A window manager may frame the window after it was shown and kept on
    // the screen by its inside, without moving the inside: nothing tells
    // the window, so it looks for the frame a few times.
    if (!FrameWait_.isActive() && FrameLooks_ < kFrameLooks) FrameWait_.start();
  } else if (FrameLooks_ > 0 && FrameLooks_ <= kFrameLooks) {
    // A title bar above the screen or a frame past its edge comes back once.
    FrameLooks_ = kFrameLooks + 1;
    FrameWait_.stop();
    KeepOnScreen(&Window_);
  }
}

void SizeToContents(QWidget* window) {
  if (!window) return;
  if (window->layout()) window->layout()->activate();
  const QSize extra = window->frameGeometry().size() - window->size();
  const QSize room = AvailableScreenArea(window).size() - extra;
  QSize wanted = window->sizeHint().expandedTo(window->minimumSizeHint());
  if (room.isValid()) wanted = wanted.boundedTo(room);
  window->resize(wanted);
  KeepOnScreen(window);
}

namespace {

// Names the owner to the window system each time the window is shown: the
// native window may have been made anew since.
class FrontKeeper : public QObject {
 public:
  FrontKeeper(QWidget* window, const QWidget* owner) : QObject(window), Owner_(owner) {}
  void Apply(QWidget* window) const {
    if (!Owner_ || !window->windowHandle()) return;
    QWindow* owner = Owner_->window()->windowHandle();
    if (owner && window->windowHandle() != owner) window->windowHandle()->setTransientParent(owner);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) Apply(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  QPointer<const QWidget> Owner_;
};

}  // namespace

void KeepInFrontOf(QWidget* window, const QWidget* owner) {
  if (!window || !owner || !window->isWindow()) return;
  // One owner at a time: the last window that opened it.
  const QObjectList children = window->children();
  for (QObject* child : children)
    if (auto* old = dynamic_cast<FrontKeeper*>(child)) delete old;
  // Window managers keep dialogs and tool windows in front of their owner,
  // plain windows not; a plain window keeps the buttons it had.
  if (window->windowType() == Qt::Window) {
    const bool shown = window->isVisible();
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    if (shown) window->show();
  }
  auto* keeper = new FrontKeeper(window, owner);
  window->installEventFilter(keeper);
  keeper->Apply(window);
}

namespace {

// What the window's frame adds on each side; nothing before the window
// system gave it one.
QMargins Margins(const QWidget* w) {
  const QRect f = w->frameGeometry();
  const QRect g = w->geometry();
  return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

bool Framed(const QWidget* w) { return w->isVisible() && !Margins(w).isNull(); }

// The frame the window has or will get: its own once it has one, else its
// owner's, else that of any shown window of the program. A window just shown
// gets its frame from the window manager only a moment later.
QMargins LikelyMargins(const QWidget* window, const QWidget* owner) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return {};
  if (Framed(window)) return Margins(window);
  if (owner && Framed(owner->window())) return Margins(owner->window());
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (const QWidget* w : windows)
    if (Framed(w)) return Margins(w);
  return {};
}

QRect LikelyFrame(const QWidget* window) {
  return window->geometry().marginsAdded(LikelyMargins(window, nullptr));
}

}  // namespace

void MoveFrameTo(QWidget* window, const QPoint& frameTopLeft, const QWidget* owner) {
  // Qt moves the frame of a window it knows the frame of; one it does not
  // (never framed) it moves by its inside, and by its frame only in some
  // cases of a window not made yet: the window is made now, and moved by its
  // inside with the frame it will get.
  (void)window->winId();
  const bool byInside = Margins(window).isNull();
  const QMargins m = byInside ? LikelyMargins(window, owner) : QMargins();
  window->move(frameTopLeft + QPoint(m.left(), m.top()));
}

QSize FrameExtra(const QWidget* window, const QWidget* owner) {
  const QMargins m = LikelyMargins(window, owner);
  return {m.left() + m.right(), m.top() + m.bottom()};
}

QRect FrameBeside(const QWidget* window, const QWidget* owner, PlacementWish wish) {
  const QSize extra = FrameExtra(window, owner);
  const QSize frame = window->size() + extra;
  if (!owner) return QRect(window->frameGeometry().topLeft(), frame);
  if (!wish.Least.isEmpty()) wish.Least += extra;
  return PlaceBesideOwner(LikelyFrame(owner->window()), frame, AvailableScreenArea(owner->window()),
                          wish);
}

void PlaceBeside(QWidget* window, const QWidget* owner, PlacementWish wish) {
  if (!window || !owner) return;
  const QRect placed = FrameBeside(window, owner, wish);
  const QSize extra = FrameExtra(window, owner);
  if (placed.size() != window->size() + extra) window->resize(placed.size() - extra);
  MoveFrameTo(window, placed.topLeft(), owner);
}

QRect GlobalBounds(std::initializer_list<const QWidget*> widgets) {
  QRect bounds;
  for (const QWidget* w : widgets)
    if (w && w->isVisible()) bounds |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  return bounds;
}

namespace {

// Watches the shows of the application's windows.
class ScreenKeeper : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A show, or a growth the program made (a layout with more to show);
    // the user's own resizing comes from the window system.
    const bool shown = event->type() == QEvent::Show;
    const bool grown = event->type() == QEvent::Resize && !event->spontaneous();
    if ((!shown && !grown) || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
    if (grown && !w->isVisible()) return false;
    KeepOnScreen(w);
    if (grown) return false;
    // The window manager adds the frame after the show: check again with it.
    QTimer::singleShot(0, w, [w = QPointer<QWidget>(w)] {
      if (w && w->isVisible()) KeepOnScreen(w);
    });
    return false;
  }
};

}  // namespace

void KeepWindowsOnScreen(QCoreApplication& app) { app.installEventFilter(new ScreenKeeper(&app)); }

void ComboAddToHistory(QComboBox* combo, int& index, int maxItems) {
  const QString text = combo->currentText();
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(combo->count()));
  for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  ComboAddToHistory(items, text.toStdString(), index, maxItems);
  if (index == 0) return;
  QStringList list;
  for (const std::string& item : items) list << ToQ(item);
  {
    // The list is rebuilt; only the final text is a change the dialog sees.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(list);
  }
  combo->setCurrentIndex(0);
  combo->setEditText(text);
}

namespace {

// Sees the Esc that reaches the window, also from a field that left it.
class EscapeCloses : public QObject {
 public:
  explicit EscapeCloses(QWidget* window) : QObject(window), Window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Window_ && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        Window_->close();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* Window_;
};

}  // namespace

void CloseOnEscape(QWidget* window) {
  if (window) window->installEventFilter(new EscapeCloses(window));
}

void DisableCloseButton(QWidget* window) {
  if (!window) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::CustomizeWindowHint, true);
  window->setWindowFlag(Qt::WindowCloseButtonHint, false);
  if (visible) window->show();  // changing the flags hides a shown window
}
