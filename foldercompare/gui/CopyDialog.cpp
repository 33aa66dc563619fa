/*
 * Runs one copy job and shows its progress. The caller fills the list through ClearCopyList,
 * SetTargetRoots and AddCopyItem, which pass each item on to Run_, and then calls RunCopy. RunCopy
 * shows the dialog, waits for Start or Cancel, and runs Run_.Run with the options from the form.
 * Run_ was built with this dialog and reports back through ReadingItem, AskReplace, PauseChanged,
 * WriterRunning and UpdateAfterCopy. A 100 ms timer reads the ring's counters into the labels,
 * bars and graph, and FlashTimer's "tag" property picks what blinks: the free-space warning at 0,
 * the error lamps at 1.
 */
#include "foldercompare/gui/CopyDialog.h"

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
#include "foldercompare/gui/Lamp.h"
#include "foldercompare/gui/PerformanceGraph.h"
#include "foundation/desktop/Delay.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/DialogWait.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"

namespace {

// Hands the program's std::string texts to Qt widgets, read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Captions here use '\r' as the line break, and Qt needs '\n': "View\rLogfile" becomes a button
// with two lines.
QString Multiline(const char* text) { return QString(text).replace('\r', '\n'); }

}  // namespace

// Both outputs stay zero unless some path, the given one or one of its parents, can be queried.
void DiskFreeSpace(const std::string& path, std::int64_t& freeBytes, std::int64_t& totalBytes) {
  freeBytes = totalBytes = 0;
  std::string p = path;
  struct statvfs st {};
  // The target folder may not exist yet: its nearest existing parent counts.
  while (!p.empty() && ::statvfs(p.c_str(), &st) != 0) {
    // The search starts before a trailing slash, so each round goes one level up. "/a/b/c" becomes
    // "/a/b/", then "/a/", then "/".
    auto slash = p.find_last_of('/', p.size() > 1 ? p.size() - 2 : 0);
    // A relative name with no slash left gives up, and both outputs stay zero.
    if (slash == std::string::npos) return;
    p = p.substr(0, slash + 1);
  }
  // Only an empty path gets here empty, because every cut keeps its slash.
  if (p.empty()) return;
  // f_bavail counts the blocks free to unprivileged users and f_blocks counts all blocks; each is
  // multiplied by the fragment size f_frsize to give bytes.
  freeBytes = static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
  totalBytes = static_cast<std::int64_t>(st.f_blocks) * static_cast<std::int64_t>(st.f_frsize);
}

// The members build in a chain: Retry_ takes the error dialog, and Run_ takes Retry_ and this
// dialog for its callbacks. Each one must already exist when the next one uses it.
CopyDialog::CopyDialog(LogChannels& logs, QWidget* parent)
    : QDialog(parent),
      ErrorDlg_(std::make_unique<ErrorDialog>(this)),
      Retry_(
          *ErrorDlg_, [](int ms) { Delay(ms); },
          [](int n) {
            // bounded(n) gives a value in [0, n) and needs n > 0, so zero or a negative n yields
            // 0.
            return n > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(n)) : 0;
          }),
      Run_(Retry_, logs, *this) {
  BuildForm();
  Connect();
  resize(577, height());
  // The window the copy was started from waits for it and stays behind it.
  setWindowModality(Qt::WindowModal);
  // Sets the button captions for the state before any run.
  UpdateCopyButtons();
}

CopyDialog::~CopyDialog() = default;

