#include "mainwindow/gui/GridFonts.h"

#include <QAbstractItemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QListView>
#include <cmath>
#include <cstdlib>

namespace {

// The face of family with font's weight and slant, the nearest weight where
// no face has it. The dialog looks a face up by its name; the name Qt makes
// up from weight and slant ("Normal") is not always one the family has
// ("Book"), and then the dialog took the first face in its list.
QString FaceOf(const QString& family, const QFont& font) {
  QString best;
  int bestDistance = 0;
  const bool slanted = font.style() != QFont::StyleNormal;
  for (const QString& face : QFontDatabase::styles(family)) {
    // QFontDatabase::italic() is false for an oblique face: ask the face's font.
    const QFont faceFont = QFontDatabase::font(family, face, 12);
    if ((faceFont.style() != QFont::StyleNormal) != slanted) continue;
    const int distance = std::abs(faceFont.weight() - font.weight());
    if (best.isEmpty() || distance < bestDistance) {
      best = face;
      bestDistance = distance;
    }
  }
  return best;
}

// The family the dialog opens on: the one current resolves to, else the
// system's fixed font, else the first family that draws on the grid.
QString OpeningFamily(const QFont& current) {
  const QString resolved = QFontInfo(current).family();
  if (DrawsOnTheGrid(resolved)) return resolved;
  const QString fixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  if (DrawsOnTheGrid(fixed)) return fixed;
  for (const QString& family : QFontDatabase::families())
    if (DrawsOnTheGrid(family)) return family;
  return resolved;
}

// Hides the families of the dialog's family list that cannot draw on the
// grid. The dialog refills the list (another writing system); every refill
// is filtered again.
void KeepGridFamilies(QFontDialog& dialog) {
  QListView* families = dialog.findChild<QListView*>();  // the first list: the families
  if (!families || !families->model()) return;
  auto filter = [families] {
    const QAbstractItemModel* model = families->model();
    for (int row = 0; row < model->rowCount(); ++row)
      families->setRowHidden(row, !DrawsOnTheGrid(model->index(row, 0).data().toString()));
  };
  filter();
  QObject::connect(families->model(), &QAbstractItemModel::modelReset, families, filter);
}

}  // namespace

bool DrawsOnTheGrid(const QString& family) {
  if (family.isEmpty() || !QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin))
    return false;
  QFont font(family);
  font.setPointSize(12);
  font.setStyleStrategy(QFont::NoFontMerging);  // a missing character must not borrow
  if (QFontInfo(font).family() != family) return false;
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QChar('M'));
  if (width <= 0) return false;
  for (char16_t c = 0x20; c < 0x7F; ++c) {
    if (!metrics.inFont(QChar(c))) return false;
    if (std::abs(metrics.horizontalAdvance(QChar(c)) - width) > 0.01) return false;
  }
  return true;
}

void SetUpGridFontDialog(QFontDialog& dialog, const QString& title, const QFont& current) {
  dialog.setWindowTitle(title);
  // Qt's own fixed-pitch filter trusts the fonts' declarations: it listed a
  // colour emoji font and missed monospaced fonts that do not declare it.
  dialog.setOptions(QFontDialog::DontUseNativeDialog);
  QFont shown = current;
  const QString family = OpeningFamily(current);
  shown.setFamily(family);
  shown.setStyleName(FaceOf(family, current));
  dialog.setCurrentFont(shown);
  KeepGridFamilies(dialog);
}
