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

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);

  void SetInfo(const std::string& title, const std::string& text);
  void OkClicked();

  QLabel* InfoPrgName = nullptr;
  QLabel* InfoVers = nullptr;
  QLabel* InfoDate = nullptr;
  QLabel* LegalLabel = nullptr;
  QLabel* NoticeLabel = nullptr;
  QLabel* HomepageLabel = nullptr;
  QLabel* EmailLabel = nullptr;
  QLabel* AcknowledgementsTitle = nullptr;
  QPlainTextEdit* AcknowledgementsText = nullptr;
  QPushButton* OkButton = nullptr;
  QTimer DelayTimer;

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
AboutDialog* ShowAboutBox(QWidget* owner);
