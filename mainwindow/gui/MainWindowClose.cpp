// The main window's recent pairs, saving a side and the close protocol.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <algorithm>

#include "foldercompare/gui/FolderWindows.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/gui/ColorSetEditor.h"
#include "foundation/gui/DialogWait.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/CloseProtocol.h"
#include "mainwindow/EntryDiffState.h"
#include "mainwindow/RecentPairs.h"
#include "mainwindow/SaveSide.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PaneWidgets.h"
#include "mainwindow/gui/SettingsDialog.h"
#include "mainwindow/gui/StatusWindow.h"

namespace {

// MinimizePath gets this width for each side of a recent-pair caption separately, so a left and a
// right path are each shortened to fit 400 pixels of the window's font.
constexpr int kMenuPathWidth = 400;  // pixels a path may take in a recent-pair item

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Side 1 is the left and side 2 the right; this is the pair that DecideHistoryStore and
// StoreFilePair compare with the stored history.
FilePairHistoryEntry CurrentPair() {
  return {FileFolder[1], FileFolder[2], FileName[1], FileName[2]};
}

// Counts one save question or save under way for as long as it lives.
class UnderWay {
 public:
  // The count rises here and falls in the destructor, so it is right even when the guarded code
  // returns early. DecideClose reads SavesUnderWay above zero as a save question or a save still
  // open.
  explicit UnderWay(int& count) : Count_(count) { ++Count_; }
  ~UnderWay() { --Count_; }
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;

 private:
  // A reference: the counter must outlive this guard. Copying is deleted so that one increment is
  // never undone twice.
  int& Count_;
};

}  // namespace

// The recent menus must exist before BuildRecentFilesMenu and BuildRecentFoldersMenu run, because
// both return at once while their menu is null.
void MainWindow::BuildFileMenus() {
  FileMenu->addSeparator();
  SaveLeftAction = FileMenu->addAction("Save left file");
  SaveRightAction = FileMenu->addAction("Save right file");
  connect(SaveLeftAction, &QAction::triggered, this, [this] { SaveFile(1); });
  connect(SaveRightAction, &QAction::triggered, this, [this] { SaveFile(2); });
  FileMenu->addSeparator();
  // The save items follow the panes' modified marks whenever the menu opens.
  connect(FileMenu, &QMenu::aboutToShow, this, [this] { UpdateSaveItems(); });
  RecentFilesMenu = FileMenu->addMenu("Recent compared files");
  RecentFoldersMenu = FileMenu->addMenu("Recent compared folders");
  // A pair told to wait is stored 30 seconds after the last ScheduleHistoryStore call that
  // restarted this timer.
  HistoryTimer.setInterval(30000);
  connect(&HistoryTimer, &QTimer::timeout, this, [this] { HistoryTimerTick(); });
  BuildRecentFilesMenu();
  BuildRecentFoldersMenu();
  UpdateSaveItems();
}

// With MessageHook set, its answer is returned and no box appears; the hook gets no icon.
// Otherwise exec returns the clicked standard button, which callers compare with QMessageBox::Yes
// and the like.
int MainWindow::MessageBox(const std::string& text, int buttons, int icon) {
  if (MessageHook) return MessageHook(text, buttons);
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), " Velloran ", Q(text),
                  static_cast<QMessageBox::StandardButtons>(buttons), this);
  return box.exec();
}

// ---- Recent pairs ------------------------------------------------------------------

void MainWindow::ScheduleHistoryStore() {
  // StoreNow stops a waiting timer first, so the same pair is not stored a second time when it
  // fires. Wait restarts the countdown with stop and start, so each call pushes the store another
  // full interval away.
  switch (DecideHistoryStore(Settings.RecentFilePairs, CurrentPair())) {
    case HistoryAction::Nothing:
      return;
    case HistoryAction::StoreNow:
      HistoryTimer.stop();
      HistoryPending = false;
      StoreFilePairHistory();
      return;
    case HistoryAction::Wait:
      HistoryTimer.stop();
      HistoryTimer.start();
      HistoryPending = true;
      return;
  }
}

