// The update against a small HTTP server on 127.0.0.1: a newer version, the
// same version and a server error, each for a manual and an automatic check;
// the download of the program with its window module and their install into
// a scratch folder, all or nothing; addresses that may not be asked.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowParts.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/desktop/VersionInfo.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/OnlineUpdateDialog.h"
#include "platform/SystemIo.h"

namespace {

struct Answer {
  int Status = 200;
  QByteArray Body;
  QByteArray Location = {};  // where a redirect sends
};

// Answers GET requests from a table of paths; anything else is 404. Over
// plain TCP or, as a QSslServer, over TLS.
template <typename Server>
class BasicHttpServer : public Server {
 public:
  QMap<QString, Answer> Files;
  QStringList Requests;
  int Connections = 0;

  BasicHttpServer() {
    QObject::connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* s = this->nextPendingConnection()) {
        ++Connections;
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Serve(s); });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }

 private:
  void Serve(QTcpSocket* s) {
    QByteArray& buffer = Pending_[s];
    buffer += s->readAll();
    if (!buffer.contains("\r\n\r\n")) return;
    const QString path = QString::fromLatin1(buffer.split(' ').value(1));
    Pending_.remove(s);
    Requests << path;
    const Answer answer = Files.value(path, Answer{404, "not here"});
    const QByteArray reason = answer.Status == 200 ? "OK" : "Error";
    const QByteArray location =
        answer.Location.isEmpty() ? QByteArray() : "\r\nLocation: " + answer.Location;
    s->write("HTTP/1.1 " + QByteArray::number(answer.Status) + " " + reason + location +
             "\r\nContent-Type: text/plain\r\nContent-Length: " +
             QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n" +
             answer.Body);
    s->disconnectFromHost();
  }
  QMap<QTcpSocket*, QByteArray> Pending_;
};
using HttpServer = BasicHttpServer<QTcpServer>;
using HttpsServer = BasicHttpServer<QSslServer>;

// A certificate for 127.0.0.1 that no authority signed, with its key.
constexpr char kLoopbackCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBjzCCATagAwIBAgIUALyhtpcnFH2SmEzgBN+GQ+srFvYwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzEyMzQ1MVoYDzIxMjYxMTE5
MTIzNDUxWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARobFpFCqyKeOK9SnIgRk9HUWlFWWTZqmcWlJX91VpIfadPrLIg/wRv
9bTYE37RVUwSIG/3GaXKMRxsyNrxzFDho2QwYjAdBgNVHQ4EFgQUi9lqXr6d8C7F
TO4ABoDURrUhiGAwHwYDVR0jBBgwFoAUi9lqXr6d8C7FTO4ABoDURrUhiGAwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC
IB7YW9/ls0djWkttYor/aE0i1UF18ILe78VgJamKdzZTAiAyrWPczXsRoUB0AtPh
9gwxit1ahAQplaNDC7hf9306uQ==
-----END CERTIFICATE-----
)";
constexpr char kLoopbackKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg78vS6/+1dAVQsfyc
sHVKHH5jr0HWiK3mWHJD6mVrFMmhRANCAARobFpFCqyKeOK9SnIgRk9HUWlFWWTZ
qmcWlJX91VpIfadPrLIg/wRv9bTYE37RVUwSIG/3GaXKMRxsyNrxzFDh
-----END PRIVATE KEY-----
)";

QByteArray Bumped(const std::string& version) {
  // The own version with its last number one higher.
  QStringList parts = QString::fromStdString(version).split('.');
  parts.last() = QString::number(parts.last().toInt() + 1);
  return parts.join('.').toLatin1();
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// An address of this machine that is not a loopback one: a server listening
// there is reachable, yet the update may not ask it over plain http://.
QHostAddress OwnOtherAddress() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (!a.isLoopback() && a.protocol() == QHostAddress::IPv4Protocol) return a;
  return {};
}

// Every block write fails as on a full disk.
struct FullDisk : ISystemIo {
  ssize_t Write(int, const void*, std::size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

// The file layer's third rename is refused.
struct ThirdRenameRefused : ISystemIo {
  int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
    if (++Calls == 3) {
      errno = EACCES;
      return -1;
    }
    return ffSystemIo().Rename(fromDir, from, toDir, to, flags);
  }
  int Calls = 0;
};

}  // namespace