// The pair lambda puts a caption in column 0 and a value label across columns 1 to 3, then moves
// to the next row. It returns the caption label so that a caller can keep it.
void CopyDialog::BuildForm() {
  setWindowTitle(" Copy the selected file(s)? ");
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  auto pair = [&](const char* caption, QLabel*& label) {
    auto* title = new QLabel(caption, this);
    grid->addWidget(title, row, 0);
    label = new QLabel(this);
    grid->addWidget(label, row++, 1, 1, 3);
    return title;
  };
  pair("Source:", SourcePathLabel);
  pair("File:", SourceNameLabel);
  pair("Destination:", TargetPathLabel);
  pair("File:", TargetNameLabel);
  pair("Files:", FileCountLabel);
  pair("Data size:", TotalSizeLabel);
  // This caption is kept because ShowTotals changes it to "Released space" when the copy frees
  // room.
  NeededSpaceTitle = pair("Needed space at destination volume:", NeededSpaceLabel);
  pair("Free space at destination volume:", FreeBytesLabel);
  pair("Transfer rate:", TransferRateLabel);
  pair("Elapsed time:", ElapsedTimeLabel);
  pair("Remaining time:", RemainingTimeLabel);
  pair("Total time:", TotalTimeLabel);
  top->addLayout(grid);
  FileProgressBar = new QProgressBar(this);
  TotalProgressBar = new QProgressBar(this);
  top->addWidget(FileProgressBar);
  top->addWidget(TotalProgressBar);
  auto* buffers = new QGridLayout;
  BufferCountLabel = new QLabel(this);
  BufferSizeSlider = new QSlider(Qt::Horizontal, this);
  // The eight indexes 0 to 7 match the clamp in ClearCopyList. The value goes to BlockSizeLabel,
  // to Run_.ChangeBufferSize and to CopyOptions::BufSize.
  BufferSizeSlider->setRange(0, 7);
  BufferSizeLabel = new QLabel(this);
  BufferFillProgress = new QProgressBar(this);
  FileRingProgress = new QProgressBar(this);
  DataBufferLabel = new QLabel(this);
  FileBufferLabel = new QLabel(this);
  PriorityLabel = new QLabel(this);
  WriterIdleLabel = new QLabel(this);
  WriterLamp = new Lamp(this);
  // This is the same value WriterRunning sets when the writer is not running.
  WriterLamp->SetLedColor(0xC0C0C0);
  buffers->addWidget(BufferCountLabel, 0, 0);
  buffers->addWidget(BufferSizeSlider, 0, 1);
  buffers->addWidget(BufferSizeLabel, 0, 2);
  buffers->addWidget(WriterLamp, 0, 3);
  buffers->addWidget(BufferFillProgress, 1, 0, 1, 2);
  buffers->addWidget(DataBufferLabel, 1, 2);
  buffers->addWidget(PriorityLabel, 1, 3);
  buffers->addWidget(FileRingProgress, 2, 0, 1, 2);
  buffers->addWidget(FileBufferLabel, 2, 2);
  buffers->addWidget(WriterIdleLabel, 2, 3);
  top->addLayout(buffers);
  CopyAttributesCheck = new QCheckBox("Copy file attributes", this);
  // This box has no caption of its own; the handler of CopyAttributesCheck's toggle gives it one.
  AttributesOnlyCheck = new QCheckBox(this);
  CopyEmptyFilesCheck = new QCheckBox("Copy empty files", this);
  OverwriteCheck = new QCheckBox("Overwrite existing files without asking", this);
  TargetIsSourceCheck = new QCheckBox("Source and destination on the same drive", this);
  NoReadCacheCheck = new QCheckBox("Disable read cache", this);
  NoWriteCacheCheck = new QCheckBox("Disable write cache", this);
  PerformanceGraphCheck = new QCheckBox("Performance graph", this);
  for (QCheckBox* cb :
       {CopyAttributesCheck, AttributesOnlyCheck, CopyEmptyFilesCheck, OverwriteCheck,
        TargetIsSourceCheck, NoReadCacheCheck, NoWriteCacheCheck, PerformanceGraphCheck})
    top->addWidget(cb);
  auto* errors = new QHBoxLayout;
  ReadErrorLamp = new QLabel(this);
  ErrorCountLabel = new QLabel(this);
  WriteErrorLamp = new QLabel(this);
  // The error labels stay hidden until ShowErrors finds at least one error.
  for (QLabel* l : {ReadErrorLamp, ErrorCountLabel, WriteErrorLamp}) {
    l->setStyleSheet("color: red; font-weight: bold");
    l->hide();
    errors->addWidget(l);
  }
  top->addLayout(errors);
  auto* buttons = new QHBoxLayout;
  OkButton = new QPushButton(this);
  PauseButton = new QPushButton("Pause", this);
  ShowLogButton = new QPushButton(Multiline("View\rLogfile"), this);
  CancelButton = new QPushButton(this);
  for (QPushButton* b : {OkButton, PauseButton, ShowLogButton, CancelButton}) buttons->addWidget(b);
  top->addLayout(buttons);
  // The log button is enabled only after a run whose log Run_ reports as saved.
  ShowLogButton->setEnabled(false);
  // Pause shows only from the Start press until UpdateCopyButtons reaches a state that is neither
  // idle nor running.
  PauseButton->hide();
}

