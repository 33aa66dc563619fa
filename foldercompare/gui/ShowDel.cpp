/*
 * Runs the confirmation, deletion and summary of the files picked in the main window. Init resets
 * and shows the window, AddItem collects one TDeleteItem per file, and Execute fills the list and
 * then runs the event loop until State returns to 0. Inside that loop, Delete or Trash calls
 * B_YesClick, which hands the items to RunDeleteList with hooks for event pumping, cancel polling,
 * progress and row updates, then shows the log. State is shared by the buttons, closeEvent and the
 * wait loop: 1 asking, 2 deleting, 3 cancel requested, 4 finished, 0 done.
 */
#include "foldercompare/gui/ShowDel.h"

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

#include "foldercompare/gui/FileDeleteDlg.h"
#include "foundation/FCData.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TF_ShowDel::TF_ShowDel(TF_FileDeleteDlg& confirm, QWidget* parent)
    : QDialog(parent), Confirm_(confirm) {
  BuildForm();
  resize(664, 367);
  // This default message box is used until a caller replaces ShowWarning.
  ShowWarning = [this](const std::string& text) {
    QMessageBox::warning(this, " Velloran ", Q(text));
  };
}

void TF_ShowDel::BuildForm() {
  auto* top = new QVBoxLayout(this);
  L_Action = new QLabel("Really delete the following file?", this);
  L_NumOfDelFolder = new QLabel(this);
  L_DelFolders = new QLabel(this);
  P_PleaseWait = new QLabel(this);
  QFont bold = L_Action->font();
  bold.setBold(true);
  L_Action->setFont(bold);
  for (QLabel* l : {L_Action, L_DelFolders, L_NumOfDelFolder, P_PleaseWait}) top->addWidget(l);
  M_ShowDel = new QPlainTextEdit(this);
  M_DelFolders = new QPlainTextEdit(this);
  for (QPlainTextEdit* m : {M_ShowDel, M_DelFolders}) {
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    top->addWidget(m);
  }
  PB_Delete = new QProgressBar(this);
  top->addWidget(PB_Delete);
  CB_DelEmptyFolder = new QCheckBox("Delete empty folders", this);
  CB_DelEmptyFolder->setChecked(true);
  top->addWidget(CB_DelEmptyFolder);
  auto* buttons = new QHBoxLayout;
  B_ToTrash = new QPushButton("Move to\nTrashcan", this);
  B_Yes = new QPushButton("Delete\nfinally", this);
  B_No = new QPushButton("Cancel", this);
  B_ShowDelFolders = new QPushButton("Show\ndeleted\nfolders", this);
  B_ShowDelFiles = new QPushButton("Show\ndeleted\nfiles", this);
  for (QPushButton* b : {B_ToTrash, B_Yes, B_No, B_ShowDelFolders, B_ShowDelFiles})
    buttons->addWidget(b);
  top->addLayout(buttons);
  connect(B_Yes, &QPushButton::clicked, this, [this] { B_YesClick(false); });
  connect(B_ToTrash, &QPushButton::clicked, this, [this] { B_YesClick(true); });
  connect(B_No, &QPushButton::clicked, this, [this] { B_NoClick(); });
  connect(B_ShowDelFolders, &QPushButton::clicked, this, [this] { L_NumOfDelFolderClick(); });
  // Both buttons share one toggle, and only one of them is visible at a time.
  connect(B_ShowDelFiles, &QPushButton::clicked, this, [this] { L_NumOfDelFolderClick(); });
  connect(CB_DelEmptyFolder, &QCheckBox::toggled, this, [this](bool on) {
    QFont f = CB_DelEmptyFolder->font();
    f.setBold(on);
    CB_DelEmptyFolder->setFont(f);
  });
  // The box was checked before the toggled handler was connected, so that handler never ran and
  // the first bold font is set here.
  QFont f = CB_DelEmptyFolder->font();
  f.setBold(true);
  CB_DelEmptyFolder->setFont(f);
}

void TF_ShowDel::Init(const QPoint& position, int side, int count) {
  setWindowTitle(" Velloran ");
  Side_ = side;
  // Any side other than 1 or 2 leaves StopRoot empty.
  StopRoot = side == 1 || side == 2 ? RootFolder[side] : std::string();
  Items_.clear();
  Result_ = {};
  ShowingFolders_ = false;
  L_NumOfDelFolder->clear();
  L_DelFolders->hide();
  L_Action->show();
  // A count of 0 would give the range 0..0, which Qt shows as a busy indicator, so the range is at
  // least 0..1.
  PB_Delete->setRange(0, std::max(count, 1));
  PB_Delete->setValue(0);
  B_ToTrash->setEnabled(true);
  B_Yes->setEnabled(true);
  P_PleaseWait->setText("Populating file list, please wait ...");
  P_PleaseWait->show();
  B_No->setText("Cancel");
  M_DelFolders->hide();
  M_ShowDel->show();
  B_ShowDelFolders->hide();
  B_ShowDelFiles->hide();
  M_ShowDel->clear();
  M_DelFolders->clear();
  State = 0;
  move(position);
  show();
  raise();
  // Lets the window paint before the caller's AddItem loop starts.
  QApplication::processEvents();
  B_ToTrash->setFocus();
}

void TF_ShowDel::AddItem(int row, const std::string& path) {
  const int cls = DriveClassOf(path);
  // The trash is offered only when every file lies on a local file system.
  if (cls > 0 && B_ToTrash->isEnabled()) {
    B_ToTrash->setEnabled(false);
    B_No->setFocus();
  }
  Items_.push_back({row, path, cls});
  // Keeps the window responsive while a long selection is added one item at a time.
  QApplication::processEvents();
}

