// The online update: fetches the version file from the maker's location,
// compares it with the program's own version, shows the version history and,
// on request, downloads the new program with its window module and puts both
// in place of this program's (the old ones kept as backups), or neither. The
// new program starts once the main window has closed. Every download runs asynchronously: the
// window stays responsive, and Finished reports the end of a check.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class UpdateDownloadFile;

// UpdateState values.
enum : int {
  usChecking = 0,
  usAvailable = 1,
  usUpToDate = 2,
  usRevert = 3,
  usDownloading = 4,
  usDownloaded = 5,
  usAborted = 6,
  usFailed = 7,
  usInvalidVersion = 8,
  usNotInitialised = 9,
};

class OnlineUpdateDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OnlineUpdateDialog(QWidget* parent = nullptr);
  ~OnlineUpdateDialog() override;

  void Init(const std::string& name, const std::string& title);
  // Starts a check; returns at once with the state (usChecking while it runs,
  // usUpToDate when an automatic check is not due, usNotInitialised).
  int CheckForUpdate(QPoint position, bool manual);
  bool IsUpdateDue() const;
  void SaveLastCheck() const;
  bool BackgroundCheckFailed() const;
  void FirstActionClicked();
  void SecondActionClicked();
  // Esc or the window's close button: a running download is stopped.
  void reject() override;

  bool Initialised = false;
  bool BackgroundCheck = false;
  bool BetaNewer = false;
  bool UpdateAbort = false;
  int UpdateState = usUpToDate;
  std::string OwnVersion;
  std::string ReleaseVersion;
  std::string BetaVersion;
  std::string ProgramName;
  std::string ProgramTitle;
  std::string ExeName;
  std::string DownloadPage;

  QLabel* StatusLabel = nullptr;
  QLabel* DetailLabel = nullptr;
  QLabel* VersionHistoryLabel = nullptr;
  QProgressBar* DownloadProgress = nullptr;
  QPlainTextEdit* NewsText = nullptr;
  QPushButton* FirstActionButton = nullptr;
  QPushButton* SecondActionButton = nullptr;

  // Asked before the program is replaced; a message box unless set.
  std::function<bool(const std::string& caption, const std::string& text)> AskInstall;
  // Closes the main window after the new program is in place; true when it
  // agreed to close.
  std::function<bool()> CloseMainWindow;
  // The program to update, its window module beside it; empty: the running
  // program. Replaceable for tests.
  std::string ProgramFile;

 signals:
  // A check or download has come to its end (the state it ended in).
  void Finished(int state);

 private:
  using DoneHandler = std::function<void(bool ok, const QByteArray& body)>;
  void Download(bool showErrors, const std::string& remote, DoneHandler done);
  // A manual check with no update location: says so in the dialog.
  void NoUpdateLocation(QPoint position);
  // A location that may not be asked: said in the dialog (a manual check) or
  // the status line (an automatic one); nothing is requested.
  void LocationRefused(QPoint position, bool manual, const std::string& why);
  // The check ends before any request: the dialog says why and offers Close.
  void EndWithoutRequest(QPoint position, bool manual, const char* status,
                         const std::string& detail);
  void DownloadFailed(bool showErrors, const QString& reason);
  void OnReleaseVersion(const QByteArray& body);
  void AfterHistory();
  void CheckBeta();
  void Conclude();
  void ShowDialog();
  void EndCheck();
  void SetActionButton(QPushButton* button, int kind);
  void DownloadProgram();
  // Downloads remote into local beside the program with the progress shown;
  // then runs when the file is whole and written, else the download ends.
  void DownloadInto(const std::string& remote, const std::string& local,
                    std::function<void()> then);
  void OnFileDownloaded(bool ok, const std::function<void()>& then);
  void OnModuleDownloaded();
  void OnBothDownloaded();
  // A download that did not bring both files: nothing of it is kept.
  void DownloadEnded(const QString& status, const QString& detail);
  void RemoveDownloads();
  void Install();
  std::string StateFile() const;
  std::string ProgramPath() const;
  std::string ModulePath() const;
  std::string UpdateFile() const;
  std::string ModuleUpdateFile() const;
  std::string UpdateVersion() const;

  std::unique_ptr<QNetworkAccessManager> Net_;
  QPointer<QNetworkReply> Reply_;
  std::unique_ptr<UpdateDownloadFile> Target_;
  std::string RefusedRedirect_;
  QString LastFailure_;  // why the last request failed
  bool Manual_ = false;
  bool Update_ = false;
  qint64 Expected_ = -1;
};

// The update window (created by the first call, owned by owner).
OnlineUpdateDialog* UpdateWindow(QWidget* owner);

// True when the last automatic check failed unseen (the status line says so).
bool UpdateBackgroundCheckFailed();

// The program that an installed update left in place, to be started once
// the main window has closed; empty when none. Taking it clears it.
std::string TakePendingRestart();
