/*
 * Runs a trace window: a button row over a read-only, non-wrapping text pane, where Add numbers
 * each line and puts either a blank or the clock difference since the previous line in front of
 * the text. The first instance registers itself in the global Dbg. Construction builds the
 * widgets, then restores the geometry from Settings and clears the trace; closeEvent writes the
 * geometry back. The check box handler, SetTimeDifMode and NextPrefix share the timing state, and
 * Add must call NextPrefix before it counts the new line.
 */
#include "foundation/gui/Dbg.h"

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

#include "foundation/NumFormat.h"
#include "foundation/Settings.h"
#include "foundation/Timing.h"

TDbg* Dbg = nullptr;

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

TDbg::TDbg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint), Clock_(ReadTSC) {
  if (!Dbg) Dbg = this;
  BuildForm();
  // FormCreate has to follow BuildForm: it resizes, moves and clears RE_Debug, which BuildForm
  // creates, and its stored size replaces the default 590 by 340.
  FormCreate();
}

TDbg::~TDbg() {
  // Only the registered window clears Dbg, so destroying a later window leaves the first one
  // registered.
  if (Dbg == this) Dbg = nullptr;
}

void TDbg::BuildForm() {
  setWindowTitle("Debug");
  resize(590, 340);
  Panel1 = new QWidget(this);
  Panel1->setFixedHeight(kPanelHeight);
  B_Clear = new QPushButton("Clear", Panel1);
  B_Close = new QPushButton("Close", Panel1);
  CB_ShowTimeDif = new QCheckBox("Show time difference in", Panel1);
  RB_ms = new QRadioButton("ms", Panel1);
  RB_us = new QRadioButton("\u00b5s", Panel1);
  auto* units = new QButtonGroup(Panel1);
  units->addButton(RB_ms);
  units->addButton(RB_us);
  RB_ms->setChecked(true);
  RB_ms->setEnabled(false);
  RB_us->setEnabled(false);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(4, 2, 4, 2);
  for (QWidget* w : {static_cast<QWidget*>(B_Clear), static_cast<QWidget*>(B_Close),
                     static_cast<QWidget*>(CB_ShowTimeDif), static_cast<QWidget*>(RB_ms),
                     static_cast<QWidget*>(RB_us)})
    row->addWidget(w);
  row->addStretch();

  RE_Debug = new QPlainTextEdit(this);
  RE_Debug->setReadOnly(true);
  RE_Debug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RE_Debug->setLineWrapMode(QPlainTextEdit::NoWrap);
  RE_Debug->setFont(TraceFont());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Panel1);
  column->addWidget(RE_Debug);

  connect(B_Clear, &QPushButton::clicked, this, [this] { B_ClearClick(); });
  connect(B_Close, &QPushButton::clicked, this, [this] { B_CloseClick(); });
  connect(CB_ShowTimeDif, &QCheckBox::toggled, this,
          [this](bool checked) { CB_ShowTimeDifClick(checked); });
}

void TDbg::FormCreate() {
  resize(Settings.DFW, Settings.DFH);
  move(Settings.DFL, Settings.DFT);
  B_ClearClick();
  SetTimeDifMode(false);
}

void TDbg::closeEvent(QCloseEvent* event) {
  Settings.DFH = height();
  Settings.DFW = width();
  Settings.DFL = x();
  Settings.DFT = y();
  // Geometry is saved on any close, the close box included; the Close button only calls hide,
  // which sends no close event and so saves nothing.
  event->accept();
}

void TDbg::B_ClearClick() {
  RE_Debug->clear();
  LineCount = 0;
  Prefix = " ";
}

void TDbg::B_CloseClick() { hide(); }

void TDbg::CB_ShowTimeDifClick(bool checked) {
  if (checked && !TimeDif) TimingStarted = false;  // the next line starts the timing
  TimeDif = checked;
  if (!TimeDif) Prefix = " ";  // no stale time difference on later lines
  RB_ms->setEnabled(checked);
  RB_us->setEnabled(checked);
}

void TDbg::SetTimeDifMode(bool on) {
  CB_ShowTimeDif->setChecked(on);
  CB_ShowTimeDifClick(on);  // also when the box already showed this state
  Prefix = " ";
}

void TDbg::SetClock(TClock clock) { Clock_ = clock ? std::move(clock) : TClock(ReadTSC); }

// With time differences off, returns the stored Prefix, which is a blank after any clear or
// switch-off. Otherwise the first line after a clear or switch-on only records the tick and gets a
// blank; each later line gets the difference to the tick of the line before. Example: ticks 1000
// then 2501000 give dif 2500000, formatted by the checked unit radio.
std::string TDbg::NextPrefix() {
  if (!TimeDif) return Prefix;
  if (LineCount == 0 || !TimingStarted) {
    PrevTicks = Clock_();
    TimingStarted = true;
    return Prefix = " ";
  }
  CurTicks = Clock_();
  const std::int64_t dif = CurTicks - PrevTicks;
  Prefix = "(dt:" + (RB_ms->isChecked() ? TicksToMsText(dif) : TicksToUsText(dif)) + ") ";
  PrevTicks = CurTicks;
  return Prefix;
}

void TDbg::Add(const std::string& text) {
  // Taken before ++LineCount, so NextPrefix sees 0 on the first line after a clear.
  const std::string prefix = NextPrefix();
  if (isHidden()) show();
  ++LineCount;
  const std::string line = IntToStrEx(LineCount, 4, false) + ":" + prefix + text;
  RE_Debug->appendPlainText(QString::fromUtf8(line.data(), qsizetype(line.size())));
  RE_Debug->moveCursor(QTextCursor::End);
  RE_Debug->ensureCursorVisible();
}

void TDbg::AddInt(std::int64_t n) { Add(std::to_string(n)); }
