/*
 * The about dialog is built once and reused: ShowAboutBox creates it on first use and holds it in
 * a guarded pointer. On each call it refills the labels from the build's version information,
 * moves the dialog to its last remembered place and starts a one-minute single-shot timer that
 * hides it. The OK button, Return, Enter, Escape, the timer and closing the window each stop the
 * timer and remember the position. The homepage and mail labels work as links through an event
 * filter that calls back on mouse release.
 */
#include "mainwindow/gui/Info.h"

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

#include "foundation/VersInfo.h"
#include "mainwindow/UpdateCheck.h"

namespace {

// Where the box stood when it was last closed (-1: not shown yet).
int LastLeft = -1;
// Both coordinates stay -1 until a place is remembered; ShowAboutBox moves the dialog only once
// LastTop is 0 or more.
int LastTop = -1;
// The guarded pointer turns null if the dialog is destroyed, so ShowAboutBox builds a new one
// instead of using a dangling pointer.
QPointer<TProgrammInfo> Box;

constexpr char kMailAddress[] = "tarvik@tarvik.example";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// This is a linear search over the parallel Keys and Values arrays, for Count entries. The first
// match wins, and a missing key yields an empty string, so its label shows empty text.
std::string VersionValue(const TVersInfo& info, const std::string& key) {
  for (int i = 0; i < info.Count; ++i)
    if (info.Keys[i] == key) return info.Values[i];
  return {};
}

// The label is only styled as a link here; clicks come through TClickFilter.
QLabel* Link(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setCursor(Qt::PointingHandCursor);
  label->setStyleSheet("color: blue; text-decoration: underline;");
  return label;
}

// A label that reports clicks.
class TClickFilter : public QObject {
 public:
  TClickFilter(QObject* parent, std::function<void()> fn) : QObject(parent), Fn_(std::move(fn)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // Every button release over the label fires the callback, whatever the button.
    if (e->type() == QEvent::MouseButtonRelease) Fn_();
    // Returning false lets the label handle the event as usual.
    return false;
  }

 private:
  std::function<void()> Fn_;
};

}  // namespace

TProgrammInfo::TProgrammInfo(QWidget* parent) : QDialog(parent) {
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
  lLegal = new QLabel(this);
  lNotice = new QLabel(this);
  // The homepage label shows the update base URL, and clicking it opens that same text as a URL.
  lHomepageAdr = Link(Q(kUpdateBaseUrl), this);
  lEMailAdr = Link(kMailAddress, this);
  lAddInfo = new QLabel(this);
  mAddInfo = new QPlainTextEdit(this);
  mAddInfo->setReadOnly(true);
  B_Ok = new QPushButton("OK", this);
  for (QWidget* w :
       std::initializer_list<QWidget*>{title, InfoPrgName, InfoVers, InfoDate, lLegal, lNotice})
    layout->addWidget(w);
  auto* home = new QHBoxLayout;
  home->addWidget(new QLabel("Homepage:", this));
  home->addWidget(lHomepageAdr, 1);
  layout->addLayout(home);
  auto* mail = new QHBoxLayout;
  mail->addWidget(new QLabel("E-Mail:", this));
  mail->addWidget(lEMailAdr, 1);
  layout->addLayout(mail);
  layout->addWidget(lAddInfo);
  // A stretch of 1 gives the acknowledgements box the spare height when the dialog grows.
  layout->addWidget(mAddInfo, 1);
  layout->addWidget(B_Ok, 0, Qt::AlignHCenter);
  // Each filter is parented to the dialog, so it is destroyed with it.
  lHomepageAdr->installEventFilter(new TClickFilter(this, [this] { lHomepageAdrClick(); }));
  lEMailAdr->installEventFilter(new TClickFilter(this, [this] { lEMailAdrClick(); }));
  connect(B_Ok, &QPushButton::clicked, this, &TProgrammInfo::B_OkClick);
  // 60000 ms is one minute; the timeout runs the same code as the OK button.
  Timer1.setInterval(60000);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &TProgrammInfo::B_OkClick);
}

void TProgrammInfo::SetInfo(const std::string& title, const std::string& text) {
  lAddInfo->setText(Q(title));
  QString lines = Q(text);
  // CRLF is replaced first, then lone CRs. This way "a\r\nb" becomes one break, not two;
  // ShowAboutBox passes lines separated by CR.
  lines.replace("\r\n", "\n");
  lines.replace('\r', '\n');
  mAddInfo->setPlainText(lines);
}

void TProgrammInfo::RememberPlace() {
  LastLeft = x();
  LastTop = y();
}

void TProgrammInfo::B_OkClick() {
  Timer1.stop();
  RememberPlace();
  // Hiding, not deleting, keeps the dialog for the next ShowAboutBox call.
  hide();
}

void TProgrammInfo::closeEvent(QCloseEvent* event) {
  Timer1.stop();
  // Closing through the window frame also remembers the place.
  RememberPlace();
  QDialog::closeEvent(event);
}

void TProgrammInfo::keyPressEvent(QKeyEvent* event) {
  // Return, Enter and Escape all close the dialog like OK; other keys go to QDialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    B_OkClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TProgrammInfo::lHomepageAdrClick() { QDesktopServices::openUrl(QUrl(lHomepageAdr->text())); }

void TProgrammInfo::lEMailAdrClick() {
  // The mail subject carries the version label's current text, as set by ShowAboutBox.
  QDesktopServices::openUrl(QUrl("mailto:" + lEMailAdr->text() + "?subject=Tarvik " +
                                 InfoVers->text() + "&Body=Your Message Text"));
}

TProgrammInfo* ShowAboutBox(QWidget* owner) {
  // The dialog is created only when none exists; later calls reuse it and refill every label.
  if (!Box) Box = new TProgrammInfo(owner);
  TVersInfo info;
  ReadVersionInfo(info);
  Box->InfoPrgName->setText("Tarvik");
  Box->InfoVers->setText(Q("Version " + GetFileVersionString(info)));
  Box->InfoDate->setText(Q("Release date: " + VersionValue(info, "ReleaseDate")));
  Box->lLegal->setText(Q(VersionValue(info, "LegalCopyright")));
  Box->lNotice->setText("This program comes with no warranty of any kind.");
  Box->SetInfo("Special thanks to:",
               "The Qt Project\rThe authors of libtiff, libjpeg-turbo and zlib\r"
               "Everyone who reported a fault or an idea");
  // The dialog moves only after a place has been remembered; the first showing uses the default
  // position.
  if (LastTop >= 0) Box->move(LastLeft, LastTop);
  // The timer restarts on each call, so the minute counts from the latest showing.
  Box->Timer1.start();
  Box->show();
  // Raising brings the dialog to the front even when it was already open behind another window.
  Box->raise();
  return Box;
}
