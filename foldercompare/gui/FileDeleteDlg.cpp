/*
 * Asks whether one file of a special kind is to be deleted, showing its name, its folder and its
 * kind, and returns the clicked answer as a TErrorDecision. The five buttons end the modal loop
 * with their decision plus one, and Question undoes that offset. Answers.Ask is wired to Question
 * so the deletion run can ask through the sticky answers. Ask also stores each answer under its
 * kind, and ResetAnswers clears them before a run.
 */
#include "foldercompare/gui/FileDeleteDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/PrgDir.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TF_FileDeleteDlg::TF_FileDeleteDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Delete file? ");
  // Keeps the title bar but turns off Qt's default window buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setStyleSheet("QDialog { background-color: #fff7f3; }");
  auto* top = new QVBoxLayout(this);
  L_FileTxt = new QLabel("The file:", this);
  L_Filename = new QLabel(this);
  L_FolderTxt = new QLabel("in folder:", this);
  L_Folder = new QLabel(this);
  // This width is also the width the folder path is shortened to in Question.
  L_Filename->setMinimumWidth(437);
  QFont bold = L_Filename->font();
  bold.setBold(true);
  L_Filename->setFont(bold);
  for (QLabel* l : {L_FileTxt, L_Filename, L_FolderTxt, L_Folder}) top->addWidget(l);
  auto* sentence = new QHBoxLayout;
  L_Txt1 = new QLabel("is a ", this);
  L_Txt2 = new QLabel(this);
  L_Txt3 = new QLabel(" file", this);
  sentence->addStretch();
  for (QLabel* l : {L_Txt1, L_Txt2, L_Txt3}) sentence->addWidget(l);
  sentence->addStretch();
  top->addLayout(sentence);
  L_AskDelete = new QLabel("Delete it anyway", this);
  L_AskDelete->setAlignment(Qt::AlignCenter);
  top->addWidget(L_AskDelete);
  auto* buttons = new QHBoxLayout;
  B_Yes = new QPushButton("&Yes", this);
  B_YesAll = new QPushButton("Yes, &all", this);
  B_No = new QPushButton("&No", this);
  B_NoAll = new QPushButton("No, all", this);
  B_Cancel = new QPushButton("Cancel", this);
  // Each button ends the dialog with its decision plus 1, which keeps 0 free for
  // QDialog::Rejected, as from Esc. Clicking No gives done(edNo + 1), and Question returns edNo.
  const std::pair<QPushButton*, TErrorDecision> answers[] = {{B_Yes, edYes},
                                                             {B_YesAll, edYesAll},
                                                             {B_No, edNo},
                                                             {B_NoAll, edNoAll},
                                                             {B_Cancel, edCancelAll}};
  for (auto [button, answer] : answers) {
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, a = answer] { done(a + 1); });
  }
  top->addLayout(buttons);
  // This path goes straight to Question; only Ask calls Store here.
  Answers.Ask = [this](const std::string& path, int kind) { return Question(path, kind); };
}

TErrorDecision TF_FileDeleteDlg::Ask(const std::string& path, int kind) {
  const TErrorDecision d = Question(path, kind);
  Answers.Store(kind, d);
  return d;
}

TErrorDecision TF_FileDeleteDlg::Question(const std::string& path, int kind) {
  // Splits at the last '/': "a/b/c.txt" gives the name "c.txt" and the folder "a/b"; a path
  // without '/' is all name, with an empty folder.
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  L_Filename->setText(Q(name));
  QFont f = L_Txt2->font();
  // Any kind other than dkNormal is shown bold, underlined and in a different colour.
  f.setBold(kind != dkNormal);
  f.setUnderline(kind != dkNormal);
  L_Txt2->setFont(f);
  L_Txt2->setStyleSheet(kind != dkNormal ? "color: #b00000" : "color: black");
  L_Txt2->setText(DeleteKindWord(kind));
  // The folder is shortened to the file name's width; the name never is.
  L_Folder->setText(Q(MinimizePath(L_Folder->fontMetrics(), folder, L_Filename->minimumWidth())));
  // The tooltip holds the full folder when the label text is shortened.
  L_Folder->setToolTip(Q(folder));
  // Blocks in a modal loop until a button or Esc ends it.
  const int result = exec();
  // Closing the window other than by a button cancels the whole run.
  if (result < 1 || result > edCancelAll + 1) return edCancelAll;
  // Undoes the +1 that the button handlers added.
  return static_cast<TErrorDecision>(result - 1);
}
