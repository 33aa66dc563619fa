// The folder-compare dialog: folders or a folder pair list, masks and
// options, the pre-scan in the background, then Start runs the compare
// (foldercompare/CompFolder.h) with live counters and progress, and the
// result goes to the main window's folder view.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foldercompare/CompFolder.h"
#include "foundation/RetryPolicy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class TF_CmpSettingsExt;
class TfColors;
class TF_ErrorDlg;
class TF_Graph;
class TF_Help;
class FolderWindowHost;

class TCmpFolder : public QDialog, public ICmpFolderHost {
  Q_OBJECT

 public:
  // host: the window whose folder view shows the result (may be null);
  // logs: the log channels (channel 0 is the compare log).
  TCmpFolder(FolderWindowHost* host, TLogChannels& logs, TF_CmpSettingsExt* filters,
             QWidget* parent = nullptr);
  ~TCmpFolder() override;

  // The entry from the main window. interactive: the user opened it (Start
  // asks, the dialog waits for Close); historyIndex -1 none, 0..9 that
  // recent pair, -2 batch (silent). True when a run was made.
  bool CompareFolders(int interactive, int historyIndex);
  bool RunDialog(int historyIndex);

  void B_OkClick();
  void B_CancelClick();
  // Esc: as the close box and Cancel, it ends the wait of the run; hiding the
  // dialog alone would leave the run waiting for a window nobody sees.
  void reject() override;
  void B_PauseClick();
  void B_SkipFileClick();
  void BB_SWAPClick();
  void B_MoreFiltersClick();
  void CB_UseFPLClick();
  void OpenFolderClick(int which);  // 1 left, 2 right or the list
  void TB_FCCChange();
  // The dialog (sender this) or the whole program (sender null) became
  // active or inactive: the docked filter window stays on top of the active
  // dialog only.
  void FormActivate(QObject* sender);
  void FormDeactivate(QObject* sender);
  // Restarts the pre-scan with what the controls hold now.
  void StopPreScan();
  void SetListMode(bool on);
  // A session chosen in the session combo: the current state is kept under
  // the old name, the chosen one applied.
  void CB_SessionSelect(int index);
  // A list chosen from the history brings its parameters back.
  void CB_FolderPairListChange();
  // Checks the right folder while waiting for Start.
  void CB_Folder2Change();
  void B_EditFPLClick();
  void L_HelpClick();
  // Stores FCGraph and shows or hides the performance graph.
  void CB_PerfGraphClick();
  // The live statistics (CmpFolderStats.cpp). The display timer's modes:
  // 0 pre-scan (500 ms), 1 running (100 ms), 2 finished (250 ms), 3 stop
  // (after a run with its final update), 4 restart, 5 pause for a window of
  // the dialog's own, 6 resume after it (its time is no compare time).
  void SetDisplayTimerMode(int mode);
  // The timer's step by its mode; Sender null: a direct call (after the
  // pre-scan, and the final update of a run with exact times).
  void timDispUpdTimer(QObject* Sender);
  void SetPreScanDisplay(bool on);
  void ShowCurrentFolders();

  bool Interactive = false;
  bool Silent = false;
  bool Paused = false;
  bool ErrorShown = false;
  bool PreScanArmed = false;
  bool PreScanBusy = false;  // a pre-scan is being started
  int DiffCount = 0;
  // The clock of the compare time (tests set their own).
  TTickSource Ticks = SteadyTickMs;
  // The run hands the window its events at most this often (ms); 0: after
  // every file and block.
  int PumpEveryMs = 10;

  // Hooks: the log viewer with the compare log; a yes/no question (tests
  // answer it without a window); the folder browser.
  std::function<void()> OnShowLog;
  std::function<bool(const std::string& text)> AskYesNo;
  std::function<bool(const std::string& caption, std::string& folder)> BrowseFolder;

  TCmpFolderRun* Run() const { return Run_.get(); }
  // The performance graph of the current dialog session (null when closed).
  TF_Graph* Graph() const { return Graph_.get(); }
  const std::string& MessageText() const { return Message_; }

