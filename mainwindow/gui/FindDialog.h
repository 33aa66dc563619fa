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

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent);

  QLineEdit* SearchTextEdit = nullptr;
  QCheckBox* MatchCaseCheck = nullptr;
  QCheckBox* WholeWordCheck = nullptr;
  QRadioButton* UpRadio = nullptr;
  QRadioButton* DownRadio = nullptr;
  QPushButton* FindButton = nullptr;
  QPushButton* CancelButton = nullptr;
  std::function<void()> OnFind;
  std::function<void()> OnClose;

  FindOptions Options() const;

 protected:
  void hideEvent(QHideEvent* event) override;
};
