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

class DebugWindow : public QWidget {
  Q_OBJECT

 public:
  // The clock in ticks (nanoseconds); replaceable for tests.
  using ClockFunc = std::function<std::int64_t()>;

  // Position and size come from the settings DebugWindowLeft, DebugWindowTop, DebugWindowWidth and
  // DebugWindowHeight, and go back there when the window is closed.
  explicit DebugWindow(QWidget* parent = nullptr);
  ~DebugWindow() override;

  // Appends one line: the line number right-aligned in 4 characters, ":",
  // the prefix (" " or the time difference) and the text. A hidden window is
  // shown.
  void Add(const std::string& text);
  void AddInt(std::int64_t n);
  // Switches the time differences on or off; the next line starts the timing.
  void SetTimeDifMode(bool on);
  void SetClock(ClockFunc clock);

  QPlainTextEdit* TraceText = nullptr;
  QWidget* ButtonPanel = nullptr;
  QPushButton* ClearButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QCheckBox* TimeDifferenceCheck = nullptr;
  QRadioButton* MillisecondsRadio = nullptr;
  QRadioButton* MicrosecondsRadio = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildForm();
  void FormCreate();
  void ClearTrace();
  void CloseTrace();
  void ToggleTimeDifference(bool checked);
  std::string NextPrefix();

  bool TimeDif = false;
  int LineCount = 0;
  std::int64_t PrevTicks = 0;
  std::int64_t CurTicks = 0;
  std::string Prefix = " ";
  bool TimingStarted = false;  // PrevTicks holds the time of a line
  ClockFunc Clock_;
};

// The debug window of the program: the first one created, null when none.
extern DebugWindow* FirstDebugWindow;
