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

#include "foundation/FCData.h"
#include "foundation/PrgDir.h"
#include "foundation/Settings.h"
#include "foundation/VersInfo.h"
#include "mainwindow/gui/BrenumMain.h"
#include "mainwindow/gui/OnlineUpdate.h"

namespace {

struct TAnswer {
  int Status = 200;
  QByteArray Body;
};

// Answers GET requests from a table of paths; anything else is 404.
class THttpServer : public QTcpServer {
 public:
  QMap<QString, TAnswer> Files;
  QStringList Requests;

  THttpServer() {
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
    const TAnswer answer = Files.value(path, TAnswer{404, "not here"});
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

class TstOnlineUpdate : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir Dir_;
  std::unique_ptr<THttpServer> Server_;
  std::unique_ptr<TF_Update> Update_;
  const QString Base_ = "/Tarvik/Downloads/";

  int RunCheck(bool manual) {
    QSignalSpy done(Update_.get(), &TF_Update::Finished);
    const int started = Update_->CheckForUpdate(QPoint(10, 10), manual);
    if (started != usChecking) return started;
    if (!done.wait(10000)) return -1;
    return done.takeFirst().at(0).toInt();
  }

 private slots:
  void init() {
    QVERIFY(Dir_.isValid());
    Server_ = std::make_unique<THttpServer>();
    QVERIFY(Server_->listen(QHostAddress::LocalHost));
    qputenv("TARVIK_UPDATE_URL",
            QString("http://127.0.0.1:%1/").arg(Server_->serverPort()).toLatin1());
    // The state file goes beside the settings file.
    PrgDir = std::make_unique<TPrgDir>(
        Dir_.filePath("tarvik").toStdString(),
        std::vector<std::string>{"/IniFile=" + Dir_.filePath("t.ini").toStdString()});
    QFile::remove(Dir_.filePath("Tarvik.lastUpdateCheck"));
    Settings = TSettings();
    Update_ = std::make_unique<TF_Update>();
    Update_->Init("Tarvik", " Velloran ");
  }

  void cleanup() {
    Update_.reset();
    Server_.reset();
    qunsetenv("TARVIK_UPDATE_URL");
    PrgDir.reset();
  }

  void notInitialised() {
    TF_Update update;
    QCOMPARE(update.Initialised, false);
    update.Init("Tarvik", "   ");
    QCOMPARE(update.Initialised, false);
  }

  void newVersionIsOffered() {
    const QByteArray newer = Bumped(GetFileVersionString());
    Server_->Files[Base_ + "version-check.php"] = {200, newer + "\r\n"};
    Server_->Files[Base_ + "TarvikHistory.txt"] = {200, "Version " + newer + ": faster\r\n"};
    QCOMPARE(RunCheck(true), int(usAvailable));
    QCOMPARE(Update_->L_Status1->text(),
             QString("There is an updated version of Velloran available!"));
    QCOMPARE(Update_->L_Status2->text(),
             QString::fromStdString("Your version: " + GetFileVersionString() +
                                    "  -  Available update version: ") +
                 newer);
    QVERIFY(Update_->M_News->toPlainText().contains("faster"));
    QVERIFY(Update_->isVisible());
    QVERIFY(!Update_->B_Action1->isHidden());
    QCOMPARE(Update_->B_Action1->text(), QString(" Update to latest release"));
    QVERIFY(QFile::exists(Dir_.filePath("Tarvik.lastUpdateCheck")));
    // No beta was asked for when a release update exists.
    QVERIFY(!Server_->Requests.contains(Base_ + "beta/Tarvik.ver"));
  }

  void sameVersionIsUpToDate() {
    Settings.SUBetaVers = false;
    Server_->Files[Base_ + "version-check.php"] = {
        200, QByteArray::fromStdString(GetFileVersionString()) + "\n"};
    Server_->Files[Base_ + "TarvikHistory.txt"] = {200, "history"};
    QCOMPARE(RunCheck(true), int(usUpToDate));
    QCOMPARE(Update_->L_Status1->text(),
             QString::fromStdString("Your version (" + GetFileVersionString() +
                                    ") of Velloran is up-to-date!"));
    QVERIFY(Update_->L_Status2->text().startsWith("The check for beta versions is currently"));
    QVERIFY(Update_->B_Action1->isHidden());
    QCOMPARE(Update_->B_Action2->text(), QString("  OK  "));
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
    QCOMPARE(Update_->L_Status1->text(),
             QString("There is a new beta version of Velloran available!"));
    QCOMPARE(Update_->B_Action1->text(), QString(" Update to latest beta"));
    QCOMPARE(Update_->M_News->toPlainText(), QString("beta notes"));
  }

  void serverErrorFails() {
    Server_->Files[Base_ + "version-check.php"] = {500, "broken"};
    QCOMPARE(RunCheck(true), int(usFailed));
    QCOMPARE(Update_->L_Status1->text(), QString("Download failed - Please try again!"));
    QVERIFY(Update_->isVisible());
    QVERIFY(Update_->B_Action1->isHidden());
    QVERIFY(!Update_->B_Action2->isHidden());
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
    QSignalSpy done(Update_.get(), &TF_Update::Finished);
    Update_->B_Action1Click();
    QVERIFY(done.wait(10000));
    QCOMPARE(Update_->UpdateState, int(usAvailable));
    QCOMPARE(Update_->L_Status1->text(), QString("Download failed - Please try again!"));
    QVERIFY(!QFile::exists(updateFile));
    QVERIFY(Update_->B_Action1->isEnabled());
    QVERIFY(asked.empty());

    const QByteArray program =
        "\x7f"
        "ELF" +
        QByteArray(100000, 'x');
    Server_->Files[Base_ + "download-tarvik.php"] = {200, program};
    Update_->B_Action1Click();
    QVERIFY(done.wait(10000));
    QCOMPARE(Update_->UpdateState, int(usDownloaded));
    QCOMPARE(Update_->B_Action1->text(), QString("   Install Tarvik"));
    QCOMPARE(asked, " Installing application version " + newer.toStdString());
    QFile file(updateFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), program);
    file.close();
    QVERIFY(TakePendingRestart().empty());  // not installed: nothing to start
    // Cancel removes the download.
    Update_->B_Action2Click();
    QVERIFY(!QFile::exists(updateFile));
  }

