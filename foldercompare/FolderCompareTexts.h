// Texts of the folder-compare dialog that depend on its state: the compare
// mode's description, the error count line, the "More Filters" hint.
#pragma once

#include <string>

// The description of content level 0..8 (shown as hint at the slider).
std::string ContentLevelHint(int level, bool withDate, bool withAttributes);

// "1 non-recoverable file error occurred!" / "n non-recoverable file errors
// occurred!"; empty for none.
std::string ErrorCountText(int errors);

// What the extended filters report for the hint of the More Filters button.
enum FilterSummary { fsNone = 0, fsActive = 1, fsErroneous = 2 };
std::string MoreFiltersHint(bool shown, FilterSummary summary);
