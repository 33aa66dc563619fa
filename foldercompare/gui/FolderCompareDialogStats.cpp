// The folder-compare dialog's live statistics: the pre-scan's figures while
// it waits for Start; counters, current folders and file, speeds, times and
// the two progress bars while it compares; the blinking error line after
// the run. One timer drives them, its mode in DispTag_; the arithmetic is
// foldercompare/CompareStatistics.h.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindowHost.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/ColorSetEditor.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Display timer intervals in milliseconds for the three modes that SetDisplayTimerMode starts: 0
// pre-scan, 1 running and 2 finished.
constexpr int kPreScanInterval = 500;
constexpr int kRunningInterval = 100;
constexpr int kFinishedInterval = 250;
constexpr int kPulseTicks = 8;  // per direction, of the editor's 50 ms
// Green and blue steps of the pre-scan panel's flash. They are handed to InitFlash after a red
// step of 0, with kPulseTicks.
constexpr std::uint8_t kPulseStepG = 6, kPulseStepB = 6;
const QColor kPausedBar(200, 160, 0);  // a held bar turns amber

// Title goes in column 0 and value in column 1, spanning span columns. The value is returned so a
// caller can store the label in the same statement.
QLabel* AddRow(QGridLayout* g, int row, QLabel* title, QLabel* value, int span = 1) {
  g->addWidget(title, row, 0);
  g->addWidget(value, row, 1, 1, span);
  return value;
}

// The bars hold percentages 0..100 set straight from the meters' Percent(). Bar text is off
// because PercentLabel shows the total's number beside it.
QProgressBar* PercentBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