  void failedAutomaticCheckShowsInStatusLine() {
    InitViewData();
    Settings.SUAutoUpdate = 1;
    Server_->close();
    TF_Main window;
    window.show();
    TF_Update* update = UpdateWindow(&window);
    QSignalSpy done(update, &TF_Update::Finished);
    window.CheckforUpdates1Click(false);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.takeFirst().at(0).toInt(), int(usFailed));
    QVERIFY(!update->isVisible());
    QVERIFY(window.P_StatusBar->text().contains("ERROR: Update failed!"));
    // "Manually": no automatic check at all.
    Settings.SUAutoUpdate = 0;
    window.CheckforUpdates1Click(false);
    QCOMPARE(update->UpdateState, int(usFailed));  // no check was started
  }

  void withoutALocationNothingIsAskedAndTheCommandSaysSo() {
    qunsetenv("TARVIK_UPDATE_URL");
    InitViewData();
    Settings.SUAutoUpdate = 1;  // due at every start
    TF_Main window;
    window.show();
    TF_Update* update = UpdateWindow(&window);
    window.CheckforUpdates1Click(false);
    QTest::qWait(50);
    QVERIFY(!update->isVisible());
    QVERIFY(!window.P_StatusBar->text().contains("ERROR"));
    QVERIFY(!update->BackgroundCheckFailed());
    window.CheckforUpdates1Click(true);
    QVERIFY(update->isVisible());
    QCOMPARE(update->L_Status1->text(), QString("No update location is configured."));
    QVERIFY(update->B_Action1->isHidden());
    QCOMPARE(update->B_Action2->text(), QString("  OK  "));
    QVERIFY(!window.P_StatusBar->text().contains("ERROR"));
    update->B_Action2->click();
    QVERIFY(!update->isVisible());
    QVERIFY(Server_->Requests.isEmpty());
    QVERIFY(!QFile::exists(Dir_.filePath("Tarvik.lastUpdateCheck")));
  }

  void invalidVersionString() {
    Server_->Files[Base_ + "version-check.php"] = {200, "<html>maintenance</html>"};
    QCOMPARE(RunCheck(true), int(usInvalidVersion));
    QCOMPARE(Update_->L_Status1->text(), QString("Error: Invalid version string!"));
  }
};

QTEST_MAIN(TstOnlineUpdate)
#include "tst_OnlineUpdate.moc"
