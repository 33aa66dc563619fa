// The main window's recent pairs, saving a side and the close protocol.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <algorithm>

#include "foldercompare/gui/FolderWindows.h"
#include "foundation/FCData.h"
#include "foundation/FileErrorText.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/Utf8Cells.h"
#include "foundation/gui/Colors.h"
#include "foundation/gui/ErrorDlg.h"
#include "mainwindow/CloseProtocol.h"
#include "mainwindow/RecentPairs.h"
#include "mainwindow/SaveSide.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/FC_SettingNew.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/StatWin.h"

namespace {

// Width in pixels handed to MinimizePath for each side's path in a recent-pair caption, measured
// with the window font's metrics.
constexpr int kMenuPathWidth = 400;  // pixels a path may take in a recent-pair item

// Turns a std::string into a QString for Qt captions and message texts; fromStdString reads the
// bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The pair now loaded, as the history routines compare and store it: left folder, right folder,
// left name, right name, taken from the side-indexed arrays at 1 and 2.
TFilePairHistoryEntry CurrentPair() {
  return {FileFolder[1], FileFolder[2], FileName[1], FileName[2]};
}

}  // namespace

// Adds the save items and the two recent submenus to the File menu and wires the history timer.
// Both submenus are filled once here, so they show their entries, or the disabled Empty item,
// before any store happens.
void TF_Main::BuildFileMenus() {
  File1->addSeparator();
  N1SaveFile = File1->addAction("Save left file");
  N2SaveFile = File1->addAction("Save right file");
  // Both items share one handler; each lambda passes its side number, 1 for left and 2 for right.
  connect(N1SaveFile, &QAction::triggered, this, [this] { N1SaveFileClick(1); });
  connect(N2SaveFile, &QAction::triggered, this, [this] { N1SaveFileClick(2); });
  File1->addSeparator();
  // The save items follow the panes' modified marks whenever the menu opens.
  connect(File1, &QMenu::aboutToShow, this, [this] { UpdateSaveItems(); });
  Lastusedfiles1 = File1->addMenu("Recent compared files");
  Lastusedfolders1 = File1->addMenu("Recent compared folders");
  // 30000 ms: a pair that DecideHistoryStore answers with Wait is stored once this interval passes
  // without a restart.
  T_HIST.setInterval(30000);
  connect(&T_HIST, &QTimer::timeout, this, [this] { T_HISTTimer(); });
  BuildRecentFilesMenu();
  BuildRecentFoldersMenu();
  UpdateSaveItems();
}

// With MessageHook set, it gets only the text and the buttons, and its return value goes back to
// the caller unchanged. So it must answer with the same standard button values that exec() of the
// modal QMessageBox would return, since callers compare against QMessageBox::Yes and the like.
int TF_Main::MessageBox(const std::string& text, int buttons, int icon) {
  if (MessageHook) return MessageHook(text, buttons);
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), " Velloran ", Q(text),
                  static_cast<QMessageBox::StandardButtons>(buttons), this);
  return box.exec();
}

// ---- Recent pairs ------------------------------------------------------------------

void TF_Main::ScheduleHistoryStore() {
  // StoreNow writes at once. Wait restarts the countdown, so repeated calls keep pushing the store
  // back by a full interval. Nothing leaves the timer and the pending flag as they are.
  switch (DecideHistoryStore(Settings.AFHist, CurrentPair())) {
    case THistoryAction::Nothing:
      return;
    case THistoryAction::StoreNow:
      // Stopping first keeps an earlier timed store from writing the pair again later.
      T_HIST.stop();
      HistoryPending = false;
      StoreFilePairHistory();
      return;
    case THistoryAction::Wait:
      // Stop then start runs the countdown from the full interval instead of keeping the time
      // already elapsed.
      T_HIST.stop();
      T_HIST.start();
      // HistoryPending tells FormClose that a store is still owed if the window closes before the
      // timer fires.
      HistoryPending = true;
      return;
  }
}

void TF_Main::StoreFilePairHistory() {
  // The menu is rebuilt only when StoreFilePair reports that the history changed.
  if (StoreFilePair(Settings.AFHist, CurrentPair())) BuildRecentFilesMenu();
}

void TF_Main::T_HISTTimer() {
  // While a pair is opening, the store is put off: the timer keeps running and HistoryPending
  // stays set.
  if (Opening) return;  // the timer fires again later
  T_HIST.stop();
  HistoryPending = false;
  StoreFilePairHistory();
}