// Drops one trailing '/' but keeps a lone "/" so a root folder still shows: "/a/b/" gives "/a/b",
// and "/" stays "/".
std::string WithoutTrailingSlash(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

// Auto-filled background is needed for the Window colour that OnFlash writes into the panel's
// palette to be painted at all.
QWidget* FolderCompareDialog::BuildPreScanInfo(QWidget* parent) {
  PreScanInfoPanel = new QWidget(parent);
  PreScanInfoPanel->setAutoFillBackground(true);
  auto* g = new QGridLayout(PreScanInfoPanel);
  g->setContentsMargins(0, 0, 0, 0);
  PreScanFileCountLabel =
      AddRow(g, 0, new QLabel("Files found:", PreScanInfoPanel), new QLabel(PreScanInfoPanel));
  PreScanFolderCountLabel =
      AddRow(g, 1, new QLabel("Folders found:", PreScanInfoPanel), new QLabel(PreScanInfoPanel));
  FileSizeLabel = AddRow(g, 2, new QLabel("Average file size:", PreScanInfoPanel),
                         new QLabel(PreScanInfoPanel));
  PreScanTotalTitle = new QLabel("Total size:", PreScanInfoPanel);
  PreScanTotalLabel = AddRow(g, 3, PreScanTotalTitle, new QLabel(PreScanInfoPanel));
  g->setColumnStretch(1, 1);
  return PreScanInfoPanel;
}

// Grid columns: 0 titles, 1 left figures, 2 right figures, 3 time titles, 4 time values. The file
// and folder rows span columns 1 to 4, and row 7 puts the file rate in column 2 beside the byte
// rate.
QWidget* FolderCompareDialog::BuildRunInfo(QWidget* parent) {
  CompareInfoPanel = new QWidget(parent);
  auto* v = new QVBoxLayout(CompareInfoPanel);
  v->setContentsMargins(0, 0, 0, 0);
  auto* g = new QGridLayout;
  LeftFileCountLabel = new QLabel("0", CompareInfoPanel);
  RightFileCountLabel = new QLabel("0", CompareInfoPanel);
  LeftFolderCountLabel = new QLabel("0", CompareInfoPanel);
  RightFolderCountLabel = new QLabel("0", CompareInfoPanel);
  g->addWidget(new QLabel("Left", CompareInfoPanel), 0, 1);
  g->addWidget(new QLabel("Right", CompareInfoPanel), 0, 2);
  g->addWidget(new QLabel("Files:", CompareInfoPanel), 1, 0);
  g->addWidget(LeftFileCountLabel, 1, 1);
  g->addWidget(RightFileCountLabel, 1, 2);
  g->addWidget(new QLabel("Folders:", CompareInfoPanel), 2, 0);
  g->addWidget(LeftFolderCountLabel, 2, 1);
  g->addWidget(RightFolderCountLabel, 2, 2);
  DiffTitle = new QLabel("Differences:", CompareInfoPanel);
  DiffCountLabel = AddRow(g, 3, DiffTitle, new QLabel("0", CompareInfoPanel));
  // The times stand beside the counters: the dialog stays low enough for
  // a screen of 1000 pixels with the run's figures shown.
  auto timeRow = [&](int row, const char* title) {
    auto* value = new QLabel(CompareInfoPanel);
    g->addWidget(new QLabel(title, CompareInfoPanel), row, 3);
    g->addWidget(value, row, 4);
    return value;
  };
  ElapsedLabel = timeRow(1, "Elapsed time:");
  RemainingLabel = timeRow(2, "Remaining time:");
  TotalLabel = timeRow(3, "Total time:");
  FileNameTitle = new QLabel("File:", CompareInfoPanel);
  FileNameLabel = AddRow(g, 4, FileNameTitle, new QLabel(CompareInfoPanel), 4);
  LeftFolderTitle = new QLabel("FolderL:", CompareInfoPanel);
  LeftFolderLabel = AddRow(g, 5, LeftFolderTitle, new QLabel(CompareInfoPanel), 4);
  RightFolderTitle = new QLabel("FolderR:", CompareInfoPanel);
  RightFolderLabel = AddRow(g, 6, RightFolderTitle, new QLabel(CompareInfoPanel), 4);
  BytesPerSecondLabel =
      AddRow(g, 7, new QLabel("Speed:", CompareInfoPanel), new QLabel(CompareInfoPanel));
  FilesPerSecondLabel = new QLabel(CompareInfoPanel);
  g->addWidget(FilesPerSecondLabel, 7, 2);
  // Starts with no text; ResetStatistics and FinishStatistics set it to "Currently compared:" or
  // "Total compared:".
  TotalBytesTitle = new QLabel(CompareInfoPanel);
  TotalBytesLabel = AddRow(g, 8, TotalBytesTitle, new QLabel(CompareInfoPanel), 2);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(2, 1);
  g->setColumnStretch(4, 1);
  // Long folder names are shortened to the label, never widen the dialog.
  for (QLabel* l : {FileNameLabel, LeftFolderLabel, RightFolderLabel}) l->setMinimumWidth(1);
  // An ignored horizontal policy lets the layout make these labels narrower than their text;
  // ShowCurrentFolders then shortens the path to the width they got.
  for (QLabel* l : {FileNameLabel, LeftFolderLabel, RightFolderLabel})
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  v->addLayout(g);
  FileProgressBar = PercentBar(CompareInfoPanel);
  v->addWidget(FileProgressBar);
  auto* total = new QHBoxLayout;
  TotalProgressBar = PercentBar(CompareInfoPanel);
  PercentLabel = new QLabel("0%", CompareInfoPanel);
  total->addWidget(TotalProgressBar, 1);
  total->addWidget(PercentLabel);
  v->addLayout(total);
  // Stays hidden until ResetStatistics shows it at the start of a run.
  CompareInfoPanel->hide();
  return CompareInfoPanel;
}

// A content level above 0 gates the graph, the byte speed and total, and the Skip button.
bool FolderCompareDialog::ContentOn() const { return ContentLevelSlider->value() > 0; }

// ---- the timer

void FolderCompareDialog::SetDisplayTimerMode(int mode) {
  // Modes 0-2 pick the tick mode and interval and start the timer. Mode 3 stops it and, if it was
  // running, forces one final tick. Mode 4 restarts the interval from now. Modes 5 and 6 are
  // nested pause and resume, counted in DispPauses_.
  switch (mode) {
    case 0:
    case 1:
    case 2:
      DispTag_ = mode;
      DisplayUpdateTimer.setInterval(mode == 0   ? kPreScanInterval
                                     : mode == 1 ? kRunningInterval
                                                 : kFinishedInterval);
      // Only entering running mode resets the ticker's slow-tick countdown.
      if (mode == 1) Ticker_.Reset(DisplayTicker::RunningPeriod);
      DisplayUpdateTimer.start();
      break;
    case 3:
      DisplayUpdateTimer.stop();
      if (DispTag_ == 1) {
        // A null sender marks this as the final tick, so RunningTick writes exact times regardless
        // of the slow-tick gate.
        DisplayUpdateTick(nullptr);
        PumpNow();
      }
      break;
    case 4:
      DisplayUpdateTimer.stop();
      // Stopping before starting makes the next tick come a full interval from now.
      DisplayUpdateTimer.start();
      break;
    case 5:
      // Only the first of nested pauses records whether the timer ran, stops it and paints the
      // bars amber; the run's clock is paused on every call. Example: 5, 5, 6, 6 stops the timer
      // once and restarts it after the second 6.
      if (DispPauses_++ == 0) {
        DispWasActive_ = DisplayUpdateTimer.isActive();
        DisplayUpdateTimer.stop();
        SetBarsPaused(true);
      }
      if (Run_) Run_->PauseClock();
      break;
    case 6:
      // A resume with no pause outstanding is ignored, so the count never goes below 0 and the
      // clock is not resumed twice.
      if (DispPauses_ == 0) break;
      if (Run_) Run_->ResumeClock();
      if (--DispPauses_ == 0) {
        SetBarsPaused(false);
        // The timer restarts only if it was active before the first pause, so a timer already
        // stopped by mode 3 stays stopped.
        if (DispWasActive_) DisplayUpdateTimer.start();
      }
      break;
    default:
      break;
  }
}

void FolderCompareDialog::DisplayUpdateTick(QObject* Sender) {
  // Nothing is shown without a run. Each tick goes to the handler of the mode last set by
  // SetDisplayTimerMode.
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

void FolderCompareDialog::SetBarsPaused(bool paused) {
  for (QProgressBar* bar : {FileProgressBar, TotalProgressBar}) {
    if (paused) {
      // Paused bars get an amber highlight. Unpausing gives the bar a default-constructed palette
      // instead of restoring a saved one.
      QPalette p = bar->palette();
      p.setColor(QPalette::Highlight, kPausedBar);
      bar->setPalette(p);
    } else {
      bar->setPalette(QPalette());
    }
    bar->setProperty("paused", paused);
  }
}

// ---- pre-scan

void FolderCompareDialog::BindPulse() {
  // Unbinding first stops any earlier colour window from still flashing or writing into the panel.
  UnbindPulse();
  Colours_ = ColorsWindow(Host_ ? &Host_->HostWidget() : this);
  const QColor c = palette().color(QPalette::Window);
  // Packs the dialog's window colour as 0x00BBGGRR, red in the low byte. Example: RGB (10, 20, 30)
  // gives 0x001E140A.
  const auto start = static_cast<std::uint32_t>(c.red() | c.green() << 8 | c.blue() << 16);
  Colours_->InitFlash(start, 0, kPulseStepG, kPulseStepB, kPulseTicks);
  Colours_->OnFlash = [this](std::uint32_t colour) {
    QPalette p = PreScanInfoPanel->palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    PreScanInfoPanel->setPalette(p);
  };
}

void FolderCompareDialog::UnbindPulse() {
  // Flashing stops before the callback is dropped, so no later flash step reaches the panel.
  if (!Colours_) return;
  Colours_->SetFlashing(false);
  Colours_->OnFlash = nullptr;
  Colours_.clear();
}

void FolderCompareDialog::SetPreScanDisplay(bool on) {
  // Turning on clears the figures and starts pre-scan mode; the panel flashes only when
  // FolderFlashWhileScanning is set.
  if (on) {
    for (QLabel* l :
         {PreScanFileCountLabel, PreScanTotalLabel, PreScanFolderCountLabel, FileSizeLabel})
      l->clear();
    SetDisplayTimerMode(0);
    if (Colours_ && Settings.FolderFlashWhileScanning) Colours_->SetFlashing(true);
  } else if (DispTag_ == 0) {
    DisplayUpdateTimer.stop();
    if (Colours_) Colours_->SetFlashing(false);
    // Start may come before the timer's next tick: the figures stand as
    // far as the pre-scan got.
    ShowPreScanFigures();
  }
}

void FolderCompareDialog::PreScanTick() {
  ShowPreScanFigures();
  // The last figures are written before the display is turned off, so the panel ends with the
  // pre-scan's final counts.
  if (!Run_->PreScanRunning() && !PreScanBusy) SetPreScanDisplay(false);
}

void FolderCompareDialog::ShowPreScanFigures() {
  if (!Run_) return;
  const PreScanStatus& f = Run_->PreScanFlags();
  const int files = f.FileCount;
  const std::int64_t bytes = f.ByteCount;
  PreScanFileCountLabel->setText(Q(IntToStrEx(files, 0, true)));
  PreScanFolderCountLabel->setText(Q(IntToStrEx(f.FolderCount, 0, true)));
  FileSizeLabel->setText(Q(AverageSizeText(bytes, files)));
  PreScanTotalLabel->setText(Q(PreScanTotalText(bytes)));
}

// ---- the run

void FolderCompareDialog::ResetStatistics() {
  // Brings every run figure back to its starting text before a run. The difference labels lose
  // their red style and the error line starts red.
  CompareInfoPanel->show();
  for (QLabel* l : {LeftFileCountLabel, RightFileCountLabel, LeftFolderCountLabel,
                    RightFolderCountLabel, DiffCountLabel})
    l->setText("0");
  for (QLabel* l : {DiffCountLabel, DiffTitle}) l->setStyleSheet(QString());
  BytesPerSecondLabel->setText("0 Bytes/sec");
  TotalBytesLabel->setText("0 Bytes");
  TotalBytesTitle->setText("Currently compared:");
  ElapsedLabel->setText(Q(DurationText(0)));  // as every later tick writes it
  // Shown only once there are enough estimates.
  RemainingLabel->clear();
  TotalLabel->clear();
  PercentLabel->setText("0%");
  FilesPerSecondLabel->setText("0 Files/sec");
  for (QLabel* l : {FileNameLabel, LeftFolderLabel, RightFolderLabel}) l->clear();
  for (QLabel* l : {FileNameTitle, LeftFolderTitle, RightFolderTitle, FileNameLabel,
                    LeftFolderLabel, RightFolderLabel})
    l->show();
  ErrorLabel->setStyleSheet("color: red; font-weight: bold");
  // The total meter starts at 0 so that the first TotalProgress with a nonzero total restarts it.
  FileProg_ = FileProgressMeter();
  TotalProg_.Start(0);
  ShownName_.clear();
  FileProgressBar->setValue(0);
  TotalProgressBar->setValue(0);
  Estimator_.Reset();
  Ticker_.Reset();
  // With ShownDiffs_ at 0, the first difference of the run turns the difference labels red.
  ShownDiffs_ = 0;
  ErrorBlink_ = false;
  // Clearing the pause count and the amber bars keeps a pause left over from an earlier run from
  // carrying into this one.
  DispPauses_ = 0;
  SetBarsPaused(false);
}

void FolderCompareDialog::ShowCurrentFolders() {
  // An empty folder stays empty; otherwise the path is shortened to the label's width less 4
  // pixels. The label is written only when its text differs.
  auto show = [](QLabel* label, const std::string& folder) {
    const std::string text =
        folder.empty()
            ? folder
            : MinimizePath(label->fontMetrics(), WithoutTrailingSlash(folder), label->width() - 4);
    if (label->text() != Q(text)) label->setText(Q(text));
  };
  show(LeftFolderLabel, Run_->CurrentFolderL());
  show(RightFolderLabel, Run_->CurrentFolderR());
}

// Every tick updates counters, folders, bars, difference count and graph. Times and rates are
// written only on the ticker's slow ticks or on the final tick.
void FolderCompareDialog::RunningTick(bool final) {
  const FolderCompareCounters& c = Run_->Counters();
  // The walk that Start did not wait for goes on: its figures grow with it,
  // up to its end, beside the count below.
  ShowPreScanFigures();
  ScanFileLabel->setText(
      QString::number(Run_->PreScanFlags().FileCount.load()) +
      (Run_->PreScanRunning() ? " Files (pre-scan still running!)" : " Files (pre-scan)"));
  LeftFileCountLabel->setText(QString::number(c.FilesL));
  RightFileCountLabel->setText(QString::number(c.FilesR));
  LeftFolderCountLabel->setText(QString::number(c.FoldersL));
  RightFolderCountLabel->setText(QString::number(c.FoldersR));
  ShowCurrentFolders();
  ShowProgress();
  // The red style is set once, on the change away from 0, and stays until ResetStatistics.
  if (c.Diffs != ShownDiffs_) {
    if (ShownDiffs_ == 0)
      for (QLabel* l : {DiffCountLabel, DiffTitle}) l->setStyleSheet("color: red");
    ShownDiffs_ = c.Diffs;
    DiffCountLabel->setText(QString::number(c.Diffs));
  }
  const std::int64_t elapsed = Run_->CompareTimeMs();
  // The graph is fed on every tick, before the slow-tick gate below.
  if (ContentOn()) FeedGraph();
  // The final update is always a slow one: the times come out exact.
  if (!Ticker_.Tick() && !final) return;
  // The Skip button comes up when the ticker's countdown says so; ContentEnded hides it again at
  // the end of the file.
  if (Ticker_.CountDownSkip() && ContentOn()) SkipFileButton->show();
  ElapsedLabel->setText(Q(DurationText(elapsed)));
  // When the estimator returns nothing, the remaining and total labels keep their last text, which
  // is empty right after a reset.
  if (const auto e = Estimator_.Update(elapsed, TotalProg_.Position(), TotalProg_.Total(), final)) {
    RemainingLabel->setText(Q(DurationText(e->RemainingMs)));
    TotalLabel->setText(Q(DurationText(e->TotalMs)));
  }
  if (ContentOn()) {
    // The speed is the compared figure beside it over the time shown.
    // A long pair counts what was read of it while it is read.
    const std::int64_t compared = c.BytesComparedSoFar();
    BytesPerSecondLabel->setText(Q(ByteRateText(RatePerSec(compared, elapsed))));
    TotalBytesLabel->setText(Q(SizeToStr(compared)));
  }
  // The file rate counts files on the left side only.
  FilesPerSecondLabel->setText(Q(FileRateText(RatePerSec(c.FilesL, elapsed))));
}

// Runs at the end of a run: the file and folder rows are hidden, and the byte total keeps its last
// value under the new title.
void FolderCompareDialog::FinishStatistics() {
  // A Start during the pre-scan left its figures where they stood then: the
  // run's walk has ended since, and the figures are its totals.
  ShowPreScanFigures();
  ShownName_.clear();
  for (QLabel* l : {FileNameLabel, LeftFolderLabel, RightFolderLabel}) l->clear();
  TotalBytesTitle->setText("Total compared:");
  for (QLabel* l : {FileNameTitle, LeftFolderTitle, RightFolderTitle, FileNameLabel,
                    LeftFolderLabel, RightFolderLabel})
    l->hide();
}

void FolderCompareDialog::FinishedTick() {
  // Blinks only when the run had errors. Each 250 ms tick swaps red and the window text colour, so
  // one full blink takes 500 ms.
  if (Run_->Counters().Errors == 0) return;
  ErrorBlink_ = !ErrorBlink_;
  ErrorLabel->setStyleSheet(ErrorBlink_ ? "color: palette(window-text); font-weight: bold"
                                        : "color: red; font-weight: bold");
}

// ---- what the run reports

// The run only records its progress here: the display timer shows it at its
// own pace, so that no file or block of the run waits for a bar to be drawn.
void FolderCompareDialog::FileProgress(std::int64_t position, std::int64_t total) {
  // A position of 0 starts a new file with its size; any other position steps the current file.
  if (position == 0)
    FileProg_.Start(total);
  else
    FileProg_.Step(position);
}

void FolderCompareDialog::TotalProgress(std::int64_t position, std::int64_t total) {
  // The total meter restarts only when the total changes. Example: totals 1000 and 1000 just step,
  // but a later total of 2000 restarts it.
  if (total != TotalProg_.Total()) TotalProg_.Start(total);
  TotalProg_.Step(position);
}

// Widgets are written only on change. The percent label is updated together with the total bar, so
// the two always agree.
void FolderCompareDialog::ShowProgress() {
  if (FileProgressBar->value() != FileProg_.Percent())
    FileProgressBar->setValue(FileProg_.Percent());
  if (TotalProgressBar->value() != TotalProg_.Percent()) {
    TotalProgressBar->setValue(TotalProg_.Percent());
    PercentLabel->setText(QString::number(TotalProg_.Percent()) + "%");
  }
  if (FileNameLabel->text() != ShownName_) FileNameLabel->setText(ShownName_);
}

// A pause maps to mode 5 and a resume to mode 6, so pauses nest through DispPauses_.
void FolderCompareDialog::RunPaused(bool paused) { SetDisplayTimerMode(paused ? 5 : 6); }

void FolderCompareDialog::ContentStarted(const std::string& name) {
  Ticker_.StartFile();
  ShownName_ = Q(name);
}

void FolderCompareDialog::ContentEnded() {
  // A Skip button that came up for this file goes with it.
  if (Ticker_.SkipShown()) SkipFileButton->hide();
}
