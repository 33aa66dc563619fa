// The status line, the pane headers and the colours of the window's panels.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "foundation/FCData.h"
#include "foundation/FCDataText.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "mainwindow/StatusBarText.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/GradientToolBar.h"
#include "mainwindow/gui/OnlineUpdate.h"
#include "mainwindow/gui/PaneWidgets.h"

namespace {

// Sets text and background in both the window and the edit roles, so labels and text fields alike
// take the colours; autofill makes the background paint.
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

const TColorSet& TF_Main::ActiveColors() const {
  // The index from the settings is clamped, so an out-of-range value picks the first or last
  // colour set.
  const int idx = std::clamp(Settings.COSetIdx, 0, kColorSetCount - 1);
  return Settings.ColorSets[idx];
}

void TF_Main::ApplyColors() {
  const TColorSet& c = ActiveColors();
  SetColours(Client, ToQColor(c.TextColL), ToQColor(c.TextBgCol));
  SetColours(P_MID, ToQColor(c.TextColL), ToQColor(c.SplitterCol));
  SetColours(P_Head, ToQColor(c.HeadlnCol), ToQColor(c.HeadlnBgCol));
  for (QLabel* l : {P_FN1, P_FN2, P_AI1, P_AI2})
    SetColours(l, ToQColor(c.HeadlnCol), ToQColor(c.HeadlnBgCol));
  SetColours(P_Feet, ToQColor(c.EditLnCol), ToQColor(c.EditLnBgCol));
  for (QWidget* w : {static_cast<QWidget*>(E_Line1), static_cast<QWidget*>(E_Line2),
                     static_cast<QWidget*>(P_ETit1), static_cast<QWidget*>(P_ETit2)})
    SetColours(w, ToQColor(c.EditLnCol), ToQColor(c.EditLnBgCol));
  SetColours(P_StatusBar, ToQColor(c.StatLnCol), ToQColor(c.StatLnBgCol));
  SetColours(P_DiffBar, ToQColor(c.TNBarSlCol), ToQColor(c.TNBarBgCol));
  ToolBar1->SetGradient(ToQColor(c.TBStartCol), ToQColor(c.TBEndCol));
  HC1->update();
  // Marks the difference bar for rebuilding in the new colours before the repaint.
  DiffBarDirty = true;
  RepaintPanes();
}

void TF_Main::ApplyHeaderColumns() {
  // The info column width is computed before the panes are laid out with it.
  UpdateInfoColumnWidth();
  LayoutPanes(GetDisplayMode());
}

void TF_Main::UpdateStatusBar() {
  if (!Settings.GSStaDisp) return;  // the line keeps its last text
  TStatusBarState s;
  s.Mode = GetDisplayMode();
  FillStatusFromViewData(s, Session());
  s.TopRow = TopRow();
  // In the picture view HScrollPos is the zoom, so it goes out as Zoom and the column position
  // reads 1.
  s.HScrollPos = s.Mode == DisplayMode::Picture ? 1 : HScrollPos;
  s.DiffCount = DiffCount;
  if (!FolderView) {
    for (int side = 1; side <= 2; ++side) {
      const TSideLoadResult& r = Session().LoadResult(side);
      s.SideCut = s.SideCut || r.Truncated;
      // A side is incomplete when it opened without an error code but reading failed or was
      // aborted; cut and incomplete hold when either side is.
      s.SideIncomplete = s.SideIncomplete || (r.ErrorCode == 0 && (r.ReadError != 0 || r.Aborted));
    }
  }
  s.ActiveSide = GetActiveSide();
  s.Zoom = HScrollPos;
  s.MaxZoomReached = MaxZoomReached;
  s.CompareToMode = CompareToMode;
  s.ShowTimes = Settings.TSShowTimes;
  s.UpdateFailed = UpdateBackgroundCheckFailed();
  P_StatusBar->setText(QString::fromStdString(BuildStatusBarText(s)));
}

void TF_Main::UpdatePaneHeaders() {
  const QFontMetrics fm(P_FN1->font());
  for (int side = 1; side <= 2; ++side) {
    QLabel* name = side == 1 ? P_FN1 : P_FN2;
    QLabel* info = side == 1 ? P_AI1 : P_AI2;
    // The name is shortened to the label width less 6 pixels; the tooltip keeps the whole path.
    const int width = std::max(name->width() - 6, 0);
    name->setText(QString::fromStdString(MinimizePath(fm, GetSideDisplayPath(side), width)));
    name->setToolTip(QString::fromStdString(GetSideDisplayPath(side)));
    info->setText(QString::fromStdString(SideInfoText(side)));
    FitInfoFont(info);
  }
}

void TF_Main::FitInfoFont(QLabel* info) const {
  // The whole line in the header's font where it fits, else in a smaller
  // size: a cut line would lose the kind or the line count at its end.
  QFont font = P_Head->font();
  const int room = info->width() - 2 * info->indent() - 2;
  // Shrinks in half-point steps and stops once the size is 6 or less: a 9-point line that fits at
  // 7.5 takes three steps.
  while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(info->text()) > room)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  // The font is set only when it differs.
  if (info->font() != font) info->setFont(font);
}
