// A small non-modal window with a help text, sized to the text.
#pragma once

#include <QWidget>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QWidget;

class HelpTextWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpTextWindow(QWidget* parent = nullptr);

  // Shows text (plain, "\r" breaks, RTF colour switches allowed) under the
  // caption "Help: " + title; a second call replaces the first text. With an
  // owner, the window opens beside it, whole on the screen, in front of it.
  void ShowHelp(const std::string& title, const std::string& text, QWidget* owner = nullptr);
  void CloseHelp();
  void CopySelectionToClipboard();

  QWidget* ButtonPanel = nullptr;
  QPushButton* CloseHelpButton = nullptr;
  QPlainTextEdit* HelpText = nullptr;
};

// The one help window, created on first use as a window owned by owner.
HelpTextWindow* HelpWindow(QWidget* owner);