void CopyDialog::Connect() {
  connect(OkButton, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(PauseButton, &QPushButton::clicked, this, [this] { OnPause(); });
  connect(ShowLogButton, &QPushButton::clicked, this, [this] {
    if (OnShowLog) OnShowLog();
  });
  // The slider writes to the settings at once. While a run is active it also resizes the buffers
  // of the running copy; before the start, Options() reads the slider instead.
  connect(BufferSizeSlider, &QSlider::valueChanged, this, [this](int v) {
    Settings.CopyBufferSizeIndex = v;
    BufferSizeLabel->setText(Q(BlockSizeLabel(v)));
    if (State() != cstIdle) Run_.ChangeBufferSize(v);
  });
  connect(OverwriteCheck, &QCheckBox::toggled, this, [this](bool on) {
    QFont f = OverwriteCheck->font();
    f.setBold(on);
    OverwriteCheck->setFont(f);
  });
  connect(CopyAttributesCheck, &QCheckBox::toggled, this, [this](bool on) {
    // The caption says whether attributes come along with the dates, following the attributes box.
    AttributesOnlyCheck->setText(
        on ? "Copy only source-file dates and attributes (no content copy!)"
           : "Copy only source-file dates (no content copy!)");
  });
  connect(AttributesOnlyCheck, &QCheckBox::toggled, this, [this] { OnAttrOnly(); });
  // Before the start this box is only read by Options(); during a run each change is forwarded to
  // Run_.
  connect(TargetIsSourceCheck, &QCheckBox::toggled, this, [this](bool on) {
    if (State() != cstIdle) Run_.SetSameVolume(on);
  });
  connect(PerformanceGraphCheck, &QCheckBox::toggled, this, [this](bool on) {
    Settings.CopyShowGraph = on;
    if (Graph_) Graph_->setVisible(on);
  });
  // 100 ms gives ten ticks a second. DisplayStep counts on that when it calls OncePerSecond on
  // every tenth tick.
  DisplayUpdateTimer.setInterval(100);
  connect(&DisplayUpdateTimer, &QTimer::timeout, this, [this] { DisplayStep(); });
  connect(&FlashTimer, &QTimer::timeout, this, [this] { Flash(); });
}

// Restores the slider from the settings, clamped to 0..7, so a stored 9 shows as 7.
void CopyDialog::ClearCopyList(int sourceSide) {
  Run_.ClearCopyList(sourceSide);
  BufferSizeSlider->setValue(std::clamp(Settings.CopyBufferSizeIndex, 0, 7));
  // setValue emits no valueChanged when the value is already there, so the label is set here as
  // well.
  BufferSizeLabel->setText(Q(BlockSizeLabel(BufferSizeSlider->value())));
}

void CopyDialog::SetTargetRoots(const std::vector<std::string>& roots) { Run_.TargetRoots = roots; }

void CopyDialog::AddCopyItem(const std::string& sourceFolder, const std::string& sourceName,
                             const std::string& targetFolder, const std::string& targetName,
                             int row, std::int64_t sourceSize, std::int64_t targetSize) {
  Run_.AddCopyItem(sourceFolder, sourceName, targetFolder, targetName, row, sourceSize, targetSize);
}

// With suffix " completed " and Percent_ " - 100%", the title reads " Copy  completed  - 100%" and
// the application name reads "FC (copy - 100%)". Pump then lets pending events, repaints among
// them, run for up to 5 ms, because the copy runs inside this call chain.
void CopyDialog::SetCopyCaption(const QString& suffix) {
  QString caption = " Copy " + suffix + Percent_;
  if (State() == cstDraining) caption += " >> Terminate if buffer is empty! <<";
  setWindowTitle(caption);
  QApplication::setApplicationName("FC (copy" + Percent_ + ")");
  Pump();
}

// The Ok button is left alone while a copy runs, because OnOk has already hidden it. Every state
// other than idle and the two running ones gets Close and no Pause.
void CopyDialog::UpdateCopyButtons() {
  switch (State()) {
    case cstIdle:
      OkButton->setText("Start");
      OkButton->show();
      CancelButton->setText("Cancel");
      break;
    case cstRunning:
    case cstDraining:
      CancelButton->setText(State() == cstDraining ? Multiline("Cancel\rnow") : "Cancel");
      break;
    default:
      CancelButton->setText("Close");
      PauseButton->hide();
      break;
  }
}

// The average is TotalToCopy divided by the item count, and 0 with no items. Example: 10 files and
// 50 MB give an average of 5 MB.
void CopyDialog::ShowTotals() {
  const int n = Run_.ItemCount();
  const bool attrOnly = AttributesOnlyCheck->isChecked();
  FileCountLabel->setText(QString::number(n) + "  (average " +
                          Q(SizeToStr(n ? Run_.TotalToCopy / n : 0)) + ")");
  TotalSizeLabel->setText(attrOnly ? "0 Byte" : Q(SizeToStr(Run_.TotalToCopy)));
  // A copy of attributes only writes no content, so it needs no room.
  std::int64_t needed = attrOnly ? 0 : Run_.TotalToCopy - Run_.PresentBytes;
  // Replacing larger files frees space: the line says so, in teal.
  const bool released = needed < 0;
  NeededSpaceTitle->setText(released ? "Released space at destination volume:"
                                     : "Needed space at destination volume:");
  NeededSpaceLabel->setText(Q(SizeToStr(released ? -needed : needed)));
  for (QLabel* l : {NeededSpaceTitle, NeededSpaceLabel})
    l->setStyleSheet(released ? "color: #008080" : "");
  FreeBytesLabel->setText(Q(SizeToStr(FreeBytes_)));
  // Tag 0 makes Flash blink the free-space and needed-space labels, starting at 150 ms.
  if (needed > FreeBytes_) {
    FlashTimer.setProperty("tag", 0);
    FlashTimer.start(150);
  }
}

// Disables the controls that matter only to copying content. It then recomputes the totals,
// because the data size and the needed space drop to zero.
void CopyDialog::OnAttrOnly() {
  const bool on = AttributesOnlyCheck->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{
           TargetIsSourceCheck, NoReadCacheCheck, NoWriteCacheCheck, OverwriteCheck,
           CopyEmptyFilesCheck, BufferSizeSlider, BufferCountLabel, BufferSizeLabel})
    w->setEnabled(!on);
  ShowTotals();
}

