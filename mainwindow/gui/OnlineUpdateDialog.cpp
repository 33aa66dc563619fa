/*
 * Runs the program's online update: it asks the update site for the release version and history,
 * optionally a beta version, then downloads the program and its window module beside the running
 * program and hands both to InstallUpdate. Every network step goes through Download, which keeps
 * one request in Reply_ and continues the flow from its finished handler, so the check is a chain
 * of callbacks rather than a blocking sequence. UpdateState records where that chain is, and the
 * two action buttons and their kind property decide what a click does in each state. A single
 * dialog is shared through Window, and a successful install leaves the program path in
 * PendingRestart for TakePendingRestart.
 */
#include "mainwindow/gui/OnlineUpdateDialog.h"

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

#include "foundation/desktop/ProgramDir.h"
#include "foundation/desktop/VersionInfo.h"
#include "foundation/desktop/WindowModuleFile.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/UpdateCheck.h"
#include "mainwindow/UpdateDownload.h"

namespace {

// A beta build of the program; this build is a release.
constexpr bool IsBetaBuild = false;
constexpr int kTransferTimeoutMs = 30000;

// The one shared dialog; QPointer turns null if the dialog is destroyed, so UpdateWindow then
// builds a new one.
QPointer<OnlineUpdateDialog> Window;
// Set by a successful Install and emptied by TakePendingRestart, so the path is handed out at most
// once.
std::string PendingRestart;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// An unreadable or missing file gives an empty string rather than an error, so the caller sees no
// text at all.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An empty folder becomes "./", so a bare file name is resolved against the current directory.
std::string FolderOf(const std::string& path) {
  const std::string folder = ExtractFilePathA(path);
  return folder.empty() ? "./" : folder;
}

// An HTTP answer that carries the file (2xx): an error page is neither
// written nor counted as progress.
bool CarriesFile(QNetworkReply* reply) {
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A reply without an HTTP status (a non-HTTP scheme) counts as carrying the file; otherwise only
  // 200 to 299 do.
  return !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
}

}  // namespace

OnlineUpdateDialog::OnlineUpdateDialog(QWidget* parent)
    : QDialog(parent), Net_(new QNetworkAccessManager) {
  setWindowTitle(" Update ");
  resize(599, 400);
  auto* layout = new QVBoxLayout(this);
  StatusLabel = new QLabel(this);
  QFont f = StatusLabel->font();
  f.setPixelSize(12);
  f.setBold(true);
  StatusLabel->setFont(f);
  StatusLabel->setWordWrap(true);
  DetailLabel = new QLabel(this);
  DetailLabel->setWordWrap(true);
  VersionHistoryLabel = new QLabel("Version history:", this);
  DownloadProgress = new QProgressBar(this);
  DownloadProgress->setRange(0, 100);
  DownloadProgress->hide();
  NewsText = new QPlainTextEdit(this);
  NewsText->setReadOnly(true);
  auto* ActionPanel = new QWidget(this);
  auto* buttons = new QHBoxLayout(ActionPanel);
  FirstActionButton = new QPushButton(ActionPanel);
  SecondActionButton = new QPushButton(ActionPanel);
  buttons->addStretch();
  buttons->addWidget(FirstActionButton);
  buttons->addWidget(SecondActionButton);
  layout->addWidget(StatusLabel);
  layout->addWidget(DetailLabel);
  layout->addWidget(DownloadProgress);
  layout->addWidget(VersionHistoryLabel);
  layout->addWidget(NewsText, 1);
  layout->addWidget(ActionPanel);
  connect(FirstActionButton, &QPushButton::clicked, this, &OnlineUpdateDialog::FirstActionClicked);
  connect(SecondActionButton, &QPushButton::clicked, this,
          &OnlineUpdateDialog::SecondActionClicked);
}

// Runs only when a request is still in flight.
OnlineUpdateDialog::~OnlineUpdateDialog() {
  if (!Reply_) return;
  Reply_->disconnect(this);  // nothing may reach a window being destroyed
  Reply_->abort();
}

