/*
 * Implements the error prompter as a fixed-size modal dialog that shows the error text, a sentence
 * naming the failed operation, the shortened file name and either a retry count or a warning that
 * the file was only partly copied. Ask fills the widgets through Prepare, starts the flashing of
 * the warning for keep-partly questions, picks the default button, runs the dialog through
 * ExecDialog and maps the result code to an ErrorDecision. Each answer button ends the dialog with
 * its own code through done; Cancel, Esc, the close box and a closing parent window all give
 * QDialog::Rejected, which becomes edCancelAll.
 */
#include "foundation/gui/ErrorDialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/DialogWait.h"
#include "foundation/gui/PaneColors.h"

namespace {

// Results of the buttons (QDialog::Rejected, 0, stays "cancel all").
enum { rcYes = 10, rcYesAll, rcNo, rcNoAll };

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Auto-fill is needed for the palette's Window colour to be painted behind the widget.
void SetBackground(QWidget* w, std::uint32_t colour) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ToQColor(colour));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
}

}  // namespace

ErrorDialog::ErrorDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Critical Error! ");
  setModal(true);
  ErrorTextLabel = new QLabel(this);
  ErrorTextLabel->setWordWrap(true);
  QuestionLine1 = new QLabel("was indicated by the ", this);
  QuestionLine2 = new QLabel("Read", this);
  QuestionLine3 = new QLabel(" operation for file:", this);
  QFont bold = QuestionLine2->font();
  bold.setBold(true);
  QuestionLine2->setFont(bold);
  FileNameText = new QLabel(this);
  // The same 437 pixels that Prepare passes to MinimizePath, so the shortened name fits the label.
  FileNameText->setFixedWidth(437);
  QuestionLine4 = new QLabel("The file was only partly copied to its destination!", this);
  AskKeepLabel = new QLabel(this);
  AskKeepLabel->setAlignment(Qt::AlignCenter);
  AskKeepLabel->setWordWrap(true);
  AskKeepLabel->setFont(bold);
  RetryCountLabel = new QLabel("Remaining Retries: 5", this);
  AnswerYesButton = new QPushButton("&Yes", this);
  AnswerYesToAllButton = new QPushButton("Yes, &all", this);
  AnswerNoButton = new QPushButton("&No", this);
  AnswerNoToAllButton = new QPushButton("No, all", this);
  CancelButton = new QPushButton("Cancel, all", this);

  auto* sentence = new QHBoxLayout;
  sentence->setSpacing(0);
  sentence->addWidget(QuestionLine1);
  sentence->addWidget(QuestionLine2);
  sentence->addWidget(QuestionLine3);
  sentence->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b :
       {AnswerYesButton, AnswerYesToAllButton, AnswerNoButton, AnswerNoToAllButton, CancelButton})
    buttons->addWidget(b);
  auto* column = new QVBoxLayout(this);
  column->addWidget(ErrorTextLabel);
  column->addLayout(sentence);
  column->addWidget(FileNameText);
  column->addWidget(QuestionLine4);
  column->addWidget(AskKeepLabel);
  column->addWidget(RetryCountLabel);
  column->addLayout(buttons);
  setFixedSize(466, 229);

  connect(AnswerYesButton, &QPushButton::clicked, this, [this] { done(rcYes); });
  connect(AnswerYesToAllButton, &QPushButton::clicked, this, [this] { done(rcYesAll); });
  connect(AnswerNoButton, &QPushButton::clicked, this, [this] { done(rcNo); });
  connect(AnswerNoToAllButton, &QPushButton::clicked, this, [this] { done(rcNoAll); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  // This interval is replaced by start(100) in Ask and then switched on every tick by
  // ErrorFlashTick.
  FlashTimer.setInterval(100);
  connect(&FlashTimer, &QTimer::timeout, this, [this] { ErrorFlashTick(); });
  SetBackground(this, 15923711);
}

void ErrorDialog::Reset(int top, int left) {
  if (top >= 0) move(left, top);
}

void ErrorDialog::Prepare(const ErrorQuestion& q) {
  FileNameText->setText(Q(MinimizePath(QFontMetrics(FileNameText->font()), q.FileName, 437)));
  ErrorTextLabel->setText(Q(q.ErrorText));
  for (QPushButton* b : {AnswerYesToAllButton, AnswerNoToAllButton, CancelButton})
    b->setEnabled(q.ShowAllButtons);
  const bool keep = q.Kind == qkKeepPartly;
  QuestionLine4->setVisible(keep);
  RetryCountLabel->setVisible(!keep);
  QuestionLine2->setText(Q(q.OperationWord));
  const std::string prefix = "was indicated by the " + q.OperationWord;
  // Takes the characters of Sentence after the length of "was indicated by the " plus the
  // operation word, and falls back to the default ending when Sentence is no longer than that.
  // Example: word "Write" and Sentence "was indicated by the Write operation for file:" give "
  // operation for file:".
  QuestionLine3->setText(Q(q.Sentence.size() > prefix.size()
                               ? q.Sentence.substr(prefix.size())
                               : std::string(" operation for file:")));
  AskKeepLabel->setText(Q(q.Question));
  RetryCountLabel->setText(Q(q.RetryCountText));
  SetBackground(this, q.Colour);
}

ErrorDecision ErrorDialog::Ask(const ErrorQuestion& question) {
  Prepare(question);
  // Only keep-partly questions flash, and only while the dialog is open.
  if (question.Kind == qkKeepPartly) FlashTimer.start(100);
  // Each question starts on its own default, whatever was answered last: a
  // retry on "Yes"; keeping a partly copied file on "No", so that Enter
  // never keeps a cut file.
  QPushButton* answer = question.Kind == qkKeepPartly ? AnswerNoButton : AnswerYesButton;
  answer->setDefault(true);
  answer->setFocus();
  // Blocks until a button, Esc, the close box or the parent window closing ends the dialog.
  const int result = ExecDialog(*this);
  FlashTimer.stop();
  switch (result) {
    case rcYes:
      return edYes;
    case rcNo:
      return edNo;
    case rcNoAll:
      return edNoAll;
    case rcYesAll:
      return edYesAll;
    default:
      return edCancelAll;
  }
}

// Each tick flips the colour and sets the next interval: red lasts 100 ms and orange 500 ms, a
// cycle of 600 ms.
void ErrorDialog::ErrorFlashTick() {
  // Orange with short red flashes.
  Red_ = !Red_;
  SetTextColour(QuestionLine4, Red_ ? QColor(0xFF, 0, 0) : QColor(0xFF, 0x80, 0x40));
  FlashTimer.setInterval(Red_ ? 100 : 500);
}
