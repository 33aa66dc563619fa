// The window program's on-screen receiver: messages of the core become
// message boxes, also when a worker thread sends them, and a settings file
// that cannot be written is told on screen.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "foundation/desktop/Notifier.h"
#include "foundation/gui/ScreenNotifier.h"
#include "foundation/settings/Settings.h"
#include "tests/foundation_gui/ShownBoxes.h"

class TstScreenNotifier : public QObject {
  Q_OBJECT

 private slots:
  void eachKindIsABoxWithItsCaption() {
    ScreenNotifier screen;
    ShownBoxes shown;
    // With no counter passed, three boxes exist as soon as the calls return, so each call returns
    // only after its box was shown and closed.
    NotifyMessage(MessageKind::Error, "Tarvik", "The content cannot be loaded");
    NotifyMessage(MessageKind::Warning, " Velloran ", "Failed to open/write the Logfile");
    NotifyMessage(MessageKind::Info, "ffHandles in use:", "ff  : No open files!");
    // Error shows as Critical, Warning as Warning and Info as Information, and a caption with
    // spaces around it is shown trimmed.
    QCOMPARE(shown.Boxes.size(), std::size_t(3));
    QCOMPARE(shown.Boxes[0].Title, QString("Tarvik"));
    QCOMPARE(shown.Boxes[0].Text, QString("The content cannot be loaded"));
    QCOMPARE(shown.Boxes[0].Icon, QMessageBox::Critical);
    QCOMPARE(shown.Boxes[1].Title, QString("Velloran"));
    QCOMPARE(shown.Boxes[1].Icon, QMessageBox::Warning);
    QCOMPARE(shown.Boxes[2].Icon, QMessageBox::Information);
  }

  void aBoxStandsOverTheActiveDialog() {
    ScreenNotifier screen;
    QDialog dialog;
    QWidget* owner = nullptr;
    // The outer callback runs inside the dialog's event loop and shows the box; the inner one
    // fires inside the box's loop, records its parent, then closes the box and the dialog.
    QTimer::singleShot(0, &dialog, [&] {
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) owner = box->parentWidget();
        if (box) box->reject();
        dialog.reject();
      });
      NotifyMessage(MessageKind::Error, "Tarvik", "x");
    });
    dialog.exec();
    QCOMPARE(owner, &dialog);
  }

  void aWorkerThreadsMessageIsShownByTheWindowThread() {
    ScreenNotifier screen;
    ShownBoxes shown;
    // The worker returns before any box is shown; the window thread shows it later, so
    // QTRY_COMPARE waits for it.
    std::thread worker([] { NotifyMessage(MessageKind::Warning, " Velloran ", "from the copy"); });
    worker.join();  // the worker never waits for the box
    QTRY_COMPARE(shown.Boxes.size(), std::size_t(1));
    QCOMPARE(shown.Boxes[0].Text, QString("from the copy"));
  }

  void theReceiverBeforeComesBack() {
    INotifier* before = &Notifier();
    {
      ScreenNotifier screen;
      // While it lives, the screen receiver is what Notifier() returns; when it goes, the receiver
      // from before comes back.
      QCOMPARE(&Notifier(), static_cast<INotifier*>(&screen));
    }
    QCOMPARE(&Notifier(), before);
  }

  void aSettingsFileThatCannotBeSavedIsTold() {
    QTemporaryDir dir;
    ScreenNotifier screen;
    ShownBoxes shown;
    // The missing folders make saving fail, which must bring up one Critical box naming the path.
    const std::string path = dir.filePath("no/such/folder/Tarvik.ini").toStdString();
    QVERIFY(!SaveSettings(path));
    QCOMPARE(shown.Boxes.size(), std::size_t(1));
    QCOMPARE(shown.Boxes[0].Icon, QMessageBox::Critical);
    QVERIFY(shown.Boxes[0].Text.contains("The settings could not be saved"));
    QVERIFY(shown.Boxes[0].Text.contains(QString::fromStdString(path)));
  }
};

QTEST_MAIN(TstScreenNotifier)
#include "tst_ScreenNotifier.moc"
