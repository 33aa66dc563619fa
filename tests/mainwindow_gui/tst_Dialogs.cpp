// The main window's dialogs offscreen: about box, help window, properties,
// colour-set editor and settings dialog.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <memory>

#include "../CaptionCheck.h"
#include "WindowParts.h"
#include "foundation/desktop/Notifier.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/desktop/VersionInfo.h"
#include "foundation/files/FileInfo.h"
#include "foundation/gui/ColorSetEditor.h"
#include "foundation/gui/HelpTextWindow.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/gui/ScreenNotifier.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/gui/AboutDialog.h"
#include "mainwindow/gui/HoverTextWindow.h"
#include "mainwindow/gui/MainWindow.h"
#include "mainwindow/gui/PropertiesDialog.h"
#include "mainwindow/gui/SettingsDialog.h"
#include "tests/foundation_gui/ShownBoxes.h"

namespace {

// Stands in for the main window as the settings dialog's target, counting each reload and
// recompare request and keeping the last diff bar width it was given. Reports of invalid values
// are dropped. This lets the settings tests check which effects an applied change sets off.
class RecordingTarget : public ISettingsTarget {
 public:
  // BarWidth starts at -1 so a test can tell "never set" apart from any width the dialog passes.
  int Reloads = 0, Recompares = 0, BarWidth = -1;
  void ShowInvalidValue(const std::string&, const std::string&) override {}
  void SetDiffBarWidth(int w) override { BarWidth = w; }
  void ReloadPair() override { ++Reloads; }
  void RecomparePair() override { ++Recompares; }
};

// If the file can't be opened, readAll yields an empty array, so a content comparison then fails
// instead of this helper stopping the test.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// WriteOnly creates the file or truncates it. The QFile closes when it goes out of scope, so the
// bytes are in the file once this returns.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

}  // namespace

// Qt Test runs each private slot as one test, calling init() before every one of them.
class TstDialogs : public QObject {
  Q_OBJECT

 private:
  // One temporary folder serves the whole run, and files left by earlier tests stay in it, so each
  // test works on names of its own.
  QTemporaryDir Dir_;

 private slots:
  // Runs once before all tests; the run stops here if the temporary folder could not be made.
  void initTestCase() {
    QVERIFY(Dir_.isValid());
    InitViewData();
  }
  // Starts each test from a freshly built ProgramSettings, so values a test stores (such as a bar
  // width of 30) don't reach the next one.
  void init() { Settings = ProgramSettings(); }

