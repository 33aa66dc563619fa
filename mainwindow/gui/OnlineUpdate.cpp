/*
 * Checks a configured web location for a newer release or beta version of the program, shows its
 * version history, then downloads the new program beside the running one and installs it. A check
 * runs as a chain of callbacks: CheckForUpdate fetches the version file, OnReleaseVersion fetches
 * the history, AfterHistory may probe the beta files, and Conclude or EndCheck ends it by emitting
 * Finished. At most one network reply is tracked in Reply_, and a later download starts only from
 * inside the previous one's done callback. UpdateAbort marks user aborts so a finished reply reads
 * as aborted. The two buttons act by UpdateState, and one dialog lives in Window, created on first
 * request by UpdateWindow.
 */
#include "mainwindow/gui/OnlineUpdate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/VersInfo.h"
#include "mainwindow/UpdateCheck.h"

namespace {

// A beta build of the program; this build is a release.
constexpr bool IsBetaBuild = false;
// Each request's transfer is cut off after 30 seconds without data.
constexpr int kTransferTimeoutMs = 30000;

// The guarded pointer turns null when the dialog is deleted, so UpdateWindow creates a new one and
// UpdateBackgroundCheckFailed answers false.
QPointer<TF_Update> Window;
// Set after a successful install and handed out once by TakePendingRestart.
std::string PendingRestart;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Reads the whole file as bytes. A missing or unreadable file gives an empty string.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An empty folder becomes "./" so the result can be put directly in front of a file name.
std::string FolderOf(const std::string& path) {
  const std::string folder = ExtractFilePathA(path);
  return folder.empty() ? "./" : folder;
}

}  // namespace

// Widgets are stacked top to bottom: the bold status line, the detail line, the progress bar
// (hidden until a download), the history memo (which takes the spare height through stretch 1),
// and the buttons, pushed right by a stretch.
TF_Update::TF_Update(QWidget* parent) : QDialog(parent), Net_(new QNetworkAccessManager) {
  setWindowTitle(" Update ");
  resize(599, 400);
  auto* layout = new QVBoxLayout(this);
  L_Status1 = new QLabel(this);
  QFont f = L_Status1->font();
  f.setPixelSize(12);
  f.setBold(true);
  L_Status1->setFont(f);
  L_Status1->setWordWrap(true);
  L_Status2 = new QLabel(this);
  L_Status2->setWordWrap(true);
  lVersHist = new QLabel("Version history:", this);
  PB_Download = new QProgressBar(this);
  PB_Download->setRange(0, 100);
  PB_Download->hide();
  M_News = new QPlainTextEdit(this);
  M_News->setReadOnly(true);
  auto* P_Exec = new QWidget(this);
  auto* buttons = new QHBoxLayout(P_Exec);
  B_Action1 = new QPushButton(P_Exec);
  B_Action2 = new QPushButton(P_Exec);
  buttons->addStretch();
  buttons->addWidget(B_Action1);
  buttons->addWidget(B_Action2);
  layout->addWidget(L_Status1);
  layout->addWidget(L_Status2);
  layout->addWidget(PB_Download);
  layout->addWidget(lVersHist);
  layout->addWidget(M_News, 1);
  layout->addWidget(P_Exec);
  connect(B_Action1, &QPushButton::clicked, this, &TF_Update::B_Action1Click);
  connect(B_Action2, &QPushButton::clicked, this, &TF_Update::B_Action2Click);
}

// The reply is disconnected first because abort emits finished at once, and the callbacks would
// then touch widgets of a window being destroyed.
TF_Update::~TF_Update() {
  if (!Reply_) return;
  Reply_->disconnect(this);  // nothing may reach a window being destroyed
  Reply_->abort();
}

// Closing the window ends manual mode and aborts any transfer with the abort flag set. Outside a
// download, it also runs the second button's work, which removes the update file and settles the
// state.
void TF_Update::reject() {
  Manual_ = false;
  if (Reply_) {
    UpdateAbort = true;
    Reply_->abort();
  }
  if (UpdateState != usDownloading) B_Action2Click();
  hide();
}

