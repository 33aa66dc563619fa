// Range checks of the settings dialog's numeric fields: the range comes from
// the field's own caption, and a refused value names the field and the range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/RangeCheck.h"

namespace {

// Records one call of the message callback, holding the tab text and the message text.
struct ShownMessage {
  std::string Tab, Message;
};

// One table row holds the typed text, the caption that contains the range, and the expected
// result.
struct CaseRow {
  const char* Text;
  const char* Caption;
  int Expected;  // -1: refused
};

// Check runs CheckRangeField with a callback that appends each message to shown, so tests can
// count and read the messages; the default tab keeps its quotation marks.
int Check(const std::string& text, const std::string& caption, std::vector<ShownMessage>& shown,
          const std::string& tab = "\"General\"") {
  return CheckRangeField(text, tab, caption, [&](const std::string& t, const std::string& m) {
    shown.push_back({t, m});
  });
}

}  // namespace

TEST(RangeCheck, TableOfValues) {
  // Both bounds are accepted and one past either bound is refused; blanks are removed from the
  // text and from the bounds before parsing; empty text, letters, negatives and numbers too large
  // for 32 bits are refused.
  const CaseRow cases[] = {
      {"43", "Thumbnail bar width (Range: 10..43):", 43},
      {"10", "Thumbnail bar width (Range: 10..43):", 10},
      {"9", "Thumbnail bar width (Range: 10..43):", -1},
      {"44", "Thumbnail bar width (Range: 10..43):", -1},
      {"1 6", "Tab size:(Range: 1..16)", 16},  // blanks are removed first
      {"", "Tab size:(Range: 1..16)", -1},
      {"abc", "Tab size:(Range: 1..16)", -1},
      {"-1", "Tab size:(Range: 1..16)", -1},
      {"0", "Tab size:(Range: 1..16)", -1},
      {"99999999999", "Tab size:(Range: 1..16)", -1},  // beyond 32 bits
      {"11", " Top page margin: (Range: 12..50) ", -1},
      {"12", " Top page margin: (Range: 12..50) ", 12},
      {"0", "Max. filesize: [xx] KiB (Range: 0..256)", 0},
      {"257", "Max. filesize: [xx] KiB (Range: 0..256)", -1},
      {"25920000", "Time difference (sec) to ignore:(Range: 0..25920000)", 25920000},
      {"25920001", "Time difference (sec) to ignore:(Range: 0..25920000)", -1},
      {"500", "Minimal random delay (Range: 1 0..10 000):", 500},  // blanks in the bounds
  };
  for (const CaseRow& c : cases) {
    std::vector<ShownMessage> shown;
    EXPECT_EQ(Check(c.Text, c.Caption, shown), c.Expected) << c.Text << " / " << c.Caption;
    // A refused value gives exactly one message, and an accepted value gives none.
    EXPECT_EQ(shown.size(), c.Expected < 0 ? 1u : 0u) << c.Text << " / " << c.Caption;
  }
}

TEST(RangeCheck, MessageNamesFieldAndRange) {
  std::vector<ShownMessage> shown;
  Check("9", "Thumbnail bar width (Range: 10..43):", shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Tab, "\"General\"");
  // Lines break with \r; the quoted field name is the caption before the range, and a blank that
  // stood before the bracket is moved outside the closing quote.
  EXPECT_EQ(shown[0].Message,
            "Invalid entry (9) in field:\r\"Thumbnail bar width\" \r\rThe valid range is: 10..43");
  // The title is a fixed prefix followed by the tab text exactly as given.
  EXPECT_EQ(InvalidValueTitle(shown[0].Tab), "Invalid value on Tab: \"General\"");
}

TEST(RangeCheck, EmptyTabSizeShowsNothingBetweenBrackets) {
  std::vector<ShownMessage> shown;
  Check("", "Tab size:(Range: 1..16)", shown, "Text Compare");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Tab, "Text Compare");
  EXPECT_EQ(shown[0].Message,
            "Invalid entry () in field:\r\"Tab size\"\r\rThe valid range is: 1..16");
}

TEST(RangeCheck, HintWithColonLosesIt) {
  std::vector<ShownMessage> shown;
  Check("3", " Left page margin: (Range: 4..50) ", shown);
  ASSERT_EQ(shown.size(), 1u);
  // The colon after the field name is dropped, but the leading blank stays inside the quotes.
  EXPECT_EQ(shown[0].Message,
            "Invalid entry (3) in field:\r\" Left page margin\" \r\rThe valid range is: 4..50");
}

TEST(RangeCheck, MalformedPatternIsAnInternalError) {
  // The captions lack the range, use the wrong separator, miss the upper bound, reverse the bounds
  // or miss the closing bracket; each one refuses the value.
  for (const char* caption : {"Tab size:", "Tab size:(Range: 1-16)", "Tab size:(Range: 1..)",
                              "x (Range: 20..10)", "x (Range: 1..16"}) {
    std::vector<ShownMessage> shown;
    EXPECT_EQ(Check("5", caption, shown), -1) << caption;
    ASSERT_EQ(shown.size(), 1u) << caption;
    // A rfind at position 0 that returns 0 means the message starts with the internal-error text.
    EXPECT_EQ(
        shown[0].Message.rfind("Internal error!\rThe correct range pattern is missing for:\r", 0),
        0u)
        << caption;
  }
}