// The three boxes are stored in the settings here, and Options() reads them from there. Setting
// the state to running and waking the wait lets RunCopy go past its wait for Start.
void CopyDialog::OnOk() {
  if (State() != cstIdle) return OnCancel();
  Settings.CopyAttributes = CopyAttributesCheck->isChecked();
  Settings.CopyEmptyFiles = CopyEmptyFilesCheck->isChecked();
  Settings.CopyOverwrite = OverwriteCheck->isChecked();
  OkButton->hide();
  PauseButton->show();
  Run_.CopyState = cstRunning;
  if (Wait_) Wait_->Wake();
}

// While the copy drains its buffers, a second Cancel clears the suffix and aborts the delay, so
// the caption no longer asks to wait for an empty buffer.
void CopyDialog::OnCancel() {
  PauseButton->setText("Pause");
  Run_.Cancel();
  if (State() == cstDraining) {
    Suffix_.clear();
    AbortDelay();
  }
  UpdateCopyButtons();
  if (Wait_) Wait_->Wake();
}

// Escape and the dialog's reject path go through OnCancel, so the copy is cancelled instead of the
// dialog being dismissed by QDialog.
void CopyDialog::reject() { OnCancel(); }

void CopyDialog::OnPause() {
  bool paused = !Run_.Paused();
  Run_.SetPaused(paused);
  // Paused, the button reads "Con-" over " tinue ".
  PauseButton->setText(paused ? Multiline("Con-\r tinue ") : "Pause");
  if (Wait_) Wait_->Wake();
}

// Waits until over() holds. If the wait ends while over() is still false, the copy is cancelled.
// The result is true in every case.
bool CopyDialog::SleepWhilePaused(const std::function<bool()>& over) {
  DialogWait(*this, Wait_).Run(over);
  // Hidden, or its window gone: nobody is left to press Continue.
  if (!over()) OnCancel();
  return true;
}

// A close is refused unless the state is idle. Either way the state becomes idle and waits are
// woken, which ends RunCopy's wait on the stopped result.
void CopyDialog::closeEvent(QCloseEvent* event) {
  if (State() != cstIdle)
    event->ignore();
  else
    event->accept();
  Run_.CopyState = cstIdle;
  if (Wait_) Wait_->Wake();
}

// Some fields come straight from the boxes and some from the values OnOk stored in the settings,
// so Options() must follow OnOk; RunCopy calls it only after the wait for Start.
CopyOptions CopyDialog::Options() const {
  CopyOptions o;
  o.AttributesOnly = AttributesOnlyCheck->isChecked();
  o.SameVolume = TargetIsSourceCheck->isChecked();
  o.NoReadCache = NoReadCacheCheck->isChecked();
  o.NoWriteCache = NoWriteCacheCheck->isChecked();
  o.CopyAttr = Settings.CopyAttributes;
  o.ZeroBytes = Settings.CopyEmptyFiles;
  o.OverWrite = Settings.CopyOverwrite;
  o.GenLog = Settings.CopyWriteLog;
  o.ErrorBox = Settings.ShowErrorBox;
  o.BufferCount = Settings.CopyBufferCount;
  o.BufSize = BufferSizeSlider->value();
  o.LogFontName = Settings.PaneFont.Name;
  o.LogFontSize = Settings.PaneFont.Size;
  return o;
}

void CopyDialog::CreateGraph() {
  // The graph belongs to this dialog: it stays in front of what the dialog blocks.
  Graph_ = std::make_unique<PerformanceGraph>(this);
  Graph_->setWindowTitle("Copy performance graph");
  Graph_->SetDecimals(3, 0);
  // Unit index 2 matches SizeUnitDivisor(2) in DisplayStep, so the samples and the unit text
  // agree.
  const QString unit = " " + Q(SizeUnitName(2)) + "/s";
  Graph_->CreateSeries(32768, unit, -1, 15, 1.0f, 5.5f, 0);
  int red = Graph_->CreateSeries(255, unit, -1, 15, 1.0f, 5.5f, 0);
  // Series 0 takes the current speed and series 1 the average; the second one is drawn with a pen
  // two wide.
  Graph_->SetPenWidth(red, 2);
  // Below the dialog where the screen has room, else beside it: never over
  // its buttons while the screen has room.
  Graph_->OpenBeside(this, width(), height() / 2, true, {OkButton, CancelButton});
  PerformanceGraphCheck->setChecked(Settings.CopyShowGraph);
  Graph_->setVisible(Settings.CopyShowGraph);
}

