// The settings dialog: a tree of pages on the left, one page of controls on
// the right, Apply, OK and Cancel below. It is modeless and lives from the
// settings command until OK or Cancel; every opening shows the current
// Settings on the page and at the place where it was last closed. Apply and
// OK check the numeric fields against the ranges their captions state and
// apply the values at once; the settings file is written at exit.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "mainwindow/SettingsApply.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

class SettingsDialog : public QWidget {
  Q_OBJECT

 public:
  // target receives the changes; it must outlive the dialog.
  SettingsDialog(QWidget* parent, ISettingsTarget& target);
  ~SettingsDialog() override;

  void PageSelected();
  // Apply (closeAfter false) and OK: checks, stores and applies every value.
  void OkClicked(bool closeAfter);
  void CancelClicked();
  void FindEditorProgram();
  void DateTimeTick();
  // The controls as plain values (with the range captions).
  SettingsForm FormValues() const;
  // Selects the page node with this absolute index (0..9).
  void SelectPage(int nodeIndex);
  int SelectedPage() const;

  // Main-window commands the page buttons run; unset buttons are disabled.
  std::function<void()> OnColors, OnFont, OnPrinterFont;
  // The dialog has closed (the main window's controls come back).
  std::function<void()> OnClosed;
  // Shows a refused value; a warning box unless set.
  std::function<void(const std::string& title, const std::string& message)> ShowWarning;

  int DateFormatChoice = 0;

  QTreeWidget* PageTree = nullptr;
  QLabel* PageTitle = nullptr;
  QLabel* VersionLabel = nullptr;
  QPushButton* ApplyButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QTimer DateTimeTimer;
  // Every control by its name ("E_TabSize", "CB_IgnoreCase", "L_EBCRange" ...).
  std::map<std::string, QWidget*> Controls;
  QLineEdit* Edit(const std::string& name) const;
  QCheckBox* Check(const std::string& name) const;
  QRadioButton* Radio(const std::string& name) const;
  QLabel* Label(const std::string& name) const;

 protected:
  // The title bar's close button cancels, so the main window comes back.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPages();
  void LoadControls();
  void KeepDependentsInStep();
  QWidget* NewPage(const char* node, int number);
  // Runs a picker or warning over the dialog. They are its children on the
  // stack: a cancel that comes while one is open (the main window closing)
  // deletes the dialog only once the wait has returned.
  template <class Wait>
  auto Waiting(Wait wait);
  int Waits_ = 0;
  bool DeleteWhenDone_ = false;
  ISettingsTarget& Target_;
  QStackedWidget* Pages_ = nullptr;
  std::map<int, int> PageOfNumber_;  // page number -> index in Pages_
};

// The open dialog; null when it is closed.
extern SettingsDialog* OpenSettingsDialog;
// Where the dialog was last closed (-1 before the first time) and which node
// it showed (1, "General", at program start).
extern int SettingsLastLeft;
extern int SettingsLastTop;
extern int SettingsLastPageIndex;

// Tool tips are shown exactly when the setting "Show Hints" is on.
void ApplyHintsSetting();
