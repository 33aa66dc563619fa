// Apply/OK of the settings dialog: every field checked in order, a refused
// field keeps what was stored before it, and only real changes reload or
// re-compare the pair on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/FileInfo.h"
#include "foundation/files/LineFile.h"
#include "foundation/files/NetPath.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/SettingsApply.h"

namespace {

// Records target calls by name in order. BarWidth and Filter stay -1 until their setter runs.
class SettingsRecorder : public ISettingsTarget {
 public:
  std::vector<std::string> Calls;
  std::vector<std::string> Messages;
  int BarWidth = -1;
  int Filter = -1;

  void ShowInvalidValue(const std::string& tab, const std::string& message) override {
    Calls.push_back("invalid");
    // Messages are stored as "tab|message", so tests can split off the tab at the first '|'.
    Messages.push_back(tab + "|" + message);
  }
  void SetDiffBarWidth(int width) override { BarWidth = width; }
  void SetFirstPrintPage() override { Calls.push_back("firstpage"); }
  void SetViewFilter(int filter) override {
    Filter = filter;
    Calls.push_back("filter");
  }
  void ReloadPair() override { Calls.push_back("reload"); }
  void RecomparePair() override { Calls.push_back("recompare"); }
  void Invalidate() override { Calls.push_back("invalidate"); }

  bool Called(const std::string& name) const {
    for (const std::string& c : Calls)
      if (c == name) return true;
    return false;
  }
};

// A form as the dialog fills it, with the captions it shows.
SettingsForm FormOf(const ProgramSettings& s) {
  // The captions carry the ranges that the out-of-range cases step just outside of, for example 9
  // against 10..43.
  SettingsForm f = FormFromSettings(s);
  f.ThumbBarWidth.Caption = "Thumbnail bar width (Range: 10..43):";
  f.Left.Caption = " Left page margin: (Range: 4..50) ";
  f.Top.Caption = " Top page margin: (Range: 12..50) ";
  f.Right.Caption = " Right page margin: (Range: 5..50) ";
  f.Bottom.Caption = " Bottom page margin: (Range: 4..50) ";
  f.TimeDif.Caption = "Time difference (sec) to ignore:(Range: 0..25920000)";
  f.EBCTimeout.Caption = "EBC timeout: [xx] sec (Range: 0..300)";
  f.MaxEBCFSize.Caption = "Max. filesize: [xx] KiB (Range: 0..256)";
  f.HEX.Caption = "Number of HEX-Values per line  (Range: 1..48):";
  f.MaxPingRetry.Caption =
      "Maximum number of retry attempts on failed echo requests  (Range: 0..20):";
  f.PingTimeOut.Caption = "TimeOut value for the echo reply  (Range: 500..10000):";
  f.MaxRetry.Caption =
      "Maximum number of retry attempts on failed file operations  (Range: 0..20):";
  f.MinDelayMs.Caption = "Minimal random delay for automatic retries  (Range: 0..10000):";
  f.MaxDelayMs.Caption = "Maximal random delay for automatic retries  (Range: 10..10000):";
  f.DataBufferCount.Caption = "Number of data buffers used for copy operations (Range: 100..500):";
  f.SyncChars.Caption = "Synchron after ... equal chars (Range: 10..500)";
  f.SearchLines.Caption =
      "After maximal ... lines stop the pattern matching search (Range: 10..999)";
  f.TabSize.Caption = "Tab size:(Range: 1..16)";
  return f;
}

class SettingsApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a text pair in text mode with every view filter at vfAll.
    InitViewData();
    // A text pair on screen.
    FolderView = false;
    HexPair = false;
    FileViewMode = false;
    CurrentDisplayMode = DisplayMode::Text;
    TextFilter = HexFilter = FolderFilter = vfAll;
  }
  void TearDown() override {
    // Applying the form changes the process-wide tab width and time tolerance, so both are put
    // back for later tests.
    ffSetTabWidth(4);
    SetTimeTolerance(0);
  }
  ProgramSettings S;
  SettingsRecorder Target;
};

}  // namespace

TEST_F(SettingsApplyTest, UnchangedFormNeitherReloadsNorRecompares) {
  const ProgramSettings before = S;
  // A second run on the settings stored by the first shows that applying an unchanged form changes
  // nothing that would ask for a reload.
  for (int run = 0; run < 2; ++run) {
    SettingsRecorder target;
    const ApplyResult r = ApplySettingsForm(FormOf(S), S, target);
    EXPECT_TRUE(r.Ok);
    EXPECT_FALSE(r.ReloadNeeded);
    EXPECT_FALSE(r.RecompareNeeded);
    EXPECT_TRUE(target.Called("invalidate"));
    EXPECT_FALSE(target.Called("firstpage"));
    // The bar width is pushed to the target on every apply, even with no change.
    EXPECT_EQ(target.BarWidth, S.ThumbnailBarWidth);  // the bar gets its width at once
  }
  EXPECT_EQ(S.ExternalEditor, before.ExternalEditor);
  EXPECT_EQ(S.TextTabSize, before.TextTabSize);
}

