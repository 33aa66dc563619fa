/*
 * Implements the error prompter as a fixed-size modal dialog that shows the error text, a sentence
 * naming the failed operation, the shortened file name and either a retry count or a warning that
 * the file was only partly copied. Ask fills the widgets through Prepare, starts the flashing of
 * the warning for keep-partly questions, runs the dialog with exec and maps the result code to a
 * TErrorDecision. Each answer button ends the dialog with its own code through done; Cancel, Esc
 * and the close box give QDialog::Rejected, which becomes edCancelAll.
 */
#include "foundation/gui/ErrorDlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/PrgDir.h"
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

TF_ErrorDlg::TF_ErrorDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(" Critical Error! ");
  setModal(true);
  L_ErrorTxt = new QLabel(this);
  L_ErrorTxt->setWordWrap(true);
  L_Txt1 = new QLabel("was indicated by the ", this);
  L_Txt2 = new QLabel("Read", this);
  L_Txt3 = new QLabel(" operation for file:", this);
  QFont bold = L_Txt2->font();
  bold.setBold(true);
  L_Txt2->setFont(bold);
  L_Filename = new QLabel(this);
  // The same 437 pixels that Prepare passes to MinimizePath, so the shortened name fits the label.
  L_Filename->setFixedWidth(437);
  L_Txt4 = new QLabel("The file was only partly copied to its destination!", this);
  L_AskKeep = new QLabel(this);
  L_AskKeep->setAlignment(Qt::AlignCenter);
  L_AskKeep->setWordWrap(true);
  L_AskKeep->setFont(bold);
  L_RetryCount = new QLabel("Remaining Retries: 5", this);
  B_Yes = new QPushButton("&Yes", this);
  B_YesAll = new QPushButton("Yes, &all", this);
  B_No = new QPushButton("&No", this);
  B_NoAll = new QPushButton("No, all", this);
  B_Cancel = new QPushButton("Cancel, all", this);

  auto* sentence = new QHBoxLayout;
  sentence->setSpacing(0);
  sentence->addWidget(L_Txt1);
  sentence->addWidget(L_Txt2);
  sentence->addWidget(L_Txt3);
  sentence->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {B_Yes, B_YesAll, B_No, B_NoAll, B_Cancel}) buttons->addWidget(b);
  auto* column = new QVBoxLayout(this);
  column->addWidget(L_ErrorTxt);
  column->addLayout(sentence);
  column->addWidget(L_Filename);
  column->addWidget(L_Txt4);
  column->addWidget(L_AskKeep);
  column->addWidget(L_RetryCount);
  column->addLayout(buttons);
  setFixedSize(466, 229);

  connect(B_Yes, &QPushButton::clicked, this, [this] { done(rcYes); });
  connect(B_YesAll, &QPushButton::clicked, this, [this] { done(rcYesAll); });
  connect(B_No, &QPushButton::clicked, this, [this] { done(rcNo); });
  connect(B_NoAll, &QPushButton::clicked, this, [this] { done(rcNoAll); });
  connect(B_Cancel, &QPushButton::clicked, this, [this] { reject(); });
  timFlash.setInterval(100);
  connect(&timFlash, &QTimer::timeout, this, [this] { timFlashTimer(); });
  SetBackground(this, 15923711);
}

void TF_ErrorDlg::Reset(int top, int left) {
  if (top >= 0) move(left, top);
}

void TF_ErrorDlg::Prepare(const TErrorQuestion& q) {
  L_Filename->setText(Q(MinimizePath(QFontMetrics(L_Filename->font()), q.FileName, 437)));
  L_ErrorTxt->setText(Q(q.ErrorText));
  // For a single question the all-buttons and Cancel are disabled, not hidden; Yes and No stay
  // enabled.
  for (QPushButton* b : {B_YesAll, B_NoAll, B_Cancel}) b->setEnabled(q.ShowAllButtons);
  const bool keep = q.Kind == qkKeepPartly;
  L_Txt4->setVisible(keep);
  L_RetryCount->setVisible(!keep);
  L_Txt2->setText(Q(q.OperationWord));
  const std::string prefix = "was indicated by the " + q.OperationWord;
  // Takes the characters of Sentence after the length of "was indicated by the " plus the
  // operation word, and falls back to the default ending when Sentence is no longer than that.
  // Example: word "Write" and Sentence "was indicated by the Write operation for file:" give "
  // operation for file:".
  L_Txt3->setText(Q(q.Sentence.size() > prefix.size() ? q.Sentence.substr(prefix.size())
                                                      : std::string(" operation for file:")));
  L_AskKeep->setText(Q(q.Question));
  L_RetryCount->setText(Q(q.RetryCountText));
  SetBackground(this, q.Colour);
}

TErrorDecision TF_ErrorDlg::Ask(const TErrorQuestion& question) {
  Prepare(question);
  if (question.Kind == qkKeepPartly) timFlash.start(100);
  // Blocks until a button, Esc or the close box ends the dialog; the timer is stopped right after,
  // whatever the answer.
  const int result = exec();
  timFlash.stop();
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
void TF_ErrorDlg::timFlashTimer() {
  // Orange with short red flashes.
  Red_ = !Red_;
  SetTextColour(L_Txt4, Red_ ? QColor(0xFF, 0, 0) : QColor(0xFF, 0x80, 0x40));
  timFlash.setInterval(Red_ ? 100 : 500);
}