// The menu is rebuilt only when StoreFilePair reports that the history changed.
void MainWindow::StoreFilePairHistory() {
  if (StoreFilePair(Settings.RecentFilePairs, CurrentPair())) BuildRecentFilesMenu();
}

void MainWindow::HistoryTimerTick() {
  // The timer is left running and HistoryPending stays true, so the store is tried again one
  // interval later.
  if (Opening) return;  // the timer fires again later
  HistoryTimer.stop();
  HistoryPending = false;
  StoreFilePairHistory();
}

// QMenu::clear deletes the old actions, so RecentFilesEmptyItem is reset before it could point at
// a deleted one. Slots with either name empty are skipped. Captions are numbered by n, but object
// names and the triggered index keep the slot i: with slots 0 and 2 filled, the captions get 0 and
// 1 and the names are FP0 and FP2.
void MainWindow::BuildRecentFilesMenu() {
  if (!RecentFilesMenu) return;
  RecentFilesMenu->clear();
  RecentFilesEmptyItem = nullptr;
  const QFontMetrics metrics(font());
  int n = 0;
  for (int i = 0; i < kHistoryCount; ++i) {
    const FilePairHistoryEntry& e = Settings.RecentFilePairs[i];
    if (e.NameL.empty() || e.NameR.empty()) continue;
    const std::string left = MinimizePath(metrics, e.PathL + e.NameL, kMenuPathWidth);
    const std::string right = MinimizePath(metrics, e.PathR + e.NameR, kMenuPathWidth);
    QAction* item = RecentFilesMenu->addAction(Q(RecentPairCaption(n++, left, right)));
    item->setObjectName("FP" + QString::number(i));
    connect(item, &QAction::triggered, this, [this, i] { OpenRecentFilePair(i, true); });
  }
  if (n == 0) {
    RecentFilesEmptyItem = RecentFilesMenu->addAction("Empty");
    RecentFilesEmptyItem->setEnabled(false);
  }
}

// Slot i of LeftFolderHistory and slot i of RightFolderHistory form one pair, and the pair is
// shown only when both are set. Numbering works as in BuildRecentFilesMenu.
void MainWindow::BuildRecentFoldersMenu() {
  if (!RecentFoldersMenu) return;
  RecentFoldersMenu->clear();
  const QFontMetrics metrics(font());
  int n = 0;
  for (int i = 0; i < kHistoryCount; ++i) {
    const std::string& l = Settings.LeftFolderHistory[i];
    const std::string& r = Settings.RightFolderHistory[i];
    if (l.empty() || r.empty()) continue;
    QAction* item = RecentFoldersMenu->addAction(Q(RecentFolderCaption(
        n++, MinimizePath(metrics, l, kMenuPathWidth), MinimizePath(metrics, r, kMenuPathWidth))));
    item->setObjectName("DP" + QString::number(i));
    connect(item, &QAction::triggered, this, [this, i] { OpenRecentFolderPair(i, true); });
  }
  if (n == 0) RecentFoldersMenu->addAction("Empty")->setEnabled(false);
}

// Called from a menu item, it asks about unsaved edits first. StartupAction passes false, so no
// question is asked at start. The pair is copied, because StoreFilePairHistory passes the same
// array to StoreFilePair.
void MainWindow::OpenRecentFilePair(int index, bool fromItem) {
  if (Busy || index < 0 || index >= kHistoryCount) return;
  if (fromItem && !AskSaveModified()) return;
  const FilePairHistoryEntry pair = Settings.RecentFilePairs[index];
  // A slot the history holds but that is not complete is ignored, and nothing changes.
  if (!PairComplete(pair)) return;
  if (FileViewMode) ToggleViewMode();
  Session().SetSideFile(1, pair.PathL, pair.NameL);
  Session().SetSideFile(2, pair.PathR, pair.NameR);
  // After SetSideFile, CurrentPair() returns this pair, so a pair from a later slot is stored at
  // once instead of waiting for the timer.
  if (index > 0) StoreFilePairHistory();
  // A recent pair always opens as text lines, whatever the last view was.
  Session_->HexMode = false;
  CompareFilePair(true);
}

