/*
 * Shows a folders-only directory dialog, preselected on the caller's folder when it exists, and
 * opens it where the previous browser was left.
 */
#include "foldercompare/gui/BrowseFolder.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// The place of the last browser; GUI thread only.
int g_lastLeft = -1;
int g_lastTop = -1;

}  // namespace

bool BrowseForFolder(QWidget* parent, const std::string& caption, std::string& folder,
                     bool allowNewFolder) {
  QString start = QString::fromStdString(folder);
  if (!QFileInfo(start).isDir()) start.clear();
  QFileDialog dlg(parent, QString::fromStdString(caption), start);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  dlg.setOption(QFileDialog::ReadOnly, !allowNewFolder);
  if (g_lastLeft >= 0) dlg.move(g_lastLeft, g_lastTop);
  const bool ok = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
  // The position is kept on cancel too, so the next browser opens where this one was closed.
  g_lastLeft = dlg.x();
  g_lastTop = dlg.y();
  if (!ok) return false;
  folder = dlg.selectedFiles().front().toStdString();
  return true;
}
