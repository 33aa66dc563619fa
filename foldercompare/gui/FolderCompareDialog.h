// The folder-compare dialog: folders or a folder pair list, masks and
// options, the pre-scan in the background, then Start runs the compare
// (foldercompare/FolderCompareRun.h) with live counters and progress, and the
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
#include <optional>
#include <string>

#include "foldercompare/FolderCompareRun.h"
#include "foundation/shared/RetryPolicy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class MoreFiltersWindow;
class ColorSetEditor;
class DialogWait;
class ErrorDialog;
class PerformanceGraph;
class HelpTextWindow;
class FolderWindowHost;

class FolderCompareDialog : public QDialog, public IFolderCompareHost {
  Q_OBJECT

 public:
  // host: the window whose folder view shows the result (may be null);
  // logs: the log channels (channel 0 is the compare log).
  FolderCompareDialog(FolderWindowHost* host, LogChannels& logs, MoreFiltersWindow* filters,
                      QWidget* parent = nullptr);
  ~FolderCompareDialog() override;

  // The entry from the main window. interactive: the user opened it (Start
  // asks, the dialog waits for Close); historyIndex -1 none, 0..9 that
  // recent pair, -2 batch (silent). True when a run was made.
  bool CompareFolders(int interactive, int historyIndex);
  bool RunDialog(int historyIndex);

  void OkClicked();
  void CancelClicked();
  // Esc: as the close box and Cancel, it ends the wait of the run; hiding the
  // dialog alone would leave the run waiting for a window nobody sees.
  void reject() override;
  void TogglePause();
  void SkipCurrentFile();
  void SwapFolders();
  void ToggleMoreFilters();
  void ToggleUsePairList();
  void OpenFolderClick(int which);  // 1 left, 2 right or the list
  void ContentLevelChanged();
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
  void SessionSelected(int index);
  // A list chosen from the history brings its parameters back.
  void PairListChanged();
  // Checks the right folder while waiting for Start.
  void RightFolderChanged();
  void EditPairList();
  void ShowPairListHelp();
  // Stores FolderShowGraph and shows or hides the performance graph.
  void TogglePerformanceGraph();
  // The live statistics (FolderCompareDialogStats.cpp). The display timer's modes:
  // 0 pre-scan (500 ms), 1 running (100 ms), 2 finished (250 ms), 3 stop
  // (after a run with its final update), 4 restart, 5 pause for a window of
  // the dialog's own, 6 resume after it (its time is no compare time).
  void SetDisplayTimerMode(int mode);
  // The timer's step by its mode; Sender null: a direct call (after the
  // pre-scan, and the final update of a run with exact times).
  void DisplayUpdateTick(QObject* Sender);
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
  TickSource Ticks = SteadyTickMs;
  // The run hands the window its events at most this often (ms); 0: after
  // every file and block.
  int PumpEveryMs = 10;

  // Hooks: the log viewer with the compare log; a yes/no question (tests
  // answer it without a window); the folder browser.
  std::function<void()> OnShowLog;
  std::function<bool(const std::string& text)> AskYesNo;
  std::function<bool(const std::string& caption, std::string& folder)> BrowseFolder;

  FolderCompareRun* Run() const { return Run_.get(); }
  // The performance graph of the current dialog session (null when closed).
  PerformanceGraph* Graph() const { return Graph_.get(); }
  const std::string& MessageText() const { return Message_; }
  // A message as the message area shows it: each line cut to what it can show.
  static QString ShownMessage(const std::string& text);

  // IFolderCompareHost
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
  void PreScanEnded() override;
  void WakeWait();
  void RunPaused(bool paused) override;
  void ContentStarted(const std::string& name) override;
  void ContentEnded() override;