// StartupAction calls RunFolderCompare with -1 instead of a slot index.
void MainWindow::OpenRecentFolderPair(int index, bool fromItem) {
  if (Busy || index < 0 || index >= kHistoryCount) return;
  if (fromItem && !AskSaveModified()) return;
  if (FileViewMode) ToggleViewMode();
  RunFolderCompare(0, index);
}

// ---- Saving ------------------------------------------------------------------------------

void MainWindow::UpdateSaveItems() {
  // Each item is enabled only while its side holds unsaved edits. The null checks let this run
  // before BuildFileMenus has created the items.
  if (SaveLeftAction) SaveLeftAction->setEnabled(Modified[1]);
  if (SaveRightAction) SaveRightAction->setEnabled(Modified[2]);
}

// A side without edits is not written; only the focus is restored. The panes are refreshed only
// when the save cleared the modified mark.
void MainWindow::SaveFile(int side) {
  if (Busy) return;
  if (Modified[side]) {
    SaveSide(side);
    UpdateSaveItems();
    UpdatePaneHeaders();
    if (!Modified[side]) RefreshAll();
  }
  RestoreFocus();
}

bool MainWindow::AskSaveModified() {
  // The guard covers the whole question, so a close that arrives meanwhile sees a save under way.
  // A save chosen here runs SaveSide, which adds its own guard and makes the count 2.
  const UnderWay asking(SavesUnderWay);
  const bool go = AskSaveModifiedSides(
      Modified, FileViewMode,
      [this](const std::string& text) {
        const int b = MessageBox(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Question);
        // The callback reports Yes as 0, No as 1, and any other answer (Cancel, or a hook's other
        // value) as 2.
        return b == QMessageBox::Yes ? 0 : b == QMessageBox::No ? 1 : 2;
      },
      [this](int side) { return SaveSide(side); });
  UpdateSaveItems();
  UpdatePaneHeaders();
  return go;
}

