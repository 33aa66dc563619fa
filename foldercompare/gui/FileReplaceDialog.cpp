/*
 * Asks whether one existing target file may be replaced and returns the answer as a code. The
 * constructor builds the form once and connects the blink timer. Each Execute call fills the
 * labels from ReplaceQuestionFor's text, runs the dialog modally and maps its result to an answer.
 * When the existing file is the newer one, BlinkTimer and Blink flash the new file's title until
 * the dialog ends; Execute then stops the timer and leaves the title shown for the next question.
 */
#include "foldercompare/gui/FileReplaceDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foldercompare/ReplaceQuestion.h"
#include "foldercompare/gui/AnswerButtons.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/DialogWait.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Styles one label: red or black text, and bold with underline only when strong is set. Because
// the dialog is reused, a call with false undoes an earlier question's marking.
void Mark(QLabel* label, bool red, bool strong) {
  QFont f = label->font();
  f.setBold(strong);
  f.setUnderline(strong);
  label->setFont(f);
  label->setStyleSheet(red ? "color: #ff0000" : "color: black");
}

}  // namespace

FileReplaceDialog::FileReplaceDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Replace file? ");
  // CustomizeWindowHint with only the title hint gives a title bar without the system buttons, so
  // the answer normally comes from the buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  BuildForm();
  connect(&BlinkTimer, &QTimer::timeout, this, [this] { Blink(); });
}

void FileReplaceDialog::BuildForm() {
  auto* top = new QVBoxLayout(this);
  FolderTitle = new QLabel("The folder:", this);
  FolderLabel = new QLabel(this);
  top->addWidget(FolderTitle);
  top->addWidget(FolderLabel);
  // One sentence in three parts: the blanks of their texts are its only gaps.
  auto* sentence = new QHBoxLayout;
  sentence->setSpacing(0);
  QuestionLine1 = new QLabel("already contains a ", this);
  QuestionLine2 = new QLabel(this);
  QuestionLine3 = new QLabel(this);
  for (QLabel* l : {QuestionLine1, QuestionLine2, QuestionLine3}) sentence->addWidget(l);
  sentence->addStretch();
  top->addLayout(sentence);
  FileNameText = new QLabel(this);
  QFont bold = FileNameText->font();
  bold.setBold(true);
  FileNameText->setFont(bold);
  top->addWidget(FileNameText);
  auto* files = new QGridLayout;
  SourceAttributesTitle = new QLabel("Replace the existing file:", this);
  SourceSizeLabel = new QLabel(this);
  SourceDateLabel = new QLabel(this);
  TargetAttributesTitle = new QLabel(this);
  TargetSizeLabel = new QLabel(this);
  TargetDateLabel = new QLabel(this);
  files->addWidget(SourceAttributesTitle, 0, 0, 1, 2);
  files->addWidget(SourceSizeLabel, 1, 0);
  files->addWidget(SourceDateLabel, 1, 1);
  files->addWidget(TargetAttributesTitle, 2, 0, 1, 2);
  files->addWidget(TargetSizeLabel, 3, 0);
  files->addWidget(TargetDateLabel, 3, 1);
  top->addLayout(files);
  // The returned row's pointers are kept as members; No becomes the default here and again in
  // every Execute.
  const AnswerButtons row = AddAnswerButtons(this, top, {raYes, raYesAll, raNo, raNoAll, raCancel});
  AnswerYesButton = row.Yes;
  AnswerYesToAllButton = row.YesToAll;
  AnswerNoButton = row.No;
  AnswerNoToAllButton = row.NoToAll;
  CancelButton = row.Cancel;
  AnswerNoButton->setDefault(true);
}

std::uint8_t FileReplaceDialog::Execute(const std::string& targetFolder,
                                        const std::string& sourceFolder, int kind,
                                        const std::string& fileName) {
  const ReplaceQuestionText q = ReplaceQuestionFor(kind, targetFolder, sourceFolder, fileName);
  // A target reached through a link says so, and what is replaced; so does
  // a target whose other hard links keep the old content.
  std::string name = fileName;
  // For example, fileName "a.txt" with only TargetLink set gives two lines, the name and the link
  // note; empty notes add nothing.
  for (const std::string* note : {&q.TargetLink, &q.TargetHardLinks})
    if (!note->empty()) name += "\n" + *note;
  FileNameText->setText(Q(name));
  // The dialog is reused, so the kind text is marked or unmarked on every call and hidden when
  // empty.
  Mark(QuestionLine2, q.KindMarked, q.KindMarked);
  QuestionLine2->setText(Q(q.KindText));
  QuestionLine2->setVisible(!q.KindText.empty());
  QuestionLine3->setText(Q(q.Txt3));
  SourceSizeLabel->setText(Q(q.ExistingSize));
  SourceDateLabel->setText(Q(q.ExistingDate));
  TargetSizeLabel->setText(Q(q.NewSize));
  TargetDateLabel->setText(Q(q.NewDate));
  TargetAttributesTitle->setText(Q(q.NewAttrText));
  for (QLabel* l : {TargetAttributesTitle, TargetSizeLabel, TargetDateLabel})
    Mark(l, q.ExistingNewer, false);
  TargetAttributesTitle->setVisible(true);
  // The label can be narrow before the dialog is laid out, so at least 400 pixels are allowed for
  // the shortened folder path; the tooltip keeps the full path.
  const int width = std::max(FileNameText->width(), 400);
  FolderLabel->setText(Q(MinimizePath(FolderLabel->fontMetrics(), targetFolder, width)));
  FolderLabel->setToolTip(Q(targetFolder));
  if (q.ExistingNewer) BlinkTimer.start(500);
  // Every question starts on "No": Enter never takes over the answer given
  // last (a "Yes, all" of an earlier file or copy).
  AnswerNoButton->setDefault(true);
  AnswerNoButton->setFocus();
  // 0 is what closing the window gives: anything but a button is cancel.
  const int result = ExecDialog(*this);
  BlinkTimer.stop();
  // The timer may have stopped in a hidden phase, so the title is shown again for the next
  // question.
  TargetAttributesTitle->setVisible(true);
  // Results below 1 or above raCancel + 1 fall back to cancel; the rest are shifted down by one,
  // so a result of 1 returns 0.
  if (result < 1 || result > raCancel + 1) return raCancel;
  return static_cast<std::uint8_t>(result - 1);
}

// Alternates the title's visibility. A hidden title is shown and stays for 500 ms, and a shown
// title is hidden for 100 ms, so the warning stays readable most of the time.
void FileReplaceDialog::Blink() {
  const bool show = TargetAttributesTitle->isHidden();
  TargetAttributesTitle->setVisible(show);
  BlinkTimer.start(show ? 500 : 100);
}