// Escape and the close box end up here. A running download is aborted but its own finish path
// cleans up; in every other state SecondActionClicked removes partial files and sets the final
// state before the window hides.
void OnlineUpdateDialog::reject() {
  Manual_ = false;
  if (Reply_) {
    UpdateAbort = true;
    Reply_->abort();
  }
  if (UpdateState != usDownloading) SecondActionClicked();
  hide();
}

// Leading spaces are stripped from the title, so "  App" becomes "App" and an all-space title
// becomes empty. A check is allowed only when both name and title are non-empty.
void OnlineUpdateDialog::Init(const std::string& name, const std::string& title) {
  ProgramName = name;
  const std::size_t first = title.find_first_not_of(' ');
  ProgramTitle = first == std::string::npos ? std::string() : title.substr(first);
  Initialised = !ProgramName.empty() && !ProgramTitle.empty();
}

// The state file is named after ProgramName, so each program keeps its own last-check record.
std::string OnlineUpdateDialog::StateFile() const {
  // Beside the settings file: the program's folder may not be writable.
  const std::string ini = ProgramDirectory ? ProgramDirectory->GetIniFile() : SettingsIniPath();
  return FolderOf(ini) + ProgramName + ".lastUpdateCheck";
}

std::string OnlineUpdateDialog::ProgramPath() const {
  // ProgramFile, when set, overrides the running executable's path; every update and backup file
  // name is derived from this.
  return ProgramFile.empty() ? QCoreApplication::applicationFilePath().toStdString() : ProgramFile;
}

std::string OnlineUpdateDialog::ModulePath() const {
  return FolderOf(ProgramPath()) + kWindowModuleName;
}

std::string OnlineUpdateDialog::UpdateFile() const { return ProgramPath() + ".update"; }

std::string OnlineUpdateDialog::ModuleUpdateFile() const { return ModulePath() + ".update"; }

// The version the downloaded module is checked against follows whichever offer is current, beta or
// release.
std::string OnlineUpdateDialog::UpdateVersion() const {
  return BetaNewer ? BetaVersion : ReleaseVersion;
}

// The interval setting, the saved last-check text and the current time decide it; a missing state
// file passes empty text.
bool OnlineUpdateDialog::IsUpdateDue() const {
  return ::IsUpdateDue(Settings.UpdateCheckInterval, ReadFileText(StateFile()),
                       QDateTime::currentDateTime());
}

// QSaveFile writes to a temporary file and replaces the old one only on commit; a file that cannot
// be opened is silently skipped.
void OnlineUpdateDialog::SaveLastCheck() const {
  QSaveFile file(Q(StateFile()));
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QByteArray::fromStdString(LastCheckText(QDateTime::currentDateTime()) + "\r\n"));
  file.commit();
}

// Only a check that ran unseen reports failure; ShowDialog clears BackgroundCheck, so a failure
// the user has seen is not reported again.
bool OnlineUpdateDialog::BackgroundCheckFailed() const {
  return BackgroundCheck && (UpdateState == usFailed || UpdateState == usInvalidVersion);
}