// Does nothing without a graph. Resetting the pointer means the next run's CreateGraph builds a
// new one.
void CopyDialog::CloseGraph() {
  if (!Graph_) return;
  // Closing keeps the graph's own options for the next time.
  Graph_->CloseGraph();
  Graph_.reset();
}

void CopyDialog::RunCopy(const QPoint& position) {
  // Only the first run is moved to the given position; later runs open where the dialog was left.
  if (!Placed_) move(position);
  Placed_ = true;
  RunCopy();
}

// The order is: free space, a clean display, the dialog shown, the graph, the wait for Start. Then
// the copy runs in this call, the final figures are shown, and the dialog waits for Close unless
// it closes itself.
void CopyDialog::RunCopy() {
  // The run shows its progress in the application's name; it gets it back after.
  const QString appName = QApplication::applicationName();
  const auto& items = Run_.Items();
  FreeBytes_ = TotalBytesVol_ = 0;
  if (!items.empty()) {
    // The target root is the folder part of the first item's target, TargetFolderLen characters
    // long; free space is measured on that volume only.
    TargetRoot_ = items.front().TargetPath.substr(0, items.front().TargetFolderLen);
    DiskFreeSpace(TargetRoot_, FreeBytes_, TotalBytesVol_);
  }
  Run_.CopyState = cstIdle;
  Percent_.clear();
  ResetRunDisplay();
  setWindowTitle(" Copy the selected file(s)? ");
  CopyAttributesCheck->setChecked(Settings.CopyAttributes);
  CopyEmptyFilesCheck->setChecked(Settings.CopyEmptyFiles);
  OverwriteCheck->setChecked(Settings.CopyOverwrite);
  BufferCountLabel->setText("Buffer size: " + QString::number(Settings.CopyBufferCount) + "  x");
  UpdateCopyButtons();
  ShowTotals();
  // A free-space reading of 0, as with an empty list or a target no parent of which can be
  // queried, leaves Start disabled.
  OkButton->setEnabled(FreeBytes_ > 0);
  show();
  // The graph after the dialog: placed below it, and in front of what the
  // dialog stands in front of.
  CreateGraph();
  WaitWhile([this] { return State() == cstIdle; });
  FlashTimer.stop();
  // Tag 1 moves any later blinking from the free-space warning to the error lamps; ShowErrors
  // restarts the timer when errors come.
  FlashTimer.setProperty("tag", 1);
  // Any state other than running means Start was not pressed: the list is cleared and the dialog
  // is hidden.
  if (State() != cstRunning) {
    Run_.ClearCopyList(Run_.SourceSide());
    CloseGraph();
    Run_.CopyState = cstIdle;
    hide();
    return;
  }
  // The error dialog is placed from this dialog's frame: 50 pixels below its top and centred
  // across its width.
  ErrorDlg_->Reset(y() + 50, x() + (width() - ErrorDlg_->width()) / 2);
  Suffix_ = ": Wait until drive is ready ";
  SetCopyCaption(Suffix_);
  // PausedMs_ gathers the paused time and the time spent on replace questions; elapsed time and
  // speeds subtract it.
  StartMs_ = LastTickMs_ = Clock();
  PausedMs_ = 0;
  LastBytes_ = 0;
  Ticks_ = 0;
  ShownErrors_ = 0;
  Started_ = false;
  UpdateCopyButtons();
  // Run returns only when the copy has ended. Until then the callbacks drive the display;
  // ReadingItem starts the timer.
  Run_.Run(Options());
  // The timer stops first, so the single DisplayStep that follows shows the final counters.
  DisplayUpdateTimer.stop();
  DisplayStep();
  OncePerSecond();  // the final times and totals, not those of the last full second
  ShowErrors();
  ShowOutcome();
  ShowLogButton->setEnabled(Run_.LogSaved());
  // The run ended stopped; a Close clicked meanwhile has already counted.
  SetCopyCaption(Suffix_);
  UpdateCopyButtons();
  // The dialog stays open when errors happened or auto-close is off, until the state leaves
  // stopped through Close.
  if (Run_.ErrorCount() > 0 || !Settings.CopyAutoClose) {
    QApplication::setApplicationName("FC (copy completed)");
    WaitWhile([this] { return State() == cstStopped; });
  }
  Run_.CopyState = cstIdle;
  FlashTimer.stop();
  hide();
  CloseGraph();
  QApplication::setApplicationName(appName);
}

void CopyDialog::WaitWhile(const std::function<bool()>& waiting) {
  // DialogWait runs until its predicate holds, so the condition is inverted.
  DialogWait(*this, Wait_).Run([&waiting] { return !waiting(); });
}

