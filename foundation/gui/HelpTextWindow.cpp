/*
 * Shows help text in one reusable top-level window. ShowHelp passes the text through BuildHelpRtf
 * and ReadRtf, puts the plain text into the read-only edit, and then applies the bold and colour
 * runs by character position. It then sizes the window to the wrapped line count, within limits
 * taken from the screen, and with an owner places it beside that owner. HelpWindow keeps a single
 * instance, and closing only hides it, so the next ShowHelp reuses the same window.
 */
#include "foundation/gui/HelpTextWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/gui/WindowUtils.h"
#include "foundation/rtf/HelpText.h"
#include "foundation/rtf/RtfReader.h"

namespace {

// QPointer clears itself when the window is destroyed, for example together with its owner, so
// HelpWindow then builds a new one.
QPointer<HelpTextWindow> Window;

const QColor kCream(0xFF, 0xFB, 0xF0);

// Byte offset in UTF-8 text to a character position.
int CharPos(const std::string& text, size_t byte) {
  // Runs count UTF-8 bytes, but QTextCursor counts UTF-16 units, so the prefix is decoded and
  // measured. In "éab", byte 3 gives 2, because é takes two bytes. Offsets past the end clamp to
  // the whole text.
  return QString::fromUtf8(text.data(), static_cast<int>(std::min(byte, text.size()))).size();
}

void ShowDocument(QPlainTextEdit& edit, const RtfDocument& doc) {
  std::string text = doc.Text;
  // Drops one trailing newline so the edit shows no empty last line. Run offsets still measure
  // from doc.Text, and every offset before that newline keeps its meaning.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  edit.setPlainText(QString::fromStdString(text));
  QTextCursor cursor(edit.document());
  for (const RtfRun& run : doc.Runs) {
    // Colour index 0, out-of-range indexes and Auto entries keep the default text colour.
    const bool coloured = run.Color > 0 && run.Color < static_cast<int>(doc.Colors.size()) &&
                          !doc.Colors[run.Color].Auto;
    if (!coloured && !run.Bold) continue;
    QTextCharFormat format;
    if (coloured) {
      const RtfColor& c = doc.Colors[run.Color];
      format.setForeground(QColor(c.R, c.G, c.B));
    }
    if (run.Bold) format.setFontWeight(QFont::Bold);
    const int from = CharPos(doc.Text, run.Start);
    const int to =
        std::min(CharPos(doc.Text, run.Start + run.Length), edit.document()->characterCount() - 1);
    if (to <= from) continue;
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // Merging adds bold or colour to the text's format instead of replacing it.
    cursor.mergeCharFormat(format);
  }
}

// Lines of the text as shown in an edit of the window's width: a long
// paragraph wraps into several.
int WrappedLines(const QPlainTextEdit& edit, int windowWidth) {
  // Reserves room for a vertical scroll bar, so the line count errs toward more lines.
  const int margins = 2 * static_cast<int>(edit.document()->documentMargin()) +
                      edit.contentsMargins().left() + edit.contentsMargins().right() +
                      edit.verticalScrollBar()->sizeHint().width();
  // A floor of 50 pixels keeps a very narrow window from wrapping nearly every character.
  const qreal width = std::max(windowWidth - margins, 50);
  int lines = 0;
  for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
    QTextLayout layout(block.text(), edit.font());
    layout.setTextOption(edit.document()->defaultTextOption());
    layout.beginLayout();
    int n = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      ++n;
    }
    layout.endLayout();
    // An empty paragraph still takes one line on screen.
    lines += std::max(n, 1);
  }
  return lines;
}

}  // namespace

HelpTextWindow::HelpTextWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("Help");
  CloseOnEscape(this);
  setMinimumSize(300, 200);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kCream);
  pal.setColor(QPalette::Base, kCream);
  setPalette(pal);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  HelpText = new QPlainTextEdit(this);
  HelpText->setReadOnly(true);
  HelpText->setFrameShape(QFrame::NoFrame);
  HelpText->setContextMenuPolicy(Qt::CustomContextMenu);
  ButtonPanel = new QWidget(this);
  ButtonPanel->setFixedHeight(35);
  auto* panel = new QHBoxLayout(ButtonPanel);
  panel->setContentsMargins(4, 2, 4, 2);
  CloseHelpButton = new QPushButton("Close", ButtonPanel);
  panel->addStretch();
  panel->addWidget(CloseHelpButton);
  layout->addWidget(HelpText, 1);
  layout->addWidget(ButtonPanel);
  connect(CloseHelpButton, &QPushButton::clicked, this, &HelpTextWindow::CloseHelp);
  connect(HelpText, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    QAction* copy = menu.addAction("Copy");
    copy->setEnabled(HelpText->textCursor().hasSelection());
    connect(copy, &QAction::triggered, this, &HelpTextWindow::CopySelectionToClipboard);
    menu.exec(HelpText->viewport()->mapToGlobal(at));
  });
}

void HelpTextWindow::ShowHelp(const std::string& title, const std::string& text, QWidget* owner) {
  setWindowTitle(QString::fromStdString(HelpCaption(title)));
  ShowDocument(*HelpText, ReadRtf(BuildHelpRtf(text)));
  const QRect screen =
      (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
  // Leaves 100 pixels of the screen height free, but never goes below the minimum height. Width is
  // capped at half the screen, but never below 640.
  setMaximumHeight(std::max(screen.height() - 100, minimumHeight()));
  setMaximumWidth(std::max(screen.width() / 2, 640));
  const int w = std::clamp(width(), 400, maximumWidth());
  const int lineHeight = HelpText->fontMetrics().lineSpacing();
  const int margins = 2 * static_cast<int>(HelpText->document()->documentMargin());
  // Adds one spare line. For example, 12 lines at 16 px with a margin of 4 give 13*16+8+35 = 251.
  // Taller text is cut at the maximum height and scrolls.
  resize(w, (WrappedLines(*HelpText, w) + 1) * lineHeight + margins + ButtonPanel->height());
  if (owner) {
    KeepInFrontOf(this, owner);
    // Narrower where the screen has less room beside the owner: the text wraps.
    PlacementWish wish;
    wish.Gap = 10;
    wish.Least = minimumSize();
    PlaceBeside(this, owner, wish);
  }
  show();
  raise();
}

void HelpTextWindow::CloseHelp() { hide(); }

void HelpTextWindow::CopySelectionToClipboard() { HelpText->copy(); }

// owner only matters on the first call, or after the window was destroyed.
HelpTextWindow* HelpWindow(QWidget* owner) {
  if (!Window) Window = new HelpTextWindow(owner);
  return Window;
}
