#include "foundation/gui/WindowUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "foundation/TarvikUtils.h"

namespace {
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
}  // namespace

int PlaceNearMainForm(int mode, int width, const QWidget* mainForm) {
  if (!mainForm) return 0;
  const QRect frame = mainForm->frameGeometry();
  return PlaceNearMainForm(mode, width, &frame);
}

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

void ShowMessageBoxA(const std::string& title, const std::string& text) {
  QMessageBox::information(QApplication::activeWindow(), ToQ(title), ToQ(text), QMessageBox::Ok);
}

void DisableCloseButton(QWidget* window) {
  if (!window) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::CustomizeWindowHint, true);
  window->setWindowFlag(Qt::WindowCloseButtonHint, false);
  if (visible) window->show();  // changing the flags hides a shown window
}
