/*
 * Tests the filter helpers. SizeLimitBytes turns a number and unit into bytes, saturating.
 * CheckFilters flags size or date ranges that contradict each other. The number parsers clamp and
 * validate text. FilterState::NotifyChange copies window controls into ProgramSettings and reports
 * the change. Round trips run between FilterSettings, ProgramSettings and FilterControls, and the
 * remaining tests cover AnyFilterActive, the form-style modes and the label texts.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foldercompare/FilterState.h"
#include "foundation/files/FileInfo.h"
#include "foundation/settings/Settings.h"

// Each unit step multiplies by 1024: 10 with unit 1 is 10240, and 3 with unit 4 is 3 << 40. Units
// outside 0 to 4 and negative values give 0, and results too large for int64 saturate to kMax.
TEST(FilterState, SizeLimitBytesTable) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t value;
    int unit;
    int64_t bytes;
  } cases[] = {
      {10, 0, 10},
      {10, 1, 10240},
      {3, 4, 3LL << 40},
      {5, 5, 0},  // no such unit
      {5, -1, 0},
      {-5, 1, 0},
      {std::numeric_limits<int>::max(), 2, int64_t{std::numeric_limits<int>::max()} << 20},
      {std::numeric_limits<int>::max(), 4, kMax},  // 2^71 does not fit
      {kMax >> 40, 4, (kMax >> 40) << 40},
      {(kMax >> 40) + 1, 4, kMax},  // saturates instead of wrapping
  };
  for (const Case& c : cases) EXPECT_EQ(SizeLimitBytes(c.value, c.unit), c.bytes) << c.value;
}

TEST(FilterState, SizeWarningOnlyWhenSmallerExceedsLarger) {
  FilterSettings s;
  s.FilterSmallerOn = s.FilterLargerOn = true;
  s.FilterSmallerSize = 10;
  s.FilterLargerSize = 5;
  s.FilterSmallerUnit = s.FilterLargerUnit = 1;
  // 10 KiB below versus 5 KiB above leaves no size that passes both, hence the warning.
  FilterCheck c = CheckFilters(s);
  EXPECT_TRUE(c.SizeWarning);
  EXPECT_FALSE(c.Ok());
  EXPECT_EQ(c.SmallerBytes, 10240);
  std::swap(s.FilterSmallerSize, s.FilterLargerSize);
  EXPECT_TRUE(CheckFilters(s).Ok());
  // 1 MiB against 1000 KiB: the units count, not the numbers.
  s.FilterSmallerSize = 1;
  s.FilterSmallerUnit = 2;
  s.FilterLargerSize = 1000;
  // 1 MiB is 1048576 bytes, more than 1000 KiB (1024000), so the warning returns.
  EXPECT_TRUE(CheckFilters(s).SizeWarning);
  s.FilterLargerOn = false;
  EXPECT_TRUE(CheckFilters(s).Ok());
}

TEST(FilterState, DateWarningByDaysOrTimeStamps) {
  FilterSettings s;
  s.FilterOlderOn = s.FilterNewerOn = true;
  s.FilterOlderDays = 5;
  s.FilterNewerDays = 10;  // older than 5 days and newer than 10 days ago: every file goes
  FilterCheck c = CheckFilters(s);
  EXPECT_TRUE(c.DateWarning);
  EXPECT_EQ(c.DateHint, kDaysWarningHint);
  s.FilterOlderDays = 10;
  s.FilterNewerDays = 10;
  // Equal day counts are not treated as a contradiction.
  EXPECT_TRUE(CheckFilters(s).Ok());
  s.FilterDatesInDays = false;
  s.FilterOlderTime = 200;
  s.FilterNewerTime = 100;
  c = CheckFilters(s);
  EXPECT_TRUE(c.DateWarning);
  // With time stamps, older-than 200 and newer-than 100 contradict each other, and the hint text
  // differs from the days one.
  EXPECT_EQ(c.DateHint, kDateWarningHint);
  s.FilterNewerOn = false;
  c = CheckFilters(s);
  EXPECT_FALSE(c.DateWarning);
  EXPECT_EQ(c.DateHint, "");
}

// Results are the text after applying delta and clamping to a range: 0 at the bottom, 150000 at
// the top for days, and int max otherwise. Empty text counts as 0, so "" with delta 1 gives "1".
TEST(FilterState, NormaliseTable) {
  struct Case {
    const char* text;
    int delta;
    bool day;
    const char* result;  // nullptr: not a number
  } cases[] = {
      {"150000", 1, true, "150000"},
      {"0", -1, true, "0"},
      {"", 0, true, "0"},
      {"", 1, false, "1"},
      {"9999999", 0, true, "150000"},
      {"12", 1, false, "13"},
      {"-4", 0, false, "0"},
      {"abc", 1, true, nullptr},
      {"2147483647", 1, false, "2147483647"},
  };
  for (const Case& c : cases) {
    auto r = NormaliseFilterNumber(c.text, c.delta, c.day);
    if (c.result) {
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(*r, c.result) << c.text;
    } else {
      EXPECT_FALSE(r) << c.text;
    }
  }
  EXPECT_FALSE(ParseFilterNumber(""));
  EXPECT_FALSE(ParseFilterNumber("1x"));
  // Out-of-int-range digits, trailing letters and doubled signs are rejected; a single leading
  // sign is accepted.
  EXPECT_FALSE(ParseFilterNumber("99999999999"));
  EXPECT_FALSE(ParseFilterNumber("+-1"));
  EXPECT_EQ(ParseFilterNumber("+7"), 7);
  EXPECT_EQ(ParseFilterNumber("-7"), -7);
}

TEST(FilterState, LettersStopTheTransferAndNothingIsReported) {
  ProgramSettings s;
  s.FilterSmallerSize = 42;
  FilterState state(s);
  int reports = 0;
  state.OnFiltersChanged = [&] { ++reports; };
  // 777 is the time stamp given to pickers whose setting has none, as the controls round-trip test
  // shows with 999.
  FilterControls c = LoadControls(FilterSettingsFrom(s), 777);
  state.Ready = true;
  c.ExclSmaller = true;
  c.SmallerText = "4x2";
  c.LargerUnit = 3;
  // Controls are applied in order, so the bad smaller number stops the transfer partway: returns
  // false and fires no report.
  EXPECT_FALSE(state.NotifyChange(c));
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(s.FilterSmallerSize, 42);  // keeps the previous number
  EXPECT_TRUE(s.FilterSmallerOn);      // taken before the number
  EXPECT_EQ(s.FilterLargerUnit, 0);    // after it: not taken
  c.SmallerText = "43";
  c.Attr[agDirHidden] = afExclIfNotSet;
  EXPECT_TRUE(state.NotifyChange(c));
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(s.FilterSmallerSize, 43);
  EXPECT_EQ(s.FilterLargerUnit, 3);
  EXPECT_EQ(s.FilterFolderHidden, afExclIfNotSet);
  // While Ready is false, NotifyChange applies nothing and returns false.
  state.Ready = false;  // the window is being filled
  c.SmallerText = "44";
  EXPECT_FALSE(state.NotifyChange(c));
  EXPECT_EQ(s.FilterSmallerSize, 43);
}

TEST(FilterState, SettingsRecordRoundTrip) {
  FilterSettings f;
  f.FilterLargerOn = true;
  f.FilterLargerSize = 5;
  f.FilterLargerUnit = 2;
  // Attr maps to named settings by index: 0 is FilterFileArchive, 1 is FilterFileReadOnly, and 6
  // is FilterFolderSystem.
  f.Attr = {1, 2, 0, 1, 2, 0, 2};
  f.FilterNewerOn = true;
  f.FilterDatesInDays = false;
  f.FilterNewerDays = 4;
  f.FilterNewerTime = 133000000000000000;
  ProgramSettings t;
  StoreFilterSettings(f, t);
  EXPECT_EQ(t.FilterFileArchive, 1);
  EXPECT_EQ(t.FilterFileReadOnly, 2);
  EXPECT_EQ(t.FilterFolderSystem, 2);
  EXPECT_EQ(FilterSettingsFrom(t), f);
  EXPECT_EQ(FilterSettingsFrom(ProgramSettings()), FilterSettings());
}

TEST(FilterState, ControlsRoundTripAndPickersDefaultToNow) {
  FilterSettings s;
  s.FilterLargerOn = true;
  s.FilterLargerSize = 9;
  s.FilterLargerUnit = 2;
  s.Attr = {1, 2, 0, 1, 2, 0, 1};
  s.FilterOlderOn = true;
  s.FilterDatesInDays = false;
  s.FilterOlderTime = 133000000000000000;
  FilterControls c = LoadControls(s, 999);
  EXPECT_EQ(c.OlderTS, 133000000000000000);
  // No newer time was set, so its picker gets the given now, 999.
  EXPECT_EQ(c.NewerTS, 999);
  FilterSettings back;
  ASSERT_TRUE(ApplyControls(c, back));
  // The newer time-stamp is taken only for a checked row.
  EXPECT_EQ(back.FilterNewerTime, 0);
  back.FilterNewerTime = s.FilterNewerTime;
  EXPECT_EQ(back, s);
  // Days are taken only for checked rows, and only with days ago.
  c.UseDaysAgo = true;
  c.OlderDaysText = "30";
  c.NewerDaysText = "junk";  // unchecked row: not looked at
  ASSERT_TRUE(ApplyControls(c, back));
  EXPECT_EQ(back.FilterOlderDays, 30);
  c.ExclNewer = true;
  // Checking the newer row makes its "junk" days text count, and the apply fails.
  EXPECT_FALSE(ApplyControls(c, back));
}

TEST(FilterState, AnyFilterActive) {
  FilterSettings s;
  EXPECT_FALSE(AnyFilterActive(s, ""));
  // A non-empty second argument alone makes the filters active.
  EXPECT_TRUE(AnyFilterActive(s, "Temp"));
  s.Attr[agDirSystem] = afExclIfNotSet;
  EXPECT_TRUE(AnyFilterActive(s, ""));
  s.Attr[agDirSystem] = afIgnore;
  s.FilterNewerOn = true;
  EXPECT_TRUE(AnyFilterActive(s, ""));
  s.FilterNewerOn = false;
  s.FilterSmallerSize = 100;  // a number without its check box filters nothing
  EXPECT_FALSE(AnyFilterActive(s, ""));
}

TEST(FilterState, FormStyleModes) {
  ProgramSettings s;
  FilterState st(s);
  EXPECT_EQ(st.SetFormStyleMode(1), std::nullopt);  // not docked: nothing changes
  EXPECT_EQ(st.SetFormStyleMode(3), std::nullopt);  // remembered, not applied
  EXPECT_EQ(st.RememberedStyle(), fwsStayOnTop);
  st.Docked = true;
  // Once docked, mode 4 returns the style remembered earlier (StayOnTop), and later calls return
  // Normal after mode 2 sets it.
  EXPECT_EQ(st.SetFormStyleMode(4), fwsStayOnTop);
  EXPECT_EQ(st.SetFormStyleMode(2), fwsNormal);
  EXPECT_EQ(st.SetFormStyleMode(4), fwsNormal);
  EXPECT_EQ(st.SetFormStyleMode(0), fwsNormal);
  // Mode 7 is outside the handled modes and yields nothing.
  EXPECT_EQ(st.SetFormStyleMode(7), std::nullopt);
  EXPECT_EQ(st.SetFormStyleMode(1), fwsStayOnTop);
}

TEST(FilterState, Labels) {
  FilterSettings s;
  EXPECT_EQ(FilterLabels(s).Smaller, "");
  s.FilterSmallerOn = s.FilterLargerOn = true;
  s.FilterSmallerSize = 10;
  s.FilterSmallerUnit = 1;
  s.FilterLargerSize = 3;
  s.FilterLargerUnit = 3;
  s.FilterOlderOn = true;
  s.FilterOlderDays = 7;
  FilterLabelTexts l = FilterLabels(s);
  // Byte counts use a dot as thousands separator: 10 KiB is 10.240 and 3 GiB is 3.221.225.472.
  EXPECT_EQ(l.Smaller, "(< 10.240 Bytes)");
  EXPECT_EQ(l.Larger, "(> 3.221.225.472 Bytes)");
  EXPECT_EQ(l.OlderDays, "\ndays ago  (< " + FileTimeToStr(DaysAgoToFileTime(7)) + ")");
  EXPECT_EQ(l.NewerDays, "");
  s.FilterLargerSize = std::numeric_limits<int>::max();
  s.FilterLargerUnit = 4;
  // int max with unit 4 saturates in SizeLimitBytes, so the label shows int64 max.
  EXPECT_EQ(FilterLabels(s).Larger, "(> 9.223.372.036.854.775.807 Bytes)");
}
