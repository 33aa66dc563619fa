// The check of a numeric field of the settings dialog against the range that
// its own label or hint states as "(Range: <lower>..<upper>)".
#pragma once

#include <functional>
#include <string>

// Shows a refused value: the page name for the title and the message. The
// dialog shows a warning box; tests record the call.
using InvalidValueFn = std::function<void(const std::string& tabName, const std::string& message)>;

// The title of such a warning.
std::string InvalidValueTitle(const std::string& tabName);

// The number in text (blanks ignored), or -1 when it is out of the range in
// caption, empty or not a number; the failure has been shown through show.
// A caption without a well-formed range pattern is an internal error, also
// shown, and fails.
int CheckRangeField(const std::string& text, const std::string& tabName, const std::string& caption,
                    const InvalidValueFn& show);