// The kind stored as a property is the button's role, and every unknown kind leaves the caption
// empty. For example, kind 28 shows " Update to latest release" and kind 26 shows "Cancel".
void OnlineUpdateDialog::SetActionButton(QPushButton* button, int kind) {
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

// Returns the state reached synchronously; the outcome of a network check arrives later through
// Finished.
int OnlineUpdateDialog::CheckForUpdate(QPoint position, bool manual) {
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
  UpdateState = usUpToDate;
  if (!UpdateLocationConfigured()) {
    // Nothing to ask: no automatic check, and a manual one says why.
    if (manual) NoUpdateLocation(position);
    return UpdateState;
  }
  // Only automatic checks honour the interval; a manual one always asks.
  if (!manual && !IsUpdateDue()) return UpdateState;
  if (const std::string why = UpdateAddressProblem(UpdateBaseUrl()); !why.empty()) {
    LocationRefused(position, manual, why);
    return UpdateState;
  }
  // Results of an earlier check are reset here, before the first request, so that no later step
  // can read them.
  BetaNewer = false;
  Update_ = false;
  NewsText->clear();
  UpdateState = usChecking;
  setWindowTitle(Q(" Update " + ProgramTitle));
  ExeName = QFileInfo(Q(ProgramPath())).fileName().toStdString();
  // The page name is lowercased as a whole, so the name "Foo" gives "download-foo.php".
  DownloadPage = QString::fromStdString("download-" + ProgramName + ".php").toLower().toStdString();
  FirstActionButton->hide();
  SecondActionButton->hide();
  // Re-enabled because an earlier download disables this button.
  FirstActionButton->setEnabled(true);
  SetActionButton(FirstActionButton, 28);
  SetActionButton(SecondActionButton, 26);
  DownloadProgress->hide();
  StatusLabel->setText("Checking versions ...");
  DetailLabel->clear();
  UpdateAbort = false;
  Manual_ = manual;
  BackgroundCheck = !manual;
  if (manual) {
    move(position);
    show();
  }
  // The first request shows its errors. On failure the chain ends here; on success it continues
  // with the release version and history.
  Download(true, "version-check.php", [this](bool ok, const QByteArray& body) {
    if (!ok) {
      SecondActionButton->show();
      EndCheck();
      return;
    }
    OnReleaseVersion(body);
  });
  return UpdateState;
}

void OnlineUpdateDialog::NoUpdateLocation(QPoint position) {
  EndWithoutRequest(position, true, "No update location is configured.",
                    "Set TARVIK_UPDATE_URL to the address of the update files.");
}

void OnlineUpdateDialog::LocationRefused(QPoint position, bool manual, const std::string& why) {
  EndWithoutRequest(
      position, manual, "The update location is not used: it is not safe.",
      why +
          "\nSet TARVIK_UPDATE_URL to an https:// address (plain http:// only to this computer).");
}

// Ends a check without any request: the state is usFailed and only OK is offered. EndCheck shows
// the window only for a manual check, so a refused background check is reported through
// BackgroundCheckFailed instead.
void OnlineUpdateDialog::EndWithoutRequest(QPoint position, bool manual, const char* status,
                                           const std::string& detail) {
  setWindowTitle(Q(" Update " + ProgramTitle));
  NewsText->clear();
  FirstActionButton->hide();
  SetActionButton(SecondActionButton, 27);
  SecondActionButton->show();
  DownloadProgress->hide();
  StatusLabel->setText(status);
  DetailLabel->setText(Q(detail));
  UpdateState = usFailed;
  Manual_ = manual;
  BackgroundCheck = !manual;
  move(position);
  EndCheck();
}

// Starts one GET and makes it Reply_. Caching is off so every check sees the site as it is now.
// done is always called once from the finished handler, with ok false on any network error or
// abort.
void OnlineUpdateDialog::Download(bool showErrors, const std::string& remote, DoneHandler done) {
  QNetworkRequest request(QUrl(Q(UpdateFileUrl(ProgramName, remote))));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // A redirect is followed only to an address the update may ask.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(kTransferTimeoutMs);
  // Cleared per request, so a refusal is blamed only on the request that met it.
  RefusedRedirect_.clear();
  QNetworkReply* reply = Net_->get(request);
  Reply_ = reply;
  connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& to) {
    const std::string why =
        RedirectProblem(reply->url().toString().toStdString(), to.toString().toStdString());
    if (why.empty()) {
      // The redirect is allowed only when RedirectProblem finds nothing. Otherwise the reason is
      // kept and the reply is aborted, so the failure text names the refused redirect instead of a
      // plain abort.
      emit reply->redirectAllowed();
      return;
    }
    RefusedRedirect_ = why;
    reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, showErrors, done] {
    reply->deleteLater();
    // Only clears Reply_ if no newer request has replaced it.
    if (Reply_ == reply) Reply_ = nullptr;
    // A user abort counts as failure even when the transfer completed.
    const bool ok = reply->error() == QNetworkReply::NoError && !UpdateAbort;
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    // Set on every finish, so it always describes the most recent request.
    LastFailure_ = RefusedRedirect_.empty() ? reply->errorString() : Q(RefusedRedirect_);
    if (!ok) DownloadFailed(showErrors, LastFailure_);
    done(ok, body);
  });
}

