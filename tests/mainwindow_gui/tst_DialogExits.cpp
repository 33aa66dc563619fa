// The main window's questions and pickers each end on every way out: their
// Cancel button, Esc, the close box, and the main window closing while they
// are open. Afterwards no dialog waits any more and the window takes input.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "DecliningButton.h"
#include "WaitLimit.h"
#include "WindowFixture.h"
#include "foundation/desktop/Notifier.h"
#include "foundation/gui/ColorSetEditor.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/gui/ScreenNotifier.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/FindDialog.h"
#include "mainwindow/gui/SettingsDialog.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PrintWindow.h"

namespace {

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
  // The window the question was asked over when it is not the main window
  // (the settings dialog, the colour editor): it must take input again.
  std::function<QWidget*(MainWindow& main)> Owner = [](MainWindow&) { return nullptr; };
  // What the user changes in the dialog before leaving it.
  std::function<void(QDialog& dialog)> Touch = [](QDialog&) {};
  // Nothing the user declined was stored.
  std::function<bool()> Kept = [] { return true; };
};

// The menu command with this text, as the user picks it.
void Trigger(MainWindow& main, const QString& text) {
  for (QAction* a : main.findChildren<QAction*>())
    if (a->text() == text && a->isEnabled()) {
      a->trigger();
      return;
    }
  QFAIL(qPrintable("no command " + text));
}

template <class T>
T* Visible(MainWindow& main) {
  for (T* w : main.findChildren<T*>())
    if (w->isVisible()) return w;
  return nullptr;
}

// The colour editor opened from the Options menu.
ColorSetEditor* ColorEditor(MainWindow& main) {
  Trigger(main, "Colors ...");
  return Visible<ColorSetEditor>(main);
}

