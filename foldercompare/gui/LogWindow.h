// The log viewer: the RTF log of the last folder compare (0) or of the last
// copy (1), read with the program's own RTF reader into a read-only text pane
// that draws only the lines in view (a million lines show at once), with four
// count buttons that filter by result and a free-text filter.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "foldercompare/LogFilter.h"

class QLabel;
class QLineEdit;
class QPushButton;
class LogTextView;

class LogWindow : public QWidget {
  Q_OBJECT

 public:
  // logFileBase: the log path without its number; empty: the program's.
  explicit LogWindow(std::string logFileBase = {}, QWidget* parent = nullptr);

  // Loads and shows log logNo (0 or 1).
  void ShowLogFile(int logNo);
  // Shows only the logged files whose result line (with freeText also the
  // file lines) holds filter.
  void FilterLog(int logNo, const std::string& filter, bool freeText);
  void CopyToClipboard();
  void ApplyColors();
  std::string LogFileName(int logNo) const;

  const LogCounts& Counts() const { return Counts_; }

  QWidget* HeaderPanel = nullptr;
  QPushButton* ShowAllButton = nullptr;
  QPushButton* ShowSuccessfulButton = nullptr;
  QPushButton* ShowSkippedButton = nullptr;
  QPushButton* ShowErrorsButton = nullptr;
  QPushButton* FreeTextFilterButton = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QLabel* FreeTextCountLabel = nullptr;
  LogTextView* LogText = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  // The lines of rtf (the whole log or its filtered lines), or the note
  // that the log counts files but logged none of them (Counts_ are log's).
  void ShowRtf(std::string_view log, std::string_view rtf);
  bool ReadLog(int logNo, std::string& text);
  void ShowCounts();

  std::string Base_;
  int LogNo_ = 0;
  LogCounts Counts_;
};