// A silent failure (showErrors false, no abort) changes neither the labels nor the state, and the
// caller decides what follows.
void OnlineUpdateDialog::DownloadFailed(bool showErrors, const QString& reason) {
  if (UpdateAbort) {
    StatusLabel->setText("Download aborted!");
    UpdateState = usAborted;
  } else if (showErrors) {
    StatusLabel->setText("Download failed - Please try again!");
    DetailLabel->setText(reason);  // a refused certificate, a missing file ...
    UpdateState = usFailed;
  }
}

// Only the first line of the answer is used as the version. CompareVersions tells whether the
// site's version is newer and clears valid when either string cannot be compared.
void OnlineUpdateDialog::OnReleaseVersion(const QByteArray& body) {
  ReleaseVersion = FirstLine(body.toStdString());
  OwnVersion = GetFileVersionString();
  bool valid = true;
  Update_ = CompareVersions(OwnVersion, ReleaseVersion, valid);
  if (!valid) {
    StatusLabel->setText("Error: Invalid version string!");
    UpdateState = usInvalidVersion;
    SecondActionButton->show();
    EndCheck();
    return;
  }
  // In this release build the condition always holds, so the release history is always fetched;
  // its failure still continues through AfterHistory.
  if (!IsBetaBuild || Update_) {
    Download(true, ProgramName + "History.txt", [this](bool ok, const QByteArray& body) {
      if (ok) NewsText->setPlainText(QString::fromUtf8(body));
      AfterHistory();
    });
    return;
  }
  AfterHistory();
}

void OnlineUpdateDialog::AfterHistory() {
  // Betas are looked for only when the release offers nothing newer and the settings include
  // betas.
  if ((IsBetaBuild || Settings.UpdateIncludesBeta) && !Update_) {
    CheckBeta();
    return;
  }
  Conclude();
}

// Both beta requests run silently. A missing beta version just concludes; a missing beta history
// withdraws the beta offer, because there would be no news to show for it.
void OnlineUpdateDialog::CheckBeta() {
  Download(false, "beta/" + ProgramName + ".ver", [this](bool ok, const QByteArray& body) {
    if (!ok) {
      Conclude();
      return;
    }
    BetaVersion = FirstLine(body.toStdString());
    bool valid = true;
    // An invalid beta version string is treated as not newer rather than as an error.
    BetaNewer = CompareVersions(OwnVersion, BetaVersion, valid) && valid;
    Download(false, "beta/" + ProgramName + "History.txt",
             [this](bool historyOk, const QByteArray& history) {
               if (historyOk)
                 NewsText->setPlainText(QString::fromUtf8(history));
               else
                 BetaNewer = false;
               Conclude();
             });
  });
}

