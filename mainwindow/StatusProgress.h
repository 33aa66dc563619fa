// What the status window decides, apart from how it is drawn: the percent of a
// progress run and the 800 ms delay before the window appears. The window and
// the batch mode plug in through IStatusView; time comes from an injected clock
// so the rules can be tested without waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class IStatusView {
 public:
  virtual ~IStatusView() = default;
  virtual void SetMessage(const std::string& text) = 0;
  // The bar, shown, at its position, and "N%" when asked.
  virtual void SetPercent(int percent, bool percentText) = 0;
  virtual void ShowWindow(bool showBar) = 0;
  virtual void HideWindow() = 0;
  virtual bool ErrorDialogVisible() const = 0;
  virtual void PumpMessages() = 0;
};

// One progress run: StartProgress, then StepProgress until 100 % is reached.
class ProgressRun {
 public:
  void StartProgress(int64_t total);
  // Returns the new percent when it changed, else -1. Never above 100: a
  // position past the total ends the run like 100 %.
  int StepProgress(int64_t position);
  bool ProgressActive() const { return ProgressActive_; }

 private:
  bool ProgressActive_ = false;
  uint8_t LastPercent_ = 0;
  float ProgressScale_ = 0.0f;
};

// The status protocol of the main window: a text arms the delay; the window is
// shown only when the work is still running after StatusDelay and no error
// dialog is open; the empty text ends the operation.
class StatusWindowProtocol {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds StatusDelay{800};

  StatusWindowProtocol(IStatusView& view, Clock clock);

  void ShowStatus(const std::string& text);
  // Called by the delay timer (or polled): shows the window when due.
  void TimerTick();
  void StartProgress(int64_t total);
  void StepProgress(int64_t position);
  void SetPercentDisplay(bool on) { PercentDisplay_ = on; }

  bool ShowProgressBar = false;
  bool TimerRunning() const { return TimerRunning_; }

 private:
  IStatusView& View_;
  Clock Clock_;
  ProgressRun Run_;
  bool PercentDisplay_ = true;
  bool Visible_ = false;
  bool TimerRunning_ = false;
  bool BarWanted_ = false;
  std::chrono::steady_clock::time_point Due_{};
};