// Slots with either name empty are skipped. Each item keeps its slot index i for its click handler
// and object name, while the caption number n counts only the shown items. For example, with slot
// 1 empty, slot 2 gets caption number 1 but still opens index 2.
void TF_Main::BuildRecentFilesMenu() {
  if (!Lastusedfiles1) return;
  Lastusedfiles1->clear();
  // clear() deletes the actions the menu owns, so the old pointer to the Empty item is dropped
  // before a new one may be set.
  RecentFilesEmptyItem = nullptr;
  const QFontMetrics metrics(font());
  int n = 0;
  for (int i = 0; i < kHistoryCount; ++i) {
    const TFilePairHistoryEntry& e = Settings.AFHist[i];
    if (e.NameL.empty() || e.NameR.empty()) continue;
    const std::string left = MinimizePath(metrics, e.PathL + e.NameL, kMenuPathWidth);
    const std::string right = MinimizePath(metrics, e.PathR + e.NameR, kMenuPathWidth);
    QAction* item = Lastusedfiles1->addAction(Q(RecentPairCaption(n++, left, right)));
    item->setObjectName("FP" + QString::number(i));
    connect(item, &QAction::triggered, this, [this, i] { FPClick1(i, true); });
  }
  // With no complete slot, a single disabled Empty item stands in for the list.
  if (n == 0) {
    RecentFilesEmptyItem = Lastusedfiles1->addAction("Empty");
    RecentFilesEmptyItem->setEnabled(false);
  }
}

// Built like the files menu, but from the parallel arrays FCFoldersL and FCFoldersR; a slot is
// shown only when both folders are set, and a click opens slot i through FPClick2.
void TF_Main::BuildRecentFoldersMenu() {
  if (!Lastusedfolders1) return;
  Lastusedfolders1->clear();
  const QFontMetrics metrics(font());
  int n = 0;
  for (int i = 0; i < kHistoryCount; ++i) {
    const std::string& l = Settings.FCFoldersL[i];
    const std::string& r = Settings.FCFoldersR[i];
    if (l.empty() || r.empty()) continue;
    QAction* item = Lastusedfolders1->addAction(Q(RecentFolderCaption(
        n++, MinimizePath(metrics, l, kMenuPathWidth), MinimizePath(metrics, r, kMenuPathWidth))));
    item->setObjectName("DP" + QString::number(i));
    connect(item, &QAction::triggered, this, [this, i] { FPClick2(i, true); });
  }
  if (n == 0) Lastusedfolders1->addAction("Empty")->setEnabled(false);
}

// fromItem is true for a menu click, where unsaved edits are offered for saving first and Cancel
// stops everything. StartupAction passes false and skips the question.
void TF_Main::FPClick1(int index, bool fromItem) {
  if (Busy || index < 0 || index >= kHistoryCount) return;
  if (fromItem && !AskSaveModified()) return;
  // A copy, so the values stay fixed while the history is stored further down.
  const TFilePairHistoryEntry pair = Settings.AFHist[index];
  if (!PairComplete(pair)) return;
  if (FileViewMode) BB_VIEWMODEClick();
  Session().SetSideFile(1, pair.PathL, pair.NameL);
  Session().SetSideFile(2, pair.PathR, pair.NameR);
  // Only a slot other than 0 is stored again, right away rather than through the timer.
  if (index > 0) StoreFilePairHistory();
  // Hex display is switched off before CompareFilePair loads the chosen pair.
  HexMode = false;
  CompareFilePair(true);
}

// Runs the folder compare for folder history slot index, after the same busy, range and save
// checks as FPClick1.
void TF_Main::FPClick2(int index, bool fromItem) {
  if (Busy || index < 0 || index >= kHistoryCount) return;
  if (fromItem && !AskSaveModified()) return;
  if (FileViewMode) BB_VIEWMODEClick();
  RunFolderCompare(0, index);
}

// ---- Saving ------------------------------------------------------------------------------

void TF_Main::UpdateSaveItems() {
  // Each save item is enabled exactly while its side has unsaved edits.
  if (N1SaveFile) N1SaveFile->setEnabled(Modified[1]);
  if (N2SaveFile) N2SaveFile->setEnabled(Modified[2]);
}

