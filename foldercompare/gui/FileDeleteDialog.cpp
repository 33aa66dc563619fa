/*
 * Asks whether one file of a special kind is to be deleted, showing its name, its folder and its
 * kind, and turns the clicked button into an ErrorDecision. Answers.Ask is wired to that question
 * so the deletion run can reach it. Ask also stores each answer as the sticky answer of its kind,
 * and ResetAnswers clears them before a run.
 */
#include "foldercompare/gui/FileDeleteDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foldercompare/gui/AnswerButtons.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/DialogWait.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

FileDeleteDialog::FileDeleteDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Delete file? ");
  // Keeps the title bar but turns off Qt's default window buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setStyleSheet("QDialog { background-color: #fff7f3; }");
  auto* top = new QVBoxLayout(this);
  FileTitle = new QLabel("The file:", this);
  FileNameText = new QLabel(this);
  FolderTitle = new QLabel("in folder:", this);
  FolderLabel = new QLabel(this);
  // This width is also the width the folder path is shortened to in Question.
  FileNameText->setMinimumWidth(437);
  QFont bold = FileNameText->font();
  bold.setBold(true);
  FileNameText->setFont(bold);
  for (QLabel* l : {FileTitle, FileNameText, FolderTitle, FolderLabel}) top->addWidget(l);
  auto* sentence = new QHBoxLayout;
  QuestionLine1 = new QLabel("is a ", this);
  QuestionLine2 = new QLabel(this);
  QuestionLine3 = new QLabel(" file", this);
  sentence->addStretch();
  for (QLabel* l : {QuestionLine1, QuestionLine2, QuestionLine3}) sentence->addWidget(l);
  sentence->addStretch();
  top->addLayout(sentence);
  AskDeleteLabel = new QLabel("Delete it anyway", this);
  AskDeleteLabel->setAlignment(Qt::AlignCenter);
  top->addWidget(AskDeleteLabel);
  const AnswerButtons row =
      AddAnswerButtons(this, top, {edYes, edYesAll, edNo, edNoAll, edCancelAll});
  AnswerYesButton = row.Yes;
  AnswerYesToAllButton = row.YesToAll;
  AnswerNoButton = row.No;
  AnswerNoToAllButton = row.NoToAll;
  CancelButton = row.Cancel;
  // This path goes straight to Question; only Ask calls Store here.
  Answers.Ask = [this](const std::string& path, int kind) { return Question(path, kind); };
}

ErrorDecision FileDeleteDialog::Ask(const std::string& path, int kind) {
  const ErrorDecision d = Question(path, kind);
  Answers.Store(kind, d);
  return d;
}

ErrorDecision FileDeleteDialog::Question(const std::string& path, int kind) {
  // Splits at the last '/': "a/b/c.txt" gives the name "c.txt" and the folder "a/b"; a path
  // without '/' is all name, with an empty folder.
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  FileNameText->setText(Q(name));
  QFont f = QuestionLine2->font();
  // Any kind other than dkNormal is shown bold, underlined and in a different colour.
  f.setBold(kind != dkNormal);
  f.setUnderline(kind != dkNormal);
  QuestionLine2->setFont(f);
  QuestionLine2->setStyleSheet(kind != dkNormal ? "color: #b00000" : "color: black");
  QuestionLine2->setText(DeleteKindWord(kind));
  // The folder is shortened to the file name's width; the name never is.
  FolderLabel->setText(
      Q(MinimizePath(FolderLabel->fontMetrics(), folder, FileNameText->minimumWidth())));
  // The tooltip holds the full folder when the label text is shortened.
  FolderLabel->setToolTip(Q(folder));
  const int result = ExecDialog(*this);
  // Closing the window other than by a button cancels the whole run.
  if (result < 1 || result > edCancelAll + 1) return edCancelAll;
  // A result r from 1 up to edCancelAll + 1 stands for decision r - 1.
  return static_cast<ErrorDecision>(result - 1);
}