// A new copy starts from a clean dialog: nothing of the last one's files,
// bars, counters or errors stands in it.
void CopyDialog::ResetRunDisplay() {
  for (QLabel* l :
       {SourceNameLabel, SourcePathLabel, TargetNameLabel, TargetPathLabel, TransferRateLabel,
        ElapsedTimeLabel, RemainingTimeLabel, TotalTimeLabel, WriterIdleLabel, PriorityLabel})
    l->clear();
  DataBufferLabel->setText("0");
  FileBufferLabel->setText("0");
  for (QProgressBar* b : {FileProgressBar, TotalProgressBar, BufferFillProgress, FileRingProgress})
    b->setValue(0);
  for (QLabel* l : {ReadErrorLamp, WriteErrorLamp, ErrorCountLabel}) {
    l->clear();
    l->hide();
  }
  ShownErrors_ = 0;
  LastFilled_ = -1;
  Level_ = wlNormal;
  WriterLamp->SetLedColor(0xC0C0C0);
  ShowLogButton->setEnabled(false);
}

// The bar and the caption end with what was done: 100% and " completed "
// only when every file arrived whole; otherwise the share that arrived, and
// whether the copy ran to its end with errors or was cancelled.
void CopyDialog::ShowOutcome() {
  // Example: 150 of 200 MB arrived and the copy was cancelled, giving " - 75%" and " canceled at
  // ".
  const int percent = ShowFigures(true);
  Percent_ = " - " + QString::number(percent) + "%";
  Suffix_ = !Run_.Completed()       ? " canceled at "
            : Run_.ErrorCount() > 0 ? " completed with errors "
                                    : " completed ";
}

// The data size, the total bar and the file bar from one reading of the
// writer's counters, so that they agree at every moment: bytes that stand at
// their targets (a partial copy that is removed again leaves them at once).
// At the end 100% only when every file arrived whole. The total percent.
int CopyDialog::ShowFigures(bool end) {
  const CopyRing* r = Run_.Ring();
  const bool attrOnly = AttributesOnlyCheck->isChecked();
  const std::int64_t total = attrOnly ? Run_.ItemCount() : Run_.TotalToCopy;
  const std::int64_t done = attrOnly && end ? Run_.ItemsCopied() : r->TotalBytes.load();
  const std::int64_t fileDone = r->FileBytes.load();
  const std::int64_t fileSize = r->FileSize.load();
  // Example: 150 MB done of 200 MB gives 75. For attributes only, the total counts items: 3 of 4
  // at the end gives 75.
  int percent =
      total > 0 ? static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100)) : 0;
  // A file the user chose to keep is no error, but it was not copied either.
  if (end && Run_.Completed() && Run_.ErrorCount() == 0 && Run_.ItemsCopied() == Run_.ItemCount())
    percent = 100;
  TotalProgressBar->setValue(percent);
  if (!attrOnly) TotalSizeLabel->setText(Q(SizeToStr(done)) + " / " + Q(SizeToStr(total)));
  // DisplayStep also sets the file bar's range, so it is set again here before the value.
  FileProgressBar->setRange(0, 100);
  FileProgressBar->setValue(
      fileSize > 0 ? static_cast<int>(std::clamp<std::int64_t>(fileDone * 100 / fileSize, 0, 100))
                   : 0);
  return percent;
}

// Handles pending events for at most 5 ms, so that the window responds during the copy.
void CopyDialog::Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

std::uint8_t CopyDialog::AskReplace(int kind, const std::string& targetFolder,
                                    const std::string& sourceFolder, const std::string& fileName) {
  // The timer stops while the question is open, and it restarts afterwards only if it was running.
  const bool timer = DisplayUpdateTimer.isActive();
  DisplayUpdateTimer.stop();
  // The copy waits for the answer: that time is no copy time.
  const std::int64_t askedAt = Clock();
  std::uint8_t answer = rdCancel;
  if (OnAskReplace) {
    answer = OnAskReplace(kind, targetFolder, sourceFolder, fileName);
  } else {
    // The kind picks a word for the message; it is clamped, so a kind of 5 reads "system ".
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
    // Escape, closing the box or Cancel all end up as rdCancel; the default button is No.
    answer = clicked == yes      ? rdYes
             : clicked == yesAll ? rdYesAll
             : clicked == no     ? rdNo
             : clicked == noAll  ? rdNoAll
                                 : rdCancel;
  }
  // Example: an answer after 8000 ms moves both PausedMs_ and LastTickMs_ by 8000, so neither the
  // elapsed time nor the current speed counts the wait.
  const std::int64_t asked = Clock() - askedAt;
  PausedMs_ += asked;
  LastTickMs_ += asked;
  if (timer) DisplayUpdateTimer.start();
  return answer;
}

void CopyDialog::ShowMessage(const std::string& caption, const std::string& text) {
  // Message texts use '\r' as the line break, and it is turned into '\n'.
  QMessageBox::warning(this, Q(caption), Q(text).replace('\r', '\n'));
}