TEST_F(SettingsApplyTest, ValuesReachSettingsAndFileLayer) {
  SettingsForm f = FormOf(S);
  f.TimeDif.Text = "7";
  f.PingTimeOut.Text = "600";
  f.MaxPingRetry.Text = "3";
  f.PingBeforeAccess = true;
  // The spaces are dropped, so "1 2 0" is stored as 120.
  f.DataBufferCount.Text = "1 2 0";
  f.DateFormatChoice = 2;
  f.ExtEditor = "/usr/bin/gedit";
  f.AutoUpdate = 4;
  f.LargeFetch = true;
  ASSERT_TRUE(ApplySettingsForm(f, S, Target).Ok);
  EXPECT_EQ(S.FolderTimeTolerance, 7);
  // The tolerance set by the apply equals what SetTimeTolerance(7) gives and differs from what 2
  // gives, so the form's 7 went through the same setter.
  const std::int64_t tolerance = ffTimeTolerance();
  SetTimeTolerance(7);
  EXPECT_EQ(tolerance, ffTimeTolerance());
  SetTimeTolerance(2);
  EXPECT_NE(tolerance, ffTimeTolerance());
  EXPECT_EQ(S.PingTimeout, 600);
  EXPECT_EQ(ffPingOptions().TimeoutMs, 600);
  EXPECT_EQ(ffPingOptions().Tries, 3);
  EXPECT_EQ(S.CopyBufferCount, 120);
  EXPECT_EQ(S.DateTimeFormat, 2);
  EXPECT_EQ(ffDateFormatIndex(), 2);
  EXPECT_EQ(S.ExternalEditor, "/usr/bin/gedit");
  EXPECT_EQ(S.UpdateCheckInterval, 4);
  EXPECT_TRUE(S.LargeFetch);
  // Puts back the process-wide date format index that the apply changed.
  SetDateFormatIndex(0);
}

TEST_F(SettingsApplyTest, RefusedFieldKeepsEarlierValuesAndStoresNothingAfter) {
  SettingsForm f = FormOf(S);
  // Fields are checked in order: the ping timeout comes before the delays, so it is already stored
  // at 900 when the delays are refused.
  f.PingTimeOut.Text = "900";  // checked before the delays
  f.MinDelayMs.Text = "500";
  // A maximum delay below the minimum refuses the pair, so neither 500 nor 400 is stored and the
  // defaults of 100 and 1000 remain.
  f.MaxDelayMs.Text = "400";
  f.DataBufferCount.Text = "300";  // checked after them
  f.TabSize.Text = "8";
  f.IgnCase = !S.TextIgnoreCase;
  const ApplyResult r = ApplySettingsForm(f, S, Target);
  EXPECT_FALSE(r.Ok);
  ASSERT_EQ(Target.Messages.size(), 1u);
  // The message keeps its '\r' inside the text and names the "Error handling:" page.
  EXPECT_EQ(Target.Messages[0],
            "Error handling:|The maximal random delay cannot be less\rthan the minimum random "
            "delay!");
  EXPECT_EQ(S.PingTimeout, 900);
  EXPECT_EQ(S.RetryMinDelay, 100);
  EXPECT_EQ(S.RetryMaxDelay, 1000);
  // Nothing after the refused field is stored: the buffer count, tab size and ignore-case flag
  // keep their defaults.
  EXPECT_EQ(S.CopyBufferCount, 200);
  EXPECT_EQ(S.TextTabSize, 4);
  EXPECT_EQ(S.TextIgnoreCase, ProgramSettings().TextIgnoreCase);
  EXPECT_FALSE(Target.Called("reload") || Target.Called("recompare") ||
               Target.Called("invalidate"));
}