// Saves side 1 or 2 only if it has edits. RefreshAll runs only when the save cleared Modified.
// Focus is restored in every case except when Busy returns early.
void TF_Main::N1SaveFileClick(int side) {
  if (Busy) return;
  if (Modified[side]) {
    SaveSide(side);
    UpdateSaveItems();
    UpdatePaneHeaders();
    if (!Modified[side]) RefreshAll();
  }
  RestoreFocus();
}

// AskSaveModifiedSides asks about each modified side and calls SaveSide for each Yes. The items
// and pane headers are updated whatever the answer.
bool TF_Main::AskSaveModified() {
  const bool go = AskSaveModifiedSides(
      Modified, FileViewMode,
      [this](const std::string& text) {
        const int b = MessageBox(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Question);
        // Yes maps to 0 and No to 1; anything else, such as Cancel or a box closed with Escape,
        // maps to 2.
        return b == QMessageBox::Yes ? 0 : b == QMessageBox::No ? 1 : 2;
      },
      [this](int side) { return SaveSide(side); });
  UpdateSaveItems();
  UpdatePaneHeaders();
  return go;
}

// Returns true when the side has no edits left afterwards. A hex pair, a loaded picture or a side
// without a name is refused with a warning before any question. After that come the read-changes
// question, then the encoding question, then the write.
bool TF_Main::SaveSide(int side) {
  const std::string path = GetSidePathName(side);
  if (HexPair || ImageLoaded[side] || FileName[side].empty()) {
    // Hex lines and pictures are views of a file, not its text.
    std::string text = "The file was not saved!";
    if (HexPair) text += "\r\n\r\nA file shown as hex lines cannot be saved from them.";
    if (ImageLoaded[side]) text += "\r\n\r\nA picture cannot be saved from the pane.";
    MessageBox(text, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  // The load result records how reading altered the text. Any such change makes the save wait for
  // a Yes to the question built from them; any other answer returns false without writing.
  const TSideLoadResult& loaded = Session().LoadResult(side);
  TReadChanges changes;
  changes.Bits = loaded.ReadChanges;
  changes.BlanksStripped = loaded.BlanksStripped;
  changes.Truncated = loaded.Truncated;
  changes.ReadError = loaded.ReadError != 0;
  changes.Aborted = loaded.Aborted;
  if (changes.Any() &&
      MessageBox(ReadChangesQuestion(side, changes), QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Warning) != QMessageBox::Yes)
    return false;
  // A view over the first LineCount entries of the side's lines; a negative LineCount is clamped
  // to 0, which gives an empty span.
  const std::span<TViewEntry* const> lines(Lines[side].data(),
                                           static_cast<std::size_t>(std::max(LineCount, 0)));
  // Line end, high bytes and byte order come from the side's load result. The final line end is
  // set on its own because SideWriteFormat does not take it.
  TSideWriteFormat format =
      SideWriteFormat(FileType[side], loaded.LineEnd, loaded.HighBytes, loaded.BigEndian);
  format.FinalLineEnd = loaded.FinalLineEnd;
  if (!SideTextFits(lines, format)) {
    // Nothing is replaced without an answer: UTF-8 holds every character.
    if (MessageBox(UnfitCharactersQuestion(side), QMessageBox::Yes | QMessageBox::Cancel,
                   QMessageBox::Warning) != QMessageBox::Yes)
      return false;
    format.Encoding = TffEncoding::Utf8;
  }

  ShowStatusPath(side == 1 ? "Saving left file: " : "Saving right file: ", path);
  // Places the error dialog over the window's vertical middle and 150 pixels in from its left
  // edge; the arguments are top, then left.
  ResetErrorDialog(y() + height() / 2 - F_ErrorDlg->height() / 2, x() + 150);
  // A stop asked for earlier (a cancelled load) must not end this save; and
  // while the save pumps messages no other command may start.
  AbortRequested = false;
  // The caller's Busy value is put back afterwards, so a save inside an already busy command
  // leaves that flag set.
  const bool wasBusy = Busy;
  Busy = true;
  TSideSaveHooks hooks;
  // Pump keeps the UI handling events during the write. AbortRequested lets a stop set during that
  // pumping end the write.
  hooks.Pump = [this] { QApplication::processEvents(); };
  hooks.AbortRequested = [this] { return AbortRequested; };
  const TSideSaveResult result =
      WriteSideFile(FileFolder[side], FileName[side], lines, format, *Retry_, hooks);
  Busy = wasBusy;
  // Only a successful write clears the edit mark and tells the session that the side is saved.
  if (result.Saved) {
    Modified[side] = false;
    Session().MarkSideSaved(side);
    // A side now written as UTF-8 is read back as UTF-8.
    if (format.Encoding == TffEncoding::Utf8 &&
        (FileType[side] == fkAnsi || FileType[side] == fkBinary) &&
        std::any_of(lines.begin(), lines.end(),
                    [](const TViewEntry* r) { return r && !r->Filler && !IsAscii(r->Text); }))
      FileType[side] = fkUtf8;
  }
  // The side's file info is refreshed whatever the outcome.
  Session().RefreshSideFileInfo(side);
  // Still modified means not saved. The error detail is added only for a failure that was not an
  // abort: the error code is negated for FileErrorText, and the path goes on its own line.
  if (Modified[side]) {
    std::string text = "The file was not saved!";
    if (!result.Saved && !result.Aborted)
      text += "\r\n\r\n" + FileErrorText(-result.ErrorCode, result.Operation) + "\r\n" + path;
    MessageBox(text, QMessageBox::Ok, QMessageBox::Warning);
  }
  ShowStatus("");
  return !Modified[side];
}

// Default placement: 150 pixels below the window's top, centred horizontally over the window.
void TF_Main::ResetErrorDialog() {
  ResetErrorDialog(y() + 150, x() + width() / 2 - F_ErrorDlg->width() / 2);
}

void TF_Main::ResetErrorDialog(int top, int left) {
  // The retry state and the error dialog are reset together, before a save writes.
  Retry_->Reset();  // the settings themselves are read at every decision
  F_ErrorDlg->Reset(top, left);
}

// ---- Close protocol -------------------------------------------------------------------

bool TF_Main::FormCloseQuery() {
  // Gathers what is still open or running, so ::FormCloseQuery can decide, with CloseCountdown,
  // what to cancel and whether to wait.
  TCloseState state;
  state.ColorEditorOpen = fColors && fColors->isVisible();
  state.SettingsOpen = F_SettingsNew != nullptr;
  state.FolderCompareOpen = FolderWindows_ && FolderWindows_->CompareOpen();
  state.CompareRunning = Busy || CompareRunning;
  const TCloseDecision d = ::FormCloseQuery(CloseCountdown, state);
  // Every cancel the decision asks for is carried out before the close is deferred or goes ahead.
  if (d.CancelColorEditor) fColors->B_CancelClick();
  if (d.CancelSettings) F_SettingsNew->B_CancelClick();
  if (d.CancelFolderCompare && FolderWindows_) FolderWindows_->CancelCompare();
  if (d.AbortCompare) CancelCompare();
  // Returning false makes closeEvent ignore the event; DeferClose tries again later through the
  // resize timer.
  if (d.Defer) {
    DeferClose();
    return false;
  }
  // Otherwise the close goes ahead only when the edits are saved or dropped; Cancel keeps the
  // window open.
  return AskSaveModified();
}

void TF_Main::DeferClose() {
  // The tag is set before the timer starts, so the timer's handler sees it.
  ResizeTimerTag = 2;
  resizeTimer.start();
}

// Qt calls this for every close request. Ignoring the event keeps the window open; accepting it
// closes the window after FormClose has stored its state.
void TF_Main::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TF_Main::FormClose() {
  if (FolderWindows_) FolderWindows_->CloseCompare();
  // A history store still owed to the timer is done now instead of waiting.
  if (HistoryPending) {
    T_HIST.stop();
    HistoryPending = false;
    StoreFilePairHistory();
  }
  CloseDialogs();
  StatusWin->close();
  // The maximized flag is stored apart from the normal geometry.
  Settings.AFZ = isMaximized();
  // A maximized window keeps the place it had before: restoring it next time
  // brings it back there.
  const QRect g = normalGeometry();
  // An invalid rectangle leaves the stored position and size untouched.
  if (g.isValid()) {
    Settings.AFL = g.left();
    Settings.AFT = g.top();
    Settings.AFW = g.width();
    Settings.AFH = g.height();
  }
}

// SUAutoLoad 1 reopens history slot 0 without the save question; 2 starts the folder compare with
// history index -1; any other value does nothing.
void TF_Main::StartupAction() {
  if (Settings.SUAutoLoad == 1) {
    FPClick1(0, false);
  } else if (Settings.SUAutoLoad == 2) {
    RunFolderCompare(0, -1);
  }
}