// A newer release wins over a beta: the else branch clears BetaNewer, so download and install use
// the release. The last check is saved only when the check reached an answer, not after a failure
// or abort.
void OnlineUpdateDialog::Conclude() {
  if (Update_ || BetaNewer) {
    SaveLastCheck();
    UpdateState = usAvailable;
    if (BetaNewer && !Update_) {
      StatusLabel->setText(Q("There is a new beta version of " + ProgramTitle + "available!"));
      DetailLabel->setText(Q((IsBetaBuild ? "Your beta version: " : "Your release version: ") +
                             OwnVersion + "  -  Available beta version: " + BetaVersion));
      FirstActionButton->setText(" Update to latest beta");
    } else {
      BetaNewer = false;
      StatusLabel->setText(Q("There is an updated version of " + ProgramTitle + "available!"));
      DetailLabel->setText(
          Q("Your version: " + OwnVersion + "  -  Available update version: " + ReleaseVersion));
    }
    FirstActionButton->show();
    SecondActionButton->show();
    // Unlike EndCheck, an offered update is shown even when the check ran in the background.
    ShowDialog();  // an update is shown even after a background check
    emit Finished(UpdateState);
    return;
  }
  // A state other than usChecking here means a failure or abort already set its own message, which
  // is left as it is.
  if (UpdateState == usChecking) {
    SaveLastCheck();
    if (IsBetaBuild) {
      StatusLabel->setText(
          Q("Your are running the latest beta version (" + OwnVersion + ") of " + ProgramTitle));
      DetailLabel->setText(
          Q("Do you want to revert to the latest release version: " + ReleaseVersion + "?"));
      SetActionButton(FirstActionButton, 30);
      FirstActionButton->show();
      UpdateState = usRevert;
    } else {
      SetActionButton(SecondActionButton, 27);
      StatusLabel->setText(
          Q("Your version (" + OwnVersion + ") of " + ProgramTitle + "is up-to-date!"));
      if (!Settings.UpdateIncludesBeta)
        DetailLabel->setText(
            "The check for beta versions is currently disabled, you can enable it under:\n"
            "Settings->Startup->Check for beta versions");
      UpdateState = usUpToDate;
    }
  }
  SecondActionButton->show();
  EndCheck();
}

// The window appears only for a manual check, but Finished is emitted in every case.
void OnlineUpdateDialog::EndCheck() {
  if (Manual_) ShowDialog();
  emit Finished(UpdateState);
}

// Clearing BackgroundCheck means a shown result is no longer a background failure.
void OnlineUpdateDialog::ShowDialog() {
  BackgroundCheck = false;
  // Return takes the action offered, or closes a dialog that offers none; a
  // hidden button must never be the default, or Return does nothing.
  (FirstActionButton->isHidden() ? SecondActionButton : FirstActionButton)->setDefault(true);
  // Modal for the application, without a nested event loop.
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
}

void OnlineUpdateDialog::FirstActionClicked() {
  if (UpdateState == usAvailable || UpdateState == usRevert) {
    DownloadProgram();
    return;
  }
  // Reached after the user declined the install question, so the downloaded pair can still be
  // installed later.
  if (UpdateState == usDownloaded) Install();
}

// Starts the download of the program, then its module, into their ".update" files; a beta offer
// takes both from the "beta/" folder. The second button becomes Abort and the first is disabled
// until the download ends.
void OnlineUpdateDialog::DownloadProgram() {
  UpdateState = usDownloading;
  UpdateAbort = false;
  SetActionButton(SecondActionButton, 31);
  FirstActionButton->setEnabled(false);
  DetailLabel->clear();  // an earlier try's failure is not this one's
  RemoveDownloads();     // a pair from an earlier try is not mixed with this one
  const std::string folder = BetaNewer ? "beta/" : "";
  // The program first: when it is not one, the module is not fetched at all.
  DownloadInto(folder + DownloadPage, UpdateFile(), [this, folder] {
    if (const std::string why = ElfFileProblem(UpdateFile(), false); !why.empty()) {
      DownloadEnded("The downloaded file is not a program for this computer!",
                    Q(ExtractFileNameA(UpdateFile()) + ": " + why));
      return;
    }
    DownloadInto(folder + kWindowModuleName, ModuleUpdateFile(), [this] { OnModuleDownloaded(); });
  });
}

