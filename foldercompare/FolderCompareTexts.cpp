/*
 * Builds the dialog's state-dependent texts from plain values; each function only assembles and
 * returns a new string.
 */
#include "foldercompare/FolderCompareTexts.h"

std::string ContentLevelHint(int level, bool withDate, bool withAttributes) {
  switch (level) {
    case 0:
      // With withDate true and withAttributes false this gives "Compare no file content (only size
      // + date will be compared)".
      return std::string("Compare no file content (only") + " size " + (withDate ? "+ date " : "") +
             (withAttributes ? "+ some attributes " : "") + "will be compared)";
    case 1:
      return "Compare only the content at Start Of Files (first buffer)";
    case 2:
      return "Compare only the content at Start and End Of Files (first+last buffer)";
    case 3:
      return "Compare only the content at Start, Middle and End Of Files "
             "(first+middle+last buffer)";
    case 4:
    case 5:
    case 6:
    case 7: {
      // Levels 4 to 7 index this table from 0, so level 5 gives "Compare only 10% of file content
      // ...".
      static const char* const kShares[] = {"1%", "10%", "25%", "50%"};
      return std::string("Compare only ") + kShares[level - 4] +
             " of file content (evenly distributed over the whole file)";
    }
    case 8:
      return "Compare the complete file content";
    default:
      return "unknown!";
  }
}

std::string ErrorCountText(int errors) {
  // Zero and negative counts give an empty string; 3 gives "3 non-recoverable file errors
  // occurred!".
  if (errors <= 0) return {};
  if (errors == 1) return "1 non-recoverable file error occurred!";
  return std::to_string(errors) + " non-recoverable file errors occurred!";
}

std::string MoreFiltersHint(bool shown, FilterSummary summary) {
  std::string hint = std::string(shown ? " Hide " : " Show ") + "\"More Filters\" page ";
  switch (summary) {
    case fsErroneous:
      return hint + "\n > Some filters have erroneous data! < ";
    case fsActive:
      return hint + "\n > Some filters are active! <";
    // Reached for fsNone and for any value outside the enum.
    default:
      return hint + "\n > No filters are active! <";
  }
}
