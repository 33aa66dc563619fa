// The status window: a small tool window over the main window that shows
// what a long operation is doing, its progress and a Cancel button. When it
// appears is decided by the status protocol (mainwindow/StatusProgress.h);
// this class only draws.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "mainwindow/StatusProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

class StatusWindow : public QWidget, public IStatusView {
  Q_OBJECT

 public:
  // owner: the window the status window is placed over.
  explicit StatusWindow(QWidget* owner);

  // ---- IStatusView ----
  void SetMessage(const std::string& text) override;
  void SetPercent(int percent, bool percentText) override;
  void ShowWindow(bool showBar) override;
  void HideWindow() override;
  bool ErrorDialogVisible() const override;
  void PumpMessages() override;

  void SetPercentDisplay(bool on);
  void CancelClicked();

  std::function<void()> OnAbort;
  // Tells whether the error dialog is up (the window then waits).
  std::function<bool()> ErrorDialogShown;
  // How often the window was shown (for checks of the delay).
  int ShownCount = 0;

  QLabel* FirstLineLabel = nullptr;
  QLabel* SecondLineLabel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlaceOverOwner();
  QWidget* Owner_;
};
