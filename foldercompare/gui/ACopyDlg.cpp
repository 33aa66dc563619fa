/*
 * A Qt dialog that asks whether to start a file copy and then shows its progress while a copy run
 * does the work. RunCopy drives it: it shows the totals, waits in a Delay loop until Start, Cancel
 * or closing changes the state, then calls Run_.Run and shows the outcome. Run_.CopyState holds
 * the state (idle, running, draining, stopped); the button handlers change only that, and the
 * loops in RunCopy read it. A 100 ms timer polls the run's ring through DisplayStep, and Settings
 * carries the checkbox choices and the slider value from one run to the next.
 */
#include "foldercompare/gui/ACopyDlg.h"

#include <sys/statvfs.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "foldercompare/ContentCompare.h"
#include "foldercompare/gui/GraphWin.h"
#include "foldercompare/gui/LED.h"
#include "foundation/Delay.h"
#include "foundation/NumFormat.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/gui/ErrorDlg.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Button and message texts use "\r" as a line break; Qt labels need "\n".
QString Multiline(const char* text) { return QString(text).replace('\r', '\n'); }

}  // namespace

// Gives the free and total bytes of the volume that holds path, or zero for both when no part of
// the path can be queried.
void DiskFreeSpace(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes) {
  freeBytes = totalBytes = 0;
  std::string p = path;
  struct statvfs st {};
  // The target folder may not exist yet: its nearest existing parent counts.
  while (!p.empty() && ::statvfs(p.c_str(), &st) != 0) {
    // The search starts before the last character so a trailing slash is skipped: "/data/new/"
    // becomes "/data/", then "/".
    auto slash = p.find_last_of('/', p.size() > 1 ? p.size() - 2 : 0);
    if (slash == std::string::npos) return;
    p = p.substr(0, slash + 1);
  }
  if (p.empty()) return;
  // f_bavail counts the blocks an ordinary user may still fill, which can be fewer than the free
  // blocks.
  freeBytes = static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
  totalBytes = static_cast<std::int64_t>(st.f_blocks) * static_cast<std::int64_t>(st.f_frsize);
}

// ErrorDlg_ is built before Retry_, which takes it by reference. The retry waits with Delay and
// draws its random numbers below n, giving 0 for n of 0 or less.
TAdvCopy::TAdvCopy(TLogChannels& logs, QWidget* parent)
    : QDialog(parent),
      ErrorDlg_(std::make_unique<TF_ErrorDlg>(this)),
      Retry_(
          *ErrorDlg_, [](int ms) { Delay(ms); },
          [](int n) {
            return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0;
          }),
      Run_(Retry_, logs, *this) {
  BuildForm();
  Connect();
  // The width is fixed; the height stays what the layout asks for.
  resize(577, height());
  UpdateCopyButtons();
}

TAdvCopy::~TAdvCopy() = default;