  QComboBox* SessionCombo = nullptr;
  QComboBox* LeftFolderCombo = nullptr;
  QComboBox* RightFolderCombo = nullptr;
  QToolButton* BrowseLeftButton = nullptr;
  QToolButton* BrowseRightButton = nullptr;
  QToolButton* SwapButton = nullptr;
  QCheckBox* UsePairListCheck = nullptr;
  QComboBox* PairListCombo = nullptr;
  QPlainTextEdit* PairListText = nullptr;
  QPushButton* EditPairListButton = nullptr;
  QPushButton* PairListHelpButton = nullptr;
  QLabel* LeftPreScanTitle = nullptr;
  QLabel* RightPreScanTitle = nullptr;
  QComboBox* IncludeMasksCombo = nullptr;
  QComboBox* ExcludeMasksCombo = nullptr;
  QPushButton* MoreFiltersButton = nullptr;
  QCheckBox* SubfoldersCheck = nullptr;
  QCheckBox* CompareDatesCheck = nullptr;
  QCheckBox* ReadOnlyAttributeCheck = nullptr;
  QCheckBox* HiddenAttributeCheck = nullptr;
  QCheckBox* SystemAttributeCheck = nullptr;
  QCheckBox* ArchiveAttributeCheck = nullptr;
  QWidget* AttributesGroup = nullptr;
  QCheckBox* LeftOnlyCheck = nullptr;
  QCheckBox* NoReadCacheCheck = nullptr;
  QCheckBox* PerformanceGraphCheck = nullptr;
  QSlider* ContentLevelSlider = nullptr;
  QLabel* ContentLevelLabel = nullptr;
  QSlider* BufferSizeSlider = nullptr;
  QLabel* BufferSizeLabel = nullptr;
  QLabel* ErrorTitle = nullptr;
  QLabel* ErrorTextLabel = nullptr;
  QLabel* ErrorLabel = nullptr;
  QLabel* PreScanTimeLabel = nullptr;
  QLabel* ScanFileLabel = nullptr;
  QLabel* LeftFileCountLabel = nullptr;
  QLabel* RightFileCountLabel = nullptr;
  QLabel* LeftFolderCountLabel = nullptr;
  QLabel* RightFolderCountLabel = nullptr;
  QLabel* DiffCountLabel = nullptr;
  QLabel* DiffTitle = nullptr;
  // The pre-scan's figures.
  QWidget* PreScanInfoPanel = nullptr;
  QLabel* PreScanFileCountLabel = nullptr;
  QLabel* PreScanFolderCountLabel = nullptr;
  QLabel* FileSizeLabel = nullptr;
  QLabel* PreScanTotalTitle = nullptr;
  QLabel* PreScanTotalLabel = nullptr;
  // The run's figures.
  QWidget* CompareInfoPanel = nullptr;
  QLabel* FileNameTitle = nullptr;
  QLabel* FileNameLabel = nullptr;
  QLabel* LeftFolderTitle = nullptr;
  QLabel* LeftFolderLabel = nullptr;
  QLabel* RightFolderTitle = nullptr;
  QLabel* RightFolderLabel = nullptr;
  QLabel* ElapsedLabel = nullptr;
  QLabel* RemainingLabel = nullptr;
  QLabel* TotalLabel = nullptr;
  QLabel* BytesPerSecondLabel = nullptr;
  QLabel* FilesPerSecondLabel = nullptr;
  QLabel* TotalBytesTitle = nullptr;
  QLabel* TotalBytesLabel = nullptr;
  QLabel* PercentLabel = nullptr;
  QProgressBar* FileProgressBar = nullptr;
  QProgressBar* TotalProgressBar = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* PauseButton = nullptr;
  QPushButton* SkipFileButton = nullptr;
  QPushButton* ShowLogButton = nullptr;
  QTimer PreScanDelayTimer;
  QTimer DisplayUpdateTimer;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // The "More Filters" button follows the window's showing and hiding.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  QWidget* BuildFolderLines();
  QWidget* BuildOptions();
  QWidget* BuildControl();
  void Connect();
  void LoadHistories();
  void ApplySession(const struct FolderSessionState& s);
  struct FolderSessionState SessionState() const;
  void TakeOptionsIntoSettings();
  void PushHistories();
  void StoreSessionHistory();
  FolderCompareOptions Options() const;
  void ShowMessage(const char* title, const std::string& text, const char* colour, bool error);
  void ClearMessage();
  // Height to the controls shown now, the dialog kept on the screen.
  void FitHeight();
  void ResetRunDisplay();
  void FinishDisplay();
  // FolderCompareDialogStats.cpp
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
  void SetFiltersShown(bool shown);
  // The frame of the graph where it shows: "More Filters" stands clear of it.
  QRect GraphFrame() const;
  static void PushCombo(QComboBox* combo, bool allowEmpty, int& oldIndex);
  // The performance graph (FolderCompareDialogGraph.cpp).
  void CreateGraph();
  void PlaceGraph();
  void ShowGraph();
  void StartGraphFeed();
  void FeedGraph();
  void CloseGraph();

  FolderWindowHost* Host_;
  LogChannels& Logs_;
  MoreFiltersWindow* Filters_;
  std::unique_ptr<ErrorDialog> ErrorDlg_;
  std::unique_ptr<RetryPolicy> Retry_;
  std::unique_ptr<FolderCompareRun> Run_;
  std::unique_ptr<HelpTextWindow> Help_;
  std::unique_ptr<PerformanceGraph> Graph_;
  std::string Message_;
  // A message about the stored session, for the dialog's first showing.
  std::string SessionNote_;
  std::int64_t FileTotal_ = 0;
  std::int64_t TotalMax_ = 0;
  bool FiltersShown_ = false;
  // Where the dialog's frame stood when it was last hidden.
  std::optional<QPoint> LastPlace_;
  bool PreScanShown_ = false;
  bool Cancelled_ = false;       // Cancel pressed during the run
  DialogWait* Wait_ = nullptr;   // the dialog's wait going on, woken when its state changes
  std::int64_t GraphBytes_ = 0;  // bytes read up to the last graph sample
  std::int64_t GraphMs_ = 0;     // compare time of the last graph sample
  QElapsedTimer PreScanClock_;
  QElapsedTimer PumpClock_;  // since the window's events were last served
  // Serves the window's events now.
  void PumpNow();
  // The live statistics.
  FileProgressMeter FileProg_;
  QString ShownName_;  // the file whose content is read
  TotalProgressMeter TotalProg_;
  TimeEstimator Estimator_;
  DisplayTicker Ticker_;
  int DispTag_ = 0;
  int DispPauses_ = 0;          // nested pauses of the display
  bool DispWasActive_ = false;  // the timer ran when the pause began
  int ShownDiffs_ = 0;
  bool ErrorBlink_ = false;
  QPointer<ColorSetEditor> Colours_;  // the source of the pulsing colour
  std::atomic<bool> ListChanged_{false};
};