void TF_ShowDel::Execute(int side) {
  Side_ = side;
  PB_Delete->setRange(0, std::max<int>(static_cast<int>(Items_.size()), 1));
  L_Action->setText(Q(DeleteQuestion(static_cast<int>(Items_.size()))));
  QStringList lines;
  for (const TDeleteItem& item : Items_)
    lines << Q(DelListLine(item.Row, item.DriveClass, item.Path));
  M_ShowDel->setPlainText(lines.join('\n'));
  P_PleaseWait->hide();
  State = 1;
  while (State != 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  M_DelFolders->hide();
  B_ShowDelFolders->hide();
  B_ShowDelFiles->hide();
  hide();
}

void TF_ShowDel::B_NoClick() {
  // Cancel during deletion only raises a request (3), which the CancelRequested hook reports to
  // RunDeleteList. Further presses in state 3 do nothing.
  if (State == 1 || State == 4)
    State = 0;
  else if (State == 2)
    State = 3;
}

void TF_ShowDel::closeEvent(QCloseEvent* event) {
  if (State == 1 || State == 4) State = 0;
  // In states 2 and 3 the window refuses to close, so it stays open while RunDeleteList uses it.
  if (State != 0) event->ignore();
}

void TF_ShowDel::B_YesClick(bool toTrash) {
  // Ignores clicks unless the list is waiting for a decision, so one list never runs twice.
  if (State != 1) return;
  Confirm_.ResetAnswers();
  Confirm_.move(pos() + QPoint(50, 50));
  State = 2;
  B_Yes->setEnabled(false);
  B_ToTrash->setEnabled(false);
  P_PleaseWait->setText("Deleting files, please wait ...");
  P_PleaseWait->show();
  M_ShowDel->clear();
  TDeleteHooks h;
  // Pumping events during deletion is what lets the Cancel click and the progress bar get through.
  h.Pump = [] { QApplication::processEvents(); };
  h.CancelRequested = [this] { return State == 3; };
  h.Progress = [this](int i) { PB_Delete->setValue(i); };
  h.Deleted = [this](int row) {
    if (OnUpdateAfterDelete) OnUpdateAfterDelete(row, Side_);
  };
  h.FolderRemoved = [this](int row, int levels) { MarkRemovedFolder(row, levels); };
  Result_ =
      RunDeleteList(Items_, toTrash, CB_DelEmptyFolder->isChecked(), StopRoot, Confirm_.Answers, h);
  // A cancel in the confirmation counts as Cancel in this window.
  if (Confirm_.Answers.Get(0) == edCancelAll) State = 3;
  // Fills the bar even when the run stopped early.
  PB_Delete->setValue(PB_Delete->maximum());
  ShowSummary();
}

void TF_ShowDel::MarkRemovedFolder(int row, int levels) {
  // Rows outside the folder view are ignored.
  if (row < 0 || row >= FolderRowCount) return;
  int entry = RowToEntry(row);
  // Climbs levels parent steps from the row's entry. For example, levels 2 marks the grandparent,
  // and a missing parent stops the climb without marking anything.
  for (int i = 0; i < levels && entry >= 0; ++i) entry = GetParentEntry(Side_, entry);
  if (entry >= 0) Entries[Side_][entry]->Status = esPathNotFound;
}

void TF_ShowDel::ShowSummary() {
  QStringList log;
  for (const std::string& l : Result_.Log) log << Q(l);
  M_ShowDel->setPlainText(log.join('\n'));
  QStringList folders;
  for (const std::string& f : Result_.DeletedFolders) folders << Q(f);
  M_DelFolders->setPlainText(folders.join('\n'));
  const std::string n = FoldersDeletedText(Result_.FoldersDeleted);
  L_NumOfDelFolder->setText(Q(n));
  L_DelFolders->setText(Q("Following " + n + ":"));
  // The folder list button appears only when at least one folder was removed.
  B_ShowDelFolders->setVisible(Result_.FoldersDeleted > 0);
  P_PleaseWait->hide();
  const int count = static_cast<int>(Items_.size());
  L_Action->setText(Q(DeleteSummary(count, Result_)));
  B_No->setText("Close");
  if (OnUpdateAfterDelete) OnUpdateAfterDelete(-1, Side_);
  const std::string warning = DeleteFailureWarning(count, Result_);
  // State becomes 4 before the warning, whose message box runs its own event loop, so Close
  // already ends the wait while it is shown.
  State = 4;
  if (!warning.empty() && ShowWarning) ShowWarning(warning);
}

void TF_ShowDel::L_NumOfDelFolderClick() {
  // Switches between the file log and the removed-folder list, and sets the count label to match
  // the shown list.
  ShowingFolders_ = !ShowingFolders_;
  M_DelFolders->setVisible(ShowingFolders_);
  M_ShowDel->setVisible(!ShowingFolders_);
  L_DelFolders->setVisible(ShowingFolders_);
  L_Action->setVisible(!ShowingFolders_);
  B_ShowDelFiles->setVisible(ShowingFolders_);
  B_ShowDelFolders->setVisible(!ShowingFolders_);
  L_NumOfDelFolder->setText(Q(ShowingFolders_
                                  ? FoldersDeletedText(Result_.FoldersDeleted)
                                  : std::to_string(Result_.Deleted) + " files deleted"));
}
