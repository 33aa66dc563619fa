/*
 * Builds the about box once and refills its labels every time it is shown. OK, Enter, Return,
 * Escape, closing the window or the one-minute timer all hide it and remember its position. The
 * module-level LastLeft/LastTop and Box carry that position and the single instance between calls
 * to ShowAboutBox. The homepage and mail labels are plain labels made clickable by an event filter
 * that opens the matching URL through the desktop services.
 */
#include "mainwindow/gui/AboutDialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "foundation/desktop/VersionInfo.h"
#include "mainwindow/UpdateCheck.h"

namespace {

// Where the box stood when it was last closed (-1: not shown yet).
int LastLeft = -1;
int LastTop = -1;
// QPointer turns null if the dialog is destroyed, for example together with its owner, so
// ShowAboutBox then builds a new one instead of using a dangling pointer.
QPointer<AboutDialog> Box;

constexpr char kMailAddress[] = "tarvik@tarvik.example";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Searches the key list in order; a missing key gives an empty string, so the label is left blank.
std::string VersionValue(const VersionInfo& info, const std::string& key) {
  for (int i = 0; i < info.Count; ++i)
    if (info.Keys[i] == key) return info.Values[i];
  return {};
}

QLabel* Link(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setCursor(Qt::PointingHandCursor);
  label->setStyleSheet("color: blue; text-decoration: underline;");
  return label;
}

// A label that reports clicks.
class ClickFilter : public QObject {
 public:
  ClickFilter(QObject* parent, std::function<void()> fn) : QObject(parent), Fn_(std::move(fn)) {}
  // Returning false lets the label still handle the release normally; the callback runs on any
  // mouse button release.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) Fn_();
    return false;
  }

 private:
  std::function<void()> Fn_;
};

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Programm Info");
  resize(476, 352);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("Side-by-side file and folder compare", this);
  InfoPrgName = new QLabel(this);
  QFont big = InfoPrgName->font();
  big.setPixelSize(16);
  big.setBold(true);
  InfoPrgName->setFont(big);
  InfoPrgName->setStyleSheet("color: navy;");
  InfoVers = new QLabel(this);
  InfoDate = new QLabel(this);
  LegalLabel = new QLabel(this);
  NoticeLabel = new QLabel(this);
  HomepageLabel = Link(Q(kUpdateBaseUrl), this);
  EmailLabel = Link(kMailAddress, this);
  AcknowledgementsTitle = new QLabel(this);
  AcknowledgementsText = new QPlainTextEdit(this);
  AcknowledgementsText->setReadOnly(true);
  OkButton = new QPushButton("OK", this);
  for (QWidget* w : std::initializer_list<QWidget*>{title, InfoPrgName, InfoVers, InfoDate,
                                                    LegalLabel, NoticeLabel})
    layout->addWidget(w);
  auto* home = new QHBoxLayout;
  home->addWidget(new QLabel("Homepage:", this));
  home->addWidget(HomepageLabel, 1);
  layout->addLayout(home);
  auto* mail = new QHBoxLayout;
  mail->addWidget(new QLabel("E-Mail:", this));
  mail->addWidget(EmailLabel, 1);
  layout->addLayout(mail);
  layout->addWidget(AcknowledgementsTitle);
  layout->addWidget(AcknowledgementsText, 1);
  layout->addWidget(OkButton, 0, Qt::AlignHCenter);
  HomepageLabel->installEventFilter(new ClickFilter(this, [this] { lHomepageAdrClick(); }));
  EmailLabel->installEventFilter(new ClickFilter(this, [this] { lEMailAdrClick(); }));
  connect(OkButton, &QPushButton::clicked, this, &AboutDialog::OkClicked);
  // A single-shot 60 000 ms timer: a box left open for a minute hides itself through OkClicked.
  DelayTimer.setInterval(60000);
  DelayTimer.setSingleShot(true);
  connect(&DelayTimer, &QTimer::timeout, this, &AboutDialog::OkClicked);
}

void AboutDialog::SetInfo(const std::string& title, const std::string& text) {
  AcknowledgementsTitle->setText(Q(title));
  QString lines = Q(text);
  // CRLF is replaced before lone CR, so "a\r\nb" becomes one line break, not two; the
  // acknowledgements text passes bare CR as its separator.
  lines.replace("\r\n", "\n");
  lines.replace('\r', '\n');
  AcknowledgementsText->setPlainText(lines);
}

void AboutDialog::RememberPlace() {
  LastLeft = x();
  LastTop = y();
}

// Hides instead of closing, so Box stays valid and the next ShowAboutBox reuses the same dialog.
void AboutDialog::OkClicked() {
  DelayTimer.stop();
  RememberPlace();
  hide();
}

void AboutDialog::closeEvent(QCloseEvent* event) {
  DelayTimer.stop();
  RememberPlace();
  QDialog::closeEvent(event);
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    // Escape also comes here, so it hides the box with its position stored instead of taking the
    // dialog's default reject path.
    OkClicked();
    return;
  }
  QDialog::keyPressEvent(event);
}

void AboutDialog::lHomepageAdrClick() { QDesktopServices::openUrl(QUrl(HomepageLabel->text())); }

void AboutDialog::lEMailAdrClick() {
  QDesktopServices::openUrl(QUrl("mailto:" + EmailLabel->text() + "?subject=Tarvik " +
                                 InfoVers->text() + "&Body=Your Message Text"));
}

AboutDialog* ShowAboutBox(QWidget* owner) {
  if (!Box) Box = new AboutDialog(owner);
  VersionInfo info;
  ReadVersionInfo(info);
  Box->InfoPrgName->setText("Tarvik");
  Box->InfoVers->setText(Q("Version " + GetFileVersionString(info)));
  Box->InfoDate->setText(Q("Release date: " + VersionValue(info, "ReleaseDate")));
  Box->LegalLabel->setText(Q(VersionValue(info, "LegalCopyright")));
  Box->NoticeLabel->setText("This program comes with no warranty of any kind.");
  Box->SetInfo("Special thanks to:",
               "The Qt Project\rThe authors of libtiff, libjpeg-turbo and zlib\r"
               "Everyone who reported a fault or an idea");
  // The position is restored only after the box has been closed once; until then LastTop is -1 and
  // the window system places it.
  if (LastTop >= 0) Box->move(LastLeft, LastTop);
  // Restarting the timer on every show gives each opening a full minute.
  Box->DelayTimer.start();
  Box->show();
  Box->raise();
  return Box;
}