void TAdvCopy::BuildForm() {
  setWindowTitle(" Copy the selected file(s)? ");
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  // Puts a caption in column 0 and a value label across the three columns to its right; the
  // caption is returned so ShowTotals can change the needed-space caption.
  auto pair = [&](const char* caption, QLabel*& label) {
    auto* title = new QLabel(caption, this);
    grid->addWidget(title, row, 0);
    label = new QLabel(this);
    grid->addWidget(label, row++, 1, 1, 3);
    return title;
  };
  pair("Source:", L_SrcPath);
  pair("File:", L_SrcName);
  pair("Destination:", L_DstPath);
  pair("File:", L_DstName);
  pair("Files:", L_NumFiles);
  pair("Data size:", L_TotalFilesize);
  L_NeededSpaceTxt = pair("Needed space at destination volume:", L_NeededSpace);
  pair("Free space at destination volume:", L_FreeBytes);
  pair("Transfer rate:", L_TransferRate);
  pair("Elapsed time:", L_ElapsedTime);
  pair("Remaining time:", L_RemainingTime);
  pair("Total time:", L_TotalTime);
  top->addLayout(grid);
  PB_File = new QProgressBar(this);
  PB_Total = new QProgressBar(this);
  top->addWidget(PB_File);
  top->addWidget(PB_Total);
  auto* buffers = new QGridLayout;
  L_NumBuf = new QLabel(this);
  TB_MaxBuf = new QSlider(Qt::Horizontal, this);
  // The slider holds the buffer-size index 0..7, the same range ClearCopyList clamps to.
  TB_MaxBuf->setRange(0, 7);
  L_CurBufSize = new QLabel(this);
  PB_NumBuffer = new QProgressBar(this);
  PB_NumFiles = new QProgressBar(this);
  L_NumDataBuf = new QLabel(this);
  L_NumFileBuf = new QLabel(this);
  L_Prio = new QLabel(this);
  L_WrIdleLoops = new QLabel(this);
  ledWrite = new TLED(this);
  // The same colour WriterRunning sets when the writer is not running.
  ledWrite->SetLedColor(0xC0C0C0);
  buffers->addWidget(L_NumBuf, 0, 0);
  buffers->addWidget(TB_MaxBuf, 0, 1);
  buffers->addWidget(L_CurBufSize, 0, 2);
  buffers->addWidget(ledWrite, 0, 3);
  buffers->addWidget(PB_NumBuffer, 1, 0, 1, 2);
  buffers->addWidget(L_NumDataBuf, 1, 2);
  buffers->addWidget(L_Prio, 1, 3);
  buffers->addWidget(PB_NumFiles, 2, 0, 1, 2);
  buffers->addWidget(L_NumFileBuf, 2, 2);
  buffers->addWidget(L_WrIdleLoops, 2, 3);
  top->addLayout(buffers);
  CB_CopyAttr = new QCheckBox("Copy file attributes", this);
  // Its text comes from CB_CopyAttr's toggled handler, which words it with or without attributes.
  CB_AttrOnly = new QCheckBox(this);
  CB_CpyEmptyFile = new QCheckBox("Copy empty files", this);
  CB_OverWrite = new QCheckBox("Overwrite existing files without asking", this);
  CB_DstIsSrc = new QCheckBox("Source and destination on the same drive", this);
  CB_DisRdCache = new QCheckBox("Disable read cache", this);
  CB_DisWrCache = new QCheckBox("Disable write cache", this);
  CB_PerfGraph = new QCheckBox("Performance graph", this);
  for (QCheckBox* cb : {CB_CopyAttr, CB_AttrOnly, CB_CpyEmptyFile, CB_OverWrite, CB_DstIsSrc,
                        CB_DisRdCache, CB_DisWrCache, CB_PerfGraph})
    top->addWidget(cb);
  auto* errors = new QHBoxLayout;
  IMG_ErrorLF = new QLabel(this);
  L_ErrCntTot = new QLabel(this);
  IMG_ErrorRF = new QLabel(this);
  // The error labels stay hidden until ShowErrors finds errors.
  for (QLabel* l : {IMG_ErrorLF, L_ErrCntTot, IMG_ErrorRF}) {
    l->setStyleSheet("color: red; font-weight: bold");
    l->hide();
    errors->addWidget(l);
  }
  top->addLayout(errors);
  auto* buttons = new QHBoxLayout;
  B_Ok = new QPushButton(this);
  B_Pause = new QPushButton("Pause", this);
  B_ShowLog = new QPushButton(Multiline("View\rLogfile"), this);
  B_Cancel = new QPushButton(this);
  for (QPushButton* b : {B_Ok, B_Pause, B_ShowLog, B_Cancel}) buttons->addWidget(b);
  top->addLayout(buttons);
  B_ShowLog->setEnabled(false);
  B_Pause->hide();
}

