// The about box: program name, version, release date, the legal notice and a
// text of acknowledgements. It closes itself after a minute and reopens
// where it was last.
#pragma once

#include <QDialog>
#include <QTimer>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TProgrammInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TProgrammInfo(QWidget* parent = nullptr);

  void SetInfo(const std::string& title, const std::string& text);
  void B_OkClick();

  QLabel* InfoPrgName = nullptr;
  QLabel* InfoVers = nullptr;
  QLabel* InfoDate = nullptr;
  QLabel* lLegal = nullptr;
  QLabel* lNotice = nullptr;
  QLabel* lHomepageAdr = nullptr;
  QLabel* lEMailAdr = nullptr;
  QLabel* lAddInfo = nullptr;
  QPlainTextEdit* mAddInfo = nullptr;
  QPushButton* B_Ok = nullptr;
  QTimer Timer1;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void lHomepageAdrClick();
  void lEMailAdrClick();
  void RememberPlace();
};

// Shows the about box (created on first use), filled with this build's
// version information.
TProgrammInfo* ShowAboutBox(QWidget* owner);