// Leading spaces are stripped from the title. A title of only spaces becomes empty, and
// CheckForUpdate then refuses to run, because both name and title must be non-empty.
void TF_Update::Init(const std::string& name, const std::string& title) {
  ProgramName = name;
  const std::size_t first = title.find_first_not_of(' ');
  ProgramTitle = first == std::string::npos ? std::string() : title.substr(first);
  Initialised = !ProgramName.empty() && !ProgramTitle.empty();
}

std::string TF_Update::StateFile() const {
  // Beside the settings file: the program's folder may not be writable.
  const std::string ini = PrgDir ? PrgDir->GetIniFile() : SettingsIniPath();
  // For example, the name "Tarvik" gives "Tarvik.lastUpdateCheck" in the settings folder.
  return FolderOf(ini) + ProgramName + ".lastUpdateCheck";
}

std::string TF_Update::ProgramPath() const {
  return QCoreApplication::applicationFilePath().toStdString();
}

std::string TF_Update::UpdateFile() const { return ProgramPath() + ".update"; }

bool TF_Update::IsUpdateDue() const {
  return ::IsUpdateDue(Settings.SUAutoUpdate, ReadFileText(StateFile()),
                       QDateTime::currentDateTime());
}

// QSaveFile replaces the file only on commit, so a failed write keeps the previous check time. If
// the file cannot be opened, the save is skipped without notice.
void TF_Update::SaveLastCheck() const {
  QSaveFile file(Q(StateFile()));
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QByteArray::fromStdString(LastCheckText(QDateTime::currentDateTime()) + "\r\n"));
  file.commit();
}

// Only a check the user did not start counts, and only when it ended in a failure or an invalid
// version string.
bool TF_Update::BackgroundCheckFailed() const {
  return BackgroundCheck && (UpdateState == usFailed || UpdateState == usInvalidVersion);
}

// The kind is stored as a property beside the caption. A kind with no case gets an empty caption.
void TF_Update::SetActionButton(QPushButton* button, int kind) {
  const char* caption = "";
  switch (kind) {
    case 26:
      caption = "Cancel";
      break;
    case 27:
      caption = "  OK  ";
      break;
    case 28:
      caption = " Update to latest release";
      break;
    case 29:
      caption = "   Install Tarvik";
      break;
    case 30:
      caption = " Revert to latest release";
      break;
    case 31:
      caption = " Abort";
      break;
    default:
      break;
  }
  button->setText(caption);
  button->setProperty("kind", kind);
}

// Returns the state when this call ends. A started check returns usChecking, and its real outcome
// arrives later through Finished.
int TF_Update::CheckForUpdate(QPoint position, bool manual) {
  if (!Initialised) {
    QMessageBox::critical(parentWidget(), "Update error", "Update not initialized!");
    return usNotInitialised;
  }
  if (Reply_) {
    // A check or download runs already; a manual request shows it.
    if (manual && !Manual_ && UpdateState == usChecking) {
      Manual_ = true;
      BackgroundCheck = false;
      move(position);
      show();
    }
    return UpdateState;
  }
  // Reset first, so a missing location or a check that is not due returns usUpToDate.
  UpdateState = usUpToDate;
  if (!UpdateLocationConfigured()) {
    // Nothing to ask: no automatic check, and a manual one says why.
    if (manual) NoUpdateLocation(position);
    return UpdateState;
  }
  if (!manual && !IsUpdateDue()) return UpdateState;
  BetaNewer = false;
  Update_ = false;
  M_News->clear();
  UpdateState = usChecking;
  setWindowTitle(Q(" Update " + ProgramTitle));
  // For example, ProgramName "Tarvik" gives the page "download-tarvik.php", since the whole name
  // is lowercased.
  ExeName = QFileInfo(Q(ProgramPath())).fileName().toStdString();
  DownloadPage = QString::fromStdString("download-" + ProgramName + ".php").toLower().toStdString();
  B_Action1->hide();
  B_Action2->hide();
  // An earlier failed download may have left this button disabled.
  B_Action1->setEnabled(true);
  SetActionButton(B_Action1, 28);
  SetActionButton(B_Action2, 26);
  PB_Download->hide();
  L_Status1->setText("Checking versions ...");
  L_Status2->clear();
  UpdateAbort = false;
  Manual_ = manual;
  BackgroundCheck = !manual;
  if (manual) {
    move(position);
    show();
  }
  // On failure, DownloadFailed has already set the status text and state, so only the close button
  // is shown before the check ends.
  Download(true, "version-check.php", [this](bool ok, const QByteArray& body) {
    if (!ok) {
      B_Action2->show();
      EndCheck();
      return;
    }
    OnReleaseVersion(body);
  });
  return UpdateState;
}

