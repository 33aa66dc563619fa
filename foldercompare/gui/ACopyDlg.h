// The advanced copy dialog: shows what will be copied and the space it
// needs, waits for Start, runs the copy (foldercompare/ACopy.h) while it
// shows progress, speed, buffer use and errors, and hands the copied rows
// back to the main window.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foldercompare/ACopy.h"
#include "foldercompare/CmpStatistics.h"
#include "foldercompare/gui/CopyList.h"
#include "foundation/RetryPolicy.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class TF_ErrorDlg;
class TF_Graph;
class TLED;

class TAdvCopy : public QDialog, public IACopyHost, public ICopyList {
  Q_OBJECT

 public:
  explicit TAdvCopy(TLogChannels& logs, QWidget* parent = nullptr);
  ~TAdvCopy() override;

  void ClearCopyList(int sourceSide) override;
  void AddCopyItem(const std::string& sourceFolder, const std::string& sourceName,
                   const std::string& targetFolder, const std::string& targetName, int row,
                   std::int64_t sourceSize, std::int64_t targetSize) override;
  // The whole run; returns when the dialog is hidden again.
  void RunCopy();
  // The same, the first time at position; later where the user left it.
  void RunCopy(const QPoint& position) override;
  void SetCopyCaption(const QString& suffix);

  TAdvCopyRun& Run() { return Run_; }
  TF_Graph* Graph() const { return Graph_.get(); }
  std::uint8_t State() const { return Run_.CopyState.load(); }

  // The main window takes copied rows over (-1: repaint).
  std::function<void(int row, int sourceSide)> OnUpdateAfterCopy;
  // The log viewer with the copy log.
  std::function<void()> OnShowLog;
  // The replace question; a window of its own can be plugged in here.
  std::function<std::uint8_t(int kind, const std::string& targetFolder,
                             const std::string& sourceFolder, const std::string& fileName)>
      OnAskReplace;
  // The clock of the copy's times, in ms: a steady one, so that a change of
  // the system time does not change them (tests set their own).
  TTickSource Clock = SteadyTickMs;

  // IACopyHost
  void Pump() override;
  int WaitSliceMs() override { return 10; }
  std::uint8_t AskReplace(int kind, const std::string& targetFolder,
                          const std::string& sourceFolder, const std::string& fileName) override;
  void ShowMessage(const std::string& caption, const std::string& text) override;
  void ReadingItem(const TCopyItem& item, bool newFolder) override;
  void WriterRunning(bool running) override;
  void UpdateAfterCopy(int row, int sourceSide) override;
  void PauseChanged(bool paused) override;

  // The display step of the timer.
  void DisplayStep();

  QLabel* L_SrcName = nullptr;
  QLabel* L_SrcPath = nullptr;
  QLabel* L_DstName = nullptr;
  QLabel* L_DstPath = nullptr;
  QLabel* L_NumFiles = nullptr;
  QLabel* L_TotalFilesize = nullptr;
  QLabel* L_NeededSpace = nullptr;
  QLabel* L_NeededSpaceTxt = nullptr;  // its caption: needed or released
  QLabel* L_FreeBytes = nullptr;
  QLabel* L_TransferRate = nullptr;
  QLabel* L_RemainingTime = nullptr;
  QLabel* L_ElapsedTime = nullptr;
  QLabel* L_TotalTime = nullptr;
  QLabel* L_WrIdleLoops = nullptr;
  QLabel* L_NumBuf = nullptr;
  QLabel* L_CurBufSize = nullptr;
  QLabel* L_NumDataBuf = nullptr;
  QLabel* L_NumFileBuf = nullptr;
  QLabel* L_Prio = nullptr;
  QLabel* L_ErrCntTot = nullptr;
  QLabel* IMG_ErrorLF = nullptr;
  QLabel* IMG_ErrorRF = nullptr;
  QProgressBar* PB_File = nullptr;
  QProgressBar* PB_Total = nullptr;
  QProgressBar* PB_NumBuffer = nullptr;
  QProgressBar* PB_NumFiles = nullptr;
  QCheckBox* CB_CopyAttr = nullptr;
  QCheckBox* CB_AttrOnly = nullptr;
  QCheckBox* CB_CpyEmptyFile = nullptr;
  QCheckBox* CB_OverWrite = nullptr;
  QCheckBox* CB_DstIsSrc = nullptr;
  QCheckBox* CB_DisRdCache = nullptr;
  QCheckBox* CB_DisWrCache = nullptr;
  QCheckBox* CB_PerfGraph = nullptr;
  QSlider* TB_MaxBuf = nullptr;
  QPushButton* B_Ok = nullptr;
  QPushButton* B_Cancel = nullptr;
  QPushButton* B_Pause = nullptr;
  QPushButton* B_ShowLog = nullptr;
  TLED* ledWrite = nullptr;
  QTimer timDispUpd;
  QTimer timFlash;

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
  void CreateGraph();
  void CloseGraph();
  TACopyOptions Options() const;

  std::unique_ptr<TF_ErrorDlg> ErrorDlg_;
  TRetryPolicy Retry_;
  TAdvCopyRun Run_;
  std::unique_ptr<TF_Graph> Graph_;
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
  TWriterLevel Level_ = wlNormal;
  bool Flip_ = false;
  bool Started_ = false;
  bool Placed_ = false;
};

// Free and total bytes of the volume holding path (0 when unknown).
void DiskFreeSpace(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes);
