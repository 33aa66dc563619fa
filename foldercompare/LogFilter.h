// The log viewer's rules without its window: the counters of a log file's
// generator line, the texts of the count buttons, and the filter that keeps
// only the logged files (groups of four lines) holding a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LogCounts {
  std::int64_t Total = 0;
  std::int64_t Successful = 0;
  std::int64_t Errors = 0;
  std::int64_t Skipped() const { return Total - Successful - Errors; }
};

// The counters of the third header line ("{\*\generator fc<total>,<ok>,
// <errors>;}\viewkind4..."); zeros for what does not parse.
LogCounts ParseLogCounts(std::string_view generatorLine);

// The lines of a log file (LF or CR LF ended).
std::vector<std::string> SplitLogLines(std::string_view text);
// The same as views into text (no copy of a large log).
std::vector<std::string_view> SplitLogLineViews(std::string_view text);

// The texts on the filters of the count buttons.
inline constexpr char kFilterOk[] = " OK!";
inline constexpr char kFilterSkipped[] = " NOT processed! ";
inline constexpr char kFilterErrors[] = " ERROR: ";

struct LogFilterResult {
  std::string Rtf;  // the three header lines, the kept groups, "}"
  int Matches = 0;
};

// Keeps the groups of four lines after the three header lines whose third
// line holds filter, or with freeText also the first or second line (the
// fourth is never searched; case-sensitive). A free text is what the user
// typed: it is escaped as the log escapes its paths first, so that a typed
// path matches the logged one.
LogFilterResult FilterLogLines(const std::vector<std::string_view>& lines,
                               const std::string& filter, bool freeText);
LogFilterResult FilterLogLines(const std::vector<std::string>& lines, const std::string& filter,
                               bool freeText);

// The log holds a logged file: a group of four lines after the three header
// lines. Reads no further than that.
bool LogHoldsFileLines(std::string_view text);
// What the viewer shows over a log that counts files but logged none of them.
inline constexpr char kFilesNotLogged[] = " ==> The lines of the files were not logged <==";

// "Total # of files: 1.234" and its three twins.
std::string TotalCaption(std::int64_t n);
std::string SuccessfulCaption(std::int64_t n);
std::string SkippedCaption(std::int64_t n);
std::string ErrorsCaption(std::int64_t n);
