/*
 * Shows one numbered log file in a top-level window. ReadLog loads the whole file, CountsOf takes
 * the result counters from its third line, and ShowRtf turns the RTF into lines for the text pane.
 * The header buttons call ShowLogFile for the full log or FilterLog, which reads the file again
 * and shows only the filtered lines but keeps the counters of the whole log. LogNo_ holds the log
 * the buttons act on. Geometry and search text come from Settings at construction and go back on
 * close.
 */
#include "foldercompare/gui/LogView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "foldercompare/LogChannel.h"
#include "foldercompare/LogLines.h"
#include "foldercompare/gui/LogTextView.h"
#include "foundation/PrgDir.h"
#include "foundation/RtfReader.h"
#include "foundation/Settings.h"
#include "foundation/gui/PaneColors.h"

namespace {

// Converts through QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The counters from the generator line (the third line) of a log.
TLogCounts CountsOf(std::string_view text) {
  // Skips two newlines; a text with fewer gives default counts. For example, "a\nb\nc\nd" parses
  // "c", and so does "a\nb\nc", because find returns npos and substr keeps the rest.
  for (int line = 0; line < 2; ++line) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return {};
    text.remove_prefix(nl + 1);
  }
  return ParseLogCounts(text.substr(0, text.find('\n')));
}

void SetBold(QPushButton* b, bool on) {
  QFont f = b->font();
  f.setBold(on);
  b->setFont(f);
}

}  // namespace

TfLogView::TfLogView(std::string logFileBase, QWidget* parent)
    : QWidget(parent, Qt::Window), Base_(std::move(logFileBase)) {
  setWindowTitle(" LogView");
  // The widgets must exist before the settings and colours below are applied to them.
  BuildForm();
  setGeometry(Settings.LFL, Settings.LFT, Settings.LFW, Settings.LFH);
  E_Search->setText(Q(Settings.LFSearch));
  L_FreeTextCount->clear();
  ApplyColors();
}

void TfLogView::BuildForm() {
  auto* top = new QVBoxLayout(this);
  P_Head = new QWidget(this);
  P_Head->setAutoFillBackground(true);
  auto* head = new QHBoxLayout(P_Head);
  B_Total = new QPushButton(P_Head);
  B_Successful = new QPushButton(P_Head);
  B_Skipped = new QPushButton(P_Head);
  B_Errors = new QPushButton(P_Head);
  B_FreeTextFilter = new QPushButton("Free Text Filter:", P_Head);
  E_Search = new QLineEdit(P_Head);
  L_FreeTextCount = new QLabel(P_Head);
  for (QWidget* w : std::initializer_list<QWidget*>{B_Total, B_Successful, B_Skipped, B_Errors,
                                                    B_FreeTextFilter, E_Search, L_FreeTextCount})
    head->addWidget(w);
  top->addWidget(P_Head);
  RE_LogView = new TLogTextView(this);
  // The style hint lets Qt pick another monospace font where Courier New is missing.
  QFont mono("Courier New");
  mono.setStyleHint(QFont::Monospace);
  RE_LogView->setFont(mono);
  // Key presses for the pane pass through eventFilter first.
  RE_LogView->installEventFilter(this);
  top->addWidget(RE_LogView, 1);
  connect(B_Total, &QPushButton::clicked, this, [this] {
    ShowLogFile(LogNo_);
    L_FreeTextCount->clear();
  });
  connect(B_Successful, &QPushButton::clicked, this, [this] {
    // The Tag set in ShowCounts is 1 only when some files were not successful; otherwise the click
    // does nothing.
    if (B_Successful->property("Tag").toInt() == 1) FilterLog(LogNo_, kFilterOk, false);
  });
  connect(B_Skipped, &QPushButton::clicked, this,
          [this] { FilterLog(LogNo_, kFilterSkipped, false); });
  connect(B_Errors, &QPushButton::clicked, this,
          [this] { FilterLog(LogNo_, kFilterErrors, false); });
  connect(B_FreeTextFilter, &QPushButton::clicked, this,
          [this] { FilterLog(LogNo_, E_Search->text().toStdString(), true); });
  connect(E_Search, &QLineEdit::returnPressed, this,
          [this] { FilterLog(LogNo_, E_Search->text().toStdString(), true); });
  // Editing the search drops the count, which belonged to the previous search.
  connect(E_Search, &QLineEdit::textChanged, this, [this] { L_FreeTextCount->clear(); });
}

std::string TfLogView::LogFileName(int logNo) const {
  return TLogChannels(Base_).LogFileName(logNo);
}

