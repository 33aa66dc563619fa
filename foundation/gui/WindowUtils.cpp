#include "foundation/gui/WindowUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "foundation/SharedHelpers.h"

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

void KeepOnScreen(QWidget* window) {
  if (!window) return;
  const QRect area = AvailableScreenArea(window);
  const QRect frame = window->frameGeometry();
  const QRect fitted = FitRectInside(frame, area);
  if (fitted == frame) return;
  // The frame (title bar, borders) adds to the client size.
  const QSize extra = frame.size() - window->size();
  if (fitted.size() != frame.size()) window->resize(fitted.size() - extra);
  window->move(fitted.topLeft());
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

void DisableCloseButton(QWidget* window) {
  if (!window) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::CustomizeWindowHint, true);
  window->setWindowFlag(Qt::WindowCloseButtonHint, false);
  if (visible) window->show();  // changing the flags hides a shown window
}
