/*
 * Decides when the status window appears and which percent it shows, while IStatusView draws it. A
 * non-empty text arms a deadline StatusDelay ahead. TimerTick shows the window once that deadline
 * passes and no error dialog is open, and the empty text hides it and disarms. StepProgress passes
 * changed percents to the view and polls TimerTick itself.
 */
#include "mainwindow/StatusProgress.h"

#include <algorithm>
#include <cmath>

void ProgressRun::StartProgress(int64_t total) {
  // A total of 0 or less gives scale 0, so every step rounds to 0 and nothing is reported. With a
  // total of 400 the scale is 0.25, so position 200 gives 50.
  ProgressScale_ = total > 0 ? 100.0f / static_cast<float>(total) : 0.0f;
  LastPercent_ = 0;
  ProgressActive_ = true;
}

int ProgressRun::StepProgress(int64_t position) {
  if (!ProgressActive_) return -1;
  float raw = std::nearbyint(static_cast<float>(std::max<int64_t>(position, 0)) * ProgressScale_);
  int percent = static_cast<int>(std::min(raw, 100.0f));
  if (percent == LastPercent_) return -1;
  LastPercent_ = static_cast<uint8_t>(percent);
  if (percent == 100) ProgressActive_ = false;
  return percent;
}

StatusWindowProtocol::StatusWindowProtocol(IStatusView& view, Clock clock)
    : View_(view), Clock_(std::move(clock)) {}

void StatusWindowProtocol::ShowStatus(const std::string& text) {
  if (text.empty()) {
    TimerRunning_ = false;
    if (Visible_) View_.HideWindow();
    Visible_ = false;
    ShowProgressBar = false;
    return;
  }
  if (!Visible_ && !TimerRunning_) {
    TimerRunning_ = true;
    // Only the first text arms the deadline; later texts replace the message without pushing it
    // back.
    Due_ = Clock_() + StatusDelay;
    BarWanted_ = ShowProgressBar;
  }
  View_.SetMessage(text);
}

void StatusWindowProtocol::TimerTick() {
  if (!TimerRunning_ || Clock_() < Due_) return;
  if (View_.ErrorDialogVisible()) {
    Due_ = Clock_() + StatusDelay;  // try again one period later
    return;
  }
  TimerRunning_ = false;
  Visible_ = true;
  View_.ShowWindow(BarWanted_);
  View_.PumpMessages();
}

void StatusWindowProtocol::StartProgress(int64_t total) {
  Run_.StartProgress(total);
  BarWanted_ = true;  // work that reports progress shows its bar
  View_.SetPercent(0, PercentDisplay_);
}

void StatusWindowProtocol::StepProgress(int64_t position) {
  if (!Run_.ProgressActive()) return;
  int percent = Run_.StepProgress(position);
  if (percent >= 0) View_.SetPercent(percent, PercentDisplay_);
  TimerTick();
  View_.PumpMessages();
}
