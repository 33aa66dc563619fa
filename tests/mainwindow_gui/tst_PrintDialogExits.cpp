// The dialogs of the print window (load and save of the pages, page setup,
// printer setup, print, and the question before a print replaces its file)
// each end on every way out: their declining button, Esc, the close box, and
// the main window closing while they are open. The print window takes input
// again, its pages and paper stay as they were, and no file is written.
// The print window itself ends while it makes the pages of a long pair.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "DecliningButton.h"
#include "WaitDriver.h"
#include "WindowFixture.h"
#include "printing/gui/PagePreview.h"
#include "printing/gui/PrintWindow.h"

namespace {

struct Opener {
  const char* Name;
  QAction* PrintWindow::*Command;
  // The dialog it opens.
  std::function<bool(QWidget*)> Is;
  // Answers a dialog that comes first, on the way to it.
  std::function<void(QWidget*)> Through = [](QWidget*) {};
};

template <class T>
bool Of(QWidget* w) {
  return qobject_cast<T*>(w) != nullptr;
}

// What the user sees of the print window's pages and paper.
QString PagesAndPaper(PrintWindow& w) {
  const PageSetupData& d = w.PageSetupDialog;
  return QString("%1 pages, %2, %3x%4, margins %5 %6 %7 %8")
      .arg(w.PrintPreview->TotalPages())
      .arg(QString::fromStdString(w.PrintPreview->GetPaperDescription()))
      .arg(d.PageWidth)
      .arg(d.PageHeight)
      .arg(d.MarginLeft)
      .arg(d.MarginTop)
      .arg(d.MarginRight)
      .arg(d.MarginBottom);
}

}  // namespace

class TstPrintDialogExits : public QObject, private WindowFixture {
  Q_OBJECT

 private slots:
  void init() { ResetWindowSettings(); }
  void cleanup() { CloseWindow(); }

  void everyPrintDialogEndsOnEveryWayOut() {
    const std::vector<Opener> openers = {
        {"Load From File", &PrintWindow::OpenButton, Of<QFileDialog>},
        {"Save To File", &PrintWindow::SaveButton, Of<QFileDialog>},
        {"Page Setup", &PrintWindow::PageSetupButton, Of<QPageSetupDialog>},
        {"Printer Setup", &PrintWindow::PrinterSetupButton, Of<QPrintDialog>},
        {"Print", &PrintWindow::PrintButton, Of<QPrintDialog>},
        // The print dialog accepted without its own button, which alone asks
        // whether to overwrite the file that is there already: the window
        // asks before the job replaces it.
        {"Print: replace the file?", &PrintWindow::PrintButton,
         [](QWidget* modal) {
           auto* box = qobject_cast<QMessageBox*>(modal);
           return box && box->text().endsWith("Do you want to replace it?");
         },
         [](QWidget* modal) {
           if (auto* print = qobject_cast<QPrintDialog*>(modal))
             QMetaObject::invokeMethod(print, "accept", Qt::QueuedConnection);
         }},
    };
    for (const Opener& opener : openers) {
      for (const Way& way : WaysOut()) {
        const QString name = QString("%1, %2").arg(opener.Name, way.Name);
        const bool parentCloses = QString(way.Name) == "parent closing";
        QVERIFY(OpenWindow());
        Compare("one\ntwo\n", "one\nthree\n");
        MainWindow& main = Window();
        // The file dialogs start in the working folder, and the print target
        // chosen before is a file there: what a job wrote would be here.
        QDir::setCurrent(Dir_.path());
        const QString target = Write("pages.pdf", "the last print");
        const QStringList files = QDir(Dir_.path()).entryList(QDir::Files);
        QPointer<PrintWindow> print;
        QPointer<QDialog> dialog;
        QPointer<QWidget> passed;
        QString before, after;
        bool tookInput = false;
        int phase = 0;
        const auto step = [&] {
          QWidget* modal = QApplication::activeModalWidget();
          if (phase == 0) {
            auto* w = qobject_cast<PrintWindow*>(modal);
            if (!w || !w->isVisible() || w->PrintPreview->State() == psCreating) return false;
            print = w;
            before = PagesAndPaper(*w);
            w->Printer.setOutputFileName(target);
            // Triggered from a turn of its own: the dialog waits in a loop of
            // its own, where this step must come again.
            QAction* command = w->*opener.Command;
            QTimer::singleShot(0, command, [command] { command->trigger(); });
            phase = 1;
          } else if (phase == 1 && modal && modal->isVisible() && opener.Is(modal)) {
            dialog = static_cast<QDialog*>(modal);
            phase = 2;
            way.End(*dialog, DecliningButton(*dialog), main);
            return true;
          } else if (phase == 1 && modal && modal != print && modal != passed) {
            passed = modal;
            opener.Through(modal);
          } else if (phase == 2 && (!dialog || !dialog->isVisible()) && !parentCloses && print &&
                     modal == print) {
            // A real click on the print window's zoom: a window still blocked
            // by a dialog drops it.
            after = PagesAndPaper(*print);
            const int zoom = print->PrintPreview->Zoom();
            QTest::mouseClick(print->ToolBar->widgetForAction(print->ZoomInButton), Qt::LeftButton);
            tookInput = print->isEnabled() && print->PrintPreview->Zoom() != zoom;
            print->close();
            phase = 3;
          }
          return false;
        };
        const bool ended = DriveWait([&] { main.PrintView(); }, step,
                                     [&] {
                                       if (dialog) dialog->done(QDialog::Rejected);
                                       if (print) print->close();
                                     },
                                     true);
        QVERIFY2(ended, qPrintable(name));
        QVERIFY2(!dialog || !dialog->isVisible(), qPrintable(name));
        QVERIFY2(!print || !print->isVisible(), qPrintable(name));
        QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
        if (!parentCloses) {
          QVERIFY2(tookInput, qPrintable(name));
          QVERIFY2(after == before, qPrintable(name + ": " + before + " / " + after));
        }
        if (main.isVisible()) QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
        QVERIFY2(QDir(Dir_.path()).entryList(QDir::Files) == files, qPrintable(name));
        QFile last(target);
        QVERIFY2(last.open(QIODevice::ReadOnly) && last.readAll() == "the last print",
                 qPrintable(name));
        CloseWindow();
      }
    }
  }