// Returns true only when the side is no longer marked modified. A side shown as hex, holding a
// picture or without a file name is refused with a warning; an unnamed side gets only the first
// sentence.
bool MainWindow::SaveSide(int side) {
  const UnderWay saving(SavesUnderWay);
  const std::string path = GetSidePathName(side);
  const bool hex = HexPair || HexRows[side];
  if (hex || ImageLoaded[side] || FileName[side].empty()) {
    // Hex lines and pictures are views of a file, not its text.
    std::string text = "The file was not saved!";
    if (hex) text += "\r\n\r\nA file shown as hex lines cannot be saved from them.";
    if (ImageLoaded[side]) text += "\r\n\r\nA picture cannot be saved from the pane.";
    MessageBox(text, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  // Everything the load changed or lost while reading is gathered here. If any of it is set, the
  // user must answer Yes, otherwise the side stays modified and nothing is written.
  const SideLoadResult& loaded = Session().LoadResult(side);
  ReadChangeBits changes;
  changes.Bits = loaded.ReadChanges;
  changes.BlanksStripped = loaded.BlanksStripped;
  changes.Truncated = loaded.Truncated;
  changes.ReadError = loaded.ReadError != 0;
  changes.Aborted = loaded.Aborted;
  // A negative LineCount gives an empty span. The span holds filler entries too, which the UTF-8
  // check below skips.
  const std::span<ViewEntry* const> lines(Lines[side].data(),
                                          static_cast<std::size_t>(std::max(LineCount, 0)));
  changes.EditedStrayLines = AnyKeptLineEdited(lines, loaded.KeptBytes);
  if (changes.Any() &&
      MessageBox(ReadChangesQuestion(side, changes), QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Warning) != QMessageBox::Yes)
    return false;
  // The file is written back in the type, line end and byte order it was read with, including
  // whether it ended with a line end.
  SideFileFormat format =
      SideWriteFormat(FileType[side], loaded.LineEnd, loaded.HighBytes, loaded.BigEndian);
  format.FinalLineEnd = loaded.FinalLineEnd;
  if (!SideTextFits(lines, format)) {
    // Nothing is replaced without an answer: UTF-8 holds every character.
    if (MessageBox(UnfitCharactersQuestion(side), QMessageBox::Yes | QMessageBox::Cancel,
                   QMessageBox::Warning) != QMessageBox::Yes)
      return false;
    // Only the encoding changes; line ends and the final line end stay as read.
    format.Encoding = FileEncoding::Utf8;
  }

  ShowStatusPath(side == 1 ? "Saving left file: " : "Saving right file: ", path);
  // The error window is centred on the main window's height and placed 150 pixels right of its
  // left edge.
  ResetErrorDialog(y() + height() / 2 - ErrorWindow->height() / 2, x() + 150);
  // A stop asked for earlier (a cancelled load) must not end this save; and
  // while the save pumps messages no other command may start.
  StopRequested = false;
  // The old value is restored afterwards, so a save run from inside a busy command leaves that
  // command busy.
  const bool wasBusy = Busy;
  Busy = true;
  SideSaveHooks hooks;
  // Pumping events is what lets a stop command set StopRequested, which AbortRequested reports to
  // the writer.
  hooks.Pump = [this] { QApplication::processEvents(); };
  hooks.AbortRequested = [this] { return StopRequested; };
  const SideSaveResult result = WriteSideFile(FileFolder[side], FileName[side], lines, format,
                                              *Retry_, hooks, &loaded.KeptBytes);
  Busy = wasBusy;
  // FileType becomes UTF-8 only when an ANSI or binary side was written as UTF-8 and some
  // non-filler line has non-ASCII text. Pure ASCII text reads back the same, so its type is kept.
  if (result.Saved) {
    Modified[side] = false;
    Session().MarkSideSaved(side);
    // A side now written as UTF-8 is read back as UTF-8.
    if (format.Encoding == FileEncoding::Utf8 &&
        (FileType[side] == fkAnsi || FileType[side] == fkBinary) &&
        std::any_of(lines.begin(), lines.end(),
                    [](const ViewEntry* r) { return r && !r->Filler && !IsAscii(r->Text); }))
      FileType[side] = fkUtf8;
  }
  // The side's file info is refreshed after a failed write as well; the folder row is updated only
  // after a success.
  Session().RefreshSideFileInfo(side);
  if (result.Saved) ShowSavedSideInFolderRow(side);
  if (Modified[side]) {
    std::string text = "The file was not saved!";
    // An aborted save shows only the first sentence. A failed one adds the error text, built from
    // the negated ErrorCode and the failing operation, and the path.
    if (!result.Saved && !result.Aborted)
      text += "\r\n\r\n" + FileErrorText(-result.ErrorCode, result.Operation) + "\r\n" + path;
    MessageBox(text, QMessageBox::Ok, QMessageBox::Warning);
  }
  ShowStatus("");
  return !Modified[side];
}

// A Different verdict needs only a nonzero count, while Same needs both sides read whole. Any
// unsaved edit, the file-view mode or an aborted compare leaves the verdict Unknown.
void MainWindow::ShowSavedSideInFolderRow(int side) {
  const FilePairSession& s = *Session_;
  // The file views' verdict is about the files on disk only while no side
  // holds unsaved edits, and only for a compare that read both whole.
  PairVerdict verdict = PairVerdict::Unknown;
  if (!Modified[1] && !Modified[2] && !FileViewMode && !s.CompareAborted) {
    if (s.DiffCount != 0)
      verdict = PairVerdict::Different;
    else if (s.LoadResult(1).Whole() && s.LoadResult(2).Whole())
      verdict = PairVerdict::Same;
  }
  // The count that ShowSavedSideInRow returns becomes the folder compare's count, and the headers'
  // byte totals are recounted after it.
  StoreFolderDiffCount(ShowSavedSideInRow(CurrentRowFolder, side, FileSize[side], FileTime[side],
                                          verdict, FolderCompareDiffCount()));
  RecountFolderBytes();
}

// The error window is put 150 pixels below the main window's top and centred on its width. The
// two-argument form takes the top first, then the left.
void MainWindow::ResetErrorDialog() {
  ResetErrorDialog(y() + 150, x() + width() / 2 - ErrorWindow->width() / 2);
}

void MainWindow::ResetErrorDialog(int top, int left) {
  Retry_->Reset();  // the settings themselves are read at every decision
  ErrorWindow->Reset(top, left);
}

// ---- Close protocol -------------------------------------------------------------------

bool MainWindow::DecideClose() {
  // The gathered state and CloseCountdown decide the steps. Open questions end first, then the
  // colour editor, the settings dialog and the folder compare are cancelled, then a running
  // compare is aborted.
  CloseState state;
  state.ColorEditorOpen = ColorEditor && ColorEditor->isVisible();
  state.SettingsOpen = OpenSettingsDialog != nullptr;
  state.FolderCompareOpen = FolderWindows_ && FolderWindows_->CompareOpen();
  // Busy counts too, so a save that is pumping events counts as a compare running.
  state.CompareRunning = Busy || Session_->CompareRunning;
  state.SaveUnderWay = SavesUnderWay > 0;
  const CloseDecision d = ::DecideClose(CloseCountdown, state);
  // The question ends as a Cancel, so the command that asked it does
  // nothing; a save stops at its error dialog or finishes.
  if (d.EndQuestions) RejectDialogsOver(*this);
  if (d.CancelColorEditor) ColorEditor->CancelClicked();
  if (d.CancelSettings) OpenSettingsDialog->CancelClicked();
  if (d.CancelFolderCompare && FolderWindows_) FolderWindows_->CancelCompare();
  if (d.AbortCompare) CancelCompare();
  if (d.Defer) {
    DeferClose();
    return false;
  }
  // When no deferral is needed, a Cancel to the save question keeps the window open.
  return AskSaveModified();
}

// Tag 2 marks this start of the shared ResizeTimer as a close retry; closeEvent clears it when a
// close goes through.
void MainWindow::DeferClose() {
  ResizeTimerTag = 2;
  ResizeTimer.start();
}

// An ignored event keeps the window open; FinishClose runs only for a close that is accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!DecideClose()) {
    event->ignore();
    return;
  }
  // A close deferred meanwhile has nothing left to do.
  if (ResizeTimerTag == 2) {
    ResizeTimer.stop();
    ResizeTimerTag = 0;
  }
  FinishClose();
  event->accept();
}

