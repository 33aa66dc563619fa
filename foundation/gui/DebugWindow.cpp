/*
 * Runs a trace window: a button row over a read-only, non-wrapping text pane, where Add numbers
 * each line and puts either a blank or the clock difference since the previous line in front of
 * the text. The first instance registers itself in the global FirstDebugWindow, and Esc is routed
 * to close it. Construction builds the widgets, then restores the geometry from Settings and
 * clears the trace; closeEvent writes the geometry back. ToggleTimeDifference, SetTimeDifMode and
 * NextPrefix share the timing state, and Add must call NextPrefix before it counts the new line.
 */
#include "foundation/gui/DebugWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "foundation/desktop/Timing.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"

DebugWindow* FirstDebugWindow = nullptr;

namespace {

constexpr int kPanelHeight = 35;
constexpr int kFontPixels = 13;

// Courier New when installed, else the system's fixed-pitch font; the pixel size is forced either
// way, so all characters share one width and the numbered lines stay aligned.
QFont TraceFont() {
  QFont font = QFontDatabase::hasFamily("Courier New")
                   ? QFont("Courier New")
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(kFontPixels);
  return font;
}

}  // namespace

DebugWindow::DebugWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint), Clock_(ReadTSC) {
  if (!FirstDebugWindow) FirstDebugWindow = this;
  CloseOnEscape(this);  // as its Close button
  BuildForm();
  // FormCreate has to follow BuildForm: it resizes, moves and clears TraceText, which BuildForm
  // creates, and its stored size replaces the default 590 by 340.
  FormCreate();
}

DebugWindow::~DebugWindow() {
  // Only the registered window clears the global, so destroying a later window leaves the first
  // one registered.
  if (FirstDebugWindow == this) FirstDebugWindow = nullptr;
}

void DebugWindow::BuildForm() {
  setWindowTitle("Debug");
  resize(590, 340);
  ButtonPanel = new QWidget(this);
  ButtonPanel->setFixedHeight(kPanelHeight);
  ClearButton = new QPushButton("Clear", ButtonPanel);
  CloseButton = new QPushButton("Close", ButtonPanel);
  TimeDifferenceCheck = new QCheckBox("Show time difference in", ButtonPanel);
  MillisecondsRadio = new QRadioButton("ms", ButtonPanel);
  MicrosecondsRadio = new QRadioButton("\u00b5s", ButtonPanel);
  auto* units = new QButtonGroup(ButtonPanel);
  units->addButton(MillisecondsRadio);
  units->addButton(MicrosecondsRadio);
  MillisecondsRadio->setChecked(true);
  MillisecondsRadio->setEnabled(false);
  MicrosecondsRadio->setEnabled(false);
  auto* row = new QHBoxLayout(ButtonPanel);
  row->setContentsMargins(4, 2, 4, 2);
  for (QWidget* w :
       {static_cast<QWidget*>(ClearButton), static_cast<QWidget*>(CloseButton),
        static_cast<QWidget*>(TimeDifferenceCheck), static_cast<QWidget*>(MillisecondsRadio),
        static_cast<QWidget*>(MicrosecondsRadio)})
    row->addWidget(w);
  row->addStretch();

  TraceText = new QPlainTextEdit(this);
  TraceText->setReadOnly(true);
  TraceText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TraceText->setLineWrapMode(QPlainTextEdit::NoWrap);
  TraceText->setFont(TraceFont());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(ButtonPanel);
  column->addWidget(TraceText);

  connect(ClearButton, &QPushButton::clicked, this, [this] { ClearTrace(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseTrace(); });
  connect(TimeDifferenceCheck, &QCheckBox::toggled, this,
          [this](bool checked) { ToggleTimeDifference(checked); });
}

void DebugWindow::FormCreate() {
  resize(Settings.DebugWindowWidth, Settings.DebugWindowHeight);
  move(Settings.DebugWindowLeft, Settings.DebugWindowTop);
  ClearTrace();
  SetTimeDifMode(false);
}

void DebugWindow::closeEvent(QCloseEvent* event) {
  Settings.DebugWindowHeight = height();
  Settings.DebugWindowWidth = width();
  Settings.DebugWindowLeft = x();
  Settings.DebugWindowTop = y();
  // Geometry is saved on any close, the close box included; CloseTrace only calls hide, which
  // sends no close event and so saves nothing.
  event->accept();
}

void DebugWindow::ClearTrace() {
  TraceText->clear();
  LineCount = 0;
  Prefix = " ";
}

void DebugWindow::CloseTrace() { hide(); }

void DebugWindow::ToggleTimeDifference(bool checked) {
  if (checked && !TimeDif) TimingStarted = false;  // the next line starts the timing
  TimeDif = checked;
  if (!TimeDif) Prefix = " ";  // no stale time difference on later lines
  MillisecondsRadio->setEnabled(checked);
  MicrosecondsRadio->setEnabled(checked);
}

void DebugWindow::SetTimeDifMode(bool on) {
  TimeDifferenceCheck->setChecked(on);
  ToggleTimeDifference(on);  // also when the box already showed this state
  // Clears the prefix on switching on as well, since ToggleTimeDifference clears it only on
  // switching off.
  Prefix = " ";
}

void DebugWindow::SetClock(ClockFunc clock) {
  // An empty function falls back to ReadTSC, so Clock_ is never left empty.
  Clock_ = clock ? std::move(clock) : ClockFunc(ReadTSC);
}

// With time differences off, returns the stored Prefix, which is a blank after any clear or
// switch-off. Otherwise the first line after a clear or switch-on only records the tick and gets a
// blank; each later line gets the difference to the tick of the line before. Example: ticks 1000
// then 2501000 give dif 2500000, formatted by the checked unit radio.
std::string DebugWindow::NextPrefix() {
  if (!TimeDif) return Prefix;
  if (LineCount == 0 || !TimingStarted) {
    PrevTicks = Clock_();
    TimingStarted = true;
    return Prefix = " ";
  }
  CurTicks = Clock_();
  const std::int64_t dif = CurTicks - PrevTicks;
  Prefix =
      "(dt:" + (MillisecondsRadio->isChecked() ? TicksToMsText(dif) : TicksToUsText(dif)) + ") ";
  // The current tick becomes the reference, so each difference spans exactly one line.
  PrevTicks = CurTicks;
  return Prefix;
}

void DebugWindow::Add(const std::string& text) {
  // Taken before ++LineCount, so NextPrefix sees 0 on the first line after a clear.
  const std::string prefix = NextPrefix();
  if (isHidden()) show();
  ++LineCount;
  const std::string line = IntToStrEx(LineCount, 4, false) + ":" + prefix + text;
  TraceText->appendPlainText(QString::fromUtf8(line.data(), qsizetype(line.size())));
  TraceText->moveCursor(QTextCursor::End);
  TraceText->ensureCursorVisible();
}

void DebugWindow::AddInt(std::int64_t n) { Add(std::to_string(n)); }
