// The debug window: a read-only list of numbered trace lines that
// developers' code appends to, optionally with the time since the previous
// line ("(dt:1.234ms) ").
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TDbg : public QWidget {
  Q_OBJECT

 public:
  // The clock in ticks (nanoseconds); replaceable for tests.
  using TClock = std::function<std::int64_t()>;

  // Position and size come from the settings DFL, DFT, DFW and DFH, and go
  // back there when the window is closed.
  explicit TDbg(QWidget* parent = nullptr);
  ~TDbg() override;

  // Appends one line: the line number right-aligned in 4 characters, ":",
  // the prefix (" " or the time difference) and the text. A hidden window is
  // shown.
  void Add(const std::string& text);
  void AddInt(std::int64_t n);
  // Switches the time differences on or off; the next line starts the timing.
  void SetTimeDifMode(bool on);
  void SetClock(TClock clock);

  QPlainTextEdit* RE_Debug = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* B_Clear = nullptr;
  QPushButton* B_Close = nullptr;
  QCheckBox* CB_ShowTimeDif = nullptr;
  QRadioButton* RB_ms = nullptr;
  QRadioButton* RB_us = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildForm();
  void FormCreate();
  void B_ClearClick();
  void B_CloseClick();
  void CB_ShowTimeDifClick(bool checked);
  std::string NextPrefix();

  bool TimeDif = false;
  int LineCount = 0;
  std::int64_t PrevTicks = 0;
  std::int64_t CurTicks = 0;
  std::string Prefix = " ";
  bool TimingStarted = false;  // PrevTicks holds the time of a line
  TClock Clock_;
};

// The debug window of the program: the first one created, null when none.
extern TDbg* Dbg;