  // ICmpFolderHost
  void Pump() override;
  void ShowError(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  void DebugNote(const std::string& text) override;
  void CaptionFor(const std::string& listName) override;
  bool AskContinue(const std::string& text) override;
  void PauseWait() override;
  void WaitWhileRunning(const std::atomic<bool>& running) override;
  void FileProgress(std::int64_t position, std::int64_t total) override;
  void TotalProgress(std::int64_t position, std::int64_t total) override;
  void ListFileChanged(const std::string& path) override;
  void RunPaused(bool paused) override;
  void ContentStarted(const std::string& name) override;
  void ContentEnded() override;

  QComboBox* CB_Session = nullptr;
  QComboBox* CB_Folder1 = nullptr;
  QComboBox* CB_Folder2 = nullptr;
  QToolButton* B_OpenFolder1 = nullptr;
  QToolButton* B_OpenFolder2 = nullptr;
  QToolButton* BB_SWAP = nullptr;
  QCheckBox* CB_UseFPL = nullptr;
  QComboBox* CB_FolderPairList = nullptr;
  QPlainTextEdit* M_FParList = nullptr;
  QPushButton* B_EditFPL = nullptr;
  QPushButton* L_Help = nullptr;
  QLabel* L_PSFolder1Txt = nullptr;
  QLabel* L_PSFolder2Txt = nullptr;
  QComboBox* CB_IncludePat = nullptr;
  QComboBox* CB_ExcludePat = nullptr;
  QPushButton* B_MoreFilters = nullptr;
  QCheckBox* CB_SubFolder = nullptr;
  QCheckBox* CB_ChkDate = nullptr;
  QCheckBox* CB_FCAttrReadOnly = nullptr;
  QCheckBox* CB_FCAttrHidden = nullptr;
  QCheckBox* CB_FCAttrSystem = nullptr;
  QCheckBox* CB_FCAttrArchive = nullptr;
  QWidget* GB_FileAttributes = nullptr;
  QCheckBox* CB_Folder1Only = nullptr;
  QCheckBox* CB_DisRdCache = nullptr;
  QCheckBox* CB_PerfGraph = nullptr;
  QSlider* TB_FCC = nullptr;
  QLabel* L_ContentCheck = nullptr;
  QSlider* TB_MaxBuf = nullptr;
  QLabel* L_CurBufSize = nullptr;
  QLabel* L_ErrorTit = nullptr;
  QLabel* L_ErrorTxt = nullptr;
  QLabel* L_Error = nullptr;
  QLabel* L_PreScanTime = nullptr;
  QLabel* L_FileScan = nullptr;
  QLabel* L_FileCnt1 = nullptr;
  QLabel* L_FileCnt2 = nullptr;
  QLabel* L_FolderCnt1 = nullptr;
  QLabel* L_FolderCnt2 = nullptr;
  QLabel* L_DiffCnt = nullptr;
  QLabel* L_DiffTxt = nullptr;
  // The pre-scan's figures.
  QWidget* P_CmpInfo1 = nullptr;
  QLabel* L_PSFileNum = nullptr;
  QLabel* L_PSFolderNum = nullptr;
  QLabel* L_AFSize = nullptr;
  QLabel* L_PSFSTotTxt = nullptr;
  QLabel* L_PSFSTot = nullptr;
  // The run's figures.
  QWidget* P_CmpInfo2 = nullptr;
  QLabel* L_FileNameTxt = nullptr;
  QLabel* L_Name = nullptr;
  QLabel* L_Folder1Txt = nullptr;
  QLabel* L_Folder1 = nullptr;
  QLabel* L_Folder2Txt = nullptr;
  QLabel* L_Folder2 = nullptr;
  QLabel* L_ETime = nullptr;
  QLabel* L_RTime = nullptr;
  QLabel* L_TTime = nullptr;
  QLabel* L_BytesPerSec = nullptr;
  QLabel* L_FilesPerSec = nullptr;
  QLabel* L_TotalBytesTitle = nullptr;
  QLabel* L_TotalBytesCmp = nullptr;
  QLabel* L_Percent = nullptr;
  QProgressBar* PB_File = nullptr;
  QProgressBar* PB_Total = nullptr;
  QPushButton* B_Ok = nullptr;
  QPushButton* B_Cancel = nullptr;
  QPushButton* B_Pause = nullptr;
  QPushButton* B_SkipFile = nullptr;
  QPushButton* B_ShowLog = nullptr;
  QTimer timDelayedPreScan;
  QTimer timDispUpd;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void BuildForm();
  QWidget* BuildFolderLines();
  QWidget* BuildOptions();
  QWidget* BuildControl();
  void Connect();
  void LoadHistories();
  void ApplySession(const struct TSessionState& s);
  struct TSessionState SessionState() const;
  void TakeOptionsIntoSettings();
  void PushHistories();
  void StoreSessionHistory();
  TCmpFolderOptions Options() const;
  void ShowMessage(const char* title, const std::string& text, const char* colour, bool error);
  void ClearMessage();
  // Height to the controls shown now, the dialog kept on the screen.
  void FitHeight();
  void ResetRunDisplay();
  void FinishDisplay();
  // CmpFolderStats.cpp
  QWidget* BuildPreScanInfo(QWidget* parent);
  QWidget* BuildRunInfo(QWidget* parent);
  void ResetStatistics();
  void FinishStatistics();
  void PreScanTick();
  void ShowPreScanFigures();
  // The pre-scan panel pulses through the colour editor while the scan runs.
  void BindPulse();
  void UnbindPulse();
  void RunningTick(bool final);
  // The bars, the percent and the current file's name as the run last
  // reported them.
  void ShowProgress();
  void FinishedTick();
  void SetBarsPaused(bool paused);
  bool ContentOn() const;
  void ShowResultInMainWindow();
  void FolderChanged();
  void UpdateFilterSummary();
  void SetRunning(bool running);
  void HideFilters();
  static void PushCombo(QComboBox* combo, bool allowEmpty, int& oldIndex);
  // The performance graph (CmpFolderGraph.cpp).
  void CreateGraph();
  void ShowGraph();
  void StartGraphFeed();
  void FeedGraph();
  void CloseGraph();

  FolderWindowHost* Host_;
  TLogChannels& Logs_;
  TF_CmpSettingsExt* Filters_;
  std::unique_ptr<TF_ErrorDlg> ErrorDlg_;
  std::unique_ptr<TRetryPolicy> Retry_;
  std::unique_ptr<TCmpFolderRun> Run_;
  std::unique_ptr<TF_Help> Help_;
  std::unique_ptr<TF_Graph> Graph_;
  std::string Message_;
  std::int64_t FileTotal_ = 0;
  std::int64_t TotalMax_ = 0;
  bool FiltersShown_ = false;
  bool PreScanShown_ = false;
  bool Cancelled_ = false;       // Cancel pressed during the run
  std::int64_t GraphBytes_ = 0;  // bytes read up to the last graph sample
  std::int64_t GraphMs_ = 0;     // compare time of the last graph sample
  QElapsedTimer PreScanClock_;
  QElapsedTimer PumpClock_;  // since the window's events were last served
  // Serves the window's events now.
  void PumpNow();
  // The live statistics.
  TFileProgress FileProg_;
  QString ShownName_;  // the file whose content is read
  TTotalProgress TotalProg_;
  TTimeEstimator Estimator_;
  TDisplayTicker Ticker_;
  int DispTag_ = 0;
  int DispPauses_ = 0;          // nested pauses of the display
  bool DispWasActive_ = false;  // the timer ran when the pause began
  int ShownDiffs_ = 0;
  bool ErrorBlink_ = false;
  QPointer<TfColors> Colours_;  // the source of the pulsing colour
  std::atomic<bool> ListChanged_{false};
};