// Spontaneous hides come from the window system, such as minimizing, and leave open questions
// alone. A hide from the program ends them.
void MainWindow::hideEvent(QHideEvent* event) {
  // Closed while a question is open over it (the session ending, a close
  // that came from a timer): the question ends as a cancel.
  if (!event->spontaneous()) RejectDialogsOver(*this);
  QMainWindow::hideEvent(event);
}

// A pair still waiting for the timer is stored now, before the window goes. The folder compare is
// closed before the dialogs and the status window.
void MainWindow::FinishClose() {
  if (FolderWindows_) FolderWindows_->CloseCompare();
  if (HistoryPending) {
    HistoryTimer.stop();
    HistoryPending = false;
    StoreFilePairHistory();
  }
  CloseDialogs();
  StatusWin->close();
  Settings.MainWindowMaximized = isMaximized();
  // A maximized window keeps the place it had before: restoring it next time
  // brings it back there.
  const QRect place = Place_->Place();
  // The saved place is the restored geometry from Place_, so a maximized window reopens where it
  // was before it was maximized.
  Settings.MainWindowLeft = place.left();
  Settings.MainWindowTop = place.top();
  Settings.MainWindowWidth = place.width();
  Settings.MainWindowHeight = place.height();
}

// 1 opens recent slot 0 without a save question, and 2 starts a folder compare with index -1. Any
// other value does nothing.
void MainWindow::StartupAction() {
  if (Settings.StartAction == 1) {
    OpenRecentFilePair(0, false);
  } else if (Settings.StartAction == 2) {
    RunFolderCompare(0, -1);
  }
}
