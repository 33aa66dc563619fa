// The advanced copy dialog: shows what will be copied and the space it
// needs, waits for Start, runs the copy (foldercompare/CopyRunTest.h) while it
// shows progress, speed, buffer use and errors, and hands the copied rows
// back to the main window.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foldercompare/CompareStatistics.h"
#include "foldercompare/CopyRun.h"
#include "foldercompare/gui/CopyList.h"
#include "foundation/shared/RetryPolicy.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class DialogWait;
class ErrorDialog;
class PerformanceGraph;
class Lamp;

class CopyDialog : public QDialog, public ICopyHost, public ICopyList {
  Q_OBJECT

 public:
  explicit CopyDialog(LogChannels& logs, QWidget* parent = nullptr);
  ~CopyDialog() override;

  void ClearCopyList(int sourceSide) override;
  void SetTargetRoots(const std::vector<std::string>& roots) override;
  void AddCopyItem(const std::string& sourceFolder, const std::string& sourceName,
                   const std::string& targetFolder, const std::string& targetName, int row,
                   std::int64_t sourceSize, std::int64_t targetSize) override;
  // The whole run; returns when the dialog is hidden again.
  void RunCopy();
  // The same, the first time at position; later where the user left it.
  void RunCopy(const QPoint& position) override;
  void SetCopyCaption(const QString& suffix);
  // Esc: as the Cancel (Close) button.
  void reject() override;

  CopyRun& Run() { return Run_; }
  PerformanceGraph* Graph() const { return Graph_.get(); }
  std::uint8_t State() const { return Run_.CopyState.load(); }

  // The main window takes copied rows over (-1: repaint); contentCopied is
  // false after a copy of dates and attributes only.
  std::function<void(int row, int sourceSide, bool contentCopied)> OnUpdateAfterCopy;
  // The log viewer with the copy log.
  std::function<void()> OnShowLog;
  // The replace question; a window of its own can be plugged in here.
  std::function<std::uint8_t(int kind, const std::string& targetFolder,
                             const std::string& sourceFolder, const std::string& fileName)>
      OnAskReplace;
  // The clock of the copy's times, in ms: a steady one, so that a change of
  // the system time does not change them (tests set their own).
  TickSource Clock = SteadyTickMs;

  // ICopyHost
  void Pump() override;
  int WaitSliceMs() override { return 10; }
  bool SleepWhilePaused(const std::function<bool()>& over) override;
  std::uint8_t AskReplace(int kind, const std::string& targetFolder,
                          const std::string& sourceFolder, const std::string& fileName) override;
  void ShowMessage(const std::string& caption, const std::string& text) override;
  void ReadingItem(const CopyEntry& item, bool newFolder) override;
  void WriterRunning(bool running) override;
  void UpdateAfterCopy(int row, int sourceSide, bool contentCopied) override;
  void PauseChanged(bool paused) override;

  // The display step of the timer.
  void DisplayStep();

  QLabel* SourceNameLabel = nullptr;
  QLabel* SourcePathLabel = nullptr;
  QLabel* TargetNameLabel = nullptr;
  QLabel* TargetPathLabel = nullptr;
  QLabel* FileCountLabel = nullptr;
  QLabel* TotalSizeLabel = nullptr;
  QLabel* NeededSpaceLabel = nullptr;
  QLabel* NeededSpaceTitle = nullptr;  // its caption: needed or released
  QLabel* FreeBytesLabel = nullptr;
  QLabel* TransferRateLabel = nullptr;
  QLabel* RemainingTimeLabel = nullptr;
  QLabel* ElapsedTimeLabel = nullptr;
  QLabel* TotalTimeLabel = nullptr;
  QLabel* WriterIdleLabel = nullptr;
  QLabel* BufferCountLabel = nullptr;
  QLabel* BufferSizeLabel = nullptr;
  QLabel* DataBufferLabel = nullptr;
  QLabel* FileBufferLabel = nullptr;
  QLabel* PriorityLabel = nullptr;
  QLabel* ErrorCountLabel = nullptr;
  QLabel* ReadErrorLamp = nullptr;
  QLabel* WriteErrorLamp = nullptr;
  QProgressBar* FileProgressBar = nullptr;
  QProgressBar* TotalProgressBar = nullptr;
  QProgressBar* BufferFillProgress = nullptr;
  QProgressBar* FileRingProgress = nullptr;
  QCheckBox* CopyAttributesCheck = nullptr;
  QCheckBox* AttributesOnlyCheck = nullptr;
  QCheckBox* CopyEmptyFilesCheck = nullptr;
  QCheckBox* OverwriteCheck = nullptr;
  QCheckBox* TargetIsSourceCheck = nullptr;
  QCheckBox* NoReadCacheCheck = nullptr;
  QCheckBox* NoWriteCacheCheck = nullptr;
  QCheckBox* PerformanceGraphCheck = nullptr;
  QSlider* BufferSizeSlider = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* PauseButton = nullptr;
  QPushButton* ShowLogButton = nullptr;
  Lamp* WriterLamp = nullptr;
  QTimer DisplayUpdateTimer;
  QTimer FlashTimer;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildForm();
  void Connect();
  void UpdateCopyButtons();
  void ShowTotals();
  void OnOk();
  void OnCancel();
  void OnPause();
  void OnAttrOnly();
  void Flash();
  void OncePerSecond();
  void ShowErrors();
  void ResetRunDisplay();
  void ShowOutcome();
  int ShowFigures(bool end);
  void CreateGraph();
  void CloseGraph();
  CopyOptions Options() const;
  // Sleeps until `waiting` no longer holds or the dialog is closed.
  void WaitWhile(const std::function<bool()>& waiting);

  std::unique_ptr<ErrorDialog> ErrorDlg_;
  RetryPolicy Retry_;
  CopyRun Run_;
  std::unique_ptr<PerformanceGraph> Graph_;
  QString Suffix_;
  QString Percent_;
  std::int64_t FreeBytes_ = 0;
  std::int64_t TotalBytesVol_ = 0;
  std::string TargetRoot_;
  std::int64_t StartMs_ = 0;
  std::int64_t PausedMs_ = 0;
  std::int64_t PauseStartMs_ = 0;
  std::int64_t LastTickMs_ = 0;
  std::int64_t LastBytes_ = 0;
  int Ticks_ = 0;
  int ShownErrors_ = 0;
  int LastFilled_ = -1;
  WriterLevel Level_ = wlNormal;
  bool Flip_ = false;
  bool Started_ = false;
  bool Placed_ = false;
  DialogWait* Wait_ = nullptr;
};

// Free and total bytes of the volume holding path (0 when unknown).
void DiskFreeSpace(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes);