// Streams one remote file into a new UpdateDownloadFile at local. Bytes are written as they arrive
// through readyRead, and anything still unread at the end is written by the finished handler. then
// runs only after a whole, committed file.
void OnlineUpdateDialog::DownloadInto(const std::string& remote, const std::string& local,
                                      std::function<void()> then) {
  DownloadProgress->setValue(0);
  DownloadProgress->show();
  Expected_ = -1;
  Target_ = std::make_unique<UpdateDownloadFile>();
  if (!Target_->Open(local)) {
    OnFileDownloaded(false, then);  // nothing is asked for what cannot be kept
    return;
  }
  // Its failures are said once the file is given up (DownloadEnded).
  Download(false, remote, [this, then](bool ok, const QByteArray& rest) {
    if (ok && Target_ && !rest.isEmpty()) Target_->Write(rest.constData(), rest.size());
    OnFileDownloaded(ok, then);
  });
  // Reply_ is the request Download just started; if it is already gone, its finished handler has
  // run and nothing more is connected.
  QNetworkReply* reply = Reply_;
  if (!reply) return;
  StatusLabel->setText("Connecting ...");
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (!Target_ || UpdateAbort || !CarriesFile(reply)) return;
    const QByteArray bytes = reply->readAll();
    // A failed write stops the transfer; OnFileDownloaded then reports the write error instead of
    // a network error.
    if (!Target_->Write(bytes.constData(), bytes.size())) reply->abort();
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 got, qint64 total) {
    if (UpdateState != usDownloading || !CarriesFile(reply)) return;
    if (Expected_ < 0) StatusLabel->setText("Download started ...");
    // Expected_ stays -1 until the first progress report, which is how the first report is
    // recognised; a non-positive total means the size is unknown.
    Expected_ = total;
    if (total <= 0) return;
    // Rounded to the nearest percent: 2 of 3 bytes gives (200 + 1) / 3 = 67.
    const int percent = static_cast<int>((got * 100 + total / 2) / total);
    DownloadProgress->setValue(percent);
    StatusLabel->setText(QString("Downloading ... %1%").arg(percent));
  });
}

// The file's write error is checked before the network result, because a file that cannot be saved
// fails again on any retry. Every failure goes through DownloadEnded, which also deletes the
// partial files.
void OnlineUpdateDialog::OnFileDownloaded(bool ok, const std::function<void()>& then) {
  const bool written = Target_ && Target_->Error() == 0;
  if (ok && written) {
    // Only a whole download counts: a short one would install a broken program.
    const bool whole = Expected_ <= 0 || Target_->Size() == Expected_;
    ok = whole && Target_->Size() > 0 && Target_->Commit();
  }
  if (Target_ && Target_->Error() != 0) {
    // Trying again cannot help until the folder or the disk allows it.
    DownloadEnded("The download cannot be saved beside the program!",
                  Q(Target_->ErrorText()).replace('\r', '\n'));
    return;
  }
  if (!ok) {
    if (UpdateAbort)
      DownloadEnded("Download aborted!", {});
    else
      DownloadEnded("Download failed - Please try again!", LastFailure_);
    return;
  }
  // The target is released before then runs, because then may start the next file into a new
  // Target_.
  Target_.reset();
  Expected_ = -1;
  then();
}

// The module has to match the version being installed, UpdateVersion, not just be a readable file.
void OnlineUpdateDialog::OnModuleDownloaded() {
  if (const std::string why = ModuleFileProblem(ModuleUpdateFile(), UpdateVersion());
      !why.empty()) {
    DownloadEnded("The downloaded window module cannot be used!",
                  Q(ExtractFileNameA(ModuleUpdateFile()) + ": " + why));
    return;
  }
  OnBothDownloaded();
}

