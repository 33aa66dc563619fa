#include <gtest/gtest.h>

#include <limits>

#include "foldercompare/FilterState.h"
#include "foundation/Settings.h"
#include "foundation/ffFileInfo.h"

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
  TFilterSettings s;
  s.FCExclSmaller = s.FCExclLarger = true;
  s.FCSmaller = 10;
  s.FCLarger = 5;
  s.FCSmallerUnit = s.FCLargerUnit = 1;
  TFilterCheck c = CheckFilters(s);
  EXPECT_TRUE(c.SizeWarning);
  EXPECT_FALSE(c.Ok());
  EXPECT_EQ(c.SmallerBytes, 10240);
  std::swap(s.FCSmaller, s.FCLarger);
  EXPECT_TRUE(CheckFilters(s).Ok());
  // 1 MiB against 1000 KiB: the units count, not the numbers.
  s.FCSmaller = 1;
  s.FCSmallerUnit = 2;
  s.FCLarger = 1000;
  EXPECT_TRUE(CheckFilters(s).SizeWarning);
  s.FCExclLarger = false;
  EXPECT_TRUE(CheckFilters(s).Ok());
}

TEST(FilterState, DateWarningByDaysOrTimeStamps) {
  TFilterSettings s;
  s.FCExclOlder = s.FCExclNewer = true;
  s.FCOlderDays = 5;
  s.FCNewerDays = 10;  // older than 5 days and newer than 10 days ago: every file goes
  TFilterCheck c = CheckFilters(s);
  EXPECT_TRUE(c.DateWarning);
  EXPECT_EQ(c.DateHint, kDaysWarningHint);
  s.FCOlderDays = 10;
  s.FCNewerDays = 10;
  EXPECT_TRUE(CheckFilters(s).Ok());
  s.FCUseDaysAgo = false;
  s.FCOlderTS = 200;
  s.FCNewerTS = 100;
  c = CheckFilters(s);
  EXPECT_TRUE(c.DateWarning);
  EXPECT_EQ(c.DateHint, kDateWarningHint);
  s.FCExclNewer = false;
  c = CheckFilters(s);
  EXPECT_FALSE(c.DateWarning);
  EXPECT_EQ(c.DateHint, "");
}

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
  EXPECT_FALSE(ParseFilterNumber("99999999999"));
  EXPECT_FALSE(ParseFilterNumber("+-1"));
  EXPECT_EQ(ParseFilterNumber("+7"), 7);
  EXPECT_EQ(ParseFilterNumber("-7"), -7);
}

TEST(FilterState, LettersStopTheTransferAndNothingIsReported) {
  TSettings s;
  s.FCSmaller = 42;
  TFilterState state(s);
  int reports = 0;
  state.OnFiltersChanged = [&] { ++reports; };
  TFilterControls c = LoadControls(FilterSettingsFrom(s), 777);
  state.Ready = true;
  c.ExclSmaller = true;
  c.SmallerText = "4x2";
  c.LargerUnit = 3;
  EXPECT_FALSE(state.NotifyChange(c));
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(s.FCSmaller, 42);    // keeps the previous number
  EXPECT_TRUE(s.FCExclSmaller);  // taken before the number
  EXPECT_EQ(s.FCLargerUnit, 0);  // after it: not taken
  c.SmallerText = "43";
  c.Attr[agDirHidden] = afExclIfNotSet;
  EXPECT_TRUE(state.NotifyChange(c));
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(s.FCSmaller, 43);
  EXPECT_EQ(s.FCLargerUnit, 3);
  EXPECT_EQ(s.FCExclHiddenD, afExclIfNotSet);
  state.Ready = false;  // the window is being filled
  c.SmallerText = "44";
  EXPECT_FALSE(state.NotifyChange(c));
  EXPECT_EQ(s.FCSmaller, 43);
}

TEST(FilterState, SettingsRecordRoundTrip) {
  TFilterSettings f;
  f.FCExclLarger = true;
  f.FCLarger = 5;
  f.FCLargerUnit = 2;
  f.Attr = {1, 2, 0, 1, 2, 0, 2};
  f.FCExclNewer = true;
  f.FCUseDaysAgo = false;
  f.FCNewerDays = 4;
  f.FCNewerTS = 133000000000000000;
  TSettings t;
  StoreFilterSettings(f, t);
  EXPECT_EQ(t.FCExclArchive, 1);
  EXPECT_EQ(t.FCExclRdOnlyF, 2);
  EXPECT_EQ(t.FCExclSystemD, 2);
  EXPECT_EQ(FilterSettingsFrom(t), f);
  EXPECT_EQ(FilterSettingsFrom(TSettings()), TFilterSettings());
}

