/*
 * Reads the log viewer's rules from the text of an RTF log, with no window involved. It parses the
 * counters from the generator line, splits the text into lines, and keeps only the groups of four
 * lines that contain a filter text. It also checks whether a log contains any such group and
 * builds the texts of the count buttons. The filter relies on the log's fixed layout: three header
 * lines, then four lines per compared pair, then the closing "}".
 */
#include "foldercompare/LogFilter.h"

#include <charconv>

#include "foldercompare/LogChannel.h"
#include "foundation/text/NumFormat.h"

namespace {

// Leading spaces are skipped. from_chars stops at the first non-digit, and a failed parse gives 0,
// so " 12" gives 12 and "x" gives 0.
std::int64_t NumberAt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  (void)end;
  return ec == std::errc() ? v : 0;
}

std::string Grouped(std::int64_t n) { return Int64ToStrEx(0, true, n); }

}  // namespace

LogCounts ParseLogCounts(std::string_view line) {
  constexpr std::string_view kPrefix = "{\\*\\generator fc";
  LogCounts c;
  const std::size_t at = line.find(kPrefix);
  if (at == std::string_view::npos) return c;
  // For "{\*\generator fc10,7,2;}\viewkind4" the text left after the ";}" cut is "10,7,2". That
  // gives a=2 and b=4, so Total is 10, Successful 7 and Errors 2. A missing comma leaves the later
  // counters at 0.
  line.remove_prefix(at + kPrefix.size());
  const std::size_t end = line.find(";}");
  if (end != std::string_view::npos) line = line.substr(0, end);
  const std::size_t a = line.find(',');
  const std::size_t b = a == std::string_view::npos ? a : line.find(',', a + 1);
  c.Total = NumberAt(line.substr(0, a));
  if (a != std::string_view::npos) c.Successful = NumberAt(line.substr(a + 1, b - a - 1));
  if (b != std::string_view::npos) c.Errors = NumberAt(line.substr(b + 1));
  return c;
}

std::vector<std::string_view> SplitLogLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::size_t end = nl;
    // A CR is dropped only directly before an LF. A final line end opens no empty line, because
    // the loop stops once start reaches the size.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> SplitLogLines(std::string_view text) {
  const std::vector<std::string_view> views = SplitLogLineViews(text);
  return std::vector<std::string>(views.begin(), views.end());
}

LogFilterResult FilterLogLines(const std::vector<std::string_view>& lines,
                               const std::string& filter, bool freeText) {
  LogFilterResult r;
  // An empty filter is found in every line, so it keeps every group.
  const std::string needle = freeText ? RtfEscape(filter) : filter;
  constexpr std::size_t kHeader = LogChannels::HeaderLines;
  const auto add = [&r](std::string_view line) {
    r.Rtf += line;
    r.Rtf += "\r\n";
  };
  // The header lines are copied even when the log has fewer than three lines.
  for (std::size_t i = 0; i < kHeader && i < lines.size(); ++i) add(lines[i]);
  auto has = [&](std::string_view s) { return s.find(needle) != std::string_view::npos; };
  // Whole groups only; the closing "}" line is no group.
  for (std::size_t i = kHeader; i + 3 < lines.size(); i += 4) {
    // A group follows what LogPairNames and LogResult write: "Compare", "   with", the result,
    // then an empty line.
    if (!(has(lines[i + 2]) || (freeText && (has(lines[i]) || has(lines[i + 1]))))) continue;
    for (std::size_t k = 0; k < 4; ++k) add(lines[i + k]);
    ++r.Matches;
  }
  // The closing brace is always written, so even a result with no matches is a complete RTF file.
  r.Rtf += "}\r\n";
  return r;
}

LogFilterResult FilterLogLines(const std::vector<std::string>& lines, const std::string& filter,
                               bool freeText) {
  return FilterLogLines(std::vector<std::string_view>(lines.begin(), lines.end()), filter,
                        freeText);
}

bool LogHoldsFileLines(std::string_view text) {
  constexpr std::size_t kNeeded = LogChannels::HeaderLines + 4;
  std::size_t lines = 0;
  // Counting stops at seven lines, so a large log is not read to its end. A last line without an
  // LF still counts.
  for (std::size_t start = 0; start < text.size() && lines < kNeeded; ++lines) {
    const std::size_t nl = text.find('\n', start);
    start = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  return lines >= kNeeded;
}

std::string TotalCaption(std::int64_t n) { return "Total # of files: " + Grouped(n); }
std::string SuccessfulCaption(std::int64_t n) { return "Successful: " + Grouped(n); }
std::string SkippedCaption(std::int64_t n) { return "Skipped files: " + Grouped(n); }
std::string ErrorsCaption(std::int64_t n) { return "Errors: " + Grouped(n); }
