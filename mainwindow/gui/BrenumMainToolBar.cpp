// The main window's tool bar: the buttons in their groups, with the pictures,
// hints and states that follow the view. Every button is the action of its
// menu item where the menus have one, so both always agree.
#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "foundation/FCData.h"
#include "foundation/FCDataRows.h"
#include "foundation/Settings.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/ViewFilters.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/ToolBarIcons.h"

namespace {

void Glyph(QAction* action, TToolGlyph glyph, const QString& hint) {
  action->setIcon(ToolGlyphIcon(glyph));
  action->setToolTip(hint);
}

// The file part of a folder-result name.
QString FilePart(const std::string& name) {
  const auto slash = name.rfind('/');
  return QString::fromStdString(slash == std::string::npos ? name : name.substr(slash + 1));
}

}  // namespace

void TF_Main::BuildToolBar() {
  ToolBar1 = new TGradientToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(24, 24));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The bar is part of the window: it is not offered for hiding.
  ToolBar1->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  TB_OPENFOLDER = CompFolder1;
  TB_SETINGS = Settings1;
  TB_DIFNEXT = NextDifference1;
  TB_DIFPREV = PrevDifference1;
  TB_COLLAPSE = pmCloseAllFolders1;
  Glyph(TB_OPENFOLDER, TToolGlyph::OpenFolders, "Compare Folders ...");
  Glyph(TB_SETINGS, TToolGlyph::Settings, "Settings ...");
  Glyph(TB_DIFNEXT, TToolGlyph::NextDiff, "Goto Next Difference");
  Glyph(TB_DIFPREV, TToolGlyph::PrevDiff, "Goto Previous Difference");
  Glyph(TB_COLLAPSE, TToolGlyph::CollapseAll, " Collapse all folders ");
  Glyph(TB_NEXTFILE, TToolGlyph::NextFile, QString());
  Glyph(TB_PREVFILE, TToolGlyph::PrevFile, QString());
  Glyph(TB_XOR_L, TToolGlyph::XorLeft, " Show the image difference in the left pane ");
  Glyph(TB_XOR_R, TToolGlyph::XorRight, " Show the image difference in the right pane ");
  Glyph(TB_1to1, TToolGlyph::OneToOne, " Show the images in their original size (1:1) ");

  ToolBar1->addAction(TB_OPENFOLDER);
  ToolBar1->addAction(TB_SETINGS);
  ToolBar1->addSeparator();
  ToolBar1->addAction(TB_VIEWMODE);
  ToolBar1->addAction(TB_FILTER);
  ToolBar1->addAction(TB_HEX);
  ToolBar1->addAction(TB_COLLAPSE);
  ToolBar1->addSeparator();
  ToolBar1->addAction(TB_DIFNEXT);
  ToolBar1->addAction(TB_DIFPREV);
  ToolBar1->addSeparator();
  ToolBar1->addAction(TB_COPYTO);
  ToolBar1->addAction(TB_DELETE);
  SepFiles_ = ToolBar1->addSeparator();
  ToolBar1->addAction(TB_NEXTFILE);
  ToolBar1->addAction(TB_PREVFILE);
  SepImages_ = ToolBar1->addSeparator();
  ToolBar1->addAction(TB_XOR_L);
  ToolBar1->addAction(TB_XOR_R);
  ToolBar1->addAction(TB_1to1);

  // A click on the filter button switches to the filter it shows; its arrow
  // drops the list of all filters down.
  if (auto* filter = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(TB_FILTER))) {
    filter->setMenu(pmDiffView);
    filter->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

void TF_Main::UpdateToolBarState() {
  if (!ToolBar1) return;
  const DisplayMode mode = GetDisplayMode();
  const bool folder = mode == DisplayMode::Folder;
  const bool image = mode == DisplayMode::Picture;
  const bool lines = ShowsFileLines(mode);
  const int selected = ShowsRows(mode) ? CountSelected(false) : 0;

  // The buttons each view offers.
  TB_COLLAPSE->setVisible(folder);
  TB_HEX->setVisible(!image);
  for (QAction* a : {SepFiles_, TB_NEXTFILE, TB_PREVFILE}) a->setVisible(!folder);
  for (QAction* a : {SepImages_, TB_XOR_L, TB_XOR_R, TB_1to1}) a->setVisible(image);

  UpdateViewModeAction();
  TB_FILTER->setEnabled(ShowsRows(mode));
  SetToolImage(TB_FILTER, 19 + FilterOnButton);
  TB_FILTER->setToolTip(FilterItemCaption(folder, FilterOfMode(mode)));

  // In the folder view the HEX button expands the tree, its partner
  // collapses it; both act on a tree only.
  TB_HEX->setCheckable(!folder);
  TB_HEX->setChecked(!folder && HexMode);
  if (pmTreatAs) pmTreatAs->menuAction()->setEnabled(!HexMode);
  if (folder) {
    SetToolImage(TB_HEX, 24);
    SetToolHint(TB_HEX, " Expand all folders ");
    TB_HEX->setEnabled(Settings.FCTreeView);
  } else {
    SetToolImage(TB_HEX, 3);
    SetToolHint(TB_HEX, HexMode ? " Switch HEX-Mode OFF " : " Switch HEX-Mode ON ");
    TB_HEX->setEnabled(lines);
  }
  UpdateFolderTreeItems();

  SetToolImage(TB_COPYTO, GetActiveSide() == 2 ? 7 : 6);
  SetToolHint(TB_COPYTO, folder ? " Copy selected file(s) ... " : " Copy selected line(s) ... ");
  // Files go to the advanced copy (not from a row that could not be read);
  // lines only between two texts that may be changed.
  if (folder)
    TB_COPYTO->setEnabled(selected > 0 && CopyList &&
                          GetRowStatus(GetActiveSide(), CurrentRowFolder) != esReadError);
  else
    TB_COPYTO->setEnabled(mode == DisplayMode::Text && selected > 0 && !Settings.TCReadOnly &&
                          !HexPair && !FileViewMode);

  if (folder) {
    SetToolImage(TB_DELETE, selected == 1 ? 8 : 9);
    SetToolHint(TB_DELETE,
                selected == 1 ? " Delete selected file ... " : " Delete selected files ... ");
    TB_DELETE->setEnabled(selected > 0);
  } else {
    const QString what = image ? "image " : "file ";
    SetToolImage(TB_DELETE, 12);
    SetToolHint(TB_DELETE, FileViewMode ? " Close \"" + what + "view\""
                                        : " Close \"" + what + "compare\" view");
    TB_DELETE->setEnabled(mode != DisplayMode::Empty);
    // The line popup closes the pair as well and says so in the same words.
    if (lines) pmDeleteLines->setText(TB_DELETE->toolTip());
  }

  // Stepping through the files of the folder result while a pair is shown.
  const bool fileViews = ShowsFilePair(mode);
  const bool previous = PrevFileHint();
  const bool next = NextFileHint();
  TB_PREVFILE->setEnabled(fileViews && previous && CurrentRowFolder > 0);
  TB_NEXTFILE->setEnabled(fileViews && next && CurrentRowFolder >= 0 &&
                          CurrentRowFolder < FolderRowCount - 1);

  TB_XOR_L->setEnabled(image && ImageLoaded[1] && ImageLoaded[2]);
  TB_XOR_R->setEnabled(TB_XOR_L->isEnabled());
  TB_1to1->setEnabled(image);
}

bool TF_Main::PrevFileHint() {
  const std::string name = CurrentRowFolder >= 0 ? GetPrevFileName(CurrentRowFolder) : "";
  TB_PREVFILE->setToolTip(name.empty() ? QString()
                                       : " Goto previous file:  " + FilePart(name) + " ");
  return !name.empty();
}

bool TF_Main::NextFileHint() {
  const std::string name = CurrentRowFolder >= 0 ? GetNextFileName(CurrentRowFolder) : "";
  TB_NEXTFILE->setToolTip(name.empty() ? QString() : " Goto next file:  " + FilePart(name) + " ");
  return !name.empty();
}