TEST(FilterState, ControlsRoundTripAndPickersDefaultToNow) {
  TFilterSettings s;
  s.FCExclLarger = true;
  s.FCLarger = 9;
  s.FCLargerUnit = 2;
  s.Attr = {1, 2, 0, 1, 2, 0, 1};
  s.FCExclOlder = true;
  s.FCUseDaysAgo = false;
  s.FCOlderTS = 133000000000000000;
  TFilterControls c = LoadControls(s, 999);
  EXPECT_EQ(c.OlderTS, 133000000000000000);
  EXPECT_EQ(c.NewerTS, 999);
  TFilterSettings back;
  ASSERT_TRUE(ApplyControls(c, back));
  // The newer time-stamp is taken only for a checked row.
  EXPECT_EQ(back.FCNewerTS, 0);
  back.FCNewerTS = s.FCNewerTS;
  EXPECT_EQ(back, s);
  // Days are taken only for checked rows, and only with days ago.
  c.UseDaysAgo = true;
  c.OlderDaysText = "30";
  c.NewerDaysText = "junk";  // unchecked row: not looked at
  ASSERT_TRUE(ApplyControls(c, back));
  EXPECT_EQ(back.FCOlderDays, 30);
  c.ExclNewer = true;
  EXPECT_FALSE(ApplyControls(c, back));
}

TEST(FilterState, AnyFilterActive) {
  TFilterSettings s;
  EXPECT_FALSE(AnyFilterActive(s, ""));
  EXPECT_TRUE(AnyFilterActive(s, "Temp"));
  s.Attr[agDirSystem] = afExclIfNotSet;
  EXPECT_TRUE(AnyFilterActive(s, ""));
  s.Attr[agDirSystem] = afIgnore;
  s.FCExclNewer = true;
  EXPECT_TRUE(AnyFilterActive(s, ""));
  s.FCExclNewer = false;
  s.FCSmaller = 100;  // a number without its check box filters nothing
  EXPECT_FALSE(AnyFilterActive(s, ""));
}

TEST(FilterState, FormStyleModes) {
  TSettings s;
  TFilterState st(s);
  EXPECT_EQ(st.SetFormStyleMode(1), std::nullopt);  // not docked: nothing changes
  EXPECT_EQ(st.SetFormStyleMode(3), std::nullopt);  // remembered, not applied
  EXPECT_EQ(st.RememberedStyle(), fwsStayOnTop);
  st.Docked = true;
  EXPECT_EQ(st.SetFormStyleMode(4), fwsStayOnTop);
  EXPECT_EQ(st.SetFormStyleMode(2), fwsNormal);
  EXPECT_EQ(st.SetFormStyleMode(4), fwsNormal);
  EXPECT_EQ(st.SetFormStyleMode(0), fwsNormal);
  EXPECT_EQ(st.SetFormStyleMode(7), std::nullopt);
  EXPECT_EQ(st.SetFormStyleMode(1), fwsStayOnTop);
}

TEST(FilterState, Labels) {
  TFilterSettings s;
  EXPECT_EQ(FilterLabels(s).Smaller, "");
  s.FCExclSmaller = s.FCExclLarger = true;
  s.FCSmaller = 10;
  s.FCSmallerUnit = 1;
  s.FCLarger = 3;
  s.FCLargerUnit = 3;
  s.FCExclOlder = true;
  s.FCOlderDays = 7;
  TFilterLabels l = FilterLabels(s);
  EXPECT_EQ(l.Smaller, "(< 10.240 Bytes)");
  EXPECT_EQ(l.Larger, "(> 3.221.225.472 Bytes)");
  EXPECT_EQ(l.OlderDays, "\ndays ago  (< " + FileTimeToStr(DaysAgoToFileTime(7)) + ")");
  EXPECT_EQ(l.NewerDays, "");
  s.FCLarger = std::numeric_limits<int>::max();
  s.FCLargerUnit = 4;
  EXPECT_EQ(FilterLabels(s).Larger, "(> 9.223.372.036.854.775.807 Bytes)");
}
