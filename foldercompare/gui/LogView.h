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
class TLogTextView;

class TfLogView : public QWidget {
  Q_OBJECT

 public:
  // logFileBase: the log path without its number; empty: the program's.
  explicit TfLogView(std::string logFileBase = {}, QWidget* parent = nullptr);

  // Loads and shows log logNo (0 or 1).
  void ShowLogFile(int logNo);
  // Shows only the logged files whose result line (with freeText also the
  // file lines) holds filter.
  void FilterLog(int logNo, const std::string& filter, bool freeText);
  void CopyToClipboard();
  void ApplyColors();
  std::string LogFileName(int logNo) const;

  const TLogCounts& Counts() const { return Counts_; }

  QWidget* P_Head = nullptr;
  QPushButton* B_Total = nullptr;
  QPushButton* B_Successful = nullptr;
  QPushButton* B_Skipped = nullptr;
  QPushButton* B_Errors = nullptr;
  QPushButton* B_FreeTextFilter = nullptr;
  QLineEdit* E_Search = nullptr;
  QLabel* L_FreeTextCount = nullptr;
  TLogTextView* RE_LogView = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  void ShowRtf(std::string_view rtf);
  bool ReadLog(int logNo, std::string& text);
  void ShowCounts();

  std::string Base_;
  int LogNo_ = 0;
  TLogCounts Counts_;
};
