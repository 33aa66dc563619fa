// The find dialog: a text, match case, whole word and the direction. It
// stays open while the user searches; each "Find Next" asks the window.
#pragma once

#include <QDialog>
#include <functional>

#include "mainwindow/FindText.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFindDialog(QWidget* parent);

  QLineEdit* E_Text = nullptr;
  QCheckBox* CB_MatchCase = nullptr;
  QCheckBox* CB_WholeWord = nullptr;
  QRadioButton* RB_Up = nullptr;
  QRadioButton* RB_Down = nullptr;
  QPushButton* B_Find = nullptr;
  QPushButton* B_Cancel = nullptr;
  std::function<void()> OnFind;
  std::function<void()> OnClose;

  TFindOptions Options() const;

 protected:
  void hideEvent(QHideEvent* event) override;
};
