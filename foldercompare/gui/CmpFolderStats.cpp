// The folder-compare dialog's live statistics: the pre-scan's figures while
// it waits for Start; counters, current folders and file, speeds, times and
// the two progress bars while it compares; the blinking error line after
// the run. One timer drives them, its mode in DispTag_; the arithmetic is
// foldercompare/CmpStatistics.h.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "foldercompare/gui/CmpFolderDlg.h"
#include "foldercompare/gui/FolderWindowHost.h"
#include "foundation/NumFormat.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/gui/Colors.h"
#include "foundation/gui/PaneColors.h"

namespace {

// Converts a std::string (taken as UTF-8) to the QString the labels need.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// These are the tick intervals for display modes 0 (pre-scan), 1 (running) and 2 (finished), set
// in SetDisplayTimerMode.
constexpr int kPreScanInterval = 500;
constexpr int kRunningInterval = 100;
constexpr int kFinishedInterval = 250;
constexpr int kPulseTicks = 8;  // per direction, of the editor's 50 ms
constexpr std::uint8_t kPulseStepG = 6, kPulseStepB = 6;
const QColor kPausedBar(200, 160, 0);  // a held bar turns amber

// The title goes in column 0 and the value starts at column 1, spanning span columns. The value is
// returned so the caller can store it in one statement.
QLabel* AddRow(QGridLayout* g, int row, QLabel* title, QLabel* value, int span = 1) {
  g->addWidget(title, row, 0);
  g->addWidget(value, row, 1, 1, span);
  return value;
}

// The range is 0..100, so the Percent() values of the progress trackers can be set on the bar
// directly.
QProgressBar* PercentBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

// Only one trailing slash goes, and a lone "/" is kept: "/a/b/" gives "/a/b", "/" stays "/".
std::string WithoutTrailingSlash(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

QWidget* TCmpFolder::BuildPreScanInfo(QWidget* parent) {
  P_CmpInfo1 = new QWidget(parent);
  // Without an auto-filled background, the Window colour that the pulse writes into the palette
  // would not be painted.
  P_CmpInfo1->setAutoFillBackground(true);
  auto* g = new QGridLayout(P_CmpInfo1);
  g->setContentsMargins(0, 0, 0, 0);
  L_PSFileNum = AddRow(g, 0, new QLabel("Files found:", P_CmpInfo1), new QLabel(P_CmpInfo1));
  L_PSFolderNum = AddRow(g, 1, new QLabel("Folders found:", P_CmpInfo1), new QLabel(P_CmpInfo1));
  L_AFSize = AddRow(g, 2, new QLabel("Average file size:", P_CmpInfo1), new QLabel(P_CmpInfo1));
  L_PSFSTotTxt = new QLabel("Total size:", P_CmpInfo1);
  L_PSFSTot = AddRow(g, 3, L_PSFSTotTxt, new QLabel(P_CmpInfo1));
  g->setColumnStretch(1, 1);
  return P_CmpInfo1;
}

QWidget* TCmpFolder::BuildRunInfo(QWidget* parent) {
  P_CmpInfo2 = new QWidget(parent);
  auto* v = new QVBoxLayout(P_CmpInfo2);
  v->setContentsMargins(0, 0, 0, 0);
  auto* g = new QGridLayout;
  L_FileCnt1 = new QLabel("0", P_CmpInfo2);
  L_FileCnt2 = new QLabel("0", P_CmpInfo2);
  L_FolderCnt1 = new QLabel("0", P_CmpInfo2);
  L_FolderCnt2 = new QLabel("0", P_CmpInfo2);
  g->addWidget(new QLabel("Left", P_CmpInfo2), 0, 1);
  g->addWidget(new QLabel("Right", P_CmpInfo2), 0, 2);
  g->addWidget(new QLabel("Files:", P_CmpInfo2), 1, 0);
  g->addWidget(L_FileCnt1, 1, 1);
  g->addWidget(L_FileCnt2, 1, 2);
  g->addWidget(new QLabel("Folders:", P_CmpInfo2), 2, 0);
  g->addWidget(L_FolderCnt1, 2, 1);
  g->addWidget(L_FolderCnt2, 2, 2);
  L_DiffTxt = new QLabel("Differences:", P_CmpInfo2);
  L_DiffCnt = AddRow(g, 3, L_DiffTxt, new QLabel("0", P_CmpInfo2));
  // The times stand beside the counters: the dialog stays low enough for
  // a screen of 1000 pixels with the run's figures shown.
  auto timeRow = [&](int row, const char* title) {
    auto* value = new QLabel(P_CmpInfo2);
    g->addWidget(new QLabel(title, P_CmpInfo2), row, 3);
    g->addWidget(value, row, 4);
    return value;
  };
  L_ETime = timeRow(1, "Elapsed time:");
  L_RTime = timeRow(2, "Remaining time:");
  L_TTime = timeRow(3, "Total time:");
  L_FileNameTxt = new QLabel("File:", P_CmpInfo2);
  L_Name = AddRow(g, 4, L_FileNameTxt, new QLabel(P_CmpInfo2), 4);
  L_Folder1Txt = new QLabel("FolderL:", P_CmpInfo2);
  L_Folder1 = AddRow(g, 5, L_Folder1Txt, new QLabel(P_CmpInfo2), 4);
  L_Folder2Txt = new QLabel("FolderR:", P_CmpInfo2);
  L_Folder2 = AddRow(g, 6, L_Folder2Txt, new QLabel(P_CmpInfo2), 4);
  L_BytesPerSec = AddRow(g, 7, new QLabel("Speed:", P_CmpInfo2), new QLabel(P_CmpInfo2));
  L_FilesPerSec = new QLabel(P_CmpInfo2);
  g->addWidget(L_FilesPerSec, 7, 2);
  L_TotalBytesTitle = new QLabel(P_CmpInfo2);
  L_TotalBytesCmp = AddRow(g, 8, L_TotalBytesTitle, new QLabel(P_CmpInfo2), 2);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(2, 1);
  g->setColumnStretch(4, 1);
  // Long folder names are shortened to the label, never widen the dialog.
  for (QLabel* l : {L_Name, L_Folder1, L_Folder2}) l->setMinimumWidth(1);
  for (QLabel* l : {L_Name, L_Folder1, L_Folder2})
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  v->addLayout(g);
  PB_File = PercentBar(P_CmpInfo2);
  v->addWidget(PB_File);
  auto* total = new QHBoxLayout;
  PB_Total = PercentBar(P_CmpInfo2);
  L_Percent = new QLabel("0%", P_CmpInfo2);
  total->addWidget(PB_Total, 1);
  total->addWidget(L_Percent);
  v->addLayout(total);
  // The panel stays hidden until ResetStatistics shows it at the start of a run.
  P_CmpInfo2->hide();
  return P_CmpInfo2;
}

// A slider at 0 means contents are not compared, which hides the byte speeds, the graph feed and
// the Skip button.
bool TCmpFolder::ContentOn() const { return TB_FCC->value() > 0; }

// ---- the timer

void TCmpFolder::SetDisplayTimerMode(int mode) {
  switch (mode) {
    case 0:
    case 1:
    case 2:
      DispTag_ = mode;
      timDispUpd.setInterval(mode == 0   ? kPreScanInterval
                             : mode == 1 ? kRunningInterval
                                         : kFinishedInterval);
      // Each run starts the slow-update count afresh.
      if (mode == 1) Ticker_.Reset(TDisplayTicker::RunningPeriod);
      timDispUpd.start();
      break;
    case 3:
      timDispUpd.stop();
      if (DispTag_ == 1) {
        // A final direct tick with Sender null makes RunningTick show the exact times, and PumpNow
        // paints them before the caller goes on.
        timDispUpdTimer(nullptr);
        PumpNow();
      }
      break;
    case 4:
      timDispUpd.stop();
      timDispUpd.start();
      break;
    case 5:
      // Pauses nest: only the first one stops the timer and turns the bars amber. With two pauses,
      // the first resume keeps the display stopped and the second restarts it. The run's clock is
      // paused on every call.
      if (DispPauses_++ == 0) {
        DispWasActive_ = timDispUpd.isActive();
        timDispUpd.stop();
        SetBarsPaused(true);
      }
      if (Run_) Run_->PauseClock();
      break;
    case 6:
      // An unmatched resume is ignored, so the count never goes below zero.
      if (DispPauses_ == 0) break;
      if (Run_) Run_->ResumeClock();
      if (--DispPauses_ == 0) {
        SetBarsPaused(false);
        if (DispWasActive_) timDispUpd.start();
      }
      break;
    default:
      break;
  }
}

void TCmpFolder::timDispUpdTimer(QObject* Sender) {
  if (!Run_) return;
  switch (DispTag_) {
    case 0:
      PreScanTick();
      break;
    case 1:
      RunningTick(Sender == nullptr);
      break;
    case 2:
      FinishedTick();
      break;
    default:
      break;
  }
}

void TCmpFolder::SetBarsPaused(bool paused) {
  for (QProgressBar* bar : {PB_File, PB_Total}) {
    if (paused) {
      QPalette p = bar->palette();
      p.setColor(QPalette::Highlight, kPausedBar);
      bar->setPalette(p);
    } else {
      // A default QPalette returns the bars to the normal colours. The "paused" property remains
      // for style sheets to match.
      bar->setPalette(QPalette());
    }
    bar->setProperty("paused", paused);
  }
}

// ---- pre-scan

void TCmpFolder::BindPulse() {
  // Unbinding first keeps only one OnFlash hook live. The colour source is taken from the host
  // window when there is one, else from the dialog.
  UnbindPulse();
  Colours_ = ColorsWindow(Host_ ? &Host_->HostWidget() : this);
  const QColor c = palette().color(QPalette::Window);
  // The colour is packed with red in the lowest byte, green in the next and blue in the third.
  const auto start = static_cast<std::uint32_t>(c.red() | c.green() << 8 | c.blue() << 16);
  Colours_->InitFlash(start, 0, kPulseStepG, kPulseStepB, kPulseTicks);
  Colours_->OnFlash = [this](std::uint32_t colour) {
    QPalette p = P_CmpInfo1->palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    P_CmpInfo1->setPalette(p);
  };
}

void TCmpFolder::UnbindPulse() {
  if (!Colours_) return;
  Colours_->SetFlashing(false);
  Colours_->OnFlash = nullptr;
  Colours_.clear();
}

void TCmpFolder::SetPreScanDisplay(bool on) {
  if (on) {
    for (QLabel* l : {L_PSFileNum, L_PSFSTot, L_PSFolderNum, L_AFSize}) l->clear();
    SetDisplayTimerMode(0);
    if (Colours_ && Settings.FCBGFlash) Colours_->SetFlashing(true);
  } else if (DispTag_ == 0) {
    timDispUpd.stop();
    if (Colours_) Colours_->SetFlashing(false);
    // Start may come before the timer's next tick: the figures stand as
    // far as the pre-scan got.
    ShowPreScanFigures();
  }
}

void TCmpFolder::PreScanTick() {
  ShowPreScanFigures();
  // The display stops only once no pre-scan runs and none is being started, so a restart does not
  // end it between two scans.
  if (!Run_->PreScanRunning() && !PreScanBusy) SetPreScanDisplay(false);
}

void TCmpFolder::ShowPreScanFigures() {
  if (!Run_) return;
  const TPreScanFlags& f = Run_->PreScanFlags();
  // The file count is read once, so the count shown and the average size are computed from the
  // same value.
  const int files = f.FileCount;
  const std::int64_t bytes = f.ByteCount;
  L_PSFileNum->setText(Q(IntToStrEx(files, 0, true)));
  L_PSFolderNum->setText(Q(IntToStrEx(f.FolderCount, 0, true)));
  L_AFSize->setText(Q(AverageSizeText(bytes, files)));
  L_PSFSTot->setText(Q(PreScanTotalText(bytes)));
}

// ---- the run

void TCmpFolder::ResetStatistics() {
  P_CmpInfo2->show();
  for (QLabel* l : {L_FileCnt1, L_FileCnt2, L_FolderCnt1, L_FolderCnt2, L_DiffCnt}) l->setText("0");
  for (QLabel* l : {L_DiffCnt, L_DiffTxt}) l->setStyleSheet(QString());
  L_BytesPerSec->setText("0 Bytes/sec");
  L_TotalBytesCmp->setText("0 Bytes");
  L_TotalBytesTitle->setText("Currently compared:");
  L_ETime->setText("0 min 0 sec");
  // Shown only once there are enough estimates.
  L_RTime->clear();
  L_TTime->clear();
  L_Percent->setText("0%");
  L_FilesPerSec->setText("0 Files/sec");
  for (QLabel* l : {L_Name, L_Folder1, L_Folder2}) l->clear();
  for (QLabel* l : {L_FileNameTxt, L_Folder1Txt, L_Folder2Txt, L_Name, L_Folder1, L_Folder2})
    l->show();
  L_Error->setStyleSheet("color: red; font-weight: bold");
  FileProg_ = TFileProgress();
  // With a total of 0, the first TotalProgress report with a real total starts the tracker again.
  TotalProg_.Start(0);
  ShownName_.clear();
  PB_File->setValue(0);
  PB_Total->setValue(0);
  Estimator_.Reset();
  Ticker_.Reset();
  ShownDiffs_ = 0;
  ErrorBlink_ = false;
  // Pauses left over from an earlier run are dropped, so the first pause of this run stops the
  // timer.
  DispPauses_ = 0;
  SetBarsPaused(false);
}

void TCmpFolder::ShowCurrentFolders() {
  auto show = [](QLabel* label, const std::string& folder) {
    const std::string text =
        folder.empty()
            ? folder
            : MinimizePath(label->fontMetrics(), WithoutTrailingSlash(folder), label->width() - 4);
    if (label->text() != Q(text)) label->setText(Q(text));
  };
  show(L_Folder1, Run_->CurrentFolderL());
  show(L_Folder2, Run_->CurrentFolderR());
}

// Counters, folders, progress and differences change on every tick. Times and speeds change only
// when the ticker allows it or on the final update.
void TCmpFolder::RunningTick(bool final) {
  const TCmpCounters& c = Run_->Counters();
  L_FileScan->setText(
      QString::number(Run_->PreScanFlags().FileCount.load()) +
      (Run_->PreScanRunning() ? " Files (pre-scan still running!)" : " Files (pre-scan)"));
  L_FileCnt1->setText(QString::number(c.FilesL));
  L_FileCnt2->setText(QString::number(c.FilesR));
  L_FolderCnt1->setText(QString::number(c.FoldersL));
  L_FolderCnt2->setText(QString::number(c.FoldersR));
  ShowCurrentFolders();
  ShowProgress();
  if (c.Diffs != ShownDiffs_) {
    // The difference line turns red on the first difference and stays red for the rest of the run.
    if (ShownDiffs_ == 0)
      for (QLabel* l : {L_DiffCnt, L_DiffTxt}) l->setStyleSheet("color: red");
    ShownDiffs_ = c.Diffs;
    L_DiffCnt->setText(QString::number(c.Diffs));
  }
  // The elapsed time is read once, so the times and speeds of one update all share it.
  const std::int64_t elapsed = Run_->CompareTimeMs();
  if (ContentOn()) FeedGraph();
  // The final update is always a slow one: the times come out exact.
  if (!Ticker_.Tick() && !final) return;
  if (Ticker_.CountDownSkip() && ContentOn()) B_SkipFile->show();
  L_ETime->setText(Q(DurationText(elapsed)));
  // The estimator gives no value until it has enough data, and the remaining and total times stay
  // blank until then.
  if (const auto e = Estimator_.Update(elapsed, TotalProg_.Position(), TotalProg_.Total(), final)) {
    L_RTime->setText(Q(DurationText(e->RemainingMs)));
    L_TTime->setText(Q(DurationText(e->TotalMs)));
  }
  if (ContentOn()) {
    // Only what was read is speed: pairs judged by their sizes read nothing.
    L_BytesPerSec->setText(Q(ByteRateText(RatePerSec(c.BytesRead, elapsed))));
    L_TotalBytesCmp->setText(Q(SizeToStr(c.BytesCompared)));
  }
  // File speed counts left-side files only.
  L_FilesPerSec->setText(Q(FileRateText(RatePerSec(c.FilesL, elapsed))));
}

void TCmpFolder::FinishStatistics() {
  ShownName_.clear();
  for (QLabel* l : {L_Name, L_Folder1, L_Folder2}) l->clear();
  // After the run, the byte figure is the total, and the per-file lines are hidden.
  L_TotalBytesTitle->setText("Total compared:");
  for (QLabel* l : {L_FileNameTxt, L_Folder1Txt, L_Folder2Txt, L_Name, L_Folder1, L_Folder2})
    l->hide();
}

void TCmpFolder::FinishedTick() {
  // The error line blinks only when the run had errors. Each 250 ms tick flips it, so one on-off
  // cycle takes 500 ms.
  if (Run_->Counters().Errors == 0) return;
  ErrorBlink_ = !ErrorBlink_;
  L_Error->setStyleSheet(ErrorBlink_ ? "color: palette(window-text); font-weight: bold"
                                     : "color: red; font-weight: bold");
}

// ---- what the run reports

// The run only records its progress here: the display timer shows it at its
// own pace, so that no file or block of the run waits for a bar to be drawn.
void TCmpFolder::FileProgress(std::int64_t position, std::int64_t total) {
  // A position of 0 begins a new file with its size as the total, and any other position advances
  // the current file.
  if (position == 0)
    FileProg_.Start(total);
  else
    FileProg_.Step(position);
}

void TCmpFolder::TotalProgress(std::int64_t position, std::int64_t total) {
  // A changed total, for example once the pre-scan has counted more, restarts the tracker before
  // it is advanced.
  if (total != TotalProg_.Total()) TotalProg_.Start(total);
  TotalProg_.Step(position);
}

void TCmpFolder::ShowProgress() {
  if (PB_File->value() != FileProg_.Percent()) PB_File->setValue(FileProg_.Percent());
  if (PB_Total->value() != TotalProg_.Percent()) {
    PB_Total->setValue(TotalProg_.Percent());
    L_Percent->setText(QString::number(TotalProg_.Percent()) + "%");
  }
  if (L_Name->text() != ShownName_) L_Name->setText(ShownName_);
}

// A pause of the run maps to display mode 5 and its end to mode 6, so it counts in the same
// nesting as the dialog's own windows.
void TCmpFolder::RunPaused(bool paused) { SetDisplayTimerMode(paused ? 5 : 6); }

void TCmpFolder::ContentStarted(const std::string& name) {
  // The name is only stored here; ShowProgress puts it on the label at the next tick.
  Ticker_.StartFile();
  ShownName_ = Q(name);
}

void TCmpFolder::ContentEnded() {
  // A Skip button that came up for this file goes with it.
  if (Ticker_.SkipShown()) B_SkipFile->hide();
}
