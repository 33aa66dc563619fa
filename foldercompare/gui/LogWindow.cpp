/*
 * Shows one numbered log file in a top-level window. ReadLog loads the whole file, CountsOf takes
 * the counters from its third line, and ShowRtf turns RTF into lines for the text pane, or shows a
 * notice when the log counts files but lists none. The header buttons reload the full log through
 * ShowLogFile or call FilterLog, which reads the file again and filters its lines while keeping
 * the whole log's counters. LogNo_ holds the log the buttons act on, and Settings holds the
 * geometry and search text between openings.
 */
#include "foldercompare/gui/LogWindow.h"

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
#include "foundation/desktop/ProgramDir.h"
#include "foundation/gui/PaneColors.h"
#include "foundation/gui/WindowUtils.h"
#include "foundation/rtf/RtfReader.h"
#include "foundation/settings/Settings.h"

namespace {

// Converts through QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The counters from the generator line (the third line) of a log.
LogCounts CountsOf(std::string_view text) {
  // Skips two newlines; a text with fewer gives default counts. For example, "a\nb\nc" parses "c",
  // because find returns npos and substr keeps the rest.
  for (int line = 0; line < 2; ++line) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return {};
    text.remove_prefix(nl + 1);
  }
  return ParseLogCounts(text.substr(0, text.find('\n')));
}

// The log counts files but holds none of their lines: an empty text would
// say nothing about them.
bool NoFileLogged(const LogCounts& counts, std::string_view text) {
  // A log with a total of 0 never counts as missing file lines.
  return counts.Total > 0 && !LogHoldsFileLines(text);
}

void SetBold(QPushButton* b, bool on) {
  QFont f = b->font();
  f.setBold(on);
  b->setFont(f);
}

}  // namespace

LogWindow::LogWindow(std::string logFileBase, QWidget* parent)
    : QWidget(parent, Qt::Window), Base_(std::move(logFileBase)) {
  setWindowTitle(" LogView");
  CloseOnEscape(this);
  // The widgets must exist before the settings and colours below are applied to them.
  BuildForm();
  setGeometry(Settings.LogViewLeft, Settings.LogViewTop, Settings.LogViewWidth,
              Settings.LogViewHeight);
  SearchEdit->setText(Q(Settings.LogViewSearchText));
  FreeTextCountLabel->clear();
  ApplyColors();
}

void LogWindow::BuildForm() {
  auto* top = new QVBoxLayout(this);
  HeaderPanel = new QWidget(this);
  HeaderPanel->setAutoFillBackground(true);
  auto* head = new QHBoxLayout(HeaderPanel);
  ShowAllButton = new QPushButton(HeaderPanel);
  ShowSuccessfulButton = new QPushButton(HeaderPanel);
  ShowSkippedButton = new QPushButton(HeaderPanel);
  ShowErrorsButton = new QPushButton(HeaderPanel);
  FreeTextFilterButton = new QPushButton("Free Text Filter:", HeaderPanel);
  SearchEdit = new QLineEdit(HeaderPanel);
  FreeTextCountLabel = new QLabel(HeaderPanel);
  for (QWidget* w : std::initializer_list<QWidget*>{
           ShowAllButton, ShowSuccessfulButton, ShowSkippedButton, ShowErrorsButton,
           FreeTextFilterButton, SearchEdit, FreeTextCountLabel})
    head->addWidget(w);
  // The count buttons take their full texts; the search field keeps room for
  // a path and takes what width is left.
  SearchEdit->setMinimumWidth(SearchEdit->fontMetrics().horizontalAdvance(QString(20, 'x')));
  // Only the search field stretches, so it takes the header's spare width.
  head->setStretchFactor(SearchEdit, 1);
  top->addWidget(HeaderPanel);
  LogText = new LogTextView(this);
  QFont mono("Courier New");
  // The style hint lets Qt pick another monospace font where Courier New is missing.
  mono.setStyleHint(QFont::Monospace);
  LogText->setFont(mono);
  // Key presses for the pane pass through eventFilter first.
  LogText->installEventFilter(this);
  top->addWidget(LogText, 1);
  connect(ShowAllButton, &QPushButton::clicked, this, [this] {
    ShowLogFile(LogNo_);
    FreeTextCountLabel->clear();
  });
  connect(ShowSuccessfulButton, &QPushButton::clicked, this, [this] {
    // The Tag set in ShowCounts is 1 only when some files were not successful; otherwise the click
    // does nothing.
    if (ShowSuccessfulButton->property("Tag").toInt() == 1) FilterLog(LogNo_, kFilterOk, false);
  });
  connect(ShowSkippedButton, &QPushButton::clicked, this,
          [this] { FilterLog(LogNo_, kFilterSkipped, false); });
  connect(ShowErrorsButton, &QPushButton::clicked, this,
          [this] { FilterLog(LogNo_, kFilterErrors, false); });
  connect(FreeTextFilterButton, &QPushButton::clicked, this,
          [this] { FilterLog(LogNo_, SearchEdit->text().toStdString(), true); });
  connect(SearchEdit, &QLineEdit::returnPressed, this,
          [this] { FilterLog(LogNo_, SearchEdit->text().toStdString(), true); });
  // Editing the search drops the count, which belonged to the previous search.
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] { FreeTextCountLabel->clear(); });
}

std::string LogWindow::LogFileName(int logNo) const {
  return LogChannels(Base_).LogFileName(logNo);
}

