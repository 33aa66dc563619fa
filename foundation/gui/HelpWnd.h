// A small non-modal window with a help text, sized to the text.
#pragma once

#include <QWidget>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QWidget;

class TF_Help : public QWidget {
  Q_OBJECT

 public:
  explicit TF_Help(QWidget* parent = nullptr);

  // Shows text (plain, "\r" breaks, RTF colour switches allowed) under the
  // caption "Help: " + title; a second call replaces the first text.
  void ShowHelp(const std::string& title, const std::string& text);
  void Button1Click();
  void Copy1Click();

  QWidget* Panel1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPlainTextEdit* RE_Help = nullptr;
};

// The one help window, created on first use as a window owned by owner.
TF_Help* HelpWindow(QWidget* owner);