void CopyDialog::ReadingItem(const CopyEntry& item, bool newFolder) {
  SourceNameLabel->setText(Q(ExtractFileNameA(item.SourcePath)));
  // The source path changes only with a new folder. It is shortened to the label's width, and
  // never below 100 pixels.
  if (newFolder)
    SourcePathLabel->setText(Q(MinimizePath(SourcePathLabel->fontMetrics(),
                                            item.SourcePath.substr(0, item.SourceFolderLen),
                                            std::max(100, SourcePathLabel->width()))));
  // The first item read ends the "Wait until drive is ready" caption, shows 0% and starts the
  // display timer.
  if (!Started_) {
    Started_ = true;
    Percent_ = " - 0%";
    Suffix_.clear();
    SetCopyCaption(Suffix_);
    DisplayUpdateTimer.start();
  }
}

void CopyDialog::WriterRunning(bool running) { WriterLamp->SetLedColor(running ? 255 : 0xC0C0C0); }

void CopyDialog::UpdateAfterCopy(int row, int sourceSide, bool contentCopied) {
  if (OnUpdateAfterCopy) OnUpdateAfterCopy(row, sourceSide, contentCopied);
}

// The pause length is added to PausedMs_ on resume. The timer restarts only if reading had already
// started.
void CopyDialog::PauseChanged(bool paused) {
  if (paused) {
    DisplayUpdateTimer.stop();
    PauseStartMs_ = Clock();
    SetCopyCaption(": Paused ");
  } else {
    PausedMs_ += Clock() - PauseStartMs_;
    if (Started_) DisplayUpdateTimer.start();
    SetCopyCaption(Suffix_);
  }
}

void CopyDialog::DisplayStep() {
  CopyRing* r = Run_.Ring();
  if (!r) return;
  // The file the writer took last, also when it is done with it already.
  const bool newFile = r->NewFileShown.exchange(false);
  const bool newFolder = r->NewFolderShown.exchange(false);
  const CopyRing::ShownFile file = newFile || newFolder ? r->GetShownFile() : CopyRing::ShownFile{};
  if (newFile && !file.TargetPath.empty()) {
    TargetNameLabel->setText(Q(ExtractFileNameA(file.TargetPath)) + "  (" +
                             Q(SizeToStr(file.Size)) + ")");
    FileProgressBar->setRange(0, 100);
    FileProgressBar->setValue(0);
  }
  if (newFolder && !file.TargetPath.empty())
    TargetPathLabel->setText(Q(MinimizePath(TargetPathLabel->fontMetrics(),
                                            file.TargetPath.substr(0, file.TargetFolderLen),
                                            std::max(100, TargetPathLabel->width()))));
  r->DisplayBits.exchange(0);
  const int filled = r->FilledCount.load();
  BufferFillProgress->setRange(0, r->Slots());
  BufferFillProgress->setValue(filled);
  DataBufferLabel->setText(QString::number(filled));
  FileRingProgress->setRange(0, r->Slots());
  FileRingProgress->setValue(r->ItemsInRing.load());
  FileBufferLabel->setText(QString::number(r->ItemsInRing.load()));
  if (filled != LastFilled_) {
    LastFilled_ = filled;
    // The priority is adapted only when the fill count changes. The threshold is a tenth of the
    // buffer count, and at least 1: 64 buffers give 6, 5 buffers give 1.
    Level_ = AdaptWriterPriority(Level_, filled, std::max(1, Settings.CopyBufferCount / 10),
                                 TargetIsSourceCheck->isChecked(), Run_.Reallocating());
    static const char* const names[3] = {"Idle", "Low", "Normal"};
    static const char* const colours[3] = {"red", "maroon", "green"};
    // Level_ indexes the three-entry tables, so it must stay in 0..2.
    PriorityLabel->setText(names[Level_]);
    PriorityLabel->setStyleSheet(QString("color: ") + colours[Level_]);
  }
  const int shownPercent = TotalProgressBar->value();
  const int percent = ShowFigures(false);
  // The caption is rebuilt only when the percent changes or is still empty, so the title is not
  // redrawn on every tick.
  if (shownPercent != percent || Percent_.isEmpty()) {
    Percent_ = " - " + QString::number(percent) + "%";
    SetCopyCaption(Suffix_);
  }
  if (Run_.ErrorCount() != ShownErrors_) ShowErrors();
  // The speeds count every byte written, also of a file removed again.
  const std::int64_t done = r->SpeedBytes.load();
  const std::int64_t now = Clock();
  const std::int64_t interval = std::max<std::int64_t>(1, now - LastTickMs_);
  const std::int64_t elapsed = std::max<std::int64_t>(1, now - StartMs_ - PausedMs_);
  const double divisor = static_cast<double>(SizeUnitDivisor(2));
  if (Graph_) {
    // Bytes per millisecond times 1000 gives bytes per second, then divided by the unit. Example:
    // 5 units in 100 ms give 50 units/s.
    const auto current = static_cast<float>((done - LastBytes_) * 1000.0 / divisor / interval);
    const auto average = static_cast<float>(done * 1000.0 / divisor / elapsed);
    // The scale starts at a few MiB/s and grows with the speeds seen.
    Graph_->FitScale(std::max(current, average));
    Graph_->AddSample(0, current, true);
    Graph_->AddSample(1, average, true);
  }
  LastTickMs_ = now;
  LastBytes_ = done;
  // At 100 ms a tick, every tenth tick makes a second. Free space is measured again every
  // sixteenth tick, that is every 1.6 s.
  if (++Ticks_ % 10 == 0) OncePerSecond();
  if (Ticks_ % 16 == 0) {
    DiskFreeSpace(TargetRoot_, FreeBytes_, TotalBytesVol_);
    FreeBytesLabel->setText(Q(SizeToStr(FreeBytes_)));
  }
}

