/*
 * Asks whether one existing target file may be replaced and returns the answer as a code.
 * BuildForm creates the labels and five answer buttons once, and each button ends the modal loop
 * with its answer code plus one. Execute fills the labels from ReplaceQuestionFor's text and
 * starts the blink timer when the existing file is newer. After exec it stops the timer and maps
 * the dialog result back to an answer.
 */
#include "foldercompare/gui/FileReplaceDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foldercompare/ReplaceQuestion.h"
#include "foundation/PrgDir.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Styles one label: red or black text, bold with underline only when strong is set; a call with
// false undoes an earlier marking on the reused dialog.
void Mark(QLabel* label, bool red, bool strong) {
  QFont f = label->font();
  f.setBold(strong);
  f.setUnderline(strong);
  label->setFont(f);
  label->setStyleSheet(red ? "color: #ff0000" : "color: black");
}

}  // namespace

TF_FileReplaceDlg::TF_FileReplaceDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Replace file? ");
  // Without the system-button hints the title bar offers no close box, so answers come from the
  // buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  BuildForm();
  connect(&timBlink, &QTimer::timeout, this, [this] { Blink(); });
}

void TF_FileReplaceDlg::BuildForm() {
  auto* top = new QVBoxLayout(this);
  L_FolderTxt = new QLabel("The folder:", this);
  L_Folder = new QLabel(this);
  top->addWidget(L_FolderTxt);
  top->addWidget(L_Folder);
  auto* sentence = new QHBoxLayout;
  L_Txt1 = new QLabel("already contains a ", this);
  L_Txt2 = new QLabel(this);
  L_Txt3 = new QLabel(this);
  for (QLabel* l : {L_Txt1, L_Txt2, L_Txt3}) sentence->addWidget(l);
  sentence->addStretch();
  top->addLayout(sentence);
  L_Filename = new QLabel(this);
  QFont bold = L_Filename->font();
  bold.setBold(true);
  L_Filename->setFont(bold);
  top->addWidget(L_Filename);
  auto* files = new QGridLayout;
  L_File1AttrTxt = new QLabel("Replace the existing file:", this);
  L_File1Size = new QLabel(this);
  L_File1Date = new QLabel(this);
  L_File2AttrTxt = new QLabel(this);
  L_File2Size = new QLabel(this);
  L_File2Date = new QLabel(this);
  files->addWidget(L_File1AttrTxt, 0, 0, 1, 2);
  files->addWidget(L_File1Size, 1, 0);
  files->addWidget(L_File1Date, 1, 1);
  files->addWidget(L_File2AttrTxt, 2, 0, 1, 2);
  files->addWidget(L_File2Size, 3, 0);
  files->addWidget(L_File2Date, 3, 1);
  top->addLayout(files);
  auto* buttons = new QHBoxLayout;
  B_Yes = new QPushButton("&Yes", this);
  B_YesAll = new QPushButton("Yes, &all", this);
  B_No = new QPushButton("&No", this);
  B_NoAll = new QPushButton("No, all", this);
  B_Cancel = new QPushButton("Cancel", this);
  const std::pair<QPushButton*, int> answers[] = {
      {B_Yes, raYes}, {B_YesAll, raYesAll}, {B_No, raNo}, {B_NoAll, raNoAll}, {B_Cancel, raCancel}};
  for (auto [button, answer] : answers) {
    buttons->addWidget(button);
    // Each button ends exec with its answer plus one, which keeps 0 free for a closed window. For
    // example, No ends exec with raNo + 1, and Execute returns raNo.
    connect(button, &QPushButton::clicked, this, [this, a = answer] { done(a + 1); });
  }
  B_No->setDefault(true);
  top->addLayout(buttons);
}

std::uint8_t TF_FileReplaceDlg::Execute(const std::string& targetFolder,
                                        const std::string& sourceFolder, int kind,
                                        const std::string& fileName) {
  const TReplaceQuestion q = ReplaceQuestionFor(kind, targetFolder, sourceFolder, fileName);
  L_Filename->setText(Q(fileName));
  // Marked or unmarked on every call, because the same dialog asks for many files.
  Mark(L_Txt2, q.KindMarked, q.KindMarked);
  L_Txt2->setText(Q(q.KindText));
  L_Txt2->setVisible(!q.KindText.empty());
  L_Txt3->setText(Q(q.Txt3));
  L_File1Size->setText(Q(q.ExistingSize));
  L_File1Date->setText(Q(q.ExistingDate));
  L_File2Size->setText(Q(q.NewSize));
  L_File2Date->setText(Q(q.NewDate));
  L_File2AttrTxt->setText(Q(q.NewAttrText));
  // Red when the existing file is newer, black otherwise, so an earlier question's colour does not
  // remain.
  for (QLabel* l : {L_File2AttrTxt, L_File2Size, L_File2Date}) Mark(l, q.ExistingNewer, false);
  L_File2AttrTxt->setVisible(true);
  // Before layout the label may be narrow, so at least 400 pixels are allowed for the shortened
  // path; the tooltip holds the full folder.
  const int width = std::max(L_Filename->width(), 400);
  L_Folder->setText(Q(MinimizePath(L_Folder->fontMetrics(), targetFolder, width)));
  L_Folder->setToolTip(Q(targetFolder));
  if (q.ExistingNewer) timBlink.start(500);
  // 0 is what closing the window gives: anything but a button is cancel.
  const int result = exec();
  timBlink.stop();
  // The timer may have stopped in a hidden phase, so the title is shown again for the next
  // question.
  L_File2AttrTxt->setVisible(true);
  // Results below 1 or above raCancel + 1 become cancel; the others are shifted down by one.
  if (result < 1 || result > raCancel + 1) return raCancel;
  return static_cast<std::uint8_t>(result - 1);
}

// Alternates the title: a hidden title is shown for 500 ms, and a shown title is hidden for 100
// ms.
void TF_FileReplaceDlg::Blink() {
  const bool show = L_File2AttrTxt->isHidden();
  L_File2AttrTxt->setVisible(show);
  timBlink.start(show ? 500 : 100);
}