// EndCheck shows the dialog because Manual_ is set. The state is usFailed, but BackgroundCheck is
// cleared, so this is not reported as a background failure.
void TF_Update::NoUpdateLocation(QPoint position) {
  setWindowTitle(Q(" Update " + ProgramTitle));
  M_News->clear();
  B_Action1->hide();
  SetActionButton(B_Action2, 27);
  B_Action2->show();
  PB_Download->hide();
  L_Status1->setText("No update location is configured.");
  L_Status2->setText("Set TARVIK_UPDATE_URL to the address of the update files.");
  UpdateState = usFailed;
  Manual_ = true;
  BackgroundCheck = false;
  move(position);
  EndCheck();
}

// Caching is off in both directions, so a stored copy of an older version file is never used. Each
// call makes the new reply the tracked one.
void TF_Update::Download(bool showErrors, const std::string& remote, TDone done) {
  QNetworkRequest request(QUrl(Q(UpdateFileUrl(ProgramName, remote))));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setTransferTimeout(kTransferTimeoutMs);
  QNetworkReply* reply = Net_->get(request);
  Reply_ = reply;
  // Reply_ is cleared only if it still holds this reply. DownloadFailed runs before done, so the
  // status text and state are set before the callback decides what follows, and the body is read
  // only on success.
  connect(reply, &QNetworkReply::finished, this, [this, reply, showErrors, done] {
    reply->deleteLater();
    if (Reply_ == reply) Reply_ = nullptr;
    const bool ok = reply->error() == QNetworkReply::NoError && !UpdateAbort;
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    if (!ok) DownloadFailed(showErrors);
    done(ok, body);
  });
}

// An abort always gives usAborted. Other failures change state and text only when showErrors is
// set, so the silent beta probes leave usChecking for Conclude.
void TF_Update::DownloadFailed(bool showErrors) {
  if (UpdateAbort) {
    L_Status1->setText("Download aborted!");
    UpdateState = usAborted;
  } else if (showErrors) {
    L_Status1->setText("Download failed - Please try again!");
    UpdateState = usFailed;
  }
}

// Only the first line of the body is taken as the version. An invalid version string ends the
// check with usInvalidVersion.
void TF_Update::OnReleaseVersion(const QByteArray& body) {
  ReleaseVersion = FirstLine(body.toStdString());
  OwnVersion = GetFileVersionString();
  bool valid = true;
  Update_ = CompareVersions(OwnVersion, ReleaseVersion, valid);
  if (!valid) {
    L_Status1->setText("Error: Invalid version string!");
    UpdateState = usInvalidVersion;
    B_Action2->show();
    EndCheck();
    return;
  }
  // In a release build the history is always fetched. A failed history fetch still continues
  // through AfterHistory, leaving the memo empty.
  if (!IsBetaBuild || Update_) {
    Download(true, ProgramName + "History.txt", [this](bool ok, const QByteArray& body) {
      if (ok) M_News->setPlainText(QString::fromUtf8(body));
      AfterHistory();
    });
    return;
  }
  AfterHistory();
}

void TF_Update::AfterHistory() {
  // The beta probe runs only when no release update was found and either this is a beta build or
  // beta checks are enabled.
  if ((IsBetaBuild || Settings.SUBetaVers) && !Update_) {
    CheckBeta();
    return;
  }
  Conclude();
}

void TF_Update::CheckBeta() {
  // Beta downloads report no errors, so a missing beta falls back to the release result. A newer
  // beta is offered only when its version is valid and newer and its history could be fetched.
  Download(false, "beta/" + ProgramName + ".ver", [this](bool ok, const QByteArray& body) {
    if (!ok) {
      Conclude();
      return;
    }
    BetaVersion = FirstLine(body.toStdString());
    bool valid = true;
    BetaNewer = CompareVersions(OwnVersion, BetaVersion, valid) && valid;
    Download(false, "beta/" + ProgramName + "History.txt",
             [this](bool historyOk, const QByteArray& history) {
               if (historyOk)
                 M_News->setPlainText(QString::fromUtf8(history));
               else
                 BetaNewer = false;
               Conclude();
             });
  });
}