void CopyDialog::OncePerSecond() {
  const CopyRing* r = Run_.Ring();
  const std::int64_t done = r->TotalBytes.load();
  const std::int64_t total = Run_.TotalToCopy;
  // Active seconds exclude the paused and question time, and never fall below 0.001, so the
  // division stays defined.
  const double t = std::max(0.001, (Clock() - StartMs_ - PausedMs_) / 1000.0);
  const double speed = r->SpeedBytes.load() / t;
  TransferRateLabel->setText(Q(SizeToStr(static_cast<std::int64_t>(speed))) + " /s");
  std::uint32_t remaining = 0;
  // Example: 600 MB left at 20 MB/s gives 30 s remaining. Once the copy is no longer running,
  // remaining is 0 and the total equals the elapsed time.
  if (State() == cstRunning && done > 0 && speed > 0) {
    double secs = std::round((total - done) / speed);
    remaining = secs > UINT_MAX ? UINT_MAX : static_cast<std::uint32_t>(std::max(0.0, secs));
  }
  const auto elapsed = static_cast<std::uint32_t>(t);
  RemainingTimeLabel->setText(Q(SecondsToHMS(remaining)));
  ElapsedTimeLabel->setText(Q(SecondsToHMS(elapsed)));
  TotalTimeLabel->setText(Q(SecondsToHMS(elapsed + remaining)));
  // FB and DB show the ring's counts of waits on an empty file buffer and on an empty data buffer.
  WriterIdleLabel->setText("FB:" + QString::number(r->EmptyItemWaits.load()) +
                           " / DB:" + QString::number(r->EmptyDataWaits.load()));
}

void CopyDialog::ShowErrors() {
  ShownErrors_ = Run_.ErrorCount();
  if (ShownErrors_ == 0) return;
  // ReadErrorLamp sits left of the count and WriteErrorLamp right of it. With source side 1 the
  // read errors go left; otherwise the lamps swap, so each count stands on the side of its folder.
  const bool leftSource = Run_.SourceSide() == 1;
  QLabel* readImg = leftSource ? ReadErrorLamp : WriteErrorLamp;
  QLabel* writeImg = leftSource ? WriteErrorLamp : ReadErrorLamp;
  readImg->setVisible(Run_.ReadErrors() != 0);
  readImg->setText(Q(SideErrorText(Run_.ReadErrors())).replace('\r', '\n'));
  writeImg->setVisible(Run_.WriteErrors() != 0);
  writeImg->setText(Q(SideErrorText(Run_.WriteErrors())).replace('\r', '\n'));
  ErrorCountLabel->setText("Copy errors: " + QString::number(ShownErrors_));
  ErrorCountLabel->show();
  FlashTimer.setProperty("tag", 1);
  // Tag 1 makes Flash blink the lamps. A running timer is left alone, so its rhythm is not reset.
  if (!FlashTimer.isActive()) FlashTimer.start(250);
}

void CopyDialog::Flash() {
  // The intervals alternate between 150 ms and 250 ms.
  Flip_ = !Flip_;
  FlashTimer.setInterval(Flip_ ? 150 : 250);
  if (FlashTimer.property("tag").toInt() == 0) {
    const char* style = Flip_ ? "color: red" : "color: black";
    FreeBytesLabel->setStyleSheet(style);
    NeededSpaceLabel->setStyleSheet(style);
    return;
  }
  if (Run_.ReadErrors() != 0 || Run_.WriteErrors() != 0) {
    // On each flip a lamp hides. It shows again only if it holds text, so a lamp with no errors
    // never appears.
    ReadErrorLamp->setVisible(!Flip_ && !ReadErrorLamp->text().isEmpty());
    WriteErrorLamp->setVisible(!Flip_ && !WriteErrorLamp->text().isEmpty());
  }
}
