/*
 * Checks a settings field against the range written in its caption. It finds "(Range: lo..hi)",
 * parses both bounds and compares the entered number with them. A missing or malformed pattern and
 * an out-of-range value are both shown through the callback and yield -1.
 */
#include "mainwindow/RangeCheck.h"

#include "foundation/text/NumFormat.h"

namespace {

constexpr char kPattern[] = "(Range: ";
// The pattern's length without its terminating null: 8 characters.
constexpr std::size_t kPatternLen = sizeof kPattern - 1;

int InternalError(const std::string& tabName, const std::string& caption,
                  const InvalidValueFn& show) {
  show(tabName, "Internal error!\rThe correct range pattern is missing for:\r" + caption);
  return -1;
}

// The caption's words before the pattern, closed by a double quote; the
// character just before the pattern (a blank or a colon) follows the quote,
// and the first colon goes.
std::string FieldNameOf(const std::string& caption, std::size_t patternPos) {
  std::string name;
  if (patternPos > 0) {
    // Example: "Tab width: (Range: 1..16)" gives "Tab width:", a quote and the blank; dropping the
    // colon leaves Tab width, quote, blank.
    name = caption.substr(0, patternPos - 1) + "\"" + caption[patternPos - 1];
  } else {
    name = "\"";
  }
  if (const std::size_t colon = name.find(':'); colon != std::string::npos) name.erase(colon, 1);
  return name;
}

}  // namespace

std::string InvalidValueTitle(const std::string& tabName) {
  return "Invalid value on Tab: " + tabName;
}

int CheckRangeField(const std::string& text, const std::string& tabName, const std::string& caption,
                    const InvalidValueFn& show) {
  const std::size_t p = caption.find(kPattern);
  if (p == std::string::npos) return InternalError(tabName, caption, show);
  std::string range = caption.substr(p + kPatternLen, 50);
  const std::string fieldName = FieldNameOf(caption, p);
  const std::size_t d = range.find("..");
  if (d == std::string::npos) return InternalError(tabName, caption, show);
  const int lower = ShortStrToIntNoBlanks(range.substr(0, d));
  const std::size_t q = range.find(')');
  if (q == std::string::npos || q < d + 2) return InternalError(tabName, caption, show);
  // Cutting at ')' leaves "1..16" for the message, where the range held "1..16)" before.
  range.resize(q);
  const int upper = ShortStrToIntNoBlanks(range.substr(d + 2, 10));
  // Bounds must be non-negative and ordered; since lower is at least 0, any negative value is
  // refused below.
  if (lower < 0 || upper < 0 || lower > upper) return InternalError(tabName, caption, show);
  const int value = ShortStrToIntNoBlanks(text);
  if (value < lower || value > upper) {
    show(tabName, "Invalid entry (" + text + ") in field:\r\"" + fieldName +
                      "\r\rThe valid range is: " + range);
    return -1;
  }
  return value;
}