// The check time is saved only when a check completes, not after failures or aborts.
void TF_Update::Conclude() {
  if (Update_ || BetaNewer) {
    SaveLastCheck();
    UpdateState = usAvailable;
    if (BetaNewer && !Update_) {
      L_Status1->setText(Q("There is a new beta version of " + ProgramTitle + "available!"));
      L_Status2->setText(Q((IsBetaBuild ? "Your beta version: " : "Your release version: ") +
                           OwnVersion + "  -  Available beta version: " + BetaVersion));
      B_Action1->setText(" Update to latest beta");
    } else {
      BetaNewer = false;
      L_Status1->setText(Q("There is an updated version of " + ProgramTitle + "available!"));
      L_Status2->setText(
          Q("Your version: " + OwnVersion + "  -  Available update version: " + ReleaseVersion));
    }
    B_Action1->show();
    B_Action2->show();
    ShowDialog();  // an update is shown even after a background check
    emit Finished(UpdateState);
    return;
  }
  // Any state other than usChecking (failed, invalid or aborted) keeps its own text and state
  // here.
  if (UpdateState == usChecking) {
    SaveLastCheck();
    if (IsBetaBuild) {
      L_Status1->setText(
          Q("Your are running the latest beta version (" + OwnVersion + ") of " + ProgramTitle));
      L_Status2->setText(
          Q("Do you want to revert to the latest release version: " + ReleaseVersion + "?"));
      SetActionButton(B_Action1, 30);
      B_Action1->show();
      UpdateState = usRevert;
    } else {
      SetActionButton(B_Action2, 27);
      L_Status1->setText(
          Q("Your version (" + OwnVersion + ") of " + ProgramTitle + "is up-to-date!"));
      if (!Settings.SUBetaVers)
        L_Status2->setText(
            "The check for beta versions is currently disabled, you can enable it under:\n"
            "Settings->Startup->Check for beta versions");
      UpdateState = usUpToDate;
    }
  }
  // The close button is shown for every outcome without an update.
  B_Action2->show();
  EndCheck();
}

// The dialog appears only for manual checks, but Finished is emitted every time.
void TF_Update::EndCheck() {
  if (Manual_) ShowDialog();
  emit Finished(UpdateState);
}

// Clearing the flag means a failure the user has seen is no longer reported as a background
// failure.
void TF_Update::ShowDialog() {
  BackgroundCheck = false;
  // Modal for the application, without a nested event loop.
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
}

// Depending on the state, the first button downloads (for an update or revert) or installs (once
// downloaded).
void TF_Update::B_Action1Click() {
  if (UpdateState == usAvailable || UpdateState == usRevert) {
    DownloadProgram();
    return;
  }
  if (UpdateState == usDownloaded) Install();
}

void TF_Update::DownloadProgram() {
  UpdateState = usDownloading;
  UpdateAbort = false;
  SetActionButton(B_Action2, 31);
  B_Action1->setEnabled(false);
  PB_Download->setValue(0);
  PB_Download->show();
  // Written beside the program (the rename must stay on its file system),
  // through a temporary file that only a complete download replaces.
  Target_ = std::make_unique<QSaveFile>(Q(UpdateFile()));
  if (!Target_->open(QIODevice::WriteOnly)) {
    Target_.reset();
    OnProgramDownloaded(false);
    return;
  }
  const std::string remote = BetaNewer ? "beta/" + DownloadPage : DownloadPage;
  // Chunks are written as they arrive (see readyRead below), and the callback writes whatever is
  // left before checking the file.
  Download(true, remote, [this](bool ok, const QByteArray& rest) {
    if (ok && Target_) Target_->write(rest);
    OnProgramDownloaded(ok);
  });
  // This is the reply Download has just started.
  QNetworkReply* reply = Reply_;
  if (!reply) return;
  L_Status1->setText("Connecting ...");
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (Target_ && !UpdateAbort) Target_->write(reply->readAll());
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
    if (UpdateState != usDownloading) return;
    // Expected_ stays -1 until the first progress signal, so "started" is shown once. A known
    // total then gives a rounded percentage: 1 of 3 bytes gives (100 + 1) / 3 = 33.
    if (Expected_ < 0) L_Status1->setText("Download started ...");
    Expected_ = total;
    if (total <= 0) return;
    const int percent = static_cast<int>((got * 100 + total / 2) / total);
    PB_Download->setValue(percent);
    L_Status1->setText(QString("Downloading ... %1%").arg(percent));
  });
}