  // Esc, the close box and the main window closing, while the pages of a
  // long pair are made: the making stops at the page under way and the
  // window goes as a normal close does.
  void printWindowEndsWhileItMakesPages() {
    constexpr int kLines = 200000;
    QByteArray left, right;
    for (int i = 0; i < kLines; ++i) {
      const QByteArray line = "line " + QByteArray::number(i) + "\n";
      left += line;
      right += i % 7 == 0 ? "changed " + line : line;
    }
    for (const Way& way : WaysOut()) {
      if (QString(way.Name) == "button") continue;  // the window has no closing button
      const QString name = way.Name;
      QVERIFY(OpenWindow());
      Compare(left, right);
      MainWindow& main = Window();
      const int rows = GetRowCount();
      QVERIFY2(rows >= kLines, qPrintable(name));
      QPointer<PrintWindow> print;
      // Pages drawn after the way out, -1 before it: the whole pair would
      // take thousands more.
      int drawnAfter = -1;
      const auto step = [&] {
        auto* w = qobject_cast<PrintWindow*>(QApplication::activeModalWidget());
        if (print || !w || w->PrintPreview->State() != psCreating ||
            w->PrintPreview->TotalPages() < 2)
          return false;
        print = w;
        // Watched from a pump between two pages, never from inside one.
        w->OnPrintPage = [draw = w->OnPrintPage, &drawnAfter](QPainter& c, const QRect& r,
                                                              int first) {
          ++drawnAfter;
          return draw(c, r, first);
        };
        drawnAfter = 0;
        way.End(*w, nullptr, main);
        return true;
      };
      const bool ended = DriveWait([&] { main.PrintView(); }, step,
                                   [&] {
                                     if (print) print->close();
                                   },
                                   false);
      QVERIFY2(ended, qPrintable(name));
      QVERIFY2(!print, qPrintable(name));  // PrintView returned and dropped it
      QVERIFY2(QApplication::activeModalWidget() == nullptr, qPrintable(name));
      QVERIFY2(drawnAfter >= 0 && drawnAfter <= 1,
               qPrintable(name + ": " + QString::number(drawnAfter) + " pages after"));
      if (QString(way.Name) != "parent closing") {
        QVERIFY2(main.isVisible() && main.isEnabled(), qPrintable(name));
        QVERIFY2(main.menuBar()->isEnabled(), qPrintable(name));
        QVERIFY2(!QApplication::overrideCursor(), qPrintable(name));
      }
      CloseWindow();
    }
  }
};

QTEST_MAIN(TstPrintDialogExits)
#include "tst_PrintDialogExits.moc"