// Any download failure returns to the offer: the state is usAvailable again, the first button
// retries, and both partial files are removed so a retry starts clean.
void OnlineUpdateDialog::DownloadEnded(const QString& status, const QString& detail) {
  Target_.reset();
  Expected_ = -1;
  RemoveDownloads();
  StatusLabel->setText(status);
  DetailLabel->setText(detail);
  DownloadProgress->setValue(0);
  DownloadProgress->hide();
  FirstActionButton->setEnabled(true);
  UpdateAbort = false;
  UpdateState = usAvailable;
  SetActionButton(SecondActionButton, 26);
  emit Finished(UpdateState);
}

// Installation is offered at once; if the user declines, the first button stays as the install
// action in state usDownloaded.
void OnlineUpdateDialog::OnBothDownloaded() {
  DownloadProgress->setValue(100);
  StatusLabel->setText(Q(ProgramTitle + " " + (BetaNewer ? BetaVersion + " Beta" : ReleaseVersion) +
                         " successfully downloaded!"));
  SetActionButton(FirstActionButton, 29);
  FirstActionButton->setEnabled(true);
  SetActionButton(SecondActionButton, 26);
  UpdateState = usDownloaded;
  emit Finished(UpdateState);
  Install();
}

void OnlineUpdateDialog::RemoveDownloads() {
  QFile::remove(Q(UpdateFile()));
  QFile::remove(Q(ModuleUpdateFile()));
}

// The current files are renamed with the suffix as backups while the downloaded pair takes their
// place. AskInstall, when set, replaces the message box; otherwise the '\r' line breaks are turned
// into '\n' for display.
void OnlineUpdateDialog::Install() {
  const std::string suffix = IsBetaBuild ? ".beta" : ".outdated";
  const std::string backup = ProgramPath() + suffix;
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
  // Checked once more: the files may have changed while the question was open.
  std::string why = ElfFileProblem(UpdateFile(), false);
  if (why.empty()) why = ModuleFileProblem(ModuleUpdateFile(), UpdateVersion());
  InstallResult r;
  if (!why.empty())
    r.Text = "The downloaded files cannot be installed: " + why;
  else
    r = InstallUpdate({{ProgramPath(), UpdateFile(), backup},
                       {ModulePath(), ModuleUpdateFile(), ModulePath() + suffix, true}});
  if (!r.Ok) {
    // Said in the dialog, which stays open: the old program runs on.
    StatusLabel->setText("The update was not installed!");
    DetailLabel->setText(Q(r.Text).replace('\r', '\n'));
    return;
  }
  // Set only after a successful install, so the caller restarts only into the new version.
  PendingRestart = ProgramPath();
  hide();
  if (CloseMainWindow) CloseMainWindow();
}

// During a check this aborts the request and clears Manual_, so the ending check does not show the
// window again. During a download it only aborts and keeps the window, whose failure path restores
// Cancel and usAvailable. Any other state discards downloaded files, marks an unfinished offer
// aborted and hides.
void OnlineUpdateDialog::SecondActionClicked() {
  if (UpdateState == usChecking && Reply_) {
    Manual_ = false;  // the user is done with this check
    UpdateAbort = true;
    Reply_->abort();
  }
  if (UpdateState == usDownloading) {
    UpdateAbort = true;
    SetActionButton(SecondActionButton, 26);
    if (Reply_) Reply_->abort();
    return;
  }
  RemoveDownloads();
  // Up-to-date and failed results keep their state so callers can still tell them apart from a
  // user abort.
  if (UpdateState != usUpToDate && UpdateState != usFailed && UpdateState != usInvalidVersion)
    UpdateState = usAborted;
  hide();
}

// The owner is used only when the dialog is created; later calls return the existing one whatever
// owner they pass.
OnlineUpdateDialog* UpdateWindow(QWidget* owner) {
  if (!Window) Window = new OnlineUpdateDialog(owner);
  return Window;
}

// Gives false when no dialog exists yet.
bool UpdateBackgroundCheckFailed() { return Window && Window->BackgroundCheckFailed(); }

// Swapping empties PendingRestart, so a second call returns an empty path.
std::string TakePendingRestart() {
  std::string path;
  path.swap(PendingRestart);
  return path;
}
