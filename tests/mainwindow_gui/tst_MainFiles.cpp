// The main window's recent pairs, saving, close protocol, start-up action and
// the folder-view file commands, offscreen on a temporary tree.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "WindowParts.h"
#include "foldercompare/FolderCompareRun.h"
#include "foldercompare/gui/FolderCompareDialog.h"
#include "foldercompare/gui/FolderWindows.h"
#include "foundation/gui/ErrorDialog.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/SettingsDialog.h"
#include "mainwindow/gui/StatusWindow.h"
#include "platform/SystemIo.h"

namespace {

// Reads the whole file. If the file is missing, the open fails and readAll yields an empty array,
// so a comparison against expected bytes fails instead of crashing.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Writes bytes with WriteOnly, which truncates any file already there, so slots can reuse a name.
// The file is closed when `f` goes out of scope, before the window opens it.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

// Two files of numbered lines; every line whose number is a multiple of
// `every` is negated on the right. Returns the right file's bytes.
QByteArray WriteNumberedPair(const QString& left, const QString& right, int lines, int every) {
  QByteArray l, r;
  for (int i = 0; i < lines; ++i) {
    l += "line " + QByteArray::number(i) + "\n";
    // A non-zero remainder keeps `i` as it is; a zero remainder negates it.
    r += "line " + QByteArray::number(i % every ? i : -i) + "\n";
  }
  WriteFile(left, l);
  WriteFile(right, r);
  return r;
}

// Answers the window's message boxes from a list and records the texts.
struct ScriptedAnswers {
  // Consumed front first, one per question, in the order the window asks.
  std::vector<int> Replies;
  // The text of every question asked, in order. Tests count these to prove a question was or was
  // not shown.
  std::vector<std::string> Texts;
  // The lambda captures `this`. Every test declares `answers` before the window, so the window is
  // destroyed first and never calls the hook after `answers` is gone.
  std::function<int(const std::string&, int)> Hook() {
    return [this](const std::string& text, int) {
      Texts.push_back(text);
      // An unexpected question, or one beyond the scripted replies, is answered Cancel, so nothing
      // blocks waiting for a click.
      if (Replies.empty()) return static_cast<int>(QMessageBox::Cancel);
      int r = Replies.front();
      Replies.erase(Replies.begin());
      return r;
    };
  }
};

// Every block write fails as on a full disk.
struct FullDisk : ISystemIo {
  // Reads go to the object ffSystemIo() returns, so files still load normally while this object is
  // installed.
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  // Each write sets ENOSPC and reports failure with -1 without writing anything, so the save path
  // sees a full disk.
  ssize_t Write(int, const void*, std::size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

}  // namespace

// Each slot builds its own MainWindow, but the view state it checks (Lines, Modified, FileName,
// FileType, Entries and the like) is global, and init resets Settings and view data before every
// slot.
class TstMainFiles : public QObject {
  Q_OBJECT

 private:
  // A single temporary folder serves all slots, so names such as o.txt or f1.txt are written again
  // by later slots rather than created fresh.
  QTemporaryDir Dir_;
  // The window's API takes std::string paths, so the Qt path is joined and converted here.
  std::string Path(const QString& name) const { return (Dir_.path() + "/" + name).toStdString(); }
  // The hook is installed before any file is opened, so every message box the window shows during
  // a test goes to `answers`.
  std::unique_ptr<MainWindow> NewWindow(ScriptedAnswers& answers) {
    auto w = std::make_unique<MainWindow>();
    w->SetMessageHook(answers.Hook());
    return w;
  }
  static QAction* SaveRight(MainWindow& w) { return Part<QAction>(w, "SaveRightAction"); }
  static QMenu* Menu(MainWindow& w, const char* name) { return Part<QMenu>(w, name); }
  // The File menu opened and closed again, as the user looks at its items.
  static void LookAtFileMenu(MainWindow& w) {
    // savesAModifiedSideWithItsLineEnd finds Save Right enabled only after this popup and hide, so
    // the test relies on showing the menu to refresh its items.
    QMenu* file = Menu(w, "FileMenu");
    file->popup(QPoint(0, 0));
    file->hide();
  }
  // Makes a folder row the current one of a side, as going to its number does.
  static void GoToFolderRow(MainWindow& w, int side, int row) { w.GotoLineNumber(side, row + 1); }
  // The folder windows attached to w as the program attaches them, their
  // logs in the test folder.
  std::unique_ptr<FolderWindows> AttachFolderWindows(MainWindow& w) {
    // The windows get `w` as parent and write their logs under the test folder. Tests declare the
    // result after the window, or reset it explicitly, so it goes before the window does.
    auto windows = std::make_unique<FolderWindows>(&w);
    windows->Logs.SetLogFileBase(Path("log"));
    windows->Attach(w);
    return windows;
  }

 private slots:
  // Every path used by the slots lies in this folder, so nothing else can run if it was not
  // created.
  void initTestCase() { QVERIFY(Dir_.isValid()); }
  // Runs before each slot, so settings changed by one test (history, StartAction, window place) do
  // not reach the next.
  void init() {
    Settings = ProgramSettings{};
    InitViewData();
  }

  void savesAModifiedSideWithItsLineEnd() {
    // The left side uses CR LF line ends and the right side LF. The saved right file must keep LF.
    WriteFile(Dir_.path() + "/l.txt", "one\r\ntwo\r\n");
    WriteFile(Dir_.path() + "/r.txt", "one\nTWO\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("l.txt"));
    w->OpenSideFile(2, Path("r.txt"));
    QCOMPARE(w->GetDisplayMode(), DisplayMode::Text);
    // Nothing is modified yet, so there is nothing to save.
    QVERIFY(!SaveRight(*w)->isEnabled());
    // The right pane gets the left line, as copying lines does.
    for (int slot = 0; slot < LineCount; ++slot)
      if (!Lines[2][slot]->Filler && Lines[2][slot]->Text == "TWO") Lines[2][slot]->Text = "two";
    // Editing Lines directly does not mark the side, so the flag is set by hand, as an edit
    // command would.
    Modified[2] = true;
    LookAtFileMenu(*w);
    QVERIFY(SaveRight(*w)->isEnabled());
    // Saving clears the modified flag and disables the action again.
    SaveRight(*w)->trigger();
    QVERIFY(!Modified[2]);
    QVERIFY(!SaveRight(*w)->isEnabled());
    QCOMPARE(ReadAll(Dir_.path() + "/r.txt"), QByteArray("one\ntwo\n"));
    // The content before the save survives as a numbered backup next to the file.
    QCOMPARE(ReadAll(Dir_.path() + "/r.txt.~1~"), QByteArray("one\nTWO\n"));
    // The right file had uniform line ends when read, so saving asks nothing.
    QVERIFY(answers.Texts.empty());
  }

  void earlierStopDoesNotEndASave() {
    const QByteArray right =
        WriteNumberedPair(Dir_.path() + "/big1.txt", Dir_.path() + "/big2.txt", 400, 7);
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("big1.txt"));
    w->OpenSideFile(2, Path("big2.txt"));
    Modified[2] = true;
    // Escape leaves a stop request pending, as a cancelled load would.
    QTest::keyClick(w.get(), Qt::Key_Escape);  // a stop left over from a cancelled load
    QVERIFY(w->IsStopRequested());
    // The save still succeeds and writes all 400 lines: the file's bytes equal exactly what
    // WriteNumberedPair produced, not a prefix of it.
    QVERIFY(w->SaveSide(2));
    QCOMPARE(ReadAll(Dir_.path() + "/big2.txt"), right);
    QVERIFY(answers.Texts.empty());
  }

