// The main window's tool bar: the buttons in their groups, with the pictures,
// hints and states that follow the view. Every button is the action of its
// menu item where the menus have one, so both always agree.
#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/PaneSelection.h"
#include "mainwindow/ViewFilters.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/ToolBarIcons.h"

namespace {

void Glyph(QAction* action, ToolGlyph glyph, const QString& hint) {
  action->setIcon(ToolGlyphIcon(glyph));
  action->setToolTip(hint);
}

// The file part of a folder-result name.
QString FilePart(const std::string& name) {
  const auto slash = name.rfind('/');
  return QString::fromStdString(slash == std::string::npos ? name : name.substr(slash + 1));
}

}  // namespace

void MainWindow::BuildToolBar() {
  MainToolBar = new GradientToolBar(this);
  MainToolBar->setObjectName("ToolBar1");
  MainToolBar->setMovable(false);
  MainToolBar->setFloatable(false);
  MainToolBar->setIconSize(QSize(24, 24));
  MainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The bar is part of the window: it is not offered for hiding.
  MainToolBar->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, MainToolBar);

  CompareFoldersTool = CompareFoldersAction;
  SettingsTool = SettingsAction;
  NextDifferenceTool = NextDifferenceAction;
  PreviousDifferenceTool = PreviousDifferenceAction;
  CollapseFoldersTool = CloseAllFoldersAction;
  Glyph(CompareFoldersTool, ToolGlyph::OpenFolders, "Compare Folders ...");
  Glyph(SettingsTool, ToolGlyph::Settings, "Settings ...");
  Glyph(NextDifferenceTool, ToolGlyph::NextDiff, "Goto Next Difference");
  Glyph(PreviousDifferenceTool, ToolGlyph::PrevDiff, "Goto Previous Difference");
  Glyph(CollapseFoldersTool, ToolGlyph::CollapseAll, " Collapse all folders ");
  Glyph(NextFileTool, ToolGlyph::NextFile, QString());
  Glyph(PreviousFileTool, ToolGlyph::PrevFile, QString());
  Glyph(XorLeftTool, ToolGlyph::XorLeft, " Show the image difference in the left pane ");
  Glyph(XorRightTool, ToolGlyph::XorRight, " Show the image difference in the right pane ");
  Glyph(OneToOneTool, ToolGlyph::OneToOne, " Show the images in their original size (1:1) ");

  MainToolBar->addAction(CompareFoldersTool);
  MainToolBar->addAction(SettingsTool);
  MainToolBar->addSeparator();
  MainToolBar->addAction(ViewModeTool);
  MainToolBar->addAction(FilterTool);
  MainToolBar->addAction(HexTool);
  MainToolBar->addAction(CollapseFoldersTool);
  MainToolBar->addSeparator();
  MainToolBar->addAction(NextDifferenceTool);
  MainToolBar->addAction(PreviousDifferenceTool);
  MainToolBar->addSeparator();
  MainToolBar->addAction(CopyToTool);
  MainToolBar->addAction(DeleteTool);
  SepFiles_ = MainToolBar->addSeparator();
  MainToolBar->addAction(NextFileTool);
  MainToolBar->addAction(PreviousFileTool);
  SepImages_ = MainToolBar->addSeparator();
  MainToolBar->addAction(XorLeftTool);
  MainToolBar->addAction(XorRightTool);
  MainToolBar->addAction(OneToOneTool);

  // A click on the filter button switches to the filter it shows; its arrow
  // drops the list of all filters down.
  if (auto* filter = qobject_cast<QToolButton*>(MainToolBar->widgetForAction(FilterTool))) {
    filter->setMenu(DiffViewMenu);
    filter->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

void MainWindow::UpdateToolBarState() {
  if (!MainToolBar) return;
  const DisplayMode mode = GetDisplayMode();
  const bool folder = mode == DisplayMode::Folder;
  const bool image = mode == DisplayMode::Picture;
  const bool lines = ShowsFileLines(mode);
  const int selected = ShowsRows(mode) ? CountSelected(false) : 0;

  // The buttons each view offers.
  CollapseFoldersTool->setVisible(folder);
  HexTool->setVisible(!image);
  for (QAction* a : {SepFiles_, NextFileTool, PreviousFileTool}) a->setVisible(!folder);
  for (QAction* a : {SepImages_, XorLeftTool, XorRightTool, OneToOneTool}) a->setVisible(image);

  UpdateViewModeAction();
  FilterTool->setEnabled(ShowsRows(mode));
  SetToolImage(FilterTool, 19 + FilterOnButton);
  FilterTool->setToolTip(FilterItemCaption(folder, FilterOfMode(mode)));

  // In the folder view the HEX button expands the tree, its partner
  // collapses it; both act on a tree only.
  HexTool->setCheckable(!folder);
  HexTool->setChecked(!folder && Session_->HexMode);
  if (TreatAsMenu) TreatAsMenu->menuAction()->setEnabled(!Session_->HexMode);
  if (folder) {
    SetToolImage(HexTool, 24);
    SetToolHint(HexTool, " Expand all folders ");
    HexTool->setEnabled(Settings.FolderTreeView);
  } else {
    SetToolImage(HexTool, 3);
    SetToolHint(HexTool, Session_->HexMode ? " Switch HEX-Mode OFF " : " Switch HEX-Mode ON ");
    HexTool->setEnabled(lines);
  }
  UpdateFolderTreeItems();

  SetToolImage(CopyToTool, GetActiveSide() == 2 ? 7 : 6);
  SetToolHint(CopyToTool, folder ? " Copy selected file(s) ... " : " Copy selected line(s) ... ");
  // Files go to the advanced copy (not from a row that could not be read);
  // lines only between two texts that may be changed.
  if (folder)
    CopyToTool->setEnabled(selected > 0 && CopyList &&
                           GetRowStatus(GetActiveSide(), CurrentRowFolder) != esReadError);
  else
    CopyToTool->setEnabled(mode == DisplayMode::Text && selected > 0 && !Settings.TextReadOnly &&
                           !HexPair && !FileViewMode);

  if (folder) {
    SetToolImage(DeleteTool, selected == 1 ? 8 : 9);
    SetToolHint(DeleteTool,
                selected == 1 ? " Delete selected file ... " : " Delete selected files ... ");
    DeleteTool->setEnabled(selected > 0);
  } else {
    const QString what = image ? "image " : "file ";
    SetToolImage(DeleteTool, 12);
    SetToolHint(DeleteTool, FileViewMode ? " Close \"" + what + "view\""
                                         : " Close \"" + what + "compare\" view");
    DeleteTool->setEnabled(mode != DisplayMode::Empty);
    // The line popup closes the pair as well and says so in the same words.
    if (lines) DeleteLinesAction->setText(DeleteTool->toolTip());
  }

  // Stepping through the files of the folder result while a pair is shown.
  const bool fileViews = ShowsFilePair(mode);
  const bool previous = PrevFileHint();
  const bool next = NextFileHint();
  PreviousFileTool->setEnabled(fileViews && previous && CurrentRowFolder > 0);
  NextFileTool->setEnabled(fileViews && next && CurrentRowFolder >= 0 &&
                           CurrentRowFolder < FolderRowCount - 1);

  XorLeftTool->setEnabled(image && ImageLoaded[1] && ImageLoaded[2]);
  XorRightTool->setEnabled(XorLeftTool->isEnabled());
  XorLeftTool->setChecked(image && ImageXorSide == 1);
  XorRightTool->setChecked(image && ImageXorSide == 2);
  OneToOneTool->setEnabled(image);
}

bool MainWindow::PrevFileHint() {
  const std::string name = CurrentRowFolder >= 0 ? GetPrevFileName(CurrentRowFolder) : "";
  PreviousFileTool->setToolTip(name.empty() ? QString()
                                            : " Goto previous file:  " + FilePart(name) + " ");
  return !name.empty();
}

bool MainWindow::NextFileHint() {
  const std::string name = CurrentRowFolder >= 0 ? GetNextFileName(CurrentRowFolder) : "";
  NextFileTool->setToolTip(name.empty() ? QString() : " Goto next file:  " + FilePart(name) + " ");
  return !name.empty();
}
