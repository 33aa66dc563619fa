// The status line, the pane headers and the colours of the window's panels.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "foundation/desktop/ProgramDir.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/StatusBarText.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/OnlineUpdateDialog.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// Sets both the label roles (WindowText, Window) and the editor roles (Text, Base), so one call
// colours panels, labels and line editors alike. Autofill is switched on because a plain widget
// does not paint its Window colour otherwise.
void SetColours(QWidget* w, const QColor& text, const QColor& background) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::Text, text);
  pal.setColor(QPalette::Window, background);
  pal.setColor(QPalette::Base, background);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

}  // namespace

const ColorSet& MainWindow::ActiveColors() const {
  // A stored index out of range falls back to the nearest set. For example, -1 gives set 0, and a
  // value past the end gives the last set, so the array is never indexed outside its bounds.
  const int idx = std::clamp(Settings.ActiveColorSet, 0, kColorSetCount - 1);
  return Settings.ColorSets[idx];
}

// The column header only gets a repaint request here, and the diff bar is marked dirty so it is
// drawn again instead of reused before the panes repaint.
void MainWindow::ApplyColors() {
  const ColorSet& c = ActiveColors();
  SetColours(Client, ToQColor(c.TextColL), ToQColor(c.TextBgCol));
  SetColours(MiddleStrip, ToQColor(c.TextColL), ToQColor(c.SplitterCol));
  SetColours(HeaderPanel, ToQColor(c.HeadlnCol), ToQColor(c.HeadlnBgCol));
  for (QLabel* l : {LeftFileNameLabel, RightFileNameLabel, LeftInfoLabel, RightInfoLabel})
    SetColours(l, ToQColor(c.HeadlnCol), ToQColor(c.HeadlnBgCol));
  SetColours(FooterPanel, ToQColor(c.EditLnCol), ToQColor(c.EditLnBgCol));
  for (QWidget* w :
       {static_cast<QWidget*>(LeftLineEditor), static_cast<QWidget*>(RightLineEditor),
        static_cast<QWidget*>(LeftEditorTitle), static_cast<QWidget*>(RightEditorTitle)})
    SetColours(w, ToQColor(c.EditLnCol), ToQColor(c.EditLnBgCol));
  SetColours(StatusBarLabel, ToQColor(c.StatLnCol), ToQColor(c.StatLnBgCol));
  SetColours(DiffBarWidget, ToQColor(c.TNBarSlCol), ToQColor(c.TNBarBgCol));
  MainToolBar->SetGradient(ToQColor(c.TBStartCol), ToQColor(c.TBEndCol));
  ColumnHeader->update();
  DiffBarDirty = true;
  RepaintPanes();
}

// The info column width is worked out before the panes are laid out for the current display mode.
void MainWindow::ApplyHeaderColumns() {
  UpdateInfoColumnWidth();
  LayoutPanes(GetDisplayMode());
}

void MainWindow::UpdateStatusBar() {
  if (!Settings.ShowStatusBar) return;  // the line keeps its last text
  StatusBarState s;
  s.Mode = GetDisplayMode();
  FillStatusFromViewData(s, Session());
  s.TopRow = TopRow();
  s.PageRows = PageRows;
  s.CurrentRow = CurrentRow();
  // One member does two jobs: in picture mode the position field is pinned to 1, while the zoom
  // field below always takes the raw scroll position.
  s.HorizontalScrollPos = s.Mode == DisplayMode::Picture ? 1 : HorizontalScrollPos;
  s.DiffCount = Session_->DiffCount;
  s.FolderResult = FolderResultShown;
  if (!FolderView) {
    // Sides are numbered 1 and 2. A truncated load on either side sets SideCut. SideIncomplete
    // counts only loads with no error code that still hit a read error or were aborted, so a
    // failed open is not also reported as incomplete.
    for (int side = 1; side <= 2; ++side) {
      const SideLoadResult& r = Session().LoadResult(side);
      s.SideCut = s.SideCut || r.Truncated;
      s.SideIncomplete = s.SideIncomplete || (r.ErrorCode == 0 && (r.ReadError != 0 || r.Aborted));
    }
  }
  s.ActiveSide = GetActiveSide();
  s.Zoom = HorizontalScrollPos;
  s.PictureShown = ImageLoaded[1] || ImageLoaded[2];
  s.MaxZoomReached = MaxZoomReached;
  s.CompareToMode = CompareToMode;
  s.ShowTimes = Settings.ShowTimings;
  s.UpdateFailed = UpdateBackgroundCheckFailed();
  StatusBarLabel->setText(QString::fromStdString(BuildStatusBarText(s)));
}

void MainWindow::UpdatePaneHeaders() {
  const QFontMetrics fm(LeftFileNameLabel->font());
  for (int side = 1; side <= 2; ++side) {
    QLabel* name = side == 1 ? LeftFileNameLabel : RightFileNameLabel;
    QLabel* info = side == 1 ? LeftInfoLabel : RightInfoLabel;
    // Six pixels stay free. A 200 px label shortens the path to fit 194 px, and a label narrower
    // than 6 px gets 0 instead of a negative width.
    const int width = std::max(name->width() - 6, 0);
    name->setText(QString::fromStdString(MinimizePath(fm, GetSideDisplayPath(side), width)));
    name->setToolTip(QString::fromStdString(GetSideDisplayPath(side)));
    info->setText(QString::fromStdString(SideInfoText(side)));
    FitInfoFont(info);
  }
}

void MainWindow::FitInfoFont(QLabel* info) const {
  // The whole line in the header's font where it fits, else in a smaller
  // size: a cut line would lose the kind or the line count at its end.
  QFont font = HeaderPanel->font();
  // Each step shrinks the font by half a point until the text fits the room or the size is down to
  // 6. For example, a 9 pt font tries 8.5, then 8.0, and so on. The font is set only when it
  // changed, so no needless relayout happens.
  const int room = info->width() - 2 * info->indent() - 2;
  while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(info->text()) > room)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  if (info->font() != font) info->setFont(font);
}
