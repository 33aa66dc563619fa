/*
 * Drives one delete-list run through the State field: 0 while idle, 1 waiting for a decision, 2
 * deleting, 3 cancel requested, 4 finished, then 0 again. Init resets and shows the window,
 * AddItem collects each selected file, and Execute fills the list and spins a wait loop until
 * State is 0. The Delete and Trash buttons enter ConfirmDelete, which runs RunDeleteList with
 * hooks that pump events, poll for a cancel, move the progress bar and report deleted rows and
 * removed folders to the main window. ShowSummary then swaps the file list for the log. Cancel,
 * Esc and the close box all go through DeclineDelete.
 */
#include "foldercompare/gui/DeleteListDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foldercompare/gui/FileDeleteDialog.h"
#include "foundation/gui/DialogWait.h"
#include "foundation/view/ViewModel.h"

namespace {

// Converts through QString::fromStdString, so the std::string is read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

DeleteListDialog::DeleteListDialog(FileDeleteDialog& confirm, QWidget* parent)
    : QDialog(parent), Confirm_(confirm) {
  BuildForm();
  resize(664, 367);
  // The window it was opened from waits for it and stays behind it.
  setWindowModality(Qt::WindowModal);
  // The default warning is a modal message box over this window; the member can be replaced.
  ShowWarning = [this](const std::string& text) {
    QMessageBox::warning(this, " Velloran ", Q(text));
  };
}

void DeleteListDialog::BuildForm() {
  auto* top = new QVBoxLayout(this);
  ActionLabel = new QLabel("Really delete the following file?", this);
  EmptyFolderCountLabel = new QLabel(this);
  EmptyFoldersTitle = new QLabel(this);
  PleaseWaitLabel = new QLabel(this);
  QFont bold = ActionLabel->font();
  bold.setBold(true);
  ActionLabel->setFont(bold);
  for (QLabel* l : {ActionLabel, EmptyFoldersTitle, EmptyFolderCountLabel, PleaseWaitLabel})
    top->addWidget(l);
  FileListText = new QPlainTextEdit(this);
  EmptyFolderListText = new QPlainTextEdit(this);
  for (QPlainTextEdit* m : {FileListText, EmptyFolderListText}) {
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    top->addWidget(m);
  }
  DeleteProgress = new QProgressBar(this);
  top->addWidget(DeleteProgress);
  DeleteEmptyFoldersCheck = new QCheckBox("Delete empty folders", this);
  DeleteEmptyFoldersCheck->setChecked(true);
  top->addWidget(DeleteEmptyFoldersCheck);
  auto* buttons = new QHBoxLayout;
  ToTrashButton = new QPushButton("Move to\nTrashcan", this);
  AnswerYesButton = new QPushButton("Delete\nfinally", this);
  AnswerNoButton = new QPushButton("Cancel", this);
  ShowFoldersButton = new QPushButton("Show\ndeleted\nfolders", this);
  ShowFilesButton = new QPushButton("Show\ndeleted\nfiles", this);
  for (QPushButton* b :
       {ToTrashButton, AnswerYesButton, AnswerNoButton, ShowFoldersButton, ShowFilesButton})
    buttons->addWidget(b);
  top->addLayout(buttons);
  connect(AnswerYesButton, &QPushButton::clicked, this, [this] { ConfirmDelete(false); });
  connect(ToTrashButton, &QPushButton::clicked, this, [this] { ConfirmDelete(true); });
  connect(AnswerNoButton, &QPushButton::clicked, this, [this] { DeclineDelete(); });
  connect(ShowFoldersButton, &QPushButton::clicked, this, [this] { ToggleEmptyFolderList(); });
  connect(ShowFilesButton, &QPushButton::clicked, this, [this] { ToggleEmptyFolderList(); });
  // The bold marks the check box as on and follows every later toggle.
  connect(DeleteEmptyFoldersCheck, &QCheckBox::toggled, this, [this](bool on) {
    QFont f = DeleteEmptyFoldersCheck->font();
    f.setBold(on);
    DeleteEmptyFoldersCheck->setFont(f);
  });
  // setChecked(true) ran before this connection existed, so the bold for the starting state is set
  // here by hand.
  QFont f = DeleteEmptyFoldersCheck->font();
  f.setBold(true);
  DeleteEmptyFoldersCheck->setFont(f);
}

void DeleteListDialog::Init(const QPoint& position, int side, int count) {
  setWindowTitle(" Velloran ");
  Side_ = side;
  StopRoots = SideTreeRoots(side);
  Items_.clear();
  Result_ = {};
  ShowingFolders_ = false;
  EmptyFolderCountLabel->clear();
  EmptyFoldersTitle->hide();
  ActionLabel->show();
  // A range of 0..0 would turn the bar into a busy indicator, so a count of 0 still gives a
  // maximum of 1.
  DeleteProgress->setRange(0, std::max(count, 1));
  DeleteProgress->setValue(0);
  ToTrashButton->setEnabled(true);
  AnswerYesButton->setEnabled(true);
  PleaseWaitLabel->setText("Populating file list, please wait ...");
  PleaseWaitLabel->show();
  AnswerNoButton->setText("Cancel");
  EmptyFolderListText->hide();
  FileListText->show();
  ShowFoldersButton->hide();
  ShowFilesButton->hide();
  FileListText->clear();
  EmptyFolderListText->clear();
  // While items are still being added, Cancel and the close box simply hide the window, and
  // ConfirmDelete ignores the buttons.
  State = 0;
  move(position);
  show();
  raise();
  // Lets the window paint its wait text before the main window starts adding items.
  QApplication::processEvents();
  ToTrashButton->setFocus();
}

void DeleteListDialog::AddItem(int row, const std::string& path) {
  const int cls = DriveClassOf(path);
  // The trash is offered only when every file lies on a local file system.
  if (cls > 0 && ToTrashButton->isEnabled()) {
    // Only the first non-local file gets here, because the isEnabled check skips the rest; Init
    // enables the button again. Focus leaves the button Init focused and lands on Cancel.
    ToTrashButton->setEnabled(false);
    AnswerNoButton->setFocus();
  }
  // The drive class is kept so that Execute can put it into the file's list line.
  Items_.push_back({row, path, cls});
  // Keeps the window responsive while a long selection is added one file at a time.
  QApplication::processEvents();
}

void DeleteListDialog::Execute(int side) {
  Side_ = side;
  // The range is set again from the items actually added, which can differ from Init's count.
  DeleteProgress->setRange(0, std::max<int>(static_cast<int>(Items_.size()), 1));
  ActionLabel->setText(Q(DeleteQuestion(static_cast<int>(Items_.size()))));
  QStringList lines;
  for (const DeleteItem& item : Items_)
    lines << Q(DelListLine(item.Row, item.DriveClass, item.Path));
  FileListText->setPlainText(lines.join('\n'));
  PleaseWaitLabel->hide();
  // From here the Delete and Trash buttons take effect; the wait below ends only once
  // DeclineDelete sets State back to 0.
  State = 1;
  DialogWait wait(*this);
  wait.Run([this] { return State == 0; });
  State = 0;
  EmptyFolderListText->hide();
  ShowFoldersButton->hide();
  ShowFilesButton->hide();
  hide();
}

// Cancel, Close, Esc and the close box alike: before the run and after it
// the window goes; during the run the deletion stops after the current file
// and the window stays for its summary.
void DeleteListDialog::DeclineDelete() {
  if (State == 2) {
    State = 3;
    return;
  }
  // A second Cancel while a cancel is pending changes nothing; RunDeleteList sees State 3 through
  // the CancelRequested hook.
  if (State == 3) return;
  State = 0;
  hide();
}

void DeleteListDialog::reject() { DeclineDelete(); }

void DeleteListDialog::closeEvent(QCloseEvent* event) {
  DeclineDelete();
  // Keeps the window open while a run is active or being cancelled, since DeclineDelete left State
  // nonzero then.
  if (State != 0) event->ignore();
}

void DeleteListDialog::ConfirmDelete(bool toTrash) {
  // Ignores clicks before Execute, during a run and after it, so each Execute runs at most one
  // deletion.
  if (State != 1) return;
  // Sticky answers for all files from an earlier run must not decide this one.
  Confirm_.ResetAnswers();
  Confirm_.move(pos() + QPoint(50, 50));
  // Set before the run starts, so a Cancel pumped in during it turns into State 3 instead of
  // hiding the window.
  State = 2;
  AnswerYesButton->setEnabled(false);
  ToTrashButton->setEnabled(false);
  PleaseWaitLabel->setText("Deleting files, please wait ...");
  PleaseWaitLabel->show();
  FileListText->clear();
  DeleteHooks h;
  // RunDeleteList runs on this thread, so pumping events is what lets the Cancel click and the
  // progress updates through.
  h.Pump = [] { QApplication::processEvents(); };
  h.CancelRequested = [this] { return State == 3; };
  h.Progress = [this](int i) { DeleteProgress->setValue(i); };
  h.Deleted = [this](int row) {
    if (OnUpdateAfterDelete) OnUpdateAfterDelete(row, Side_);
  };
  h.FolderRemoved = [this](int row, int levels) { MarkRemovedFolder(row, levels); };
  Result_ = RunDeleteList(Items_, toTrash, DeleteEmptyFoldersCheck->isChecked(), StopRoots,
                          Confirm_.Answers, h);
  // A cancel in the confirmation counts as Cancel in this window.
  if (Confirm_.Answers.Get(0) == edCancelAll) State = 3;
  // The bar ends full even when the run stopped early.
  DeleteProgress->setValue(DeleteProgress->maximum());
  ShowSummary();
}

void DeleteListDialog::MarkRemovedFolder(int row, int levels) {
  // Rows outside the folder view are ignored.
  if (row < 0 || row >= FolderRowCount) return;
  int entry = RowToEntry(row);
  // Walks up levels parents, stopping where an entry has none: with levels 2 the grandparent of
  // the row's entry is marked, with 0 the entry itself.
  for (int i = 0; i < levels && entry >= 0; ++i) entry = GetParentEntry(Side_, entry);
  if (entry >= 0) Entries[Side_][entry]->Status = esPathNotFound;
}

void DeleteListDialog::ShowSummary() {
  QStringList log;
  for (const std::string& l : Result_.Log) log << Q(l);
  FileListText->setPlainText(log.join('\n'));
  QStringList folders;
  for (const std::string& f : Result_.DeletedFolders) folders << Q(f);
  EmptyFolderListText->setPlainText(folders.join('\n'));
  const std::string n = FoldersDeletedText(Result_.FoldersDeleted);
  EmptyFolderCountLabel->setText(Q(n));
  EmptyFoldersTitle->setText(Q("Following " + n + ":"));
  // The folder list can be reached only when at least one folder was removed.
  ShowFoldersButton->setVisible(Result_.FoldersDeleted > 0);
  PleaseWaitLabel->hide();
  const int count = static_cast<int>(Items_.size());
  ActionLabel->setText(Q(DeleteSummary(count, Result_)));
  AnswerNoButton->setText("Close");
  // -1 asks the main window to refresh every row once, after the per-row updates.
  if (OnUpdateAfterDelete) OnUpdateAfterDelete(-1, Side_);
  const std::string warning = DeleteFailureWarning(count, Result_);
  // Set before the warning, so while its box is open the run already counts as finished and Close
  // hides the window.
  State = 4;
  if (!warning.empty() && ShowWarning) ShowWarning(warning);
}

void DeleteListDialog::ToggleEmptyFolderList() {
  // Both Show buttons flip the same flag, and of each pair of widgets one is visible at a time.
  ShowingFolders_ = !ShowingFolders_;
  EmptyFolderListText->setVisible(ShowingFolders_);
  FileListText->setVisible(!ShowingFolders_);
  EmptyFoldersTitle->setVisible(ShowingFolders_);
  ActionLabel->setVisible(!ShowingFolders_);
  ShowFilesButton->setVisible(ShowingFolders_);
  ShowFoldersButton->setVisible(!ShowingFolders_);
  // After 5 deleted files and 2 removed folders, the label reads FoldersDeletedText(2) in the
  // folder view and "5 files deleted" in the file view.
  EmptyFolderCountLabel->setText(Q(ShowingFolders_
                                       ? FoldersDeletedText(Result_.FoldersDeleted)
                                       : std::to_string(Result_.Deleted) + " files deleted"));
}