bool LogWindow::ReadLog(int logNo, std::string& text) {
  const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(LogFileName(logNo).c_str(), "rb"),
                                                &std::fclose);
  if (!f) return false;
  text.clear();
  // Read in large blocks straight into the string: logs run to tens of MB.
  std::size_t got = 0;
  for (;;) {
    // Each pass grows the buffer by 1 MiB plus half of what has been read. After a full first MiB
    // the size becomes 2.5 MiB.
    text.resize(got + (1u << 20) + got / 2);
    const std::size_t n = std::fread(text.data() + got, 1, text.size() - got, f.get());
    got += n;
    // A zero read ends the loop both at end of file and on error; ferror below tells them apart
    // after the tail is trimmed.
    if (n == 0) break;
  }
  text.resize(got);
  return !std::ferror(f.get());
}

void LogWindow::ShowLogFile(int logNo) {
  LogNo_ = logNo;
  // A search's count belongs to the text it searched.
  FreeTextCountLabel->clear();
  // The busy cursor is paired with the restore at the end, and every path between reaches it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LogText->Clear();
  std::string text;
  const std::string name = LogFileName(logNo);
  if (!ReadLog(logNo, text)) {
    // A file that cannot be read shows a message in place of the log and resets the counters.
    LogText->SetPlainText(" ==> Logfile: '" + name + "' not found! <==");
    setWindowTitle("  LogView ");
    Counts_ = {};
  } else {
    Counts_ = CountsOf(text);
    // The whole log is both the text checked for file lines and the RTF to show.
    ShowRtf(text, text);
    setWindowTitle(Q("  LogView:  " + name + " "));
  }
  ShowCounts();
  // The window is shown and focused only the first time, so later reloads leave focus where it is.
  if (!isVisible()) {
    show();
    LogText->setFocus();
  }
  QApplication::restoreOverrideCursor();
}

void LogWindow::ShowCounts() {
  const LogCounts& c = Counts_;
  ShowAllButton->setText(Q(TotalCaption(c.Total)));
  ShowSuccessfulButton->setEnabled(c.Successful >= 1);
  ShowSuccessfulButton->setText(Q(SuccessfulCaption(c.Successful)));
  // Marks whether filtering for successful files would hide anything.
  ShowSuccessfulButton->setProperty("Tag", c.Successful != c.Total ? 1 : 0);
  ShowErrorsButton->setEnabled(c.Errors >= 1);
  SetBold(ShowErrorsButton, c.Errors >= 1);
  ShowErrorsButton->setText(Q(ErrorsCaption(c.Errors)));
  ShowSkippedButton->setEnabled(c.Skipped() >= 1);
  SetBold(ShowSkippedButton, c.Skipped() >= 1);
  ShowSkippedButton->setText(Q(SkippedCaption(c.Skipped())));
}

// log is the whole file and rtf is what to draw, so the check looks at the full log even when rtf
// is a filtered part. It reads Counts_, which must be set before this call.
void LogWindow::ShowRtf(std::string_view log, std::string_view rtf) {
  if (NoFileLogged(Counts_, log))
    LogText->SetPlainText(kFilesNotLogged);
  else
    LogText->SetLines(LogLines(ReadRtf(rtf)));
}

void LogWindow::FilterLog(int logNo, const std::string& filter, bool freeText) {
  std::string text;
  LogNo_ = logNo;
  if (!ReadLog(logNo, text)) {
    // Falls back to the full view, which shows the message. The count is set after it because
    // ShowLogFile clears the label.
    ShowLogFile(logNo);
    if (freeText) FreeTextCountLabel->setText("0 matches");
    return;
  }
  const LogFilterResult r = FilterLogLines(SplitLogLineViews(text), filter, freeText);
  // The counters stay those of the whole log.
  Counts_ = CountsOf(text);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Counts_ was set just above, as ShowRtf requires.
  ShowRtf(text, r.Rtf);
  ShowCounts();
  setWindowTitle(Q("  LogView:  " + LogFileName(logNo) + " "));
  QApplication::restoreOverrideCursor();
  if (!isVisible()) show();
  // A result filter clears the count label, since it counts only free-text matches.
  FreeTextCountLabel->setText(freeText ? QString("%1 matches").arg(r.Matches) : QString());
}

void LogWindow::CopyToClipboard() { LogText->Copy(); }

void LogWindow::ApplyColors() {
  // The clamp makes an out-of-range saved index pick the nearest colour set.
  const ColorSet& set = Settings.ColorSets[static_cast<std::size_t>(
      std::clamp(Settings.ActiveColorSet, 0, static_cast<int>(Settings.ColorSets.size()) - 1))];
  QPalette head = HeaderPanel->palette();
  head.setColor(QPalette::Window, ToQColor(set.HeadlnBgCol));
  HeaderPanel->setPalette(head);
  QPalette text = LogText->palette();
  text.setColor(QPalette::Base, ToQColor(set.TextBgCol));
  LogText->setPalette(text);
}

void LogWindow::closeEvent(QCloseEvent* event) {
  const QRect g = geometry();
  Settings.LogViewHeight = g.height();
  Settings.LogViewWidth = g.width();
  Settings.LogViewLeft = g.left();
  Settings.LogViewTop = g.top();
  // The search text is stored cut to 255 UTF-16 units.
  Settings.LogViewSearchText = SearchEdit->text().left(255).toStdString();
  // Drops the held log lines while the window is closed.
  LogText->Clear();
  QWidget::closeEvent(event);
}

bool LogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LogText && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Any press of A with Control held selects all, even with other modifiers. Returning true
    // keeps the pane from getting the key.
    if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
      LogText->SelectAll();
      return true;
    }
    if (key->matches(QKeySequence::Copy)) {
      CopyToClipboard();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