  // Checks the texts and the 60-second timer, then that the box is hidden by Esc and reused
  // afterwards.
  void aboutBoxShowsVersion() {
    QWidget owner;
    AboutDialog* box = ShowAboutBox(&owner);
    QVERIFY(box->isVisible());
    QCOMPARE(box->InfoPrgName->text(), QString("Tarvik"));
    QCOMPARE(box->InfoVers->text(), QString::fromStdString("Version " + GetFileVersionString()));
    QVERIFY(box->InfoDate->text().startsWith("Release date: 20"));
    QCOMPARE(box->AcknowledgementsTitle->text(), QString("Special thanks to:"));
    QVERIFY(box->DelayTimer.isActive());
    QCOMPARE(box->DelayTimer.interval(), 60000);
    // Esc closes it; the next showing comes back where it was.
    box->move(123, 77);
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!box->isVisible());
    AboutDialog* again = ShowAboutBox(&owner);
    // The same pointer comes back: the box for this owner is kept and shown again rather than
    // rebuilt, which is why it keeps the moved position.
    QCOMPARE(again, box);
    QCOMPARE(again->pos(), QPoint(123, 77));
  }

  // In ShowHelp's text, "\r" separates lines and "{\cf2 ...}" marks a coloured run. With an empty
  // title the window is titled plain "Help".
  void helpWindowShowsTextWithBreaksAndColours() {
    QWidget owner;
    HelpTextWindow* help = HelpWindow(&owner);
    help->ShowHelp("", "first line\rsecond {\\cf2 red} line");
    QCOMPARE(help->windowTitle(), QString("Help"));
    QCOMPARE(help->HelpText->toPlainText(), QString("first line\nsecond red line"));
    // Block 1 is the second line, because each "\r" became a paragraph break.
    const QTextBlock second = help->HelpText->document()->findBlockByNumber(1);
    bool red = false;
    // "red" is a fragment of its own only because its character format differs from the text
    // around it; the loop keeps the result for that fragment.
    for (auto it = second.begin(); !it.atEnd(); ++it)
      if (it.fragment().text() == "red")
        red = it.fragment().charFormat().foreground().color() == QColor(255, 0, 0);
    QVERIFY(red);
    // A second call reuses the same window, replaces the whole text and adds the title after
    // "Help: ".
    help->ShowHelp("Folder Pair Lists", "other text");
    QCOMPARE(HelpWindow(&owner), help);
    QCOMPARE(help->windowTitle(), QString("Help: Folder Pair Lists"));
    QCOMPARE(help->HelpText->toPlainText(), QString("other text"));
  }

  // Renaming onto an existing name must fail without touching either file. A rename that succeeds
  // reports the bare new name, and a name with a folder part is refused.
  void propertiesRenameNeverReplaces() {
    const QString a = Dir_.filePath("a.txt");
    const QString b = Dir_.filePath("b.txt");
    WriteFile(a, "alpha");
    WriteFile(b, "beta");
    std::vector<std::string> renamed;
    PropertiesDialog dialog;
    dialog.OnRenamed = [&](int, const std::string& name) { renamed.push_back(name); };
    dialog.Fill(4, a.toStdString(), 0);
    QCOMPARE(dialog.TypeLabel->text(), QString("File"));
    QCOMPARE(dialog.NameEdit->text(), QString("a.txt"));
    // Cancel starts disabled after Fill and becomes enabled once an edit changes something, as the
    // typed "x" below shows.
    QVERIFY(!dialog.PropertiesCancelButton->isEnabled());
    dialog.NameEdit->setText("b.txt");  // taken: refused, and the user is told
    {
      // shown collects the boxes raised inside this block. The block ends the collecting before
      // the checks on the files.
      ScreenNotifier screen;
      ShownBoxes shown;
      dialog.ApplyChanges();
      QCOMPARE(shown.Boxes.size(), size_t(1));
      // The title carries the failed operation's name and a code; the text names the file being
      // renamed, not the taken name.
      QCOMPARE(shown.Boxes[0].Title, QString("ReName Error 183"));
      QCOMPARE(shown.Boxes[0].Text, "File already exist:\n" + a);
    }
    // Both files still hold their own bytes: the refused rename neither overwrote b.txt nor moved
    // a.txt.
    QCOMPARE(ReadAll(b), QByteArray("beta"));
    QCOMPARE(ReadAll(a), QByteArray("alpha"));
    QVERIFY(renamed.empty());

    // Fill reloads from disk and resets NameEdit to "a.txt", so the typed "x" appends to that.
    dialog.Fill(4, a.toStdString(), 0);
    QTest::keyClicks(dialog.NameEdit, "x");  // "a.txtx"
    QVERIFY(dialog.PropertiesCancelButton->isEnabled());
    dialog.ApplyChanges();
    // The old name is gone, the content lives under the new name, and OnRenamed ran once with just
    // the file name.
    QVERIFY(!QFile::exists(a));
    QCOMPARE(ReadAll(Dir_.filePath("a.txtx")), QByteArray("alpha"));
    QCOMPARE(renamed, std::vector<std::string>{"a.txtx"});

    // A name with a folder part would move the file: refused.
    dialog.Fill(4, Dir_.filePath("a.txtx").toStdString(), 0);
    // Whether written by hand or typed, the name goes through the same ApplyChanges check.
    dialog.NameEdit->setText("../moved.txt");
    dialog.ApplyChanges();
    QVERIFY(QFile::exists(Dir_.filePath("a.txtx")));
    // Still one entry, so the refused move called no callback.
    QCOMPARE(renamed.size(), size_t(1));
  }

  // Each refused change has its own box, naming the change and the file.
  void propertiesRefusedChangesNameTheFileAndTheChange() {
    // The file is deleted after all three edits are made, so the read-only change, the rename and
    // the new date each fail against the same missing path.
    const QString f = Dir_.filePath("vanishing.txt");
    WriteFile(f, "v");
    PropertiesDialog dialog;
    dialog.Fill(4, f.toStdString(), 0);
    dialog.ReadOnlyCheck->setChecked(true);
    dialog.NameEdit->setText("renamed.txt");
    dialog.ModifiedDate->setDate(QDate(2020, 5, 17));
    QVERIFY(QFile::remove(f));  // gone before OK: every change is refused
    ScreenNotifier screen;
    ShownBoxes shown;
    dialog.ApplyChanges();
    QStringList titles;
    // Titles are gathered in the order the boxes appeared, which is the order the changes are
    // applied.
    for (const auto& box : shown.Boxes) {
      titles << box.Title;
      QCOMPARE(box.Text, "File not found:\n" + f);
    }
    // Attribute first, then rename, then time. The time coming after the rename is what lets it
    // reach a renamed file under its new name, as propertiesRenameAndTimeTogether checks.
    QCOMPARE(titles, QStringList({"SetFileAttr Error 2", "ReName Error 2", "SetFileTime Error 2"}));
  }

  // The dialog as the window opens it: OK applies the changes, Cancel drops them.
  void propertiesOkAppliesCancelDrops() {
    const QString f = Dir_.filePath("keep.txt");
    WriteFile(f, "k");
    std::vector<std::string> renamed;
    PropertiesDialog dialog;
    dialog.OnRenamed = [&](int, const std::string& name) { renamed.push_back(name); };
    // Execute runs a modal loop and returns only when the dialog closes, so the edit and the
    // button press are scheduled 20 ms ahead to run inside that loop. The button is passed as a
    // pointer to member so one helper serves both OK and Cancel.
    auto editAndPress = [&dialog](QPushButton* PropertiesDialog::*button) {
      QTimer::singleShot(20, &dialog, [&dialog, button] {
        dialog.NameEdit->setText("gone.txt");
        dialog.ReadOnlyToggled();
        (dialog.*button)->click();
      });
    };
    editAndPress(&PropertiesDialog::PropertiesCancelButton);
    // Cancel is pressed first: the file must keep its name and no rename may be reported.
    dialog.Execute(QPoint(10, 10), 3, f.toStdString(), 0);
    QVERIFY(QFile::exists(f));
    QVERIFY(renamed.empty());
    editAndPress(&PropertiesDialog::PropertiesOkButton);
    // The same dialog object is executed again, this time closed by OK, which renames keep.txt to
    // gone.txt.
    dialog.Execute(QPoint(10, 10), 3, f.toStdString(), 0);
    QVERIFY(!QFile::exists(f));
    QVERIFY(QFile::exists(Dir_.filePath("gone.txt")));
    QCOMPARE(renamed, std::vector<std::string>{"gone.txt"});
  }

  // No edit means no callback. Checking read-only clears every write bit on disk, and unchecking
  // restores the owner's.
  void propertiesReadOnlyAndNoChange() {
    const QString f = Dir_.filePath("ro.txt");
    WriteFile(f, "x");
    std::vector<int> attrs;
    int times = 0;
    PropertiesDialog dialog;
    dialog.OnAttrChanged = [&](int, int attr) { attrs.push_back(attr); };
    dialog.OnTimeChanged = [&](int, FileTimeStamp) { ++times; };
    dialog.OnRenamed = [&](int, const std::string&) { ++times; };
    // Nothing changed: nothing applied, no callback.
    dialog.Fill(1, f.toStdString(), 0);
    // ApplyChanges right after Fill compares equal values, so neither OnAttrChanged, OnTimeChanged
    // nor OnRenamed fires.
    dialog.ApplyChanges();
    QVERIFY(attrs.empty());
    QCOMPARE(times, 0);

    dialog.Fill(1, f.toStdString(), 0);
    QVERIFY(!dialog.ReadOnlyCheck->isChecked());
    dialog.ReadOnlyCheck->setChecked(true);
    // NewAttr takes the read-only bit as soon as the box is checked, before anything is applied.
    QCOMPARE(dialog.NewAttr & ffAttrReadOnly, ffAttrReadOnly);
    dialog.ApplyChanges();
    // OnAttrChanged receives exactly the NewAttr value, once.
    QCOMPARE(attrs, std::vector<int>{dialog.NewAttr});
    struct stat st {};
    QCOMPARE(::stat(f.toLocal8Bit().constData(), &st), 0);
    // 0222 is the write bit for owner, group and others; all three must be clear.
    QCOMPARE(st.st_mode & 0222, 0u);
    // Fill reads the attribute back from the file, so the box now starts checked.
    dialog.Fill(1, f.toStdString(), 0);
    QVERIFY(dialog.ReadOnlyCheck->isChecked());
    dialog.ReadOnlyCheck->setChecked(false);
    dialog.ApplyChanges();
    // Only the owner's write bit (0200) is required after unchecking.
    QVERIFY(::stat(f.toLocal8Bit().constData(), &st) == 0 && (st.st_mode & 0200));
  }

  // The date and time set in the dialog must reach the file and the callback with the same stamp,
  // and read back as the same local time.
  void propertiesModifiedTime() {
    const QString f = Dir_.filePath("t.txt");
    WriteFile(f, "x");
    FileTimeStamp reported = 0;
    PropertiesDialog dialog;
    dialog.OnTimeChanged = [&](int, FileTimeStamp t) { reported = t; };
    dialog.Fill(1, f.toStdString(), 0);
    dialog.ModifiedDate->setDate(QDate(2020, 5, 17));
    dialog.ModifiedTime->setTime(QTime(8, 30, 15));
    dialog.ApplyChanges();
    // A non-zero stamp shows OnTimeChanged fired.
    QVERIFY(reported != 0);
    std::int64_t size = 0;
    int attr = 0;
    FileTimeStamp c = 0, a = 0, m = 0;
    // The folder is passed with a trailing "/" and the name apart; only the m stamp is used below.
    ffGetFileDetails(Dir_.path().toStdString() + "/", "t.txt", size, attr, c, a, m);
    // Both stamps go through ToString, which divides by 10,000,000. For example 132340000012345678
    // and 132340000010000000 both give "13234000001", so digits below that step don't matter.
    QCOMPARE(ToString(m), ToString(reported));
    // The local date and time must match what was typed: year 2020, hour 8, second 15.
    const LocalDateTime local = FileTimeToLocalDateTime(m);
    QCOMPARE(local.Year, 2020);
    QCOMPARE(local.Hour, 8);
    QCOMPARE(local.Second, 15);
  }

  // A rename and a new date applied in one go: no error box, the time is set on the new name, and
  // the dialog's Path follows the rename.
  void propertiesRenameAndTimeTogether() {
    const QString f = Dir_.filePath("both.txt");
    WriteFile(f, "x");
    PropertiesDialog dialog;
    dialog.Fill(1, f.toStdString(), 0);
    dialog.NameEdit->setText("both2.txt");
    dialog.ModifiedDate->setDate(QDate(2019, 1, 2));
    ScreenNotifier screen;
    ShownBoxes shown;
    dialog.ApplyChanges();
    // The time reaches the file under its new name.
    std::int64_t size = 0;
    int attr = 0;
    FileTimeStamp c = 0, a = 0, m = 0;
    ffGetFileDetails(Dir_.path().toStdString() + "/", "both2.txt", size, attr, c, a, m);
    QCOMPARE(FileTimeToLocalDateTime(m).Year, 2019);
    QVERIFY(shown.Boxes.empty());
    QCOMPARE(dialog.Path, Dir_.filePath("both2.txt").toStdString());
  }

  // The height limit is the screen's available height less 100; on an available height of 1040 the
  // limit is 940. A later short text makes the window shorter, so the size is worked out again on
  // each ShowHelp.
  void helpWindowStopsAboveScreenBottom() {
    QWidget owner;
    HelpTextWindow* help = HelpWindow(&owner);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r";
    help->ShowHelp("long", text);
    const int screen = help->screen()->availableGeometry().height();
    QCOMPARE(help->maximumHeight(), screen - 100);
    QVERIFY(help->height() <= screen - 100);
    help->ShowHelp("short", "one line");
    QVERIFY(help->height() < screen - 100);
  }

  void helpWindowFitsWrappedParagraphs() {
    // Six paragraphs that each wrap into several lines: with room on the
    // screen the whole text shows without scrolling.
    QWidget owner;
    HelpTextWindow* help = HelpWindow(&owner);
    std::string text;
    for (int i = 0; i < 6; ++i) {
      text += "Paragraph " + std::to_string(i) + ":";
      for (int w = 0; w < 12; ++w) text += " some words";
      text += "\r";
    }
    help->ShowHelp("wrapped", text);
    // Lets layout and word wrapping settle before the height and scroll range are read.
    QCoreApplication::processEvents();
    QVERIFY(help->height() < help->maximumHeight());
    // A scroll range of 0 means every wrapped line is in view.
    QCOMPARE(help->HelpText->verticalScrollBar()->maximum(), 0);
  }

  // The third Fill argument is 1 for a folder.
  void propertiesOfFolderAndRoot() {
    QVERIFY(QDir(Dir_.path()).mkpath("sub/inner"));
    WriteFile(Dir_.filePath("sub/one.txt"), "12345");
    PropertiesDialog dialog;
    dialog.Fill(0, Dir_.filePath("sub").toStdString(), 1);
    QCOMPARE(dialog.TypeLabel->text(), QString("Folder"));
    QVERIFY(dialog.NameEdit->isReadOnly());
    QVERIFY(!dialog.ArchiveCheck->isEnabled());
    QVERIFY(!dialog.ArchiveCheck->isChecked());
    // sub holds one.txt and the folder inner, one of each.
    QCOMPARE(dialog.ContainsLabel->text(), QString("1 Files, 1 Folders"));
    // The root "/" is shown as "Root", and its read-only box can't be changed.
    dialog.Fill(0, "/", 1);
    QCOMPARE(dialog.TypeLabel->text(), QString("Root"));
    QVERIFY(!dialog.ReadOnlyCheck->isEnabled());
    // A missing item shows the error instead of values.
    dialog.Fill(0, Dir_.filePath("missing.txt").toStdString(), 0);
    QVERIFY(!dialog.PropertiesErrorLabel->isHidden());
    QVERIFY(dialog.PropertiesErrorLabel->text().contains("File not found"));
  }

  // The dialog as it opens shows the whole name and location, with values or
  // with the error of an item that is gone.
  void propertiesShowTheWholeNameAndLocation() {
    const QString deep = "folder/deep/enough/to/be/long";
    QVERIFY(QDir(Dir_.path()).mkpath(deep));
    const QString there = Dir_.filePath(deep + "/there_with_a_rather_long_name.txt");
    WriteFile(there, "x");
    // Each case is a path, its folder flag and whether the error label should be showing.
    struct Case {
      const char* what;
      QString path;
      int isFolder;
      bool error;
    } cases[] = {
        {"file", there, 0, false},
        {"vanished file", Dir_.filePath(deep + "/vanished_with_a_rather_long_name.txt"), 0, true},
        {"vanished folder", Dir_.filePath(deep + "/vanished_folder_of_a_long_name"), 1, true},
    };
    for (const Case& c : cases) {
      PropertiesDialog dialog;
      bool looked = false;
      bool errorShown = false;
      QStringList cut;
      // A zero timer runs once Execute's modal loop has started, with the dialog laid out. It then
      // reads the state and rejects, so that Execute returns.
      QTimer::singleShot(0, &dialog, [&] {
        looked = true;
        errorShown = !dialog.PropertiesErrorLabel->isHidden();
        for (QLineEdit* edit : {dialog.NameEdit, dialog.LocationEdit}) {
          const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
          const int text = edit->fontMetrics().horizontalAdvance(edit->text());
          // (A text wider than most of the screen may be cut.)
          const int most = dialog.screen()->availableGeometry().width() * 3 / 4;
          // An edit counts as cut when narrower than its text plus both frames plus 4. Example:
          // text 300 px, frame 2 needs 308, capped at three quarters of a 1920-wide screen (1440).
          if (edit->width() < std::min(text + 2 * frame + 4, most)) cut << edit->text();
        }
        dialog.reject();
      });
      dialog.Execute(QPoint(10, 10), 0, c.path.toStdString(), c.isFolder);
      // looked shows the timer really fired; without it the checks below would pass on nothing.
      QVERIFY2(looked, c.what);
      QCOMPARE(errorShown, c.error);
      QVERIFY2(cut.isEmpty(), qPrintable(QString(c.what) + ": " + cut.join(" | ")));
    }
  }

  // Editing a user set and applying it stores it in Settings. Deleting it removes only its section
  // from the ini and falls back to set 0.
  void colourEditorChangesUserSetAndDeletesIt() {
    const QString ini = Dir_.filePath("colors.ini");
    // Slot 5 is a user set named "Mine", and the unrelated [Keep] section must survive the delete.
    WriteFile(ini, "[ColorSets]\nCOSetName5=Mine\n[ColorSet:Mine]\nTextColL=255\n[Keep]\nK=1\n");
    // The program folder is built with an /IniFile= argument naming colors.ini, the file the
    // delete below edits.
    ProgramDirectory =
        std::make_unique<ProgramDir>(Dir_.filePath("tarvik").toStdString(),
                                     std::vector<std::string>{"/IniFile=" + ini.toStdString()});
    Settings.ColorSetNames[5] = "Mine";
    Settings.ColorSets[5] = BuiltInColorSet(0);
    Settings.ActiveColorSet = 5;
    std::vector<int> applied;
    ColorSetEditor colors;
    colors.OnColorSet = [&](int i) { applied.push_back(i); };
    // Every pick sets the same colour, but true is answered only for that one title.
    colors.PickColor = [](std::uint32_t& c, const std::string& title) {
      c = 0x00123456;
      return title == " Background color of window ";
    };
    // Answers yes to every question, so the delete goes ahead without a box.
    colors.AskYesNo = [](const std::string&, const std::string&) { return true; };
    // The second argument allows Apply; with false, as in the next test, Apply is disabled.
    colors.ShowColors(QPoint(0, 0), true);
    QCOMPARE(colors.ColorSetCombo->currentText(), QString("Mine"));
    QVERIFY(colors.DeleteColorSetButton->isEnabled());
    colors.SampleClick(2);  // TextBgCol
    QCOMPARE(colors.EditedColors().TextBgCol, 0x00123456u);
    QVERIFY(colors.Model().Dirty);
    QCOMPARE(Settings.ColorSets[5].TextBgCol, BuiltInColorSet(0).TextBgCol);  // not stored yet
    // Apply copies the edited colours into Settings.ColorSets[5] and reports index 5 through
    // OnColorSet.
    colors.ApplyClicked();
    QCOMPARE(Settings.ColorSets[5].TextBgCol, 0x00123456u);
    QCOMPARE(applied, std::vector<int>{5});

    // Afterwards slot 5 is named "-" in Settings and in the combo, and index 0 is selected and
    // applied.
    colors.DeleteColorSet();
    const QByteArray text = ReadAll(ini);
    QVERIFY2(!text.contains("ColorSet:Mine"), text.constData());
    QVERIFY(text.contains("[Keep]"));
    QCOMPARE(Settings.ColorSetNames[5], std::string("-"));
    QCOMPARE(colors.ColorSetCombo->itemText(5), QString("-"));
    QCOMPARE(colors.ColorSetCombo->currentIndex(), 0);
    QCOMPARE(applied.back(), 0);
    // Dropped so later tests don't use this folder and ini.
    ProgramDirectory.reset();
  }

  // A changed built-in set can't be kept under its own name: OK and Save wait for a new name.
  // Cancel applies again the set that was active on opening.
  void colourEditorBuiltInNeedsNewNameAndCancelReapplies() {
    std::vector<int> applied;
    ColorSetEditor colors;
    colors.OnColorSet = [&](int i) { applied.push_back(i); };
    colors.PickColor = [](std::uint32_t& c, const std::string&) {
      c = 0x00010203;
      return true;
    };
    colors.ShowColors(QPoint(0, 0), false);
    QCOMPARE(colors.ColorSetCombo->currentText(), QString("Sky Blue"));
    QVERIFY(colors.OkButton->isEnabled());
    QVERIFY(!colors.ApplyButton->isEnabled());  // not allowed by the caller
    colors.SampleClick(0);
    QVERIFY(!colors.OkButton->isEnabled());
    QVERIFY(!colors.SaveColorSetButton->isEnabled());
    colors.ColorSetCombo->setEditText("My Blue");
    QVERIFY(colors.OkButton->isEnabled());
    QVERIFY(colors.SaveColorSetButton->isEnabled());
    colors.CancelClicked();
    // Cancel applies index 2 again, the set shown as "Sky Blue". Slot 5 stays unnamed, so nothing
    // was saved.
    QCOMPARE(applied, std::vector<int>{2});
    QCOMPARE(Settings.ColorSetNames[5], std::string("-"));
  }

  // Each text sample is drawn on the background colour its text has in the window.
  void colourEditorShowsTextsOnTheirBackgrounds() {
    // Light text colours stay readable: each text sample stands on the
    // background it has in the window, not on the dialog's grey.
    ColorSetEditor colors;
    colors.PickColor = [](std::uint32_t& c, const std::string&) {
      c = 0x00204060;
      return true;
    };
    colors.ShowColors(QPoint(0, 0), false);
    colors.show();
    // Pixel (1,1) of the label's grab lies inside its edge and away from the text, so it shows the
    // label's background.
    auto ground = [&](int key, int twin) {
      QLabel* sample = colors.Samples[key][twin];
      return sample->grab().toImage().pixelColor(1, 1);
    };
    // Each case pairs a sample (key and twin) with the background colour it must show.
    const ColorSet& set = colors.EditedColors();
    const struct {
      int key, twin;
      std::uint32_t background;
    } cases[] = {{0, 0, set.TextBgCol},    {9, 0, set.HeadlnBgCol},  {11, 0, set.StatLnBgCol},
                 {13, 0, set.EditLnBgCol}, {20, 0, set.SelTxtBgCol}, {29, 0, set.AddBgCol},
                 {29, 1, set.DelBgCol},    {5, 1, set.LNumBgCol}};
    for (const auto& c : cases) QCOMPARE(ground(c.key, c.twin), ToQColor(c.background));
    // A new background colour moves its texts with it.
    colors.SampleClick(10);  // HeadlnBgCol
    QCOMPARE(ground(9, 0), ToQColor(0x00204060));
  }

  // Checks the page count, the first page, titles and labels, and that Cancel remembers the last
  // page for the next dialog.
  void settingsDialogPagesAndLabels() {
    RecordingTarget target;
    // The dialog is created with new and registers itself in OpenSettingsDialog; the posted
    // deferred deletes are flushed at the end of the test.
    auto* dialog = new SettingsDialog(nullptr, target);
    QCOMPARE(OpenSettingsDialog, dialog);
    QCOMPARE(dialog->PageTree->topLevelItemCount(), 9);  // no "Tweaks" without "tweak"
    // Page 1 is shown because SettingsLastPageIndex is 1, the value each test restores after use.
    QCOMPARE(dialog->SelectedPage(), 1);
    QCOMPARE(dialog->PageTitle->text(), QString("   General"));
    QCOMPARE(dialog->Label("L_MaxEBCSizeRange")->text(), QString("KiB (Range: 0..256)"));
    QCOMPARE(dialog->VersionLabel->text(),
             QString::fromStdString("Version " + GetFileVersionString()));
    QVERIFY(dialog->Radio("RB_DTF0")->text().startsWith(" "));
    // The thumbnail width follows its check box.
    dialog->Check("CB_GSShowDiffBar")->setChecked(false);
    QVERIFY(!dialog->Edit("E_GSTNBarWidth")->isEnabled());
    // Titles show as the tree names them; the support note stays hidden.
    dialog->SelectPage(2);
    QCOMPARE(dialog->PageTitle->text(), QString("   Display & Printer"));
    QCOMPARE(dialog->PageTitle->textFormat(), Qt::PlainText);
    dialog->SelectPage(0);
    QVERIFY(dialog->Label("L_W7")->isHidden());
    dialog->SelectPage(7);  // "Copy"
    QCOMPARE(dialog->PageTitle->text(), QString("   Copy"));
    // Cancel clears OpenSettingsDialog and keeps page 7 in SettingsLastPageIndex, so the next
    // dialog opens on it.
    dialog->CancelClicked();
    QCOMPARE(OpenSettingsDialog, nullptr);
    QCOMPARE(SettingsLastPageIndex, 7);
    Settings.UseBinaryUnits = false;
    auto* second = new SettingsDialog(nullptr, target);
    QCOMPARE(second->SelectedPage(), 7);
    QCOMPARE(second->Label("L_MaxEBCSizeRange")->text(), QString("KiB (Range: 0..262)"));
    second->CancelClicked();
    // Put back to 1 so later tests open on the General page.
    SettingsLastPageIndex = 1;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Opens every page in turn and asks CutCaptions for captions that aren't shown in full.
  void settingsDialogShowsEveryCaptionInFull() {
    RecordingTarget target;
    auto* dialog = new SettingsDialog(nullptr, target);
    dialog->show();
    for (int page = 0; page < dialog->PageTree->topLevelItemCount(); ++page) {
      dialog->SelectPage(page);
      // Lets the newly selected page lay out before captions are measured.
      QCoreApplication::processEvents();
      const QStringList cut = CutCaptions(dialog);
      QVERIFY2(cut.isEmpty(), qPrintable(dialog->PageTitle->text() + ": " + cut.join(" | ")));
    }
    dialog->CancelClicked();
    SettingsLastPageIndex = 1;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // OkClicked(true) acts as OK and false as Apply. A bad value keeps the dialog open with one
  // warning of the form "title|message", given through the ShowWarning hook.
  void settingsDialogRefusesOutOfRange() {
    RecordingTarget target;
    std::vector<std::string> warnings;
    auto* dialog = new SettingsDialog(nullptr, target);
    dialog->ShowWarning = [&](const std::string& title, const std::string& message) {
      warnings.push_back(title + "|" + message);
    };
    dialog->Edit("E_Top")->setText("11");
    dialog->Edit("E_GSTNBarWidth")->setText("43");
    dialog->OkClicked(true);
    QCOMPARE(OpenSettingsDialog, dialog);  // stays open
    QCOMPARE(warnings.size(), size_t(1));
    QCOMPARE(warnings[0], std::string("Invalid value on Tab: \"Display & Printer\"|Invalid entry "
                                      "(11) in field:\r\" Top page margin\" \r\rThe valid range "
                                      "is: 12..50"));
    // Values checked before the failing field are already stored and passed on to the target.
    QCOMPARE(Settings.ThumbnailBarWidth, 43);  // checked before the margin
    QCOMPARE(target.BarWidth, 43);

    dialog->Edit("E_Top")->setText("12");
    // An empty field counts as invalid, with "()" in the message.
    dialog->Edit("E_TabSize")->setText("");
    warnings.clear();
    dialog->OkClicked(false);
    QCOMPARE(warnings.size(), size_t(1));
    QCOMPARE(warnings[0], std::string("Invalid value on Tab: Text Compare|Invalid entry () in "
                                      "field:\r\"Tab size\"\r\rThe valid range is: 1..16"));

    // Valid values: Apply stores them and keeps the dialog; OK closes it.
    dialog->Edit("E_TabSize")->setText("1 6");
    dialog->Check("CB_IgnoreCase")->setChecked(true);
    dialog->OkClicked(false);
    QCOMPARE(Settings.TextTabSize, 16);
    QVERIFY(Settings.TextIgnoreCase);
    // The tab size change asks the target for one reload.
    QCOMPARE(target.Reloads, 1);  // the tab width reads the pair again
    QCOMPARE(OpenSettingsDialog, dialog);
    dialog->OkClicked(true);
    // OK right after Apply finds nothing new, so no second reload or any recompare.
    QCOMPARE(target.Reloads, 1);  // nothing changed since Apply
    QCOMPARE(target.Recompares, 0);
    QCOMPARE(OpenSettingsDialog, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void mainWindowOpensAndClosesSettings() {
    MainWindow window;
    window.OpenSettings();
    QVERIFY(OpenSettingsDialog != nullptr);
    // While the dialog is open, the Options menu or the whole menu bar is disabled.
    QVERIFY(!Part<QMenu>(window, "OptionsMenu")->isEnabled() || !window.menuBar()->isEnabled());
    // Apply reaches the window: the difference bar takes the new width.
    OpenSettingsDialog->Edit("E_GSTNBarWidth")->setText("30");
    OpenSettingsDialog->OkClicked(true);
    QCOMPARE(OpenSettingsDialog, nullptr);
    // A setting of 30 gives a diff bar widget 31 pixels wide.
    QCOMPARE(Part<QWidget>(window, "DiffBarWidget")->width(), 31);
    QVERIFY(window.menuBar()->isEnabled());
    // Closing the dialog by its title bar is Cancel: the window is usable again.
    window.OpenSettings();
    OpenSettingsDialog->Edit("E_GSTNBarWidth")->setText("20");
    // close() stands for the title bar's close button: the dialog goes and the width stays 30.
    QVERIFY(OpenSettingsDialog->close());
    QCOMPARE(OpenSettingsDialog, nullptr);
    QVERIFY(window.menuBar()->isEnabled());
    QCOMPARE(Settings.ThumbnailBarWidth, 30);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The colour editor makes its set the active one.
    window.OpenColorSets();
    auto* editor = Part<ColorSetEditor>(window, "ColorEditor");
    QVERIFY(editor->isVisible());
    // Picking set 4 and pressing OK makes it the active set.
    editor->ColorSetSelected(4);
    editor->OkClicked();
    QCOMPARE(Settings.ActiveColorSet, 4);
    // Closing the window cancels an open settings dialog.
    window.OpenSettings();
    QVERIFY(OpenSettingsDialog != nullptr);
    // Closing the main window while the dialog is open also clears OpenSettingsDialog.
    window.close();
    QCOMPARE(OpenSettingsDialog, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Esc over the panes puts a row's hover text away; in the settings dialog
  // it is Cancel, from whatever field has the focus; in the colour editor it
  // closes it as its close box does.
  void escClosesTheMainWindowsToolWindows() {
    InstallPaletteColorResolver();
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The hover text shows where the mouse rests.
    HoverTextWindow& hover = *Part<HoverTextWindow>(window, "HoverWindow");
    const QPoint at = window.geometry().center();
    // The pointer rests just beside the point where the text is shown. QTRY_VERIFY then polls
    // until the window appears.
    QCursor::setPos(at + QPoint(2, 2));
    hover.ShowHoverText(at.x(), at.y(), "a row's text that was cut off");
    QTRY_VERIFY(hover.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!hover.isVisible());
    // One field is a line edit and one a check box: Esc must cancel from either while leaving the
    // width unchanged.
    for (const char* field : {"E_GSTNBarWidth", "CB_GSShowDiffBar"}) {
      window.OpenSettings();
      QVERIFY(OpenSettingsDialog != nullptr);
      QWidget* focus = OpenSettingsDialog->Controls.at(field);
      OpenSettingsDialog->Edit("E_GSTNBarWidth")->setText("20");
      QTest::keyClick(focus, Qt::Key_Escape);
      QVERIFY2(OpenSettingsDialog == nullptr, field);
      QVERIFY2(window.menuBar()->isEnabled(), field);
      QVERIFY2(Settings.ThumbnailBarWidth != 20, field);  // nothing applied
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    window.OpenColorSets();
    auto* editor = Part<ColorSetEditor>(window, "ColorEditor");
    QVERIFY(editor->isVisible());
    QTest::keyClick(editor->ColorSetCombo, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
  }

  // The font dialogs opened from the settings dialog belong to it, and it to
  // the main window: the window system brings the settings dialog back in
  // front after OK, never behind the main window it keeps waiting.
  void settingsFontDialogsReturnToTheSettingsDialog() {
    // Shows the main window and opens the settings dialog, which must be a dialog whose transient
    // parent is the main window.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenSettings();
    SettingsDialog* settings = OpenSettingsDialog;
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowActive(settings));
    QCOMPARE(settings->windowType(), Qt::Dialog);
    QCOMPARE(settings->windowHandle()->transientParent(), window.windowHandle());
    for (const char* button : {"BB_Font", "BB_PrnFont"}) {
      QWidget* owner = nullptr;
      QWindow* ownerWindow = nullptr;
      // A zero timer runs inside the font dialog's modal loop that the click starts. It records
      // the dialog's parent and transient parent, then accepts, so that click() returns.
      QTimer::singleShot(0, [&] {
        auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        // If no font dialog is modal, owner stays null and the comparisons below fail.
        if (!fonts) return;
        owner = fonts->parentWidget();
        ownerWindow = fonts->windowHandle()->transientParent();
        fonts->accept();
      });
      qobject_cast<QPushButton*>(settings->Controls.at(button))->click();
      QCOMPARE(owner, settings);
      QCOMPARE(ownerWindow, settings->windowHandle());
    }
    settings->CancelClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The side 2 pane has unsaved edits when a setting that re-reads both files is applied. The
  // message hook answers Cancel, so the edit must survive.
  void settingsThatReloadThePairAskAboutAnEditedPane() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    for (const char* name : {"a.txt", "b.txt"}) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("one  \ntwo\n");
    }
    MainWindow window;
    int asked = 0;
    // Every message box goes to this hook, which counts it and answers Cancel.
    window.SetMessageHook([&asked](const std::string&, int) {
      ++asked;
      return int(QMessageBox::Cancel);
    });
    window.OpenSideFile(1, folder + "a.txt");
    window.OpenSideFile(2, folder + "b.txt");
    Lines[2][1]->Text = "edited";
    Modified[2] = true;
    window.OpenSettings();
    QVERIFY(OpenSettingsDialog != nullptr);
    QCheckBox* trailing = OpenSettingsDialog->Check("CB_IgnTrailBl");
    trailing->setChecked(!trailing->isChecked());  // a change that re-reads the files
    OpenSettingsDialog->OkClicked(true);
    // Exactly one question was asked, and Cancel kept the edited text and the modified flag.
    QCOMPARE(asked, 1);
    QVERIFY(Modified[2]);
    QCOMPARE(Lines[2][1]->Text, std::string("edited"));
    // Cleared so the global flag doesn't carry an edit past this test.
    Modified[2] = false;
  }

  // Dialogs never placed open just inside the left file name header; once
  // placed they keep their place. Opening the settings ends a Compare-To.
  void dialogsOpenAtTheHeaderThenWhereTheyWere() {
    // The window is placed at a fixed spot so the header point it works out is a known screen
    // position.
    MainWindow window;
    window.setGeometry(60, 50, 640, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QLabel* name = Part<QLabel>(window, "LeftFileNameLabel");
    // The expected first position is 10 pixels into the left file name label, at half its height,
    // in screen coordinates.
    const QPoint header = name->mapToGlobal(QPoint(10, name->height() / 2));
    // -1 means no saved place, so the dialog opens at the header point.
    SettingsLastLeft = SettingsLastTop = -1;
    // Compare-To shows itself in the status line and by the pointing hand.
    window.SetCompareToMode(0);
    QVERIFY(Part<QLabel>(window, "StatusBarLabel")->text().contains("Compare To ...?"));
    QCOMPARE(window.cursor().shape(), Qt::PointingHandCursor);
    window.OpenSettings();
    QVERIFY(!Part<QLabel>(window, "StatusBarLabel")->text().contains("Compare To"));
    QVERIFY(window.cursor().shape() != Qt::PointingHandCursor);
    QVERIFY(OpenSettingsDialog != nullptr);
    QCOMPARE(OpenSettingsDialog->pos(), header);
    OpenSettingsDialog->CancelClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A saved place wins over the header point.
    SettingsLastLeft = 300;
    SettingsLastTop = 200;
    window.OpenSettings();
    QCOMPARE(OpenSettingsDialog->pos(), QPoint(300, 200));
    OpenSettingsDialog->CancelClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The colour editor opens at the header point the first time. Once moved and hidden, it
    // reopens where it was left.
    window.OpenColorSets();
    auto* editor = Part<ColorSetEditor>(window, "ColorEditor");
    QCOMPARE(editor->pos(), header);
    editor->hide();
    editor->move(250, 150);
    window.OpenColorSets();
    QCOMPARE(editor->pos(), QPoint(250, 150));
    editor->hide();
  }

 private:
  // Stamps are compared as text after dividing by 10,000,000, so a stamp of 25000001 gives "2".
  static QString ToString(FileTimeStamp t) { return QString::number(t / 10000000); }
};

// Builds the application object and runs every private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstDialogs)
#include "tst_Dialogs.moc"