void TAdvCopy::Connect() {
  connect(B_Ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(B_Cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(B_Pause, &QPushButton::clicked, this, [this] { OnPause(); });
  connect(B_ShowLog, &QPushButton::clicked, this, [this] {
    if (OnShowLog) OnShowLog();
  });
  // A move of the slider is saved to Settings at once and, during a run, resizes the run's
  // buffers.
  connect(TB_MaxBuf, &QSlider::valueChanged, this, [this](int v) {
    Settings.CSBufSize = v;
    L_CurBufSize->setText(Q(BlockSizeLabel(v)));
    if (State() != cstIdle) Run_.ChangeBufferSize(v);
  });
  connect(CB_OverWrite, &QCheckBox::toggled, this, [this](bool on) {
    QFont f = CB_OverWrite->font();
    f.setBold(on);
    CB_OverWrite->setFont(f);
  });
  connect(CB_CopyAttr, &QCheckBox::toggled, this, [this](bool on) {
    CB_AttrOnly->setText(on ? "Copy only source-file dates and attributes (no content copy!)"
                            : "Copy only source-file dates (no content copy!)");
  });
  connect(CB_AttrOnly, &QCheckBox::toggled, this, [this] { OnAttrOnly(); });
  // Before Start the box is only read by Options; during a run a change goes to the run directly.
  connect(CB_DstIsSrc, &QCheckBox::toggled, this, [this](bool on) {
    if (State() != cstIdle) Run_.SetSameVolume(on);
  });
  connect(CB_PerfGraph, &QCheckBox::toggled, this, [this](bool on) {
    Settings.CSGraph = on;
    if (Graph_) Graph_->setVisible(on);
  });
  // DisplayStep counts these 100 ms ticks: every 10th calls OncePerSecond and every 16th reads the
  // free space again.
  timDispUpd.setInterval(100);
  connect(&timDispUpd, &QTimer::timeout, this, [this] { DisplayStep(); });
  connect(&timFlash, &QTimer::timeout, this, [this] { Flash(); });
}

// Each new list also loads the slider from Settings, clamped to 0..7, and updates the block-size
// label.
void TAdvCopy::ClearCopyList(int sourceSide) {
  Run_.ClearCopyList(sourceSide);
  TB_MaxBuf->setValue(std::clamp(Settings.CSBufSize, 0, 7));
  L_CurBufSize->setText(Q(BlockSizeLabel(TB_MaxBuf->value())));
}

void TAdvCopy::AddCopyItem(const std::string& sourceFolder, const std::string& sourceName,
                           const std::string& targetFolder, const std::string& targetName, int row,
                           std::int64_t sourceSize, std::int64_t targetSize) {
  Run_.AddCopyItem(sourceFolder, sourceName, targetFolder, targetName, row, sourceSize, targetSize);
}

// The percentage appears both in the window title and in the application name; Pump then processes
// events so the new caption shows while a long step is still running.
void TAdvCopy::SetCopyCaption(const QString& suffix) {
  QString caption = " Copy " + suffix + Percent_;
  if (State() == cstDraining) caption += " >> Terminate if buffer is empty! <<";
  setWindowTitle(caption);
  QApplication::setApplicationName("FC (copy" + Percent_ + ")");
  Pump();
}

// Any state other than idle, running or draining (the stopped state) turns Cancel into Close.
void TAdvCopy::UpdateCopyButtons() {
  switch (State()) {
    case cstIdle:
      B_Ok->setText("Start");
      B_Ok->show();
      B_Cancel->setText("Cancel");
      break;
    case cstRunning:
    case cstDraining:
      B_Cancel->setText(State() == cstDraining ? Multiline("Cancel\rnow") : "Cancel");
      break;
    default:
      B_Cancel->setText("Close");
      B_Pause->hide();
      break;
  }
}

// Needed space is what will be copied minus the bytes of the targets it replaces: copying 10 MB
// over 15 MB of existing targets gives -5 MB, shown as 5 MB released. If the need exceeds the free
// space, timFlash starts with tag 0, which makes Flash blink the space labels.
void TAdvCopy::ShowTotals() {
  const int n = Run_.ItemCount();
  const bool attrOnly = CB_AttrOnly->isChecked();
  L_NumFiles->setText(QString::number(n) + "  (average " +
                      Q(SizeToStr(n ? Run_.TotalToCopy / n : 0)) + ")");
  L_TotalFilesize->setText(attrOnly ? "0 Byte" : Q(SizeToStr(Run_.TotalToCopy)));
  std::int64_t needed = attrOnly ? 0 : Run_.TotalToCopy - Run_.PresentBytes;
  // Replacing larger files frees space: the line says so, in teal.
  const bool released = needed < 0;
  L_NeededSpaceTxt->setText(released ? "Released space at destination volume:"
                                     : "Needed space at destination volume:");
  L_NeededSpace->setText(Q(SizeToStr(released ? -needed : needed)));
  for (QLabel* l : {L_NeededSpaceTxt, L_NeededSpace})
    l->setStyleSheet(released ? "color: #008080" : "");
  L_FreeBytes->setText(Q(SizeToStr(FreeBytes_)));
  if (needed > FreeBytes_) {
    timFlash.setProperty("tag", 0);
    timFlash.start(150);
  }
}

// A dates-only copy moves no content, so the buffer, cache, overwrite and empty-file controls are
// disabled and the totals are shown again with nothing needed.
void TAdvCopy::OnAttrOnly() {
  const bool on = CB_AttrOnly->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{CB_DstIsSrc, CB_DisRdCache, CB_DisWrCache, CB_OverWrite,
                                       CB_CpyEmptyFile, TB_MaxBuf, L_NumBuf, L_CurBufSize})
    w->setEnabled(!on);
  ShowTotals();
}

// Once a run is under way this button acts as Cancel. Start saves three choices to Settings, which
// Options reads, and setting the running state ends the waiting loop in RunCopy.
void TAdvCopy::OnOk() {
  if (State() != cstIdle) return OnCancel();
  Settings.CSAttr = CB_CopyAttr->isChecked();
  Settings.CSZeroBytes = CB_CpyEmptyFile->isChecked();
  Settings.CSOverWrite = CB_OverWrite->isChecked();
  B_Ok->hide();
  B_Pause->show();
  Run_.CopyState = cstRunning;
}

// While the run is draining, the suffix is cleared and AbortDelay is called.
void TAdvCopy::OnCancel() {
  B_Pause->setText("Pause");
  Run_.Cancel();
  if (State() == cstDraining) {
    Suffix_.clear();
    AbortDelay();
  }
  UpdateCopyButtons();
}

void TAdvCopy::OnPause() {
  bool paused = !Run_.Paused();
  Run_.SetPaused(paused);
  B_Pause->setText(paused ? Multiline("Con-\r tinue ") : "Pause");
}

// A close is refused while any state but idle is set, yet the state is reset to idle in every
// case. This ends both waiting loops in RunCopy, which then hides the dialog.
void TAdvCopy::closeEvent(QCloseEvent* event) {
  if (State() != cstIdle)
    event->ignore();
  else
    event->accept();
  Run_.CopyState = cstIdle;
}

// The checkboxes and the slider are read as they stand; copy attributes, empty files and overwrite
// come from Settings, where OnOk stored them.
TACopyOptions TAdvCopy::Options() const {
  TACopyOptions o;
  o.AttributesOnly = CB_AttrOnly->isChecked();
  o.SameVolume = CB_DstIsSrc->isChecked();
  o.NoReadCache = CB_DisRdCache->isChecked();
  o.NoWriteCache = CB_DisWrCache->isChecked();
  o.CopyAttr = Settings.CSAttr;
  o.ZeroBytes = Settings.CSZeroBytes;
  o.OverWrite = Settings.CSOverWrite;
  o.GenLog = Settings.CSGenLog;
  o.ErrorBox = Settings.ESErrorBox;
  o.NumDatBuf = Settings.CSNumDatBuf;
  o.BufSize = TB_MaxBuf->value();
  o.LogFontName = Settings.AFFont.Name;
  o.LogFontSize = Settings.AFFont.Size;
  return o;
}

// Series 0 gets the current rate and series 1, drawn with a pen of width 2, the average, as
// DisplayStep adds them. The graph is placed 10 pixels below the dialog, and its visibility
// follows the saved choice.
void TAdvCopy::CreateGraph() {
  Graph_ = std::make_unique<TF_Graph>();
  Graph_->setWindowTitle("Copy performance graph");
  Graph_->SetDecimals(3, 0);
  const QString unit = " " + Q(SizeUnitName(2)) + "/s";
  Graph_->CreateSeries(32768, unit, -1, 15, 1.0f, 5.5f, 0);
  int red = Graph_->CreateSeries(255, unit, -1, 15, 1.0f, 5.5f, 0);
  Graph_->SetPenWidth(red, 2);
  Graph_->SizeGraph(width(), height() / 2, true);
  Graph_->PlaceGraph(x(), y() + frameGeometry().height() + 10);
  CB_PerfGraph->setChecked(Settings.CSGraph);
  Graph_->setVisible(Settings.CSGraph);
}

void TAdvCopy::CloseGraph() {
  if (!Graph_) return;
  // Closing keeps the graph's own options for the next time.
  Graph_->CloseGraph();
  Graph_.reset();
}

// The position is applied only the first time; after that the dialog stays where it was.
void TAdvCopy::RunCopy(const QPoint& position) {
  if (!Placed_) move(position);
  Placed_ = true;
  RunCopy();
}

void TAdvCopy::RunCopy() {
  // The run shows its progress in the application's name; it gets it back after.
  const QString appName = QApplication::applicationName();
  const auto& items = Run_.Items();
  FreeBytes_ = TotalBytesVol_ = 0;
  if (!items.empty()) {
    // Free space is measured at the first item's target folder; zero free bytes, also when nothing
    // could be queried, keeps Start disabled.
    TargetRoot_ = items.front().TargetPath.substr(0, items.front().TargetFolderLen);
    DiskFreeSpace(TargetRoot_, FreeBytes_, TotalBytesVol_);
  }
  Run_.CopyState = cstIdle;
  Percent_.clear();
  ResetRunDisplay();
  setWindowTitle(" Copy the selected file(s)? ");
  CB_CopyAttr->setChecked(Settings.CSAttr);
  CB_CpyEmptyFile->setChecked(Settings.CSZeroBytes);
  CB_OverWrite->setChecked(Settings.CSOverWrite);
  L_NumBuf->setText("Buffer size: " + QString::number(Settings.CSNumDatBuf) + "  x");
  UpdateCopyButtons();
  ShowTotals();
  B_Ok->setEnabled(FreeBytes_ > 0);
  CreateGraph();
  show();
  while (State() == cstIdle && isVisible()) Delay(25);
  timFlash.stop();
  timFlash.setProperty("tag", 1);
  // Any state but running ends here without copying: the list is cleared and the graph closed.
  if (State() != cstRunning) {
    Run_.ClearCopyList(Run_.SourceSide());
    CloseGraph();
    Run_.CopyState = cstIdle;
    hide();
    return;
  }
  ErrorDlg_->Reset(y() + 50, x() + (width() - ErrorDlg_->width()) / 2);
  // This caption stands until ReadingItem reports the first item.
  Suffix_ = ": Wait until drive is ready ";
  SetCopyCaption(Suffix_);
  // Elapsed time, pause time and the rate baseline start from zero for each run.
  StartMs_ = LastTickMs_ = Clock();
  PausedMs_ = 0;
  LastBytes_ = 0;
  Ticks_ = 0;
  ShownErrors_ = 0;
  Started_ = false;
  UpdateCopyButtons();
  Run_.Run(Options());
  timDispUpd.stop();
  DisplayStep();
  // Follows the final DisplayStep with the final times and totals.
  OncePerSecond();  // the final times and totals, not those of the last full second
  ShowErrors();
  ShowOutcome();
  B_ShowLog->setEnabled(Run_.LogSaved());
  Run_.CopyState = cstStopped;
  SetCopyCaption(Suffix_);
  UpdateCopyButtons();
  // With errors, or without auto-close, the dialog stays until the user closes it, which resets
  // the state to idle.
  if (Run_.ErrorCount() > 0 || !Settings.CSAutoClose) {
    QApplication::setApplicationName("FC (copy completed)");
    while (State() == cstStopped && isVisible()) Delay(25);
  }
  Run_.CopyState = cstIdle;
  timFlash.stop();
  hide();
  CloseGraph();
  QApplication::setApplicationName(appName);
}

// A new copy starts from a clean dialog: nothing of the last one's files,
// bars, counters or errors stands in it.
void TAdvCopy::ResetRunDisplay() {
  for (QLabel* l : {L_SrcName, L_SrcPath, L_DstName, L_DstPath, L_TransferRate, L_ElapsedTime,
                    L_RemainingTime, L_TotalTime, L_WrIdleLoops, L_Prio})
    l->clear();
  L_NumDataBuf->setText("0");
  L_NumFileBuf->setText("0");
  for (QProgressBar* b : {PB_File, PB_Total, PB_NumBuffer, PB_NumFiles}) b->setValue(0);
  for (QLabel* l : {IMG_ErrorLF, IMG_ErrorRF, L_ErrCntTot}) {
    l->clear();
    l->hide();
  }
  ShownErrors_ = 0;
  // -1 matches no fill count, so the first DisplayStep always sets the writer priority.
  LastFilled_ = -1;
  Level_ = wlNormal;
  ledWrite->SetLedColor(0xC0C0C0);
  B_ShowLog->setEnabled(false);
}

// The bar and the caption end with what was done: 100% and " completed "
// only when every file arrived whole; otherwise the share that arrived, and
// whether the copy ran to its end with errors or was cancelled.
void TAdvCopy::ShowOutcome() {
  // A dates-only copy counts items, a content copy bytes. Cancelled after 400 of 1000 bytes gives
  // 40% and " canceled at "; a run to the end with errors and 999 of 1000 bytes gives 99%. Only a
  // run that completed without errors shows 100%.
  const bool attrOnly = CB_AttrOnly->isChecked();
  const std::int64_t total = attrOnly ? Run_.ItemCount() : Run_.TotalToCopy;
  const std::int64_t done = attrOnly ? Run_.ItemsCopied() : Run_.BytesCopied();
  const bool whole = Run_.Completed() && Run_.ErrorCount() == 0;
  int percent = 100;
  if (!whole)
    percent =
        total > 0 ? static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100)) : 0;
  PB_Total->setValue(percent);
  Percent_ = " - " + QString::number(percent) + "%";
  Suffix_ = !Run_.Completed()       ? " canceled at "
            : Run_.ErrorCount() > 0 ? " completed with errors "
                                    : " completed ";
}

