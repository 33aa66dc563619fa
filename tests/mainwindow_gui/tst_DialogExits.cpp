// The main window's questions and pickers each end on every way out: their
// Cancel button, Esc, the close box, and the main window closing while they
// are open. Afterwards no dialog waits any more and the window takes input.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "WindowFixture.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PrintWindow.h"

namespace {

// The button that declines: Cancel, else No, else Close.
QPushButton* DecliningButton(QDialog& dialog) {
  for (const char* text : {"cancel", "no", "close"})
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->isVisible() && b->text().remove('&').trimmed().toLower() == text) return b;
  return nullptr;
}

struct Way {
  const char* Name;
  std::function<void(QDialog& dialog, MainWindow& main)> End;
};

const std::vector<Way>& WaysOut() {
  static const std::vector<Way> ways = {
      {"button",
       [](QDialog& d, MainWindow&) {
         if (QPushButton* b = DecliningButton(d)) b->click();
       }},
      {"Esc", [](QDialog& d, MainWindow&) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](QDialog& d, MainWindow&) { d.close(); }},
      {"parent closing", [](QDialog&, MainWindow& m) { m.close(); }},
  };
  return ways;
}

struct Opener {
  const char* Name;
  std::function<void(MainWindow& main)> Open;
  bool HasButton = true;  // the print window closes by Esc and its close box only
  // When the dialog takes the user's answer: the print window once its
  // pages are made (it stays while it makes them).
  std::function<bool(QDialog& dialog)> Ready = [](QDialog&) { return true; };
};

}  // namespace

class TstDialogExits : public QObject, private WindowFixture {
  Q_OBJECT

 private slots:
  void init() { ResetWindowSettings(); }
  void cleanup() { CloseWindow(); }

  void everyQuestionEndsOnEveryWayOut() {
    const std::vector<Opener> openers = {
        {"Load file into left pane", [](MainWindow& m) { m.OpenFile(1); }},
        {"Select Display Font", [](MainWindow& m) { m.ChoosePaneFont(); }},
        {"Select Printer Font", [](MainWindow& m) { m.ChoosePrinterFont(); }},
        {"Go to line", [](MainWindow& m) { m.OpenGoToLineDialog(); }},
        {"Switch to Standard Binary Compare?",
         [](MainWindow& m) { m.AskSwitchToStandardCompare(); }},
        {"Print", [](MainWindow& m) { m.PrintView(); }, false,
         [](QDialog& d) {
           auto* print = qobject_cast<PrintWindow*>(&d);
           return print && print->PrintPreview->State() != psCreating;
         }},
    };
    for (const Opener& opener : openers) {
      for (const Way& way : WaysOut()) {
        if (!opener.HasButton && QString(way.Name) == "button") continue;
        const QString name = QString("%1, %2").arg(opener.Name, way.Name);
        QVERIFY(OpenWindow());
        Compare("one\ntwo\n", "one\nthree\n");
        MainWindow& main = Window();
        // The question (gone when the command made it on its stack).
        QPointer<QDialog> question;
        bool asked = false;
        bool stuck = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
          auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          if (clock.elapsed() > 10000) {
            // Left open: freed so that the test can go on, and counted.
            stuck = true;
            poll.stop();
            if (modal) modal->done(QDialog::Rejected);
            return;
          }
          if (!asked && modal && modal->isVisible() && opener.Ready(*modal)) {
            asked = true;
            question = modal;
            way.End(*modal, main);
          }
        });
        poll.start();
        opener.Open(main);
        poll.stop();
        QVERIFY2(asked, qPrintable(name));
        QVERIFY2(!stuck, qPrintable(name));
        QVERIFY2(!question || !question->isVisible(), qPrintable(name));
        QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
        QVERIFY2(main.isEnabled() && main.menuBar()->isEnabled(), qPrintable(name));
        CloseWindow();
      }
    }
  }
};

QTEST_MAIN(TstDialogExits)
#include "tst_DialogExits.moc"
