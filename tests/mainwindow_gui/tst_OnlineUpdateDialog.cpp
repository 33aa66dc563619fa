// The update check against a small HTTP server on 127.0.0.1: a newer
// version, the same version and a server error, each for a manual and an
// automatic check. Nothing here installs anything.
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "WindowParts.h"
#include "foundation/ProgramDir.h"
#include "foundation/Settings.h"
#include "foundation/VersionInfo.h"
#include "foundation/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/OnlineUpdateDialog.h"

namespace {

struct Answer {
  int Status = 200;
  QByteArray Body;
};

// Answers GET requests from a table of paths; anything else is 404.
class HttpServer : public QTcpServer {
 public:
  QMap<QString, Answer> Files;
  QStringList Requests;

  HttpServer() {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] { Serve(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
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
    s->write("HTTP/1.1 " + QByteArray::number(answer.Status) + " " + reason +
             "\r\nContent-Type: text/plain\r\nContent-Length: " +
             QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n" +
             answer.Body);
    s->disconnectFromHost();
  }
  QMap<QTcpSocket*, QByteArray> Pending_;
};

QByteArray Bumped(const std::string& version) {
  // The own version with its last number one higher.
  QStringList parts = QString::fromStdString(version).split('.');
  parts.last() = QString::number(parts.last().toInt() + 1);
  return parts.join('.').toLatin1();
}

}  // namespace

class TstOnlineUpdateDialog : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir Dir_;
  std::unique_ptr<HttpServer> Server_;
  std::unique_ptr<OnlineUpdateDialog> Update_;
  const QString Base_ = "/Tarvik/Downloads/";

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

  void programDownloadIsKeptOnlyWhenWhole() {
    const QByteArray newer = Bumped(GetFileVersionString());
    Server_->Files[Base_ + "version-check.php"] = {200, newer};
    Server_->Files[Base_ + "TarvikHistory.txt"] = {200, "notes"};
    QCOMPARE(RunCheck(true), int(usAvailable));
    const QString updateFile = QCoreApplication::applicationFilePath() + ".update";
    QFile::remove(updateFile);
    std::string asked;
    Update_->AskInstall = [&](const std::string& caption, const std::string&) {
      asked = caption;
      return false;  // the test program is never replaced
    };
    // A server error: nothing is left behind, the user may try again.
    Server_->Files[Base_ + "download-tarvik.php"] = {500, "oops"};
    QSignalSpy done(Update_.get(), &OnlineUpdateDialog::Finished);
    Update_->FirstActionClicked();
    QVERIFY(done.wait(10000));
    QCOMPARE(Update_->UpdateState, int(usAvailable));
    QCOMPARE(Update_->StatusLabel->text(), QString("Download failed - Please try again!"));
    QVERIFY(!QFile::exists(updateFile));
    QVERIFY(Update_->FirstActionButton->isEnabled());
    QVERIFY(asked.empty());

    const QByteArray program =
        "\x7f"
        "ELF" +
        QByteArray(100000, 'x');
    Server_->Files[Base_ + "download-tarvik.php"] = {200, program};
    Update_->FirstActionClicked();
    QVERIFY(done.wait(10000));
    QCOMPARE(Update_->UpdateState, int(usDownloaded));
    QCOMPARE(Update_->FirstActionButton->text(), QString("   Install Tarvik"));
    QCOMPARE(asked, " Installing application version " + newer.toStdString());
    QFile file(updateFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), program);
    file.close();
    QVERIFY(TakePendingRestart().empty());  // not installed: nothing to start
    // Cancel removes the download.
    Update_->SecondActionClicked();
    QVERIFY(!QFile::exists(updateFile));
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

  void invalidVersionString() {
    Server_->Files[Base_ + "version-check.php"] = {200, "<html>maintenance</html>"};
    QCOMPARE(RunCheck(true), int(usInvalidVersion));
    QCOMPARE(Update_->StatusLabel->text(), QString("Error: Invalid version string!"));
  }
};

QTEST_MAIN(TstOnlineUpdateDialog)
#include "tst_OnlineUpdateDialog.moc"