// The settings dialog opened from the Options menu; it stays open beside the
// main window while the user works in it.
SettingsDialog* Settings_(MainWindow& main) {
  Trigger(main, "Settings ...");
  return Visible<SettingsDialog>(main);
}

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
        // Cancel is enabled by the first change: the read-only box is ticked,
        // and the file must stay writable.
        {"Properties", [](MainWindow& m) { Trigger(m, "Properties ..."); }, true,
         [](QDialog&) { return true; }, [](MainWindow&) { return nullptr; },
         [](QDialog& d) {
           for (QCheckBox* box : d.findChildren<QCheckBox*>())
             if (box->isVisible() && box->isEnabled() && box->text() == "Read-only") box->click();
         }},
        {"Settings: find the external editor",
         [](MainWindow& m) {
           if (SettingsDialog* d = Settings_(m))
             static_cast<QPushButton*>(d->Controls.at("B_FindEditor"))->click();
         },
         true, [](QDialog&) { return true; },
         [](MainWindow& m) { return static_cast<QWidget*>(Visible<SettingsDialog>(m)); }},
        {"Colors: pick a colour",
         [](MainWindow& m) {
           if (ColorSetEditor* e = ColorEditor(m)) e->SampleClick(0);
         },
         true, [](QDialog&) { return true; },
         [](MainWindow& m) { return static_cast<QWidget*>(Visible<ColorSetEditor>(m)); }},
        {"Colors: Delete color set?",
         [](MainWindow& m) {
           if (ColorSetEditor* e = ColorEditor(m)) e->DeleteColorSet();
         },
         true, [](QDialog&) { return true; },
         [](MainWindow& m) { return static_cast<QWidget*>(Visible<ColorSetEditor>(m)); }},
        // A refused value: the warning goes on every way out, the settings
        // dialog takes input again and nothing of the form is stored.
        {"Settings: Invalid value",
         [](MainWindow& m) {
           if (SettingsDialog* d = Settings_(m)) {
             d->Check("CB_IgnoreCase")->setChecked(true);
             d->Edit("E_TabSize")->setText("");
             d->OkButton->click();
           }
         },
         true, [](QDialog&) { return true; },
         [](MainWindow& m) { return static_cast<QWidget*>(Visible<SettingsDialog>(m)); },
         [](QDialog&) {}, [] { return Settings.TextTabSize == 4 && !Settings.TextIgnoreCase; }},
        // The right pane must stay as it was.
        {"Copy selected line(s)?",
         [](MainWindow& m) {
           m.GotoLineNumber(1, 2);
           ClearSelection(3);
           SetRowSelected(1, 1, true);
           Trigger(m, "Copy selected line(s) ...");
         },
         true, [](QDialog&) { return true; }, [](MainWindow&) { return nullptr; }, [](QDialog&) {},
         [] { return !Modified[2] && GetLineRowText(2, 1) == "three"; }},
        // A search that finds nothing says so over the find window ...
        {"Find: not found",
         [](MainWindow& m) {
           Trigger(m, "Find ...");
           if (FindDialog* f = Visible<FindDialog>(m)) {
             f->SearchTextEdit->setText("absent");
             f->FindButton->click();
           }
         },
         true, [](QDialog&) { return true; },
         [](MainWindow& m) { return static_cast<QWidget*>(Visible<FindDialog>(m)); }},
        // ... and over the main window when F3 finds no further hit.
        {"Find next: not found",
         [](MainWindow& m) {
           ClearSelection(3);  // the search starts at the top
           Trigger(m, "Find ...");
           if (FindDialog* f = Visible<FindDialog>(m)) {
             f->SearchTextEdit->setText("two");
             f->FindButton->click();
             f->CancelButton->click();
           }
           Trigger(m, "Find next");
         }},
        {"A message of the program",
         [](MainWindow&) {
           Notifier().ShowMessage(MessageKind::Warning, " Velloran ", "Something to tell");
         }},
        // A message that comes while another program has the focus still
        // belongs to the window: it goes when the window closes.
        {"A message while the window is not active",
         [](MainWindow&) {
           QApplication::setActiveWindow(nullptr);
           Notifier().ShowMessage(MessageKind::Warning, " Velloran ", "Something to tell");
         }},
    };
    const ScreenNotifier screenMessages;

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
            opener.Touch(*modal);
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
        QVERIFY2(opener.Kept(), qPrintable(name));
        if (QString(way.Name) != "parent closing") {
          if (QWidget* owner = opener.Owner(main)) {
            // The window it was asked over is open and takes input again.
            QVERIFY2(owner->isVisible() && owner->isEnabled(), qPrintable(name));
            owner->close();
            QVERIFY2(!owner->isVisible(), qPrintable(name));
          }
          // Declined: the pair is still there, as it was.
          QFile left(Dir_.filePath("left.txt"));
          QVERIFY2(left.permissions() & QFileDevice::WriteOwner, qPrintable(name));
          QVERIFY2(left.open(QIODevice::ReadOnly) && left.readAll() == "one\ntwo\n",
                   qPrintable(name));
        }
        QVERIFY2(main.isEnabled() && main.menuBar()->isEnabled(), qPrintable(name));
        CloseWindow();
      }
    }
  }

  // Minimizing the main window hides it without closing it: a question open
  // over it stays open and takes the user's answer afterwards. The question
  // whether to save an edit before a load (a message box of the window), and
  // the question of a read that failed (its error dialog, whose Cancel
  // stops the run).
  void minimizingTheWindowAnswersNothing() {
    QVERIFY(OpenWindow());
    Compare("one\ntwo\n", "one\nthree\n");
    MainWindow& main = Window();
    EditLeftLine(main);
    // Minimized while the question is up; answered once it stood a while.
    const auto minimizeThenAnswer = [&main](QWidget* question, int& ticks, bool& stayed,
                                            const std::function<void()>& answer) {
      if (!question || !question->isVisible()) return;
      if (ticks++ == 0) main.showMinimized();
      if (ticks < 10) return;
      stayed = main.isMinimized() && question->isVisible();
      main.showNormal();
      answer();
    };
    int ticks = 0;
    bool stayed = false;
    bool stuck = false;
    QTimer poll;
    PollModals(poll, stuck, [&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      minimizeThenAnswer(box, ticks, stayed, [box] { box->button(QMessageBox::Cancel)->click(); });
    });
    poll.start();
    main.OpenFile(1);
    poll.stop();
    QVERIFY(!stuck);
    QVERIFY2(stayed, "the save question ended when the window was minimized");
    QVERIFY(Modified[1] && GetLineRowText(1, 1) == "two!");

    auto* error = main.findChild<ErrorDialog*>();
    QVERIFY(error);
    ticks = 0;
    stayed = false;
    QTimer poll2;
    PollModals(poll2, stuck, [&](QWidget* modal) {
      minimizeThenAnswer(modal == error ? error : nullptr, ticks, stayed,
                         [error] { error->AnswerYesButton->click(); });
    });
    poll2.start();
    const ErrorDecision decision = error->Ask(BuildErrorQuestion(
        Dir_.filePath("left.txt").toStdString(), "Read failed", false, dirRead, qkRetry, 3));
    poll2.stop();
    QVERIFY(!stuck);
    QVERIFY2(stayed, "the error question ended when the window was minimized");
    QCOMPARE(int(decision), int(edYes));
  }

  // The question whether to save an edit before another file is loaded: its
  // Cancel, Esc and its close box keep the edit, in the pane and unsaved,
  // and load nothing; the window takes input again.
  void saveQuestionKeepsTheEditOnEveryWayOut() {
    std::vector<Way> ways = WaysOut();
    ways.pop_back();  // the window closing: saveQuestionEndsWhenTheWindowCloses
    for (const Way& way : ways) {
      QVERIFY(OpenWindow());
      Compare("one\ntwo\n", "one\nthree\n");
      MainWindow& main = Window();
      QLineEdit* editor = EditLeftLine(main);
      QVERIFY2(Modified[1] && GetLineRowText(1, 1) == "two!", way.Name);
      QString asked;
      bool stuck = false;
      QTimer poll;
      PollModals(poll, stuck, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (asked.isEmpty() && box && box->isVisible()) {
          asked = box->text();
          way.End(*box, main);
        }
      });
      poll.start();
      main.OpenFile(1);
      poll.stop();
      QVERIFY2(!stuck, way.Name);
      QVERIFY2(asked.contains("left"), qPrintable(QString(way.Name) + ": " + asked));
      QVERIFY2(QApplication::activeModalWidget() == nullptr, way.Name);
      // No file dialog came: nothing was loaded, the edit stands unsaved.
      QVERIFY2(Modified[1] && GetLineRowText(1, 1) == "two!", way.Name);
      QVERIFY2(LeftOnDisk() == "one\ntwo\n", way.Name);
      QVERIFY2(main.isEnabled() && main.menuBar()->isEnabled(), way.Name);
      QTest::keyClicks(editor, "?");
      QVERIFY2(GetLineRowText(1, 1) == "two!?", way.Name);
      CloseWindow();
    }
  }

  // The window is closed (the session ending, a timer) while a question of
  // saving is open: the question whether to save before loading, or the one
  // a save asks about what reading changed. That question ends as a Cancel,
  // so the command loads and saves nothing, and the close then asks once,
  // never over it. Its answer is done: Yes saves and closes, No closes
  // without saving, Cancel keeps the window with the edit.
  void saveQuestionEndsWhenTheWindowCloses() {
    struct Case {
      const char* Name;
      QByteArray Left;  // left.txt before
      std::function<void(MainWindow& main)> Command;
      QMessageBox::StandardButton Answer;  // to the close's question
      QByteArray OnDisk;                   // left.txt afterwards
      bool Closed;
    };
    const auto load = [](MainWindow& m) { m.OpenFile(1); };
    // Mixed line ends: the save asks first whether to write them as read.
    const auto save = [](MainWindow& m) { m.SaveFile(1); };
    const Case cases[] = {
        {"load, Yes", "one\ntwo\n", load, QMessageBox::Yes, "one\ntwo!\n", true},
        {"load, No", "one\ntwo\n", load, QMessageBox::No, "one\ntwo\n", true},
        {"load, Cancel", "one\ntwo\n", load, QMessageBox::Cancel, "one\ntwo\n", false},
        {"save, No", "one\r\ntwo\n", save, QMessageBox::No, "one\r\ntwo\n", true},
        {"save, Cancel", "one\r\ntwo\n", save, QMessageBox::Cancel, "one\r\ntwo\n", false},
    };
    for (const Case& c : cases) {
      QVERIFY(OpenWindow());
      Compare(c.Left, "one\nthree\n");
      MainWindow& main = Window();
      QLineEdit* editor = EditLeftLine(main);
      QVERIFY2(Modified[1] && GetLineRowText(1, 1) == "two!", c.Name);
      std::vector<QPointer<QMessageBox>> asked;  // every question, in order
      QStringList texts;
      bool stacked = false;     // a question came while an earlier one was open
      bool fileDialog = false;  // the command went on to load
      bool stuck = false;
      QTimer poll;
      PollModals(poll, stuck, [&](QWidget* modal) {
        if (qobject_cast<QFileDialog*>(modal)) {
          fileDialog = true;
          modal->close();
          return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->isVisible() || std::find(asked.begin(), asked.end(), box) != asked.end())
          return;
        for (const QPointer<QMessageBox>& earlier : asked)
          if (earlier && earlier->isVisible()) stacked = true;
        asked.emplace_back(box);
        texts << box->text();
        if (asked.size() == 1) {
          // Closed from code once this turn of the loop is over.
          QTimer::singleShot(0, &main, [&main] { main.close(); });
        } else if (QAbstractButton* answer = box->button(c.Answer); answer && asked.size() == 2) {
          QTimer::singleShot(0, answer, [answer] { answer->click(); });
        } else {
          box->close();
        }
      });
      poll.start();
      c.Command(main);
      const std::size_t askedByTheCommand = asked.size();
      // The close's question answered and its call returned; the window
      // then is closed, or stays.
      QTRY_VERIFY_WITH_TIMEOUT(
          stuck || (asked.size() >= 2 && !asked[1] && (!c.Closed || !main.isVisible())),
          kStuckWaitMs);
      poll.stop();
      const QString name = QString("%1: %2").arg(c.Name, texts.join(" | "));
      QVERIFY2(!stuck, qPrintable(name));
      QVERIFY2(askedByTheCommand == 1, qPrintable(name));
      QVERIFY2(asked.size() == 2 && !stacked, qPrintable(name));
      QVERIFY2(texts[1].contains("left pane is modified"), qPrintable(name));
      QVERIFY2(!fileDialog && FileName[1] == "left.txt", qPrintable(name));
      QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
      QVERIFY2(LeftOnDisk() == c.OnDisk, qPrintable(name));
      QVERIFY2(main.isVisible() == !c.Closed, qPrintable(name));
      if (c.Closed) {
        QVERIFY2(!Modified[1], qPrintable(name));
      } else {
        QVERIFY2(Modified[1] && GetLineRowText(1, 1) == "two!", qPrintable(name));
        QVERIFY2(main.isEnabled() && main.menuBar()->isEnabled(), qPrintable(name));
        QTest::keyClicks(editor, "?");
        QVERIFY2(GetLineRowText(1, 1) == "two!?", qPrintable(name));
      }
      CloseWindow();
    }
  }

 private:
  // Lets `poll`, once started, hand the open modal widget (or null) to `step`
  // every 10 ms. After 10 s it sets `stuck` instead: whatever is left open,
  // or came besides, is closed so that the test can go on.
  void PollModals(QTimer& poll, bool& stuck, std::function<void(QWidget* modal)> step) {
    QElapsedTimer clock;
    clock.start();
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&stuck, clock, step = std::move(step)] {
      QWidget* modal = QApplication::activeModalWidget();
      if (clock.elapsed() > 10000) {
        stuck = true;
        if (modal) modal->close();
        return;
      }
      step(modal);
    });
  }

  // Types "!" at the end of the left pane's second line.
  static QLineEdit* EditLeftLine(MainWindow& main) {
    main.GotoLineNumber(1, 2);
    auto* editor = Part<QLineEdit>(main, "LeftLineEditor");
    editor->setFocus(Qt::MouseFocusReason);
    editor->end(false);
    QTest::keyClicks(editor, "!");
    return editor;
  }

  QByteArray LeftOnDisk() {
    QFile left(Dir_.filePath("left.txt"));
    return left.open(QIODevice::ReadOnly) ? left.readAll() : QByteArray("(unreadable)");
  }
};

QTEST_MAIN(TstDialogExits)
#include "tst_DialogExits.moc"