class TstOnlineUpdateDialog : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir Dir_;
  std::unique_ptr<HttpServer> Server_;
  std::unique_ptr<OnlineUpdateDialog> Update_;
  const QString Base_ = "/Tarvik/Downloads/";

  // An installed program with its module in a scratch folder, the update
  // dialog pointed at it, and a server offering the next version of both.
  QString Installed(const QString& name) const { return Dir_.filePath("inst/" + name); }
  QByteArray NewProgram_, NewModule_;
  std::vector<std::string> Asked_;
  int Closed_ = 0;

  void OfferNextVersion() {
    QVERIFY(QDir(Dir_.path()).mkpath("inst"));
    WriteAll(Installed("tarvik"), "old program");
    WriteAll(Installed("tarvik_window.so"), "old module");
    NewProgram_ = ReadAll(QCoreApplication::applicationFilePath());  // a program of this machine
    NewModule_ = ReadAll(TARVIK_NEXT_MODULE);
    const QByteArray newer = Bumped(GetFileVersionString());
    Server_->Files[Base_ + "version-check.php"] = {200, newer};
    Server_->Files[Base_ + "TarvikHistory.txt"] = {200, "notes"};
    Server_->Files[Base_ + "download-tarvik.php"] = {200, NewProgram_};
    Server_->Files[Base_ + "tarvik_window.so"] = {200, NewModule_};
    Update_->ProgramFile = Installed("tarvik").toStdString();
    Update_->AskInstall = [this](const std::string& caption, const std::string&) {
      Asked_.push_back(caption);
      return true;
    };
    Update_->CloseMainWindow = [this] {
      ++Closed_;
      return true;
    };
    QCOMPARE(RunCheck(true), int(usAvailable));
  }

  // Presses the update button and waits for the download's end.
  int RunDownload() {
    QSignalSpy done(Update_.get(), &OnlineUpdateDialog::Finished);
    Update_->FirstActionClicked();
    if (done.isEmpty() && !done.wait(10000)) return -1;
    return done.takeFirst().at(0).toInt();
  }

  // The old program and module are in place, no download or backup is left,
  // and nothing was asked or restarted.
  void ExpectNothingInstalled() {
    QCOMPARE(ReadAll(Installed("tarvik")), QByteArray("old program"));
    QCOMPARE(ReadAll(Installed("tarvik_window.so")), QByteArray("old module"));
    const QStringList left = QDir(Dir_.filePath("inst")).entryList(QDir::Files);
    QCOMPARE(left, QStringList({"tarvik", "tarvik_window.so"}));
    QVERIFY(TakePendingRestart().empty());
    QCOMPARE(Closed_, 0);
  }

  int RunCheck(bool manual) {
    QSignalSpy done(Update_.get(), &OnlineUpdateDialog::Finished);
    const int started = Update_->CheckForUpdate(QPoint(10, 10), manual);
    if (started != usChecking) return started;
    if (!done.wait(10000)) return -1;
    return done.takeFirst().at(0).toInt();
  }

 private slots:
  void init() {
    QVERIFY(Dir_.isValid());
    Server_ = std::make_unique<HttpServer>();
    QVERIFY(Server_->listen(QHostAddress::LocalHost));
    qputenv("TARVIK_UPDATE_URL",
            QString("http://127.0.0.1:%1/").arg(Server_->serverPort()).toLatin1());
    // The state file goes beside the settings file.
    ProgramDirectory = std::make_unique<ProgramDir>(
        Dir_.filePath("tarvik").toStdString(),
        std::vector<std::string>{"/IniFile=" + Dir_.filePath("t.ini").toStdString()});
    QFile::remove(Dir_.filePath("Tarvik.lastUpdateCheck"));
    Settings = ProgramSettings();
    Update_ = std::make_unique<OnlineUpdateDialog>();
    Update_->Init("Tarvik", " Velloran ");
    Asked_.clear();
    Closed_ = 0;
    TakePendingRestart();
    QDir(Dir_.filePath("inst")).removeRecursively();
  }

  void cleanup() {
    Update_.reset();
    Server_.reset();
    qunsetenv("TARVIK_UPDATE_URL");
    ProgramDirectory.reset();
  }

  void notInitialised() {
    OnlineUpdateDialog update;
    QCOMPARE(update.Initialised, false);
    update.Init("Tarvik", "   ");
    QCOMPARE(update.Initialised, false);
  }

  void newVersionIsOffered() {
    const QByteArray newer = Bumped(GetFileVersionString());
    Server_->Files[Base_ + "version-check.php"] = {200, newer + "\r\n"};
    Server_->Files[Base_ + "TarvikHistory.txt"] = {200, "Version " + newer + ": faster\r\n"};
    QCOMPARE(RunCheck(true), int(usAvailable));
    QCOMPARE(Update_->StatusLabel->text(),
             QString("There is an updated version of Velloran available!"));
    QCOMPARE(Update_->DetailLabel->text(),
             QString::fromStdString("Your version: " + GetFileVersionString() +
                                    "  -  Available update version: ") +
                 newer);
    QVERIFY(Update_->NewsText->toPlainText().contains("faster"));
    QVERIFY(Update_->isVisible());
    QVERIFY(!Update_->FirstActionButton->isHidden());
    QCOMPARE(Update_->FirstActionButton->text(), QString(" Update to latest release"));
    QVERIFY(QFile::exists(Dir_.filePath("Tarvik.lastUpdateCheck")));
    // No beta was asked for when a release update exists.
    QVERIFY(!Server_->Requests.contains(Base_ + "beta/Tarvik.ver"));
  }

  void sameVersionIsUpToDate() {
    Settings.UpdateIncludesBeta = false;
    Server_->Files[Base_ + "version-check.php"] = {
        200, QByteArray::fromStdString(GetFileVersionString()) + "\n"};
    Server_->Files[Base_ + "TarvikHistory.txt"] = {200, "history"};
    QCOMPARE(RunCheck(true), int(usUpToDate));
    QCOMPARE(Update_->StatusLabel->text(),
             QString::fromStdString("Your version (" + GetFileVersionString() +
                                    ") of Velloran is up-to-date!"));
    QVERIFY(Update_->DetailLabel->text().startsWith("The check for beta versions is currently"));
    QVERIFY(Update_->FirstActionButton->isHidden());
    QCOMPARE(Update_->SecondActionButton->text(), QString("  OK  "));
    // The check was saved: the next automatic check (once a day) is not due.
    QVERIFY(!Update_->IsUpdateDue());
    QCOMPARE(Update_->CheckForUpdate(QPoint(), false), int(usUpToDate));
  }

  void newerBetaIsOfferedWhenAskedFor() {
    Server_->Files[Base_ + "version-check.php"] = {
        200, QByteArray::fromStdString(GetFileVersionString())};
    Server_->Files[Base_ + "beta/Tarvik.ver"] = {200, Bumped(GetFileVersionString())};
    Server_->Files[Base_ + "beta/TarvikHistory.txt"] = {200, "beta notes"};
    QCOMPARE(RunCheck(true), int(usAvailable));
    QVERIFY(Update_->BetaNewer);
    QCOMPARE(Update_->StatusLabel->text(),
             QString("There is a new beta version of Velloran available!"));
    QCOMPARE(Update_->FirstActionButton->text(), QString(" Update to latest beta"));
    QCOMPARE(Update_->NewsText->toPlainText(), QString("beta notes"));
  }

  void serverErrorFails() {
    Server_->Files[Base_ + "version-check.php"] = {500, "broken"};
    QCOMPARE(RunCheck(true), int(usFailed));
    QCOMPARE(Update_->StatusLabel->text(), QString("Download failed - Please try again!"));
    QVERIFY(Update_->isVisible());
    QVERIFY(Update_->FirstActionButton->isHidden());
    QVERIFY(!Update_->SecondActionButton->isHidden());
    QVERIFY(!QFile::exists(Dir_.filePath("Tarvik.lastUpdateCheck")));
    QVERIFY(!Update_->BackgroundCheckFailed());  // a manual check shows its failure
  }

  void automaticCheckFailsSilently() {
    Server_->close();  // nobody answers
    QCOMPARE(RunCheck(false), int(usFailed));
    QVERIFY(!Update_->isVisible());
    QVERIFY(Update_->BackgroundCheckFailed());
  }

  void bothFilesAreInstalledAndTheNewProgramStarts() {
    OfferNextVersion();
    QCOMPARE(RunDownload(), int(usDownloaded));
    QCOMPARE(Update_->StatusLabel->text(),
             "Velloran  " + Bumped(GetFileVersionString()) + " successfully downloaded!");
    QCOMPARE(Asked_, std::vector<std::string>{" Installing application version " +
                                              Bumped(GetFileVersionString()).toStdString()});
    QCOMPARE(ReadAll(Installed("tarvik")), NewProgram_);
    QCOMPARE(ReadAll(Installed("tarvik_window.so")), NewModule_);
    QCOMPARE(ReadAll(Installed("tarvik.outdated")), QByteArray("old program"));
    QCOMPARE(ReadAll(Installed("tarvik_window.so.outdated")), QByteArray("old module"));
    QVERIFY(QFileInfo(Installed("tarvik")).isExecutable());
    QVERIFY(!QFile::exists(Installed("tarvik.update")));
    QVERIFY(!QFile::exists(Installed("tarvik_window.so.update")));
    QCOMPARE(TakePendingRestart(), Installed("tarvik").toStdString());
    QCOMPARE(Closed_, 1);
  }

  // The downloaded module is checked when it arrives and again after the
  // question, yet none of its code runs in the program before or after the
  // user's Yes: the trap module's constructor would leave a marker.
  void aDownloadedModuleRunsNoCodeHere() {
    OfferNextVersion();
    const QByteArray trap = ReadAll(TARVIK_TRAP_MODULE);
    Server_->Files[Base_ + "tarvik_window.so"] = {200, trap};
    const QString marker = Dir_.filePath("trap ran");
    qputenv("TARVIK_TRAP_MARKER", marker.toLocal8Bit());
    bool ranBeforeQuestion = true;
    Update_->AskInstall = [&](const std::string&, const std::string&) {
      ranBeforeQuestion = QFile::exists(marker);
      return true;
    };
    const int state = RunDownload();
    qunsetenv("TARVIK_TRAP_MARKER");
    QCOMPARE(state, int(usDownloaded));
    QVERIFY(!ranBeforeQuestion);
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(ReadAll(Installed("tarvik_window.so")), trap);
  }

  // The module missing, cut short, of another version or no library at all:
  // nothing is installed, nothing is asked, and the dialog says why.
  void aModuleThatFailsItsCheckInstallsNothing() {
    OfferNextVersion();
    const QByteArray cut = NewModule_.left(NewModule_.size() / 2);
    struct Case {
      const char* Name;
      Answer Module;
      QString Status;
      QString Detail;
    } cases[] = {
        {"missing", {404, "not here"}, "Download failed - Please try again!", "server replied"},
        {"cut short", {200, cut}, "The downloaded window module cannot be used!", "cut short"},
        {"other version",
         {200, ReadAll(TARVIK_OTHER_MODULE)},
         "The downloaded window module cannot be used!",
         "built from version 0.9.0"},
        {"not a library",
         {200, "<html>maintenance</html>"},
         "The downloaded window module cannot be used!",
         "not a library"},
    };
    for (const Case& c : cases) {
      Server_->Files[Base_ + "tarvik_window.so"] = c.Module;
      QCOMPARE(RunDownload(), int(usAvailable));
      QCOMPARE(Update_->StatusLabel->text(), c.Status);
      QVERIFY2(Update_->DetailLabel->text().contains(c.Detail),
               qPrintable(c.Name + QString(": ") + Update_->DetailLabel->text()));
      QVERIFY(Update_->DownloadProgress->isHidden());
      QVERIFY(Update_->FirstActionButton->isEnabled());  // the user may try again
      QVERIFY(Asked_.empty());
      ExpectNothingInstalled();
    }
  }

  // A file that is not a program is refused when it has arrived, before the
  // module is fetched; a server error leaves no bar at 100%.
  void aProgramThatIsNoneIsRefusedWhenItArrives() {
    OfferNextVersion();
    Server_->Files[Base_ + "download-tarvik.php"] = {200, "<html>Download here</html>"};
    QSignalSpy done(Update_.get(), &OnlineUpdateDialog::Finished);
    QCOMPARE(RunDownload(), int(usAvailable));
    QCOMPARE(Update_->StatusLabel->text(),
             QString("The downloaded file is not a program for this computer!"));
    QVERIFY(Update_->DetailLabel->text().contains("not a program"));
    QVERIFY(!Server_->Requests.contains(Base_ + "tarvik_window.so"));
    QVERIFY(Asked_.empty());
    ExpectNothingInstalled();

    Server_->Files[Base_ + "download-tarvik.php"] = {404, QByteArray(5000, 'x')};
    QCOMPARE(RunDownload(), int(usAvailable));
    QCOMPARE(Update_->StatusLabel->text(), QString("Download failed - Please try again!"));
    QVERIFY(Update_->DetailLabel->text().contains("server replied"));
    QCOMPARE(Update_->DownloadProgress->value(), 0);
    QVERIFY(Update_->DownloadProgress->isHidden());
    ExpectNothingInstalled();
    for (const QList<QVariant>& signal : done) QVERIFY(signal.at(0).toInt() != usDownloaded);
  }

  // A step between the two renames fails: both old files are back, the
  // downloads are kept for another try, and nothing restarts.
  void aFailedInstallStepPutsBothBack() {
    OfferNextVersion();
    ThirdRenameRefused renames;  // the old module cannot be renamed aside
    Update_->AskInstall = [&renames](const std::string&, const std::string&) {
      // From the question on: the download's own rename is done by then.
      ffSetIo(&renames);
      return true;
    };
    const int state = RunDownload();
    ffSetIo(nullptr);
    QCOMPARE(state, int(usDownloaded));
    QCOMPARE(Update_->StatusLabel->text(), QString("The update was not installed!"));
    QVERIFY(Update_->DetailLabel->text().contains("tarvik_window.so.outdated"));
    QCOMPARE(ReadAll(Installed("tarvik")), QByteArray("old program"));
    QCOMPARE(ReadAll(Installed("tarvik_window.so")), QByteArray("old module"));
    QVERIFY(!QFile::exists(Installed("tarvik.outdated")));
    QVERIFY(!QFile::exists(Installed("tarvik_window.so.outdated")));
    QCOMPARE(ReadAll(Installed("tarvik.update")), NewProgram_);
    QCOMPARE(ReadAll(Installed("tarvik_window.so.update")), NewModule_);
    QVERIFY(TakePendingRestart().empty());
    QCOMPARE(Closed_, 0);
    // Cancel takes the downloads away.
    Update_->SecondActionClicked();
    ExpectNothingInstalled();
  }

  // A download that cannot be kept beside the program says why; with no
  // folder to write into, nothing is asked of the server at all.
  void aDownloadThatCannotBeWrittenSaysWhy() {
    OfferNextVersion();
    FullDisk disk;
    ffSetIo(&disk);
    const int state = RunDownload();
    ffSetIo(nullptr);
    QCOMPARE(state, int(usAvailable));
    QCOMPARE(Update_->StatusLabel->text(),
             QString("The download cannot be saved beside the program!"));
    QVERIFY2(Update_->DetailLabel->text().contains("Write Error 112"),
             qPrintable(Update_->DetailLabel->text()));
    QVERIFY(Update_->DetailLabel->text().contains(Installed("tarvik.update")));
    QVERIFY(Update_->DownloadProgress->isHidden());
    ExpectNothingInstalled();

    WriteAll(Dir_.filePath("afile"), "a file, not a folder");
    Update_->ProgramFile = Dir_.filePath("afile/tarvik").toStdString();
    const int requests = Server_->Requests.size();
    QCOMPARE(RunDownload(), int(usAvailable));
    QCOMPARE(Update_->StatusLabel->text(),
             QString("The download cannot be saved beside the program!"));
    QVERIFY(Update_->DetailLabel->text().contains("OpenWrite Error"));
    QCOMPARE(Server_->Requests.size(), requests);
  }

  // Plain http:// to another computer is not asked, neither directly nor
  // through a redirect, and no state file is written.
  void unsafeAddressesAreNotAsked() {
    const QHostAddress other = OwnOtherAddress();
    if (other.isNull()) QSKIP("this machine has no address but the loopback one");
    HttpServer elsewhere;
    QVERIFY(elsewhere.listen(other));
    const QString otherBase =
        QString("http://%1:%2/").arg(other.toString()).arg(elsewhere.serverPort());
    elsewhere.Files[Base_ + "version-check.php"] = {200, Bumped(GetFileVersionString())};
    qputenv("TARVIK_UPDATE_URL", otherBase.toLatin1());
    QCOMPARE(Update_->CheckForUpdate(QPoint(), true), int(usFailed));  // at once: no request
    QVERIFY(Update_->isVisible());
    QCOMPARE(Update_->StatusLabel->text(),
             QString("The update location is not used: it is not safe."));
    QVERIFY(Update_->DetailLabel->text().contains(otherBase));
    QVERIFY(Update_->FirstActionButton->isHidden());
    Update_->SecondActionClicked();
    Settings.UpdateCheckInterval = 1;
    QCOMPARE(Update_->CheckForUpdate(QPoint(), false), int(usFailed));
    QVERIFY(!Update_->isVisible());
    QVERIFY(Update_->BackgroundCheckFailed());
    // A loopback server that sends on to the other address.
    qputenv("TARVIK_UPDATE_URL",
            QString("http://127.0.0.1:%1/").arg(Server_->serverPort()).toLatin1());
    Server_->Files[Base_ + "version-check.php"] = {
        302, "moved", (otherBase + Base_.mid(1) + "version-check.php").toLatin1()};
    QCOMPARE(RunCheck(true), int(usFailed));
    QVERIFY(Update_->DetailLabel->text().contains("plain http://"));
    QCOMPARE(elsewhere.Connections, 0);
    QVERIFY(!QFile::exists(Dir_.filePath("Tarvik.lastUpdateCheck")));
  }

  // https:// is asked with the certificate checked: one that no authority
  // signed fails the download, and the dialog says why; once trusted, the
  // same server is used.
  void httpsChecksTheCertificate() {
    // A server of its own for each part: the network layer keeps a
    // connection per address with the certificates trusted when it began.
    auto serve = [this](HttpsServer& server) {
      QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
      tls.setLocalCertificate(QSslCertificate(kLoopbackCertificate));
      tls.setPrivateKey(QSslKey(kLoopbackKey, QSsl::Ec));
      server.setSslConfiguration(tls);
      QVERIFY(server.listen(QHostAddress::LocalHost));
      server.Files[Base_ + "version-check.php"] = {200, Bumped(GetFileVersionString())};
      server.Files[Base_ + "TarvikHistory.txt"] = {200, "notes"};
      qputenv("TARVIK_UPDATE_URL",
              QString("https://127.0.0.1:%1/").arg(server.serverPort()).toLatin1());
    };
    HttpsServer untrusted;
    serve(untrusted);
    QCOMPARE(RunCheck(true), int(usFailed));
    QCOMPARE(Update_->StatusLabel->text(), QString("Download failed - Please try again!"));
    QVERIFY2(Update_->DetailLabel->text().contains("self-signed"),
             qPrintable(Update_->DetailLabel->text()));
    QVERIFY(untrusted.Requests.isEmpty());

    HttpsServer trusted;
    serve(trusted);
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(QSslCertificate(kLoopbackCertificate));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const int state = RunCheck(true);
    QSslConfiguration::setDefaultConfiguration(before);
    QCOMPARE(state, int(usAvailable));
    QVERIFY(trusted.Requests.contains(Base_ + "version-check.php"));
  }

  void failedAutomaticCheckShowsInStatusLine() {
    InitViewData();
    Settings.UpdateCheckInterval = 1;
    Server_->close();
    MainWindow window;
    window.show();
    OnlineUpdateDialog* update = UpdateWindow(&window);
    QSignalSpy done(update, &OnlineUpdateDialog::Finished);
    window.CheckForUpdates(false);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.takeFirst().at(0).toInt(), int(usFailed));
    QVERIFY(!update->isVisible());
    QVERIFY(Part<QLabel>(window, "StatusBarLabel")->text().contains("ERROR: Update failed!"));
    // "Manually": no automatic check at all.
    Settings.UpdateCheckInterval = 0;
    window.CheckForUpdates(false);
    QCOMPARE(update->UpdateState, int(usFailed));  // no check was started
  }

  void withoutALocationNothingIsAskedAndTheCommandSaysSo() {
    qunsetenv("TARVIK_UPDATE_URL");
    InitViewData();
    Settings.UpdateCheckInterval = 1;  // due at every start
    MainWindow window;
    window.show();
    OnlineUpdateDialog* update = UpdateWindow(&window);
    window.CheckForUpdates(false);
    QTest::qWait(50);
    QVERIFY(!update->isVisible());
    QVERIFY(!Part<QLabel>(window, "StatusBarLabel")->text().contains("ERROR"));
    QVERIFY(!update->BackgroundCheckFailed());
    window.CheckForUpdates(true);
    QVERIFY(update->isVisible());
    QCOMPARE(update->StatusLabel->text(), QString("No update location is configured."));
    QVERIFY(update->FirstActionButton->isHidden());
    QCOMPARE(update->SecondActionButton->text(), QString("  OK  "));
    QVERIFY(!Part<QLabel>(window, "StatusBarLabel")->text().contains("ERROR"));
    update->SecondActionButton->click();
    QVERIFY(!update->isVisible());
    QVERIFY(Server_->Requests.isEmpty());
    QVERIFY(!QFile::exists(Dir_.filePath("Tarvik.lastUpdateCheck")));
  }

  // Each try at the download starts with an empty second line: an earlier
  // try's failure is gone once the button is clicked again, and an abort
  // says only that it was aborted.
  void eachTryStartsWithAnEmptySecondLine() {
    OfferNextVersion();
    Server_->Files[Base_ + "tarvik_window.so"] = {200, ReadAll(TARVIK_OTHER_MODULE)};
    QCOMPARE(RunDownload(), int(usAvailable));
    QVERIFY(Update_->DetailLabel->text().contains("built from version 0.9.0"));
    Server_->Files[Base_ + "tarvik_window.so"] = {200, NewModule_};
    QSignalSpy done(Update_.get(), &OnlineUpdateDialog::Finished);
    QTest::mouseClick(Update_->FirstActionButton, Qt::LeftButton);
    QCOMPARE(Update_->UpdateState, int(usDownloading));
    QCOMPARE(Update_->DetailLabel->text(), QString());
    QCOMPARE(Update_->SecondActionButton->text(), QString(" Abort"));
    QTest::mouseClick(Update_->SecondActionButton, Qt::LeftButton);
    QVERIFY(!done.isEmpty() || done.wait(10000));
    QCOMPARE(Update_->StatusLabel->text(), QString("Download aborted!"));
    QCOMPARE(Update_->DetailLabel->text(), QString());
    ExpectNothingInstalled();
  }

  // A check that ends before asking anything (no location, or one that is
  // not safe) shows a box with one button, and Return closes it where the
  // box has the focus.
  void returnClosesTheBoxOfACheckThatAskedNothing() {
    const struct {
      const char* Url;
      QString Status;
    } cases[] = {
        {"http://192.0.2.1/", "The update location is not used: it is not safe."},
        {nullptr, "No update location is configured."},
    };
    for (const auto& c : cases) {
      if (c.Url)
        qputenv("TARVIK_UPDATE_URL", c.Url);
      else
        qunsetenv("TARVIK_UPDATE_URL");
      InitViewData();
      MainWindow window;
      window.show();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      OnlineUpdateDialog* update = UpdateWindow(&window);
      window.CheckForUpdates(true);
      QVERIFY(update->isVisible());
      QCOMPARE(update->StatusLabel->text(), c.Status);
      QTRY_VERIFY_WITH_TIMEOUT(update->isActiveWindow(), 5000);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QVERIFY2(!update->isVisible(), qPrintable(c.Status));
    }
    QVERIFY(Server_->Requests.isEmpty());
  }

  // The question before installing ends on every way but Yes as a No: the
  // old files stay, nothing restarts, and the window it was asked over takes
  // input again.
  void theInstallQuestionEndsOnEveryWayOut() {
    using End = std::function<void(QMessageBox & box, QWidget & main)>;
    const std::vector<std::pair<const char*, End>> ways = {
        {"No", [](QMessageBox& b, QWidget&) { b.button(QMessageBox::No)->click(); }},
        {"Esc", [](QMessageBox& b, QWidget&) { QTest::keyClick(&b, Qt::Key_Escape); }},
        {"close box", [](QMessageBox& b, QWidget&) { b.close(); }},
        {"parent closing", [](QMessageBox&, QWidget& m) { m.close(); }},
    };
    Update_.reset();  // the main window's own update dialog asks here
    for (const auto& [way, end] : ways) {
      QDir(Dir_.filePath("inst")).removeRecursively();
      InitViewData();
      MainWindow window;
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QVERIFY(QDir(Dir_.path()).mkpath("inst"));
      WriteAll(Installed("tarvik"), "old program");
      WriteAll(Installed("tarvik_window.so"), "old module");
      Server_->Files[Base_ + "version-check.php"] = {200, Bumped(GetFileVersionString())};
      Server_->Files[Base_ + "TarvikHistory.txt"] = {200, "notes"};
      Server_->Files[Base_ + "download-tarvik.php"] = {
          200, ReadAll(QCoreApplication::applicationFilePath())};
      Server_->Files[Base_ + "tarvik_window.so"] = {200, ReadAll(TARVIK_NEXT_MODULE)};
      QPointer<OnlineUpdateDialog> update = UpdateWindow(&window);
      QSignalSpy done(update, &OnlineUpdateDialog::Finished);
      window.CheckForUpdates(true);
      QVERIFY(done.wait(10000));
      QCOMPARE(done.takeFirst().at(0).toInt(), int(usAvailable));
      update->ProgramFile = Installed("tarvik").toStdString();

      QPointer<QMessageBox> question;  // gone once the call that asked returns
      bool asked = false;
      bool stuck = false;
      QElapsedTimer clock;
      clock.start();
      QTimer poll;
      poll.setInterval(10);
      connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (clock.elapsed() > 10000) {
          // Left open: freed so that the test can go on, and counted.
          stuck = true;
          poll.stop();
          if (box) box->done(QMessageBox::No);
          return;
        }
        if (!asked && box && box->isVisible()) {
          asked = true;
          question = box;
          end(*box, window);
        }
      });
      poll.start();
      update->FirstActionClicked();
      QVERIFY2(done.wait(10000), way);
      QCOMPARE(done.takeFirst().at(0).toInt(), int(usDownloaded));
      // The question is asked on the download's last turn; it has returned
      // once no box is open any more.
      QTRY_VERIFY2(asked && !question && !QApplication::activeModalWidget(), way);
      poll.stop();
      QVERIFY2(!stuck, way);

      QCOMPARE(ReadAll(Installed("tarvik")), QByteArray("old program"));
      QCOMPARE(ReadAll(Installed("tarvik_window.so")), QByteArray("old module"));
      QVERIFY2(!QFile::exists(Installed("tarvik.outdated")), way);
      QVERIFY2(!QFile::exists(Installed("tarvik_window.so.outdated")), way);
      QVERIFY2(TakePendingRestart().empty(), way);
      if (QString(way) != "parent closing") {
        QVERIFY2(window.isVisible(), way);
        QVERIFY2(update && update->isVisible() && update->isEnabled(), way);
        QVERIFY2(update->FirstActionButton->isEnabled(), way);
        QVERIFY2(window.isEnabled() && window.menuBar()->isEnabled(), way);
        update->SecondActionClicked();
      } else {
        QVERIFY2(!window.isVisible(), way);
      }
    }
  }

  void invalidVersionString() {
    Server_->Files[Base_ + "version-check.php"] = {200, "<html>maintenance</html>"};
    QCOMPARE(RunCheck(true), int(usInvalidVersion));
    QCOMPARE(Update_->StatusLabel->text(), QString("Error: Invalid version string!"));
  }
};

QTEST_MAIN(TstOnlineUpdateDialog)
#include "tst_OnlineUpdateDialog.moc"