TEST_F(SettingsApplyTest, OutOfRangeFieldIsRefusedWithItsPage) {
  struct {
    // A member pointer picks the field to spoil in each case, against fresh settings for every
    // case.
    RangeField SettingsForm::*Field;
    const char* Text;
    const char* Tab;
  } cases[] = {
      {&SettingsForm::ThumbBarWidth, "9", "\"General\""},
      {&SettingsForm::Top, "11", "\"Display & Printer\""},
      {&SettingsForm::HEX, "49", "\"Binary Compare\""},
      {&SettingsForm::DataBufferCount, "99", "Copy"},
      {&SettingsForm::TabSize, "", "Text Compare"},
  };
  for (const auto& c : cases) {
    ProgramSettings s;
    SettingsRecorder target;
    SettingsForm f = FormOf(s);
    (f.*c.Field).Text = c.Text;
    EXPECT_FALSE(ApplySettingsForm(f, s, target).Ok) << c.Text;
    ASSERT_EQ(target.Messages.size(), 1u) << c.Text;
    // Only the tab part before '|' is compared; some page names come quoted and some do not.
    EXPECT_EQ(target.Messages[0].substr(0, target.Messages[0].find('|')), c.Tab);
  }
}

TEST_F(SettingsApplyTest, TabWidthReloadsIgnoreCaseOnlyRecompares) {
  SettingsForm f = FormOf(S);
  f.IgnCase = true;
  // Ignore case alone asks for a recompare but not a reload.
  ApplyResult r = ApplySettingsForm(f, S, Target);
  EXPECT_TRUE(r.RecompareNeeded);
  EXPECT_FALSE(r.ReloadNeeded);
  EXPECT_TRUE(Target.Called("recompare"));
  EXPECT_FALSE(Target.Called("reload"));

  SettingsRecorder second;
  // IgnCase is already stored, so only the tab size differs in the second apply, and that asks for
  // a reload.
  f.TabSize.Text = "8";
  r = ApplySettingsForm(f, S, second);
  EXPECT_TRUE(r.ReloadNeeded);
  EXPECT_TRUE(second.Called("reload"));
  // After the apply, ffSetTabWidth(0) returns 8.
  EXPECT_EQ(ffSetTabWidth(0), 8);
}

TEST_F(SettingsApplyTest, NothingIsReloadedInTheFolderView) {
  FolderView = true;
  CurrentDisplayMode = DisplayMode::Folder;
  SettingsForm f = FormOf(S);
  f.TabSize.Text = "2";
  const ApplyResult r = ApplySettingsForm(f, S, Target);
  // The reload is reported as needed, but the target is not asked to reload while the folder view
  // is shown; it is only invalidated.
  EXPECT_TRUE(r.ReloadNeeded);
  EXPECT_FALSE(Target.Called("reload"));
  EXPECT_TRUE(Target.Called("invalidate"));
}

TEST_F(SettingsApplyTest, TextDifOnlyWhileHexShownSetsOnlyTheTextFilter) {
  HexPair = true;
  CurrentDisplayMode = DisplayMode::Hex;
  SettingsForm f = FormOf(S);
  f.TextDifferencesOnly = true;
  // With hex shown, the text page's setting changes only the global TextFilter and does not call
  // SetViewFilter.
  ApplySettingsForm(f, S, Target);
  EXPECT_EQ(TextFilter, vfDiff);
  EXPECT_EQ(HexFilter, vfAll);
  EXPECT_FALSE(Target.Called("filter"));

  // The hex page's default switches the hex view that is on screen.
  f.BinaryDifferencesOnly = true;
  SettingsRecorder second;
  // The hex page's setting calls SetViewFilter with 1 for the hex view on screen.
  ApplySettingsForm(f, S, second);
  EXPECT_EQ(second.Filter, 1);
}

TEST_F(SettingsApplyTest, MarginsAndOrientationRestartPrintDefaults) {
  SettingsForm f = FormOf(S);
  f.Left.Text = "20";
  ApplySettingsForm(f, S, Target);
  // Both a margin change and an orientation change call SetFirstPrintPage.
  EXPECT_EQ(S.PrintMarginLeft, 20);
  EXPECT_TRUE(Target.Called("firstpage"));

  SettingsRecorder second;
  f = FormOf(S);
  f.Landscape = !S.PrintLandscapeDefault;
  ApplySettingsForm(f, S, second);
  EXPECT_TRUE(second.Called("firstpage"));
}

TEST_F(SettingsApplyTest, UnknownDetectionLevelBecomesCharacters) {
  S.TextInlineDetail = 7;
  SettingsForm f = FormOf(S);  // no detection button checked
  const ApplyResult r = ApplySettingsForm(f, S, Target);
  // With no detection button matching 7, the level falls back to 2, and that change asks for a
  // recompare.
  EXPECT_EQ(S.TextInlineDetail, 2);
  EXPECT_TRUE(r.RecompareNeeded);
}