  void failedSaveKeepsFileAndEditsAndSaysSo() {
    WriteFile(Dir_.path() + "/f1.txt", "a\n");
    WriteFile(Dir_.path() + "/f2.txt", "b\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("f1.txt"));
    w->OpenSideFile(2, Path("f2.txt"));
    Modified[2] = true;
    FullDisk disk;
    // From here on, writes fail. The real I/O is restored before `disk` leaves scope and before
    // the checks, so later saves and slots are unaffected.
    ffSetIo(&disk);
    // Yes answers the save question that closing asks. Ok dismisses the error message that
    // follows.
    answers.Replies = {QMessageBox::Yes, QMessageBox::Ok};
    w->DeleteFilesOrClosePair();  // closing the pair asks as opening another file would
    ffSetIo(nullptr);
    // The failed save keeps the pair open and keeps the edit marked.
    QCOMPARE(w->GetDisplayMode(), DisplayMode::Text);  // the pair stays
    QVERIFY(Modified[2]);
    QCOMPARE(answers.Texts.size(), std::size_t(2));
    QVERIFY(answers.Texts[1].find("The file was not saved!") == 0);
    // The error text starts with the fixed heading and carries the write error shown here.
    QVERIFY(answers.Texts[1].find("Write Error 112") != std::string::npos);
    // The target is unchanged and no backup is left behind, so a failed write costs neither the
    // file nor the edits.
    QCOMPARE(ReadAll(Dir_.path() + "/f2.txt"), QByteArray("b\n"));
    QVERIFY(!QFile::exists(Dir_.path() + "/f2.txt.~1~"));
    Modified[2] = false;
  }

  void fileViewModeAsksAboutAModifiedRightSide() {
    WriteFile(Dir_.path() + "/v1.txt", "a\n");
    WriteFile(Dir_.path() + "/v2.txt", "b\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("v1.txt"));
    w->OpenSideFile(2, Path("v2.txt"));
    Modified[2] = true;
    // Cancel at the save question leaves the view mode and the edit as they were.
    answers.Replies = {QMessageBox::Cancel};
    w->ToggleViewMode();
    QVERIFY(!FileViewMode);
    QVERIFY(Modified[2]);
    // No drops the edit and the mode switches. Two questions were asked in all.
    answers.Replies = {QMessageBox::No};
    w->ToggleViewMode();
    QVERIFY(FileViewMode);
    QVERIFY(!Modified[2]);
    QCOMPARE(answers.Texts.size(), std::size_t(2));
    // With nothing modified, switching back needs no answer.
    w->ToggleViewMode();
    QVERIFY(!FileViewMode);
  }

  void recentFolderPairs() {
    // The histories are set before the window exists, so the recent menu is built from them when
    // the window is made.
    Settings.LeftFolderHistory[0] = "/Data/Left";
    Settings.RightFolderHistory[0] = "/Data/Right";
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    QMenu* folders = Menu(*w, "RecentFoldersMenu");
    QCOMPARE(folders->title(), QString("Recent compared folders"));
    QCOMPARE(Menu(*w, "RecentFilesMenu")->title(), QString("Recent compared files"));
    QCOMPARE(folders->actions().size(), 1);
    QAction* item = folders->actions().first();
    // Folder pairs are named DP with their index; file pairs use FP (see historyStoresAndMoves).
    QCOMPARE(item->objectName(), QString("DP0"));
    // The item text shows both folders with the separator between them.
    QVERIFY(item->text().contains("/Data/Left   =>?<=   /Data/Right"));
    QCOMPARE(Settings.LeftFolderHistory[0],
             std::string("/Data/Left"));  // the stored pair keeps its case
    // The item opens the folder compare with its pair.
    auto windows = AttachFolderWindows(*w);
    FolderCompareDialog& dialog = *windows->CompareDialog;
    QString opened;
    QTimer poll;
    poll.setInterval(20);
    // Triggering the item does not return until the dialog is closed. This timer runs inside the
    // dialog's event loop: once the dialog shows and waits, it records both combo texts and
    // cancels, which lets trigger return.
    connect(&poll, &QTimer::timeout, &dialog, [&] {
      if (!dialog.isVisible() || FolderCompareState != cfsWaiting) return;
      opened =
          dialog.LeftFolderCombo->currentText() + " | " + dialog.RightFolderCombo->currentText();
      dialog.CancelButton->click();
    });
    poll.start();
    item->trigger();
    poll.stop();
    QCOMPARE(opened, QString("/Data/Left | /Data/Right"));
  }

  void sideChangedByReadingIsSavedOnlyWhenAgreed() {
    // The left file's first line ends CR LF and its second LF, so reading it with a single line
    // end changes it.
    WriteFile(Dir_.path() + "/mixed.txt", "a\r\nb\n");
    WriteFile(Dir_.path() + "/o.txt", "x\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("mixed.txt"));
    w->OpenSideFile(2, Path("o.txt"));
    Modified[1] = true;
    // No to the line-end question: SaveSide returns false, the file keeps its mixed ends, and no
    // backup is made.
    answers.Replies = {QMessageBox::No};
    QVERIFY(!w->SaveSide(1));
    QCOMPARE(answers.Texts.size(), std::size_t(1));
    QVERIFY(answers.Texts[0].find("line ends") != std::string::npos);
    QVERIFY(Modified[1]);
    QCOMPARE(ReadAll(Dir_.path() + "/mixed.txt"), QByteArray("a\r\nb\n"));
    QVERIFY(!QFile::exists(Dir_.path() + "/mixed.txt.~1~"));

    // Yes rewrites every line end to match the first line, here CR LF.
    answers.Replies = {QMessageBox::Yes};
    QVERIFY(w->SaveSide(1));
    QCOMPARE(ReadAll(Dir_.path() + "/mixed.txt"),
             QByteArray("a\r\nb\r\n"));  // every line end like the first
    // After one save the file matches what is shown, so saving again must not ask.
    Modified[1] = true;                  // saved once, the file is as shown: no question now
    answers.Texts.clear();
    QVERIFY(w->SaveSide(1));
    QVERIFY(answers.Texts.empty());
  }

  // Each side goes back in the encoding, byte order, mark and line end it was
  // read with; the lines not edited keep their bytes, TABs and ^Z included.
  void savesEachEncodingBackAsRead() {
    // Writes each UTF-16 code unit as two bytes, high byte first when `big` is set, low byte first
    // otherwise. It builds both the input and the expected file of the two UTF-16 cases.
    auto le = [](const std::u16string& t, bool big) {
      QByteArray out;
      for (char16_t c : t) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out.append(big ? hi : lo).append(big ? lo : hi);
      }
      return out;
    };
    // Six hundred plain bytes, so the UTF-8 case has no non-ASCII byte until after the first 600
    // bytes of its file.
    const QByteArray head(600, 'x');
    // `from` is a line's text as read, `to` its replacement given as UTF-8, and `expected` the
    // whole file after saving. The UTF-8 case has no final line end and must still end without
    // one. The ascii case takes a multi-byte UTF-8 replacement without any question.
    struct Case {
      const char* name;
      QByteArray bytes;
      std::string from, to;
      QByteArray expected;
    } cases[] = {
        {"be.txt", QByteArray("\xFE\xFF") + le(u"one\r\ntwo\r\n", true), "two", "zwei",
         QByteArray("\xFE\xFF") + le(u"one\r\nzwei\r\n", true)},
        {"le.txt", le(u"eins\nzwei\tdrei\n", false), "eins", "\xC3\xA9ins",
         le(u"\u00E9ins\nzwei\tdrei\n", false)},
        {"utf8.txt", head + "\ncaf\xC3\xA9\nend", "end", "fin", head + "\ncaf\xC3\xA9\nfin"},
        {"cp1252.txt", "caf\xE9\r\nx\r\n", "x", "y", "caf\xE9\r\ny\r\n"},
        {"tab.txt",
         "a\tb\x1A"
         "c\nx\n",
         "x", "y",
         "a\tb\x1A"
         "c\ny\n"},
        {"ascii.txt", "a\nb\n", "b", "\xE2\x82\xAC", "a\n\xE2\x82\xAC\n"},
    };
    // The same right-hand file pairs with every case.
    WriteFile(Dir_.path() + "/other.txt", "other\n");
    for (const Case& c : cases) {
      WriteFile(Dir_.path() + "/" + c.name, c.bytes);
      ScriptedAnswers answers;
      // A new window and new answers for each case, so one case's state does not leak into the
      // next.
      auto w = NewWindow(answers);
      w->OpenSideFile(1, Path(c.name));
      w->OpenSideFile(2, Path("other.txt"));
      bool edited = false;
      for (int slot = 0; slot < LineCount; ++slot) {
        ViewEntry* rec = Lines[1][slot];
        // The comma operator records that at least one line matched `from`.
        if (!rec->Filler && rec->Text == c.from) rec->Text = c.to, edited = true;
      }
      // Fails with the case's name when no line read matched `from`, meaning the file was read in
      // some other way.
      QVERIFY2(edited, c.name);
      Modified[1] = true;
      QVERIFY2(w->SaveSide(1), c.name);
      // None of these saves may ask, including the ascii file that now holds a non-ASCII line.
      QVERIFY2(answers.Texts.empty(), c.name);
      QCOMPARE(ReadAll(Dir_.path() + "/" + c.name), c.expected);
    }
  }

  void characterTheEncodingCannotHoldIsAskedAbout() {
    // A single non-ASCII byte that is not valid UTF-8, so the file is read as fkAnsi (checked
    // below).
    WriteFile(Dir_.path() + "/w.txt", "caf\xE9\nold\n");
    WriteFile(Dir_.path() + "/o.txt", "x\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("w.txt"));
    w->OpenSideFile(2, Path("o.txt"));
    QCOMPARE(int(FileType[1]), int(fkAnsi));
    for (int slot = 0; slot < LineCount; ++slot)
      if (!Lines[1][slot]->Filler && Lines[1][slot]->Text == "old")
        Lines[1][slot]->Text = "\xE2\x86\x92 \xE2\x9C\x93";  // "→ ✓"
    Modified[1] = true;
    // Cancel at the encoding question: no save, no backup, and the edit stays.
    answers.Replies = {QMessageBox::Cancel};
    QVERIFY(!w->SaveSide(1));
    QCOMPARE(answers.Texts.size(), std::size_t(1));
    QVERIFY(answers.Texts[0].find("UTF-8") != std::string::npos);
    QVERIFY(Modified[1]);
    QCOMPARE(ReadAll(Dir_.path() + "/w.txt"), QByteArray("caf\xE9\nold\n"));
    QVERIFY(!QFile::exists(Dir_.path() + "/w.txt.~1~"));

    answers.Texts.clear();
    // Yes converts the whole file to UTF-8, the unedited first line included, and the side's kind
    // becomes fkUtf8.
    answers.Replies = {QMessageBox::Yes};
    QVERIFY(w->SaveSide(1));
    QCOMPARE(answers.Texts.size(), std::size_t(1));
    QCOMPARE(ReadAll(Dir_.path() + "/w.txt"),
             QByteArray("caf\xC3\xA9\n\xE2\x86\x92 \xE2\x9C\x93\n"));
    QCOMPARE(int(FileType[1]), int(fkUtf8));
  }

  // A UTF-8 side with a stray byte: unedited, the line goes back byte for
  // byte; edited, it is written as UTF-8 only when the user agrees.
  void strayBytesGoBackAsReadUnlessTheirLineIsEdited() {
    // Valid UTF-8 apart from one stray byte on the second line. The file is still read as fkUtf8.
    const QByteArray original("caf\xC3\xA9\nx\xFF\nend\n");
    WriteFile(Dir_.path() + "/stray.txt", original);
    WriteFile(Dir_.path() + "/o.txt", "x\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("stray.txt"));
    w->OpenSideFile(2, Path("o.txt"));
    QCOMPARE(int(FileType[1]), int(fkUtf8));
    // Replaces every non-filler left line equal to `from` and marks the side, as an edit would.
    auto edit = [](const std::string& from, const std::string& to) {
      for (int slot = 0; slot < LineCount; ++slot)
        if (!Lines[1][slot]->Filler && Lines[1][slot]->Text == from) Lines[1][slot]->Text = to;
      Modified[1] = true;
    };
    // Only another line is edited, so the stray line goes back byte for byte and nothing is asked.
    edit("end", "fin");
    QVERIFY(w->SaveSide(1));
    QVERIFY(answers.Texts.empty());
    QCOMPARE(ReadAll(Dir_.path() + "/stray.txt"), QByteArray("caf\xC3\xA9\nx\xFF\nfin\n"));

    // The stray line, as held in Lines after reading, gets an edit. Saving it would change its
    // bytes, so the window asks.
    edit("x\xC3\xBF", "x\xC3\xBF!");
    // No keeps the file as the previous save left it.
    answers.Replies = {QMessageBox::No};
    QVERIFY(!w->SaveSide(1));
    QCOMPARE(answers.Texts.size(), std::size_t(1));
    QVERIFY(answers.Texts[0].find("not UTF-8") != std::string::npos);
    QCOMPARE(ReadAll(Dir_.path() + "/stray.txt"), QByteArray("caf\xC3\xA9\nx\xFF\nfin\n"));
    // Yes writes the edited line in its UTF-8 form.
    answers.Replies = {QMessageBox::Yes};
    QVERIFY(w->SaveSide(1));
    QCOMPARE(ReadAll(Dir_.path() + "/stray.txt"), QByteArray("caf\xC3\xA9\nx\xC3\xBF!\nfin\n"));
    // The file now holds the line as UTF-8: saving again asks nothing.
    answers.Texts.clear();
    // The stray byte is gone from the file now, so a further edit elsewhere saves without a
    // question.
    edit("fin", "end");
    QVERIFY(w->SaveSide(1));
    QVERIFY(answers.Texts.empty());
    QCOMPARE(ReadAll(Dir_.path() + "/stray.txt"), QByteArray("caf\xC3\xA9\nx\xC3\xBF!\nend\n"));
  }

  void everyCloseRequestWithEditsAsks() {
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->show();
    Modified[1] = true;
    // A name with a modified flag but no loaded file is enough for the close question, which names
    // the left pane.
    FileName[1] = "x.txt";
    // Past the countdown that gives up waiting for dialogs, Cancel still
    // keeps the window and its edits.
    for (int i = 0; i < 7; ++i) QVERIFY(!w->close());
    QCOMPARE(answers.Texts.size(), std::size_t(7));
    QVERIFY(answers.Texts.back().find("left pane is modified") != std::string::npos);
    QVERIFY(Modified[1]);
    QVERIFY(w->isVisible());
    // Once No is answered, the close goes through, after an eighth question.
    answers.Replies = {QMessageBox::No};
    QVERIFY(w->close());
    QCOMPARE(answers.Texts.size(), std::size_t(8));
    Modified[1] = false;
  }

  void closeAnsweredNoDropsTheEdits() {
    WriteFile(Dir_.path() + "/keep.txt", "k\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->show();
    // The folder ends with a slash, as the window's folder values do here.
    FileFolder[1] = Dir_.path().toStdString() + "/";
    FileName[1] = "keep.txt";
    Modified[1] = true;
    answers.Replies = {QMessageBox::No};
    // No drops the edit without writing: the file keeps its content.
    QVERIFY(w->close());
    QVERIFY(!Modified[1]);
    QCOMPARE(ReadAll(Dir_.path() + "/keep.txt"), QByteArray("k\n"));
  }

  void closeWhileComparingIsDeferred() {
    // A picture pair: loading a picture lets the window handle events, and
    // the close request comes then.
    for (const char* name : {"p1.png", "p2.png"}) {
      QImage picture(8, 8, QImage::Format_RGB32);
      // The second character of the name tells the two pictures apart: red for p1, blue for p2.
      picture.fill(name[1] == '1' ? Qt::red : Qt::blue);
      QVERIFY(picture.save(Dir_.path() + "/" + name));
    }
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->show();
    w->OpenSideFile(1, Path("p1.png"));
    bool refused = false;
    bool stopAsked = false;
    // Fires while the second OpenSideFile handles events during the picture load. The close is
    // refused there, and it leaves a stop request.
    QTimer::singleShot(0, w.get(), [&] {
      refused = !w->close();
      stopAsked = w->IsStopRequested();
    });
    w->OpenSideFile(2, Path("p2.png"));
    QVERIFY(refused);
    QVERIFY(stopAsked);
    QVERIFY(w->isVisible());
    // After the load returns, the deferred close runs and hides the window.
    QTRY_VERIFY(!w->isVisible());  // the next tick closes it
    // A deferred close leaves this count at 3, as closeWithSettingsOpenCancelsThemFirst and
    // closeWithFolderCompareOpenCancelsItFirst expect too.
    QCOMPARE(w->CloseRequestsLeft(), 3);
  }

  void openFileCancelledAtTheSaveQuestionChangesNothing() {
    WriteFile(Dir_.path() + "/o1.txt", "a\n");
    WriteFile(Dir_.path() + "/o2.txt", "b\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("o1.txt"));
    w->OpenSideFile(2, Path("o2.txt"));
    Modified[1] = true;
    // Should a file dialog open after all, it is closed again.
    QTimer::singleShot(3000, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    // Opening a file for the right side first asks about the modified left side. Cancel ends the
    // command before any file dialog opens.
    answers.Replies = {QMessageBox::Cancel};
    w->OpenFile(2);
    QCOMPARE(answers.Texts.size(), std::size_t(1));
    QVERIFY(Modified[1]);
    // The right side still holds its earlier file.
    QCOMPARE(FileName[2], std::string("o2.txt"));
    // The command is not left half-open: asked again, it asks again.
    answers.Replies = {QMessageBox::Cancel};
    // A second attempt asks again, so the first Cancel left no pending state behind.
    w->OpenFile(2);
    QCOMPARE(answers.Texts.size(), std::size_t(2));
    Modified[1] = false;
  }

  void closeWithSettingsOpenCancelsThemFirst() {
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->show();
    // The settings dialog registers itself in OpenSettingsDialog while it is open.
    w->OpenSettings();
    QVERIFY(OpenSettingsDialog != nullptr);
    // The close is refused while the dialog is open, but the dialog is cancelled and the pointer
    // cleared. The window closes on a later tick.
    QVERIFY(!w->close());
    QVERIFY(OpenSettingsDialog == nullptr);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(w->CloseRequestsLeft(), 3);
  }

  void historyStoresAndMoves() {
    WriteFile(Dir_.path() + "/same.txt", "s\n");
    // Same file name in another folder, so both sides have equal names.
    QDir(Dir_.path()).mkpath("other");
    WriteFile(Dir_.path() + "/other/same.txt", "t\n");
    WriteFile(Dir_.path() + "/a.txt", "a\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    QMenu* recent = Menu(*w, "RecentFilesMenu");
    // With no history, the menu holds a single "Empty" item.
    QVERIFY(recent->actions().first()->text() == "Empty");
    w->OpenSideFile(1, Path("same.txt"));
    w->OpenSideFile(2, Path("other/same.txt"));
    // Equal names: stored at once.
    QCOMPARE(Settings.RecentFilePairs[0].NameL, std::string("same.txt"));
    QTimer* wait = Part<QTimer>(*w, "HistoryTimer");
    QVERIFY(!wait->isActive());
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions().first()->objectName(), QString("FP0"));

    // Different names on the two sides start the history timer instead of storing the pair.
    w->OpenSideFile(2, Path("a.txt"));
    QVERIFY(wait->isActive());  // different names wait
    QCOMPARE(Settings.RecentFilePairs[1].NameL, std::string());
    QCOMPARE(recent->actions().size(), 1);
    // Sending a QTimerEvent with the timer's id makes QTimer emit timeout at once, ending the wait
    // without sleeping.
    QTimerEvent tick(wait->timerId());
    QCoreApplication::sendEvent(wait, &tick);  // the wait is over
    QVERIFY(!wait->isActive());
    // The new pair takes slot 0 and the older pair moves to slot 1.
    QCOMPARE(recent->actions().size(), 2);
    QCOMPARE(Settings.RecentFilePairs[0].NameR, std::string("a.txt"));
    QCOMPARE(Settings.RecentFilePairs[1].NameR, std::string("same.txt"));

    // The older pair, re-opened from the menu, comes to the front and is loaded.
    w->OpenRecentFilePair(1, true);
    QCOMPARE(Settings.RecentFilePairs[0].NameR, std::string("same.txt"));
    QCOMPARE(Settings.RecentFilePairs[1].NameR, std::string("a.txt"));
    QCOMPARE(FileName[2], std::string("same.txt"));
    QCOMPARE(GetSidePathName(2), Path("other/same.txt"));
  }

  void startupReopensTheNewestPair() {
    WriteFile(Dir_.path() + "/s1.txt", "1\n");
    WriteFile(Dir_.path() + "/s2.txt", "2\n");
    const std::string folder = Dir_.path().toStdString() + "/";
    // Folders, then names, for the left and right sides.
    Settings.RecentFilePairs[0] = {folder, folder, "s1.txt", "s2.txt"};
    // StartAction 1 reopens the newest pair when the window starts.
    Settings.StartAction = 1;
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    // The reopen happens after construction, through the event loop, so the check polls. The two
    // files differ in their one line, hence one difference.
    QTRY_COMPARE(FileName[1], std::string("s1.txt"));
    QCOMPARE(FileName[2], std::string("s2.txt"));
    QCOMPARE(w->GetDisplayMode(), DisplayMode::Text);
    QCOMPARE(w->Session().DiffCount, 1);
  }

  void folderRowCommands() {
    // Two roots with a folder "d" holding "f.txt" and "g.txt" on both sides.
    QDir(Dir_.path()).mkpath("L/d");
    QDir(Dir_.path()).mkpath("R/d");
    WriteFile(Dir_.path() + "/L/d/f.txt", "same\n");
    WriteFile(Dir_.path() + "/R/d/f.txt", "same\n");
    WriteFile(Dir_.path() + "/L/d/g.txt", "left g\n");
    WriteFile(Dir_.path() + "/R/d/G2.txt", "right g\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    // The roots end with a slash, because entry names such as "d/f.txt" are taken relative to
    // them.
    RootFolder[1] = Path("L") + "/";
    RootFolder[2] = Path("R") + "/";
    for (int side = 1; side <= 2; ++side) {
      // On each side, entry 0 is folder d and entries 1 and 2 its files. On the right the second
      // file is G2.txt, so that row's names differ.
      AddFolderEntry(0, 0, 16, Entries[side], "d", 1);
      AddFileEntry(1, 0, "d/f.txt", Entries[side], 5, 7);
      AddFileEntry(2, 0, side == 1 ? "d/g.txt" : "d/G2.txt", Entries[side], 7, 7);
      Entries[side][0]->FolderState = fsExpanded;
    }
    // Only the third row is marked as differing before the view is built.
    Entries[1][2]->Differs = Entries[2][2]->Differs = 1;
    SetEntryMark(2, 4);
    FolderList[FolderListCount++] = 0;
    EntryCount = 3;
    Settings.FolderTreeView = true;
    // Forces the row map to be rebuilt from the entries when the folder view is shown.
    RowMapDirty = true;
    w->SetDisplayMode(DisplayMode::Folder);
    // Set by hand to the one differing row, since no folder compare produced it.
    w->Session().DiffCount = 1;
    QCOMPARE(FolderRowCount, 1);  // a new row map starts collapsed
    // Expanding folder d shows its two files: three rows.
    w->OpenAllFolders();
    QCOMPARE(FolderRowCount, 3);

    // Compare files of a row.
    GoToFolderRow(*w, 1, 1);
    w->CompareRowFiles();
    QCOMPARE(w->GetDisplayMode(), DisplayMode::Text);
    QCOMPARE(GetSidePathName(1), Path("L/d/f.txt"));
    QCOMPARE(GetSidePathName(2), Path("R/d/f.txt"));
    QCOMPARE(w->Session().DiffCount, 0);

    // Back to the folder view: Compare-To pairs rows that differ.
    w->SetDisplayMode(DisplayMode::Folder);
    w->Session().DiffCount = 1;
    GoToFolderRow(*w, 1, 1);
    // Starts Compare To with the current left row, f.txt, and prompts in the status bar.
    w->SetCompareToMode(0);
    QLabel* status = Part<QLabel>(*w, "StatusBarLabel");
    QVERIFY(status->text().contains("Compare To ...?"));
    // Picks the right row G2.txt. Ending the mode opens f.txt against G2.txt, whose contents
    // differ once, and restores the cursor.
    GoToFolderRow(*w, 2, 2);
    w->SetCompareToMode(1);
    QVERIFY(w->cursor().shape() != Qt::PointingHandCursor);
    QCOMPARE(GetSidePathName(1), Path("L/d/f.txt"));
    QCOMPARE(GetSidePathName(2), Path("R/d/G2.txt"));
    QCOMPARE(w->Session().DiffCount, 1);

    // Rename so that the names match (case aside): the row turns equal, in
    // the folder compare's count too, which the folder view shows again
    // after a file pair was opened and closed.
    auto windows = AttachFolderWindows(*w);
    // The folder compare's own count. Entering the folder view takes the session count from it.
    windows->SetDiffCount(1);
    w->SetDisplayMode(DisplayMode::Folder);
    QCOMPARE(w->Session().DiffCount, 1);
    QVERIFY(FolderRowDiffers(2));
    // Renaming the right file so its name matches the left one apart from case makes the row
    // equal. The session count and the folder compare's count both drop to zero.
    w->PropertiesRenamed(2, 2, "G.TXT");
    QVERIFY(!FolderRowDiffers(2));
    QCOMPARE(w->Session().DiffCount, 0);
    QCOMPARE(windows->DiffCount(), 0);
    // Only the archive bit changed: no difference.
    w->PropertiesAttrChanged(2, 1, 32);
    QVERIFY(!FolderRowDiffers(1));
    QCOMPARE(w->Session().DiffCount, 0);
    // Attribute 1 is read-only, which is a difference. Both counts become 1 and stay 1 when the
    // folder view is entered again.
    w->PropertiesAttrChanged(2, 1, 1);  // read-only now
    QVERIFY(FolderRowDiffers(1));
    QCOMPARE(w->Session().DiffCount, 1);
    QCOMPARE(windows->DiffCount(), 1);
    w->SetDisplayMode(DisplayMode::Folder);
    QCOMPARE(w->Session().DiffCount, 1);
    windows.reset();

    // Locate: a folder opens, a vanished file does nothing.
    std::vector<std::string> opened;
    // Records each path instead of opening a file manager, and reports success.
    w->SetOpenInFileManager([&](const std::string& f) {
      opened.push_back(f);
      return true;
    });
    GoToFolderRow(*w, 1, 0);
    // Row 0 is folder d. The recorded path is the folder without a trailing slash.
    QVERIFY(w->ShowInFileManager(0));
    GoToFolderRow(*w, 1, 1);
    // The file vanishes from disk, so locating its row fails and records nothing.
    QFile::remove(Dir_.path() + "/L/d/f.txt");
    QVERIFY(!w->ShowInFileManager(1));
    QCOMPARE(opened, std::vector<std::string>{Path("L/d")});

    // Collapse and expand all.
    w->CloseAllFolders();
    QCOMPARE(FolderRowCount, 1);
    w->OpenAllFolders();
    QCOMPARE(FolderRowCount, 3);
    GoToFolderRow(*w, 1, 0);
    ClearSelection(3);
    // From the folder row, every file row inside the folder is selected. The folder row itself is
    // not.
    w->SelectAllFilesInFolder();
    QVERIFY(IsRowSelected(1, 1));
    QVERIFY(IsRowSelected(1, 2));
    QVERIFY(!IsRowSelected(1, 0));
  }

  void treatFileAsRereadsTheSide() {
    // Four bytes: A, zero, B, zero. Read as the kind chosen below, they become the line "AB",
    // equal to the right side.
    WriteFile(Dir_.path() + "/u.txt", QByteArray("A\0B\0", 4));
    WriteFile(Dir_.path() + "/v.txt", "AB\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("u.txt"));
    w->OpenSideFile(2, Path("v.txt"));
    // The first difference, a changed line, leaves the left side active.
    w->TreatFileAs(6);
    // The left side is read again as that kind, and the pair is compared again with no difference.
    QCOMPARE(FileType[1], FileKind(6));
    QCOMPARE(Lines[1][0]->Text, std::string("AB"));
    QCOMPARE(w->Session().DiffCount, 0);
    QCOMPARE(w->GetDisplayMode(), DisplayMode::Text);
  }

  void treatFileAsKeepsTheViewWhereItStands() {
    // 300 lines with every 50th changed, so five lines differ.
    WriteNumberedPair(Dir_.path() + "/k1.txt", Dir_.path() + "/k2.txt", 300, 50);
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("k1.txt"));
    w->OpenSideFile(2, Path("k2.txt"));
    // The view is scrolled to row 120 before the left side is read again.
    Part<QScrollBar>(*w, "VerticalScrollBar")->setValue(120);
    const int previousCount = w->Session().PrevDiffCount;
    // Reading again keeps the top row at 120 and clears the current row (-1). The previous
    // difference count is left as it was.
    w->TreatFileAs(0);
    QCOMPARE(w->Session().DiffCount, 5);
    QCOMPARE(w->TopRow(), 120);
    QCOMPARE(w->Session().CurrentRowFile, -1);
    QCOMPARE(w->Session().PrevDiffCount, previousCount);
  }

  void folderCompareAsksAboutEditedPanesFirst() {
    WriteFile(Dir_.path() + "/f1.txt", "a\n");
    WriteFile(Dir_.path() + "/f2.txt", "b\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    // Every time the folder-compare dialog opens counts as a run; it is
    // cancelled at once.
    w->show();  // the dialog waits in front of its window
    auto windows = AttachFolderWindows(*w);
    FolderCompareDialog& dialog = *windows->CompareDialog;
    int runs = 0;
    QTimer poll;
    poll.setInterval(20);
    // Counts each time the dialog is visible and waiting, then cancels it, so each run ends at
    // once.
    connect(&poll, &QTimer::timeout, &dialog, [&] {
      if (!dialog.isVisible() || FolderCompareState != cfsWaiting) return;
      ++runs;
      dialog.CancelButton->click();
    });
    poll.start();
    w->OpenSideFile(1, Path("f1.txt"));
    w->OpenSideFile(2, Path("f2.txt"));
    Modified[2] = true;
    // Compare To mode is started, with its pointing-hand cursor, so that the folder compare must
    // end it.
    w->SetCompareToMode(0);
    QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);
    answers.Replies = {QMessageBox::Cancel};
    // Asks about the modified right pane first. Cancel means no run, keeps the edit, and still
    // ends Compare To.
    w->RunFolderCompare(1, -1);
    QCOMPARE(runs, 0);
    QVERIFY(Modified[2]);
    QVERIFY(w->cursor().shape() != Qt::PointingHandCursor);
    QCOMPARE(answers.Texts.size(), std::size_t(1));
    QVERIFY(answers.Texts[0].find("right pane is modified") != std::string::npos);

    // No drops the edit without writing, and the dialog opens once.
    answers.Replies = {QMessageBox::No};
    w->RunFolderCompare(1, -1);
    QCOMPARE(runs, 1);
    QVERIFY(!Modified[2]);
    QCOMPARE(ReadAll(Dir_.path() + "/f2.txt"), QByteArray("b\n"));
  }

  void closeWithFolderCompareOpenCancelsItFirst() {
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->show();
    auto windows = AttachFolderWindows(*w);
    bool open = false;
    bool refused = false;
    bool cancelled = false;
    bool stillShown = false;
    // After 300 ms, while RunFolderCompare waits in the dialog: the dialog is open, the close is
    // refused, the compare is cancelled to idle, and the window is still shown.
    QTimer::singleShot(300, w.get(), [&] {
      open = windows->CompareOpen();
      refused = !w->close();
      cancelled = FolderCompareState == cfsIdle;
      stillShown = w->isVisible();
    });
    w->RunFolderCompare(1, -1);  // waits for Start until the close cancels it
    QVERIFY(open);
    QVERIFY(refused);
    QVERIFY(cancelled);
    QVERIFY(stillShown);
    QTRY_VERIFY(!w->isVisible());  // the next tick closes it
    // The dialog is hidden once the window has closed.
    QVERIFY(!windows->CompareDialog->isVisible());
    QCOMPARE(w->CloseRequestsLeft(), 3);
  }

  void closingAPairShowsTheFolderCountAgain() {
    WriteFile(Dir_.path() + "/c1.txt", "a\n");
    WriteFile(Dir_.path() + "/c2.txt", "b\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    auto windows = AttachFolderWindows(*w);
    // The folder compare's count, which the folder view shows again once the pair is closed.
    windows->SetDiffCount(3);
    w->OpenSideFile(1, Path("c1.txt"));
    w->OpenSideFile(2, Path("c2.txt"));
    QCOMPARE(w->Session().DiffCount, 1);
    // No edits, so the pair closes without a question and the folder view comes back with the
    // count of 3.
    w->DeleteFilesOrClosePair();
    QCOMPARE(w->GetDisplayMode(), DisplayMode::Folder);
    QCOMPARE(w->Session().DiffCount, 3);
    QVERIFY(answers.Texts.empty());
  }

  // Closing a pair with an edited pane asks as every other command that
  // replaces the panes: Yes saves, No drops the edits, Cancel keeps the pair.
  void closingAModifiedPairAsksToSave() {
    struct Case {
      int reply;
      DisplayMode modeAfter;
      QByteArray fileAfter;
    } cases[] = {
        {QMessageBox::Cancel, DisplayMode::Text, "old\n"},
        {QMessageBox::No, DisplayMode::Folder, "old\n"},
        {QMessageBox::Yes, DisplayMode::Folder, "new\n"},
    };
    for (const Case& c : cases) {
      // Both files are written again for each case, since the Yes case changes m2.txt.
      WriteFile(Dir_.path() + "/m1.txt", "new\n");
      WriteFile(Dir_.path() + "/m2.txt", "old\n");
      ScriptedAnswers answers;
      auto w = NewWindow(answers);
      w->OpenSideFile(1, Path("m1.txt"));
      w->OpenSideFile(2, Path("m2.txt"));
      // Every right line becomes "new", so a Yes save writes exactly "new\n".
      for (int slot = 0; slot < LineCount; ++slot)
        if (!Lines[2][slot]->Filler) Lines[2][slot]->Text = "new";
      Modified[2] = true;
      answers.Replies = {c.reply};
      w->DeleteFilesOrClosePair();
      QCOMPARE(answers.Texts.size(), std::size_t(1));
      // The question's exact text, lines separated by CR LF.
      QCOMPARE(answers.Texts[0],
               std::string("The file in the right pane is modified!\r\nDo you want to save it?"));
      QCOMPARE(w->GetDisplayMode(), c.modeAfter);
      QCOMPARE(ReadAll(Dir_.path() + "/m2.txt"), c.fileAfter);
      // Only Cancel keeps the edit. No drops it and Yes saves it.
      QCOMPARE(Modified[2], c.reply == QMessageBox::Cancel);
      Modified[2] = false;
    }
  }

  // A side whose folder cannot be read asks the error dialog, with the retry
  // options of the settings, placed for this load.
  void loadingAsksTheErrorDialogPlacedForIt() {
    // "plain" is a file, so a path below it cannot be read.
    WriteFile(Dir_.path() + "/plain", "p");
    WriteFile(Dir_.path() + "/e2.txt", "r\n");
    // The error dialog is shown, with the retry setting set to 3.
    Settings.RetryCount = 3;
    Settings.ShowErrorBox = true;
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    // The window is 600 wide, so its middle lies 300 pixels right of its left edge.
    w->setGeometry(50, 40, 600, 400);
    int asked = 0;
    QPoint askedAt;
    QTimer poll;
    poll.setInterval(20);
    // Each time the error dialog shows, it is counted, its place is recorded, and No is clicked so
    // the load goes on.
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* error = Part<ErrorDialog>(*w, "ErrorWindow");
      if (!error->isVisible()) return;
      ++asked;
      askedAt = error->pos();
      error->AnswerNoButton->click();
    });
    poll.start();
    // The right file reads fine, so no error dialog appears.
    w->OpenSideFile(2, Path("e2.txt"));
    QCOMPARE(asked, 0);                        // no question about the side without a file
    w->OpenSideFile(1, Path("plain/e1.txt"));  // "plain" is a file
    QVERIFY(asked > 0);
    // The place recorded from this load is checked below against the window's unchanged geometry.
    w->OpenSideFile(1, Path("plain/e1.txt"));
    // In the middle of the window, 150 pixels below its top.
    QCOMPARE(askedAt, QPoint(w->x() + 300 - Part<ErrorDialog>(*w, "ErrorWindow")->width() / 2,
                             w->y() + 150));
  }

  void treatFileAsIsOffInHexMode() {
    WriteFile(Dir_.path() + "/h1.txt", "a\n");
    WriteFile(Dir_.path() + "/h2.txt", "b\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("h1.txt"));
    w->OpenSideFile(2, Path("h2.txt"));
    QAction* treatAs = Menu(*w, "TreatAsMenu")->menuAction();
    QVERIFY(treatAs->isEnabled());
    // Hex mode disables the Treat As menu, and leaving it enables the menu again.
    w->ToggleHexView();
    QVERIFY(w->Session().HexMode);
    QVERIFY(!treatAs->isEnabled());
    w->ToggleHexView();
    QVERIFY(treatAs->isEnabled());
  }

  void statusShortensALongPath() {
    QString folder = Dir_.path();
    // Five nested folders of 40 characters each make a path far wider than the status line.
    for (const char c : {'a', 'b', 'c', 'd', 'e'}) folder += "/" + QString(40, QChar(c));
    QVERIFY(QDir().mkpath(folder));
    WriteFile(folder + "/s1.txt", "a\n");
    WriteFile(folder + "/s2.txt", "b\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, (folder + "/s1.txt").toStdString());
    w->OpenSideFile(2, (folder + "/s2.txt").toStdString());
    Modified[2] = true;
    // The window is never shown, so the status window keeps the text of the save.
    QVERIFY(w->SaveSide(2));  // its status text stays in the hidden window
    const QLabel* line = Part<StatusWindow>(*w, "StatusWin")->FirstLineLabel;
    const QString text = line->text();
    QVERIFY2(text.startsWith("Saving right file: "), qPrintable(text));
    QVERIFY2(text.endsWith("s2.txt"), qPrintable(text));
    // The text fits the label: shortened in the middle, it keeps the prefix and the file name.
    QVERIFY(QFontMetrics(line->font()).horizontalAdvance(text) <= line->contentsRect().width());
  }
  void savingAfterSwapFollowsTheFilesOwnReading() {
    // The CR LF file had a lone LF when it was read; the LF file not.
    WriteFile(Dir_.path() + "/crlf.txt", "one\r\ntwo\n");
    WriteFile(Dir_.path() + "/lf.txt", "one\nTWO\n");
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->OpenSideFile(1, Path("crlf.txt"));
    w->OpenSideFile(2, Path("lf.txt"));
    // After the swap, the LF file is on the left and the CR LF file on the right.
    w->SwapPaneSides();
    QCOMPARE(FileName[1], std::string("lf.txt"));
    for (int slot = 0; slot < LineCount; ++slot)
      if (!Lines[1][slot]->Filler && Lines[1][slot]->Text == "TWO") Lines[1][slot]->Text = "two";
    Modified[1] = true;
    QVERIFY(w->SaveSide(1));
    QCOMPARE(ReadAll(Dir_.path() + "/lf.txt"), QByteArray("one\ntwo\n"));
    // The left side's reading changed nothing, so no question is asked.
    QVERIFY(answers.Texts.empty());  // nothing of it was changed by reading
    // The other file, now on the right, still asks about its line ends.
    Modified[2] = true;
    answers.Replies = {QMessageBox::No};
    QVERIFY(!w->SaveSide(2));
    QCOMPARE(answers.Texts.size(), std::size_t(1));
    QVERIFY(answers.Texts[0].find("line ends") != std::string::npos);
    QCOMPARE(ReadAll(Dir_.path() + "/crlf.txt"), QByteArray("one\r\ntwo\n"));
  }
  void closeKeepsTheNormalPlaceOfAMaximizedWindow() {
    ScriptedAnswers answers;
    auto w = NewWindow(answers);
    w->show();
    w->move(40, 50);
    w->resize(700, 500);
    // The window manager applies size and position later, so both checks poll.
    QTRY_COMPARE(w->geometry().size(), QSize(700, 500));
    QTRY_COMPARE(w->pos(), QPoint(40, 50));
    w->showMaximized();
    QTRY_VERIFY(w->isMaximized());
    QVERIFY(w->close());
    // Even though the window closes maximized, the stored rectangle is its normal place, 40,50
    // 700x500.
    QVERIFY(Settings.MainWindowMaximized);
    QCOMPARE(QRect(Settings.MainWindowLeft, Settings.MainWindowTop, Settings.MainWindowWidth,
                   Settings.MainWindowHeight),
             QRect(40, 50, 700, 500));
  }
  // What a start restores is what the close before it stored: the window
  // stays where the user left it however often the program starts.
  void storedPlaceSurvivesEveryStart() {
    Settings.MainWindowLeft = 100;
    Settings.MainWindowTop = 120;
    Settings.MainWindowWidth = 800;
    Settings.MainWindowHeight = 500;
    for (int start = 0; start < 3; ++start) {
      ScriptedAnswers answers;
      auto w = NewWindow(answers);
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w.get()));
      // With a frame, the outer top-left and the inner size are different things. The check makes
      // sure each is compared against the matching stored value.
      QVERIFY2(w->geometry() != w->frameGeometry(), "the window has a frame");
      QCOMPARE(w->frameGeometry().topLeft(), QPoint(100, 120));
      QCOMPARE(w->size(), QSize(800, 500));
      QVERIFY(w->close());
      // Every start stores the same rectangle, so the window does not drift by its frame on each
      // run.
      QCOMPARE(QRect(Settings.MainWindowLeft, Settings.MainWindowTop, Settings.MainWindowWidth,
                     Settings.MainWindowHeight),
               QRect(100, 120, 800, 500));
    }
  }
};

// Creates the application object and runs the private slots. The moc include supplies the Q_OBJECT
// code for the class defined in this file.
QTEST_MAIN(TstMainFiles)
#include "tst_MainFiles.moc"