bool TfLogView::ReadLog(int logNo, std::string& text) {
  const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(LogFileName(logNo).c_str(), "rb"),
                                                &std::fclose);
  if (!f) return false;
  text.clear();
  // Read in large blocks straight into the string: logs run to tens of MB.
  std::size_t got = 0;
  for (;;) {
    // Each pass grows the buffer by 1 MiB plus half of what has been read. After a full first MiB
    // the size becomes 2.5 MiB, which keeps the number of passes low for large logs.
    text.resize(got + (1u << 20) + got / 2);
    const std::size_t n = std::fread(text.data() + got, 1, text.size() - got, f.get());
    got += n;
    // A zero read ends the loop both at end of file and on error, so ferror below tells the two
    // apart.
    if (n == 0) break;
  }
  // Trims the unused tail of the last block.
  text.resize(got);
  return !std::ferror(f.get());
}

void TfLogView::ShowLogFile(int logNo) {
  LogNo_ = logNo;
  // A search's count belongs to the text it searched.
  L_FreeTextCount->clear();
  // The busy cursor is paired with the restore at the end, and every path between reaches it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RE_LogView->Clear();
  std::string text;
  const std::string name = LogFileName(logNo);
  if (!ReadLog(logNo, text)) {
    // A file that cannot be read shows a message in place of the log and resets the counters.
    RE_LogView->SetPlainText(" ==> Logfile: '" + name + "' not found! <==");
    setWindowTitle("  LogView ");
    Counts_ = {};
  } else {
    Counts_ = CountsOf(text);
    ShowRtf(text);
    setWindowTitle(Q("  LogView:  " + name + " "));
  }
  ShowCounts();
  // The window is shown and focused only the first time, so later reloads leave focus where it is.
  if (!isVisible()) {
    show();
    RE_LogView->setFocus();
  }
  QApplication::restoreOverrideCursor();
}

void TfLogView::ShowCounts() {
  const TLogCounts& c = Counts_;
  B_Total->setText(Q(TotalCaption(c.Total)));
  B_Successful->setEnabled(c.Successful >= 1);
  B_Successful->setText(Q(SuccessfulCaption(c.Successful)));
  // Marks whether filtering for successful files would hide anything.
  B_Successful->setProperty("Tag", c.Successful != c.Total ? 1 : 0);
  B_Errors->setEnabled(c.Errors >= 1);
  SetBold(B_Errors, c.Errors >= 1);
  B_Errors->setText(Q(ErrorsCaption(c.Errors)));
  B_Skipped->setEnabled(c.Skipped() >= 1);
  SetBold(B_Skipped, c.Skipped() >= 1);
  B_Skipped->setText(Q(SkippedCaption(c.Skipped())));
}

void TfLogView::ShowRtf(std::string_view rtf) { RE_LogView->SetLines(TLogLines(ReadRtf(rtf))); }

void TfLogView::FilterLog(int logNo, const std::string& filter, bool freeText) {
  std::string text;
  LogNo_ = logNo;
  if (!ReadLog(logNo, text)) {
    // Falls back to the full view, which shows the message. The count is set after it because
    // ShowLogFile clears the label.
    ShowLogFile(logNo);
    if (freeText) L_FreeTextCount->setText("0 matches");
    return;
  }
  const TLogFilterResult r = FilterLogLines(SplitLogLineViews(text), filter, freeText);
  // The counters stay those of the whole log.
  Counts_ = CountsOf(text);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ShowRtf(r.Rtf);
  ShowCounts();
  setWindowTitle(Q("  LogView:  " + LogFileName(logNo) + " "));
  QApplication::restoreOverrideCursor();
  if (!isVisible()) show();
  // A result filter clears the count label, since it counts only free-text matches.
  L_FreeTextCount->setText(freeText ? QString("%1 matches").arg(r.Matches) : QString());
}

void TfLogView::CopyToClipboard() { RE_LogView->Copy(); }

void TfLogView::ApplyColors() {
  // The clamp makes an out-of-range saved index pick the nearest colour set.
  const TColorSet& set = Settings.ColorSets[static_cast<std::size_t>(
      std::clamp(Settings.COSetIdx, 0, static_cast<int>(Settings.ColorSets.size()) - 1))];
  QPalette head = P_Head->palette();
  head.setColor(QPalette::Window, ToQColor(set.HeadlnBgCol));
  P_Head->setPalette(head);
  QPalette text = RE_LogView->palette();
  text.setColor(QPalette::Base, ToQColor(set.TextBgCol));
  RE_LogView->setPalette(text);
}

void TfLogView::closeEvent(QCloseEvent* event) {
  const QRect g = geometry();
  Settings.LFH = g.height();
  Settings.LFW = g.width();
  Settings.LFL = g.left();
  Settings.LFT = g.top();
  // The search text is stored cut to 255 UTF-16 units.
  Settings.LFSearch = E_Search->text().left(255).toStdString();
  // Drops the held log lines while the window is closed.
  RE_LogView->Clear();
  QWidget::closeEvent(event);
}

bool TfLogView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RE_LogView && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Any press of A with Control held selects all, even with other modifiers. Returning true
    // keeps the pane from getting the key.
    if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
      RE_LogView->SelectAll();
      return true;
    }
    if (key->matches(QKeySequence::Copy)) {
      CopyToClipboard();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