void TAdvCopy::Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

// The time spent waiting for the answer is added to PausedMs_ and LastTickMs_, so an answer after
// 8 s moves both by 8000 ms and neither the rate nor the elapsed time counts it. Without
// OnAskReplace a message box asks, defaulting to No; kind is clamped to 0..3, and closing the box
// without a button counts as Cancel.
std::uint8_t TAdvCopy::AskReplace(int kind, const std::string& targetFolder,
                                  const std::string& sourceFolder, const std::string& fileName) {
  const bool timer = timDispUpd.isActive();
  timDispUpd.stop();
  // The copy waits for the answer: that time is no copy time.
  const std::int64_t askedAt = Clock();
  std::uint8_t answer = rdCancel;
  if (OnAskReplace) {
    answer = OnAskReplace(kind, targetFolder, sourceFolder, fileName);
  } else {
    static const char* const kinds[4] = {"", "write protected ", "hidden ", "system "};
    QMessageBox box(QMessageBox::Question, " Replace file? ",
                    "The folder:\n" + Q(targetFolder) + "\nalready contains a " +
                        kinds[std::clamp(kind, 0, 3)] + "file:\n" + Q(fileName),
                    QMessageBox::NoButton, this);
    auto* yes = box.addButton("&Yes", QMessageBox::YesRole);
    auto* yesAll = box.addButton("Yes, &all", QMessageBox::YesRole);
    auto* no = box.addButton("&No", QMessageBox::NoRole);
    auto* noAll = box.addButton("No, all", QMessageBox::NoRole);
    box.addButton("Cancel", QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.exec();
    auto* clicked = box.clickedButton();
    answer = clicked == yes      ? rdYes
             : clicked == yesAll ? rdYesAll
             : clicked == no     ? rdNo
             : clicked == noAll  ? rdNoAll
                                 : rdCancel;
  }
  const std::int64_t asked = Clock() - askedAt;
  PausedMs_ += asked;
  LastTickMs_ += asked;
  if (timer) timDispUpd.start();
  return answer;
}

void TAdvCopy::ShowMessage(const std::string& caption, const std::string& text) {
  QMessageBox::warning(this, Q(caption), Q(text).replace('\r', '\n'));
}

void TAdvCopy::ReadingItem(const TCopyItem& item, bool newFolder) {
  L_SrcName->setText(Q(ExtractFileNameA(item.SourcePath)));
  if (newFolder)
    L_SrcPath->setText(
        Q(MinimizePath(L_SrcPath->fontMetrics(), item.SourcePath.substr(0, item.SourceFolderLen),
                       std::max(100, L_SrcPath->width()))));
  // Only the first item replaces the waiting caption with 0% and starts the display timer.
  if (!Started_) {
    Started_ = true;
    Percent_ = " - 0%";
    Suffix_.clear();
    SetCopyCaption(Suffix_);
    timDispUpd.start();
  }
}

void TAdvCopy::WriterRunning(bool running) { ledWrite->SetLedColor(running ? 255 : 0xC0C0C0); }

void TAdvCopy::UpdateAfterCopy(int row, int sourceSide) {
  if (OnUpdateAfterCopy) OnUpdateAfterCopy(row, sourceSide);
}

// The length of each pause is added to PausedMs_. On continue the timer restarts only after the
// first item has been read.
void TAdvCopy::PauseChanged(bool paused) {
  if (paused) {
    timDispUpd.stop();
    PauseStartMs_ = Clock();
    SetCopyCaption(": Paused ");
  } else {
    PausedMs_ += Clock() - PauseStartMs_;
    if (Started_) timDispUpd.start();
    SetCopyCaption(Suffix_);
  }
}

// Does nothing until the run has a ring. Each flag is cleared when it is read, so a new file or
// folder is shown once.
void TAdvCopy::DisplayStep() {
  CopyRing* r = Run_.Ring();
  if (!r) return;
  if (r->NewFileShown.load()) {
    r->NewFileShown = false;
    if (const TRingItem* it = r->CurrentItem.load()) {
      L_DstName->setText(Q(ExtractFileNameA(it->TargetPath)) + "  (" +
                         Q(SizeToStr(it->SourceInfo.FileSize)) + ")");
      PB_File->setRange(0, 100);
      PB_File->setValue(0);
    }
  }
  if (r->NewFolderShown.load()) {
    r->NewFolderShown = false;
    if (const TRingItem* it = r->CurrentItem.load())
      L_DstPath->setText(
          Q(MinimizePath(L_DstPath->fontMetrics(), it->TargetPath.substr(0, it->TargetFolderLen),
                         std::max(100, L_DstPath->width()))));
  }
  // exchange(0) clears all display bits at once; only the bit of value 2, the file progress, is
  // used here.
  const int bits = r->DisplayBits.exchange(0);
  if (bits & 2) {
    if (const TRingItem* it = r->CurrentItem.load()) {
      std::int64_t size = it->SourceInfo.FileSize;
      // 3 MiB read of a 12 MiB file gives 25; an empty file shows 100.
      PB_File->setValue(size > 0 ? static_cast<int>(r->FileBytes.load() * 100 / size) : 100);
    }
  }
  const int filled = r->FilledCount.load();
  PB_NumBuffer->setRange(0, r->Slots());
  PB_NumBuffer->setValue(filled);
  L_NumDataBuf->setText(QString::number(filled));
  PB_NumFiles->setRange(0, r->Slots());
  PB_NumFiles->setValue(r->ItemsInRing.load());
  L_NumFileBuf->setText(QString::number(r->ItemsInRing.load()));
  // The writer priority is recomputed only when the fill count changes; its threshold is a tenth
  // of the data buffers, at least 1, so 25 buffers give 2. Level_ indexes both three-entry tables
  // below.
  if (filled != LastFilled_) {
    LastFilled_ = filled;
    Level_ = AdaptWriterPriority(Level_, filled, std::max(1, Settings.CSNumDatBuf / 10),
                                 CB_DstIsSrc->isChecked(), Run_.Reallocating());
    static const char* const names[3] = {"Idle", "Low", "Normal"};
    static const char* const colours[3] = {"red", "maroon", "green"};
    L_Prio->setText(names[Level_]);
    L_Prio->setStyleSheet(QString("color: ") + colours[Level_]);
  }
  const std::int64_t total = CB_AttrOnly->isChecked() ? Run_.ItemCount() : Run_.TotalToCopy;
  const std::int64_t done = r->TotalBytes.load();
  int percent = total > 0 ? static_cast<int>(std::min<std::int64_t>(100, done * 100 / total)) : 0;
  // The caption is rewritten only when the percentage changes, or when none has been shown yet.
  if (PB_Total->value() != percent || Percent_.isEmpty()) {
    PB_Total->setValue(percent);
    Percent_ = " - " + QString::number(percent) + "%";
    SetCopyCaption(Suffix_);
  }
  if (Run_.ErrorCount() != ShownErrors_) ShowErrors();
  const std::int64_t now = Clock();
  // Both times are at least 1 ms, so the rates below never divide by zero.
  const std::int64_t interval = std::max<std::int64_t>(1, now - LastTickMs_);
  const std::int64_t elapsed = std::max<std::int64_t>(1, now - StartMs_ - PausedMs_);
  const double divisor = static_cast<double>(SizeUnitDivisor(2));
  if (Graph_) {
    // The bytes since the last tick, scaled to units per second: 5 units' worth of bytes in 100 ms
    // give 50.
    const auto current = static_cast<float>((done - LastBytes_) * 1000.0 / divisor / interval);
    const auto average = static_cast<float>(done * 1000.0 / divisor / elapsed);
    // The scale starts at a few MiB/s and grows with the speeds seen.
    Graph_->FitScale(std::max(current, average));
    Graph_->AddSample(0, current, true);
    Graph_->AddSample(1, average, true);
  }
  LastTickMs_ = now;
  LastBytes_ = done;
  // At 100 ms a tick, 10 ticks make about one second and 16 about 1.6 s.
  if (++Ticks_ % 10 == 0) OncePerSecond();
  if (Ticks_ % 16 == 0) {
    DiskFreeSpace(TargetRoot_, FreeBytes_, TotalBytesVol_);
    L_FreeBytes->setText(Q(SizeToStr(FreeBytes_)));
  }
}

void TAdvCopy::OncePerSecond() {
  const CopyRing* r = Run_.Ring();
  const std::int64_t done = r->TotalBytes.load();
  const std::int64_t total = Run_.TotalToCopy;
  L_TotalFilesize->setText(Q(SizeToStr(done)) + " / " + Q(SizeToStr(total)));
  // Elapsed time leaves out pauses and replace questions, and is at least 1 ms.
  const double t = std::max(0.001, (Clock() - StartMs_ - PausedMs_) / 1000.0);
  const double speed = done / t;
  L_TransferRate->setText(Q(SizeToStr(static_cast<std::int64_t>(speed))) + " /s");
  std::uint32_t remaining = 0;
  // The remaining time is estimated only while running: 600 MB left at 20 MB/s gives 30 s, capped
  // at UINT_MAX.
  if (State() == cstRunning && done > 0 && speed > 0) {
    double secs = std::round((total - done) / speed);
    remaining = secs > UINT_MAX ? UINT_MAX : static_cast<std::uint32_t>(std::max(0.0, secs));
  }
  const auto elapsed = static_cast<std::uint32_t>(t);
  L_RemainingTime->setText(Q(SecondsToHMS(remaining)));
  L_ElapsedTime->setText(Q(SecondsToHMS(elapsed)));
  L_TotalTime->setText(Q(SecondsToHMS(elapsed + remaining)));
  L_WrIdleLoops->setText("FB:" + QString::number(r->EmptyItemWaits.load()) +
                         " / DB:" + QString::number(r->EmptyDataWaits.load()));
}

// Read errors belong to the source side's label and write errors to the other side's. Setting tag
// 1 turns timFlash from blinking the space labels to blinking the error labels.
void TAdvCopy::ShowErrors() {
  ShownErrors_ = Run_.ErrorCount();
  if (ShownErrors_ == 0) return;
  const bool leftSource = Run_.SourceSide() == 1;
  QLabel* readImg = leftSource ? IMG_ErrorLF : IMG_ErrorRF;
  QLabel* writeImg = leftSource ? IMG_ErrorRF : IMG_ErrorLF;
  readImg->setVisible(Run_.ReadErrors() != 0);
  readImg->setText(Q(SideErrorText(Run_.ReadErrors())).replace('\r', '\n'));
  writeImg->setVisible(Run_.WriteErrors() != 0);
  writeImg->setText(Q(SideErrorText(Run_.WriteErrors())).replace('\r', '\n'));
  L_ErrCntTot->setText("Copy errors: " + QString::number(ShownErrors_));
  L_ErrCntTot->show();
  timFlash.setProperty("tag", 1);
  if (!timFlash.isActive()) timFlash.start(250);
}

// The interval alternates between 150 and 250 ms. Tag 0 blinks the space labels red and black;
// otherwise the error labels that have text blink, while there are errors.
void TAdvCopy::Flash() {
  Flip_ = !Flip_;
  timFlash.setInterval(Flip_ ? 150 : 250);
  if (timFlash.property("tag").toInt() == 0) {
    const char* style = Flip_ ? "color: red" : "color: black";
    L_FreeBytes->setStyleSheet(style);
    L_NeededSpace->setStyleSheet(style);
    return;
  }
  if (Run_.ReadErrors() != 0 || Run_.WriteErrors() != 0) {
    IMG_ErrorLF->setVisible(!Flip_ && !IMG_ErrorLF->text().isEmpty());
    IMG_ErrorRF->setVisible(!Flip_ && !IMG_ErrorRF->text().isEmpty());
  }
}