void TF_Update::OnProgramDownloaded(bool ok) {
  if (ok && Target_) {
    // Only a whole download counts: a short one would install a broken program.
    const bool whole = Expected_ <= 0 || Target_->size() == Expected_;
    ok = whole && Target_->size() > 0 && Target_->commit();
  }
  Target_.reset();  // an uncommitted file is discarded, the old update file stays
  Expected_ = -1;
  // On failure the state goes back to usAvailable, so the first button offers the download again
  // and the second reads Cancel.
  if (!ok) {
    if (UpdateState == usDownloading) {
      L_Status1->setText(UpdateAbort ? "Download aborted!" : "Download failed - Please try again!");
    }
    B_Action1->setEnabled(true);
    UpdateAbort = false;
    UpdateState = usAvailable;
    SetActionButton(B_Action2, 26);
    emit Finished(UpdateState);
    return;
  }
  PB_Download->setValue(100);
  L_Status1->setText(Q(ProgramTitle + " " + (BetaNewer ? BetaVersion + " Beta" : ReleaseVersion) +
                       " successfully downloaded!"));
  SetActionButton(B_Action1, 29);
  B_Action1->setEnabled(true);
  SetActionButton(B_Action2, 26);
  UpdateState = usDownloaded;
  emit Finished(UpdateState);
  // Installing starts straight away. If the user declines, the Install button stays available for
  // another try.
  Install();
}

void TF_Update::Install() {
  // The backup name depends on the build kind. AskInstall is used when set; otherwise a message
  // box asks, with carriage returns turned into newlines.
  const std::string backup = ProgramPath() + (IsBetaBuild ? ".beta" : ".outdated");
  const std::string caption = BetaNewer ? " Installing beta application version " + BetaVersion
                                        : " Installing application version " + ReleaseVersion;
  const std::string text =
      ProgramTitle +
      "will now be closed in order to allow the new version to be installed. After "
      "installation, the new version will be started automatically.\r\rHint:\rFor any roll-back "
      "purposes, the installation process renames your current application version to \"" +
      ExtractFileNameA(backup) + "\".\r\rDo you want to continue?";
  const bool yes = AskInstall
                       ? AskInstall(caption, text)
                       : QMessageBox::question(this, Q(caption), Q(text).replace('\r', '\n')) ==
                             QMessageBox::Yes;
  if (!yes) return;
  // On failure the installer's text is shown and the program keeps running.
  const TInstallResult r = InstallUpdate(ProgramPath(), UpdateFile(), backup);
  if (!r.Ok) {
    QString message = Q(r.Text);
    QMessageBox::warning(this, " Update ", message.replace('\r', '\n'));
    return;
  }
  // The restart path is recorded before the main window is asked to close.
  PendingRestart = ProgramPath();
  hide();
  if (CloseMainWindow) CloseMainWindow();
}

// Cancelling a check aborts it without showing the dialog later. Aborting a download keeps the
// dialog open, and its finished callback restores the buttons. Otherwise the update file is
// removed and any unsettled state becomes usAborted.
void TF_Update::B_Action2Click() {
  if (UpdateState == usChecking && Reply_) {
    Manual_ = false;  // the user is done with this check
    UpdateAbort = true;
    Reply_->abort();
  }
  if (UpdateState == usDownloading) {
    UpdateAbort = true;
    SetActionButton(B_Action2, 26);
    if (Reply_) Reply_->abort();
    return;
  }
  QFile::remove(Q(UpdateFile()));
  if (UpdateState != usUpToDate && UpdateState != usFailed && UpdateState != usInvalidVersion)
    UpdateState = usAborted;
  hide();
}

// The owner is used only when the dialog is first created.
TF_Update* UpdateWindow(QWidget* owner) {
  if (!Window) Window = new TF_Update(owner);
  return Window;
}

bool UpdateBackgroundCheckFailed() { return Window && Window->BackgroundCheckFailed(); }

// The swap empties the stored path, so a second call returns an empty string.
std::string TakePendingRestart() {
  std::string path;
  path.swap(PendingRestart);
  return path;
}
