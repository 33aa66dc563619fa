/*
 * Shows help text in one reusable top-level window. ShowHelp turns the text into RTF, parses it,
 * fills the read-only edit, and then applies bold and colour runs converted from byte offsets to
 * character positions. It then resizes the window to fit the wrapped lines, within bounds from the
 * current screen, and shows and raises it. The Close button only hides the window, and HelpWindow
 * returns the same instance until it is destroyed.
 */
#include "foundation/gui/HelpWnd.h"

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

#include "foundation/HelpText.h"
#include "foundation/RtfReader.h"

namespace {

// Reset to null when the window is destroyed, so HelpWindow creates it again.
QPointer<TF_Help> Window;

const QColor kCream(0xFF, 0xFB, 0xF0);

// Byte offset in UTF-8 text to a character position.
int CharPos(const std::string& text, size_t byte) {
  // Counts the UTF-16 units in the first byte bytes. For "éa" with byte 2, the result is 1.
  return QString::fromUtf8(text.data(), static_cast<int>(std::min(byte, text.size()))).size();
}

void ShowDocument(QPlainTextEdit& edit, const TRtfDocument& doc) {
  std::string text = doc.Text;
  // Without this, the last newline would show as an empty line. Runs keep their offsets into
  // doc.Text.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  edit.setPlainText(QString::fromStdString(text));
  QTextCursor cursor(edit.document());
  for (const TRtfRun& run : doc.Runs) {
    const bool coloured = run.Color > 0 && run.Color < static_cast<int>(doc.Colors.size()) &&
                          !doc.Colors[run.Color].Auto;
    if (!coloured && !run.Bold) continue;
    QTextCharFormat format;
    if (coloured) {
      const TRtfColor& c = doc.Colors[run.Color];
      format.setForeground(QColor(c.R, c.G, c.B));
    }
    if (run.Bold) format.setFontWeight(QFont::Bold);
    const int from = CharPos(doc.Text, run.Start);
    const int to =
        std::min(CharPos(doc.Text, run.Start + run.Length), edit.document()->characterCount() - 1);
    // Skips runs that are empty or lie wholly past the shown text.
    if (to <= from) continue;
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
  }
}

// Lines of the text as shown in an edit of the window's width: a long
// paragraph wraps into several.
int WrappedLines(const QPlainTextEdit& edit, int windowWidth) {
  const int margins = 2 * static_cast<int>(edit.document()->documentMargin()) +
                      edit.contentsMargins().left() + edit.contentsMargins().right() +
                      edit.verticalScrollBar()->sizeHint().width();
  // Never narrower than 50 pixels, whatever the window width.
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
    // A block with no text still counts as one line.
    lines += std::max(n, 1);
  }
  return lines;
}

}  // namespace

TF_Help::TF_Help(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("Help");
  setMinimumSize(300, 200);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kCream);
  pal.setColor(QPalette::Base, kCream);
  setPalette(pal);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  RE_Help = new QPlainTextEdit(this);
  RE_Help->setReadOnly(true);
  RE_Help->setFrameShape(QFrame::NoFrame);
  RE_Help->setContextMenuPolicy(Qt::CustomContextMenu);
  Panel1 = new QWidget(this);
  Panel1->setFixedHeight(35);
  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(4, 2, 4, 2);
  Button1 = new QPushButton("Close", Panel1);
  panel->addStretch();
  panel->addWidget(Button1);
  layout->addWidget(RE_Help, 1);
  layout->addWidget(Panel1);
  connect(Button1, &QPushButton::clicked, this, &TF_Help::Button1Click);
  // The Copy entry is enabled only while text is selected.
  connect(RE_Help, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    QAction* copy = menu.addAction("Copy");
    copy->setEnabled(RE_Help->textCursor().hasSelection());
    connect(copy, &QAction::triggered, this, &TF_Help::Copy1Click);
    menu.exec(RE_Help->viewport()->mapToGlobal(at));
  });
}

void TF_Help::ShowHelp(const std::string& title, const std::string& text) {
  setWindowTitle(QString::fromStdString(HelpCaption(title)));
  ShowDocument(*RE_Help, ReadRtf(BuildHelpRtf(text)));
  const QRect screen =
      (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
  // Window height is capped 100 pixels below the screen height, unless the minimum is larger.
  // Width is capped at half the screen or 640, whichever is more.
  setMaximumHeight(std::max(screen.height() - 100, minimumHeight()));
  setMaximumWidth(std::max(screen.width() / 2, 640));
  // On a 1920-wide screen, a window 300 wide becomes 400 and one 1200 wide becomes 960.
  const int w = std::clamp(width(), 400, maximumWidth());
  const int lineHeight = RE_Help->fontMetrics().lineSpacing();
  const int margins = 2 * static_cast<int>(RE_Help->document()->documentMargin());
  // One extra line of room, plus both document margins, plus the fixed 35-pixel panel.
  resize(w, (WrappedLines(*RE_Help, w) + 1) * lineHeight + margins + Panel1->height());
  show();
  raise();
}

void TF_Help::Button1Click() { hide(); }

void TF_Help::Copy1Click() { RE_Help->copy(); }

TF_Help* HelpWindow(QWidget* owner) {
  if (!Window) Window = new TF_Help(owner);
  return Window;
}
