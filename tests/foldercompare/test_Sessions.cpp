/*
 * Tests the session text: BuildSessionData writes "X->", then each field followed by
 * SessionFieldSeparator, then a closing "X", and GetSessionField picks one field by index.
 * ParseSessionData reads loosely: missing fields are empty, malformed numbers become 0, and
 * out-of-range values are pulled into range. IsSessionDataDamaged, by contrast, flags any text
 * that BuildSessionData would not have written. The rest covers the comma text of Params, the
 * history arrays that move entries to the top, and how InitialSessionState and
 * ApplySessionSettings move values between a session and ProgramSettings.
 */
#include <gtest/gtest.h>

#include "foldercompare/Sessions.h"
#include "foundation/settings/Settings.h"

namespace {

// Every field away from its default, so a field that is lost or swapped shows.
FolderSessionState Sample() {
  FolderSessionState s;
  s.FolderL = "/left/" + std::string(400, 'l') + "/";
  s.FolderR = "/right dir/\xc3\xa4/";
  s.IncludeMasks = "*.pas;p1*.ini";
  s.ExcludeMasks = "*.bak";
  s.FolderPairList = "/lists/my list.fpl";
  // The empty last entry checks that an empty parameter survives as "" in the comma text.
  s.Params = {"%1=*.pas;*.inc", "%2=a b", "%3=\"q\",x", ""};
  s.ChkDate = false;
  // 32 | 2 is 34, which field 7 shows.
  s.AttrMask = 32 | 2;
  s.SubFolder = false;
  s.ExcludedFolders = "Temp;test*";
  s.Folder1Only = true;
  s.UseFPL = true;
  s.DisRdCache = true;
  s.PerfGraph = true;
  s.CompareMode = 8;
  s.BufSize = 7;
  FilterSettings& f = s.Filters;
  f.FilterSmallerOn = true;
  f.FilterLargerOn = true;
  f.FilterSmallerSize = 11;
  f.FilterLargerSize = 22;
  f.FilterSmallerUnit = 3;
  f.FilterLargerUnit = 4;
  f.Attr = {1, 2, 1, 2, 2, 1, 2};
  f.FilterOlderOn = true;
  f.FilterNewerOn = true;
  f.FilterDatesInDays = false;
  f.FilterOlderDays = 150000;
  f.FilterNewerDays = 3;
  // A value past 32 bits checks that the time fields keep all 64.
  f.FilterOlderTime = 133456789012345678;
  f.FilterNewerTime = -5;
  return s;
}

}  // namespace

TEST(Sessions, AllFieldsRoundTrip) {
  FolderSessionState s = Sample();
  std::string data = BuildSessionData(s);
  EXPECT_EQ(data.substr(0, 3), "X->");
  EXPECT_EQ(data.back(), 'X');
  // One separator per field, the last one included, comes before the closing "X".
  EXPECT_EQ(std::count(data.begin(), data.end(), SessionFieldSeparator), SessionFieldCount);
  EXPECT_EQ(ParseSessionData(data), s);
  // Defaults survive too.
  EXPECT_EQ(ParseSessionData(BuildSessionData(FolderSessionState())), FolderSessionState());
}

TEST(Sessions, FieldPositions) {
  std::string data = BuildSessionData(Sample());
  struct Case {
    int index;
    const char* text;
  } cases[] = {
      {1, "/right dir/\xc3\xa4/"},
      {5, "%1=*.pas;*.inc,\"%2=a b\",\"%3=\"\"q\"\",x\",\"\""},
      {6, "0"},
      {7, "34"},
      {9, "Temp;test*"},
      {14, "8"},
      {15, "7"},
      {16, "1"},
      {20, "3"},
      {22, "1"},
      {28, "2"},
      {31, "0"},
      {32, "150000"},
      {34, "133456789012345678"},
      {35, "-5"},
      {36, ""},  // the closing "X" is no field
  };
  for (const Case& c : cases) EXPECT_EQ(GetSessionField(data, c.index), c.text) << c.index;
  // 6 + 400 + 1 characters give 407, so long folder names are not cut short.
  EXPECT_EQ(GetSessionField(data, 0).size(), 407u);  // no cut at 255
  EXPECT_TRUE(SessionFieldBool(data, 11));
  EXPECT_EQ(SessionFieldInt(data, 18), 11);
  EXPECT_EQ(SessionFieldInt64(data, 34), 133456789012345678);
}

TEST(Sessions, ReadingIsForgiving) {
  const std::string sep(1, SessionFieldSeparator);
  // Without the prefix the text is read from its first character.
  EXPECT_EQ(GetSessionField("/a" + sep + "/b" + sep + "X", 1), "/b");
  EXPECT_EQ(GetSessionField("X->/a" + sep + "/b" + sep + "X", 0), "/a");
  // An older, shorter text: the missing fields are empty.
  FolderSessionState s = ParseSessionData("X->/a" + sep + "/b" + sep + "X");
  EXPECT_EQ(s.FolderR, "/b");
  EXPECT_EQ(s.IncludeMasks, "");
  EXPECT_FALSE(s.ChkDate);
  EXPECT_EQ(s.Filters.FilterOlderTime, 0);
  EXPECT_EQ(ParseSessionData(""), ParseSessionData("X->X"));
  // Field 10 holding a lone "0" or "1" reads as empty.
  std::string fields;
  // i == 9 is field 10 counted from 1; a lone "1" there makes ExcludedFolders empty.
  for (int i = 0; i < SessionFieldCount; ++i) fields += (i == 9 ? "1" : "") + sep;
  EXPECT_EQ(ParseSessionData(fields).ExcludedFolders, "");
  // Malformed numbers read as 0; slider positions and indexes stay in range.
  std::string bad = "X->";
  for (int i = 0; i < SessionFieldCount; ++i) {
    // Field 14 (CompareMode) 99 is pulled to 8, field 15 (BufSize) -3 to 0, and field 18 "12x"
    // reads as 0. Field 20 (a size unit) 9 becomes MaxSizeUnit, and field 22 (Attr[0]) 7 becomes
    // afIgnore.
    const char* v = i == 14   ? "99"
                    : i == 15 ? "-3"
                    : i == 18 ? "12x"
                    : i == 20 ? "9"
                    : i == 22 ? "7"
                              : "";
    bad += std::string(v) + sep;
  }
  FolderSessionState b = ParseSessionData(bad + "X");
  EXPECT_EQ(b.CompareMode, 8);
  EXPECT_EQ(b.BufSize, 0);
  EXPECT_EQ(b.Filters.FilterSmallerSize, 0);
  EXPECT_EQ(b.Filters.FilterSmallerUnit, MaxSizeUnit);
  EXPECT_EQ(b.Filters.Attr[0], afIgnore);
}

// A session text that is not what BuildSessionData writes is told from one
// that is; the dialog then names the session and takes the defaults.
TEST(Sessions, DamagedTextsAreToldApart) {
  const std::string sep(1, SessionFieldSeparator);
  const std::string good = BuildSessionData(Sample());
  auto withField = [&](int index, const std::string& value) {
    std::string out = "X->";
    for (int i = 0; i < SessionFieldCount; ++i)
      out += (i == index ? value : GetSessionField(good, i)) + sep;
    return out + "X";
  };
  struct Case {
    const char* Name;
    std::string Data;
    bool Damaged;
  } cases[] = {
      {"as written", good, false},
      {"defaults", BuildSessionData(FolderSessionState()), false},
      {"without the prefix", good.substr(3), false},
      {"empty number fields", withField(14, ""), false},
      {"a signed number", withField(35, "-5"), false},
      {"cut in half", good.substr(0, good.size() / 2), true},
      {"no closing X", good.substr(0, good.size() - 1), true},
      {"a field too many", good.substr(0, good.size() - 1) + "7" + sep + "X", true},
      {"not a session", "garbage", true},
      {"no text", "", true},
      {"letters in a number", withField(18, "12x"), true},
      {"a lone sign", withField(7, "-"), true},
      {"a number past 32 bits", withField(32, "99999999999"), true},
      {"a time stamp past 64 bits", withField(34, "99999999999999999999"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSessionDataDamaged(c.Data), c.Damaged) << c.Name;
  // The newest stored session, damaged, starts the dialog on the defaults.
  ProgramSettings t;
  t.LeftFolderHistory[0] = "/l";
  // Although LeftFolderHistory has an entry, a damaged newest session gives the plain defaults.
  t.SessionDataHistory[0] = good.substr(0, 40);
  EXPECT_EQ(InitialSessionState(t), DefaultSessionState());
  EXPECT_EQ(DefaultSessionState().IncludeMasks, "*.*");
  EXPECT_EQ(DamagedSessionMessage("nightly"),
            "The session \"nightly\" could not be read; its settings are the defaults.");
}

TEST(Sessions, CommaTextTable) {
  struct Case {
    std::vector<std::string> lines;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b"}, "a,b"},
      {{""}, "\"\""},
      {{"a b"}, "\"a b\""},
      {{"x,y"}, "\"x,y\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\tx", "%1=c:"}, "\"tab\tx\",%1=c:"},
      {{"", ""}, "\"\",\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToCommaText(c.lines), c.text);
    // Each case must give the same text when written and the same list when read back.
    EXPECT_EQ(FromCommaText(c.text), c.lines) << c.text;
  }
  // Forgiving reading of hand-made texts.
  EXPECT_EQ(FromCommaText("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(FromCommaText("a,"), (std::vector<std::string>{"a", ""}));
  // An unclosed quote runs to the end; text after a closing quote joins the same item.
  EXPECT_EQ(FromCommaText("\"unclosed"), (std::vector<std::string>{"unclosed"}));
  EXPECT_EQ(FromCommaText("\"a\"b,c"), (std::vector<std::string>{"ab", "c"}));
}

TEST(Sessions, UnstorableTextsAreRefused) {
  FolderSessionState s = Sample();
  EXPECT_EQ(SessionStoreError(s, "Default"), "");
  struct Case {
    // A pointer to member lets one loop put the bad text into each string field.
    std::string FolderSessionState::*field;
  } fields[] = {{&FolderSessionState::FolderL},        {&FolderSessionState::FolderR},
                {&FolderSessionState::IncludeMasks},   {&FolderSessionState::ExcludeMasks},
                {&FolderSessionState::FolderPairList}, {&FolderSessionState::ExcludedFolders}};
  for (const char* bad : {"a\nb", "a\rb",
                          "a\x1e"
                          "b"}) {
    for (const Case& c : fields) {
      FolderSessionState t = s;
      t.*c.field = bad;
      EXPECT_EQ(SessionStoreError(t, "Default"),
                "A line break or the character U+001E cannot be stored in the settings:\na?b");
    }
    FolderSessionState t = s;
    t.Params.push_back(bad);
    EXPECT_NE(SessionStoreError(t, "Default"), "");
    // The session name itself is checked as well.
    EXPECT_NE(SessionStoreError(s, bad), "");
  }
}

TEST(Sessions, HistoryMovesAsTheNameMoved) {
  SessionHistory h;
  for (int i = 0; i < SessionHistorySize; ++i) h[i] = std::string(1, static_cast<char>('a' + i));
  SessionHistory top = h;
  MoveHistoryEntryToTop(top, 0);  // already on top: nothing moves
  EXPECT_EQ(top, h);
  SessionHistory third = h;
  MoveHistoryEntryToTop(third, 2);
  EXPECT_EQ(third, (SessionHistory{"c", "a", "b", "d", "e", "f", "g", "h", "i", "j"}));
  SessionHistory full = h;
  // An index past the end shifts the whole list down by one, so the last entry drops off and the
  // top is left for a new entry.
  MoveHistoryEntryToTop(full, 99);  // a new name on a full list drops the oldest
  EXPECT_EQ(full, (SessionHistory{"j", "a", "b", "c", "d", "e", "f", "g", "h", "i"}));
  SessionHistory data = h;
  FolderSessionState s = Sample();
  // Entry 3 moves to the top and is overwritten by the new data; entries 0 to 2 shift down one and
  // entry 4 stays.
  StoreSessionData(data, 3, s);
  EXPECT_EQ(ParseSessionData(data[0]), s);
  EXPECT_EQ(data[1], "a");
  EXPECT_EQ(data[3], "c");
  EXPECT_EQ(data[4], "e");
}

TEST(Sessions, InitialStateAndApplyingToTheSettings) {
  ProgramSettings t;
  FolderSessionState fresh = InitialSessionState(t);
  EXPECT_EQ(fresh.IncludeMasks, "*.*");
  EXPECT_TRUE(fresh.ChkDate);
  EXPECT_EQ(fresh.AttrMask, 7);
  EXPECT_FALSE(fresh.Folder1Only);
  EXPECT_EQ(fresh.BufSize, 2);
  t.LeftFolderHistory[0] = "/l";
  t.RightFolderHistory[0] = "/r";
  t.IncludeMaskHistory[0] = "*.c";
  // The stored comma text splits into Params, and the quotes around "%2=b c" are dropped.
  t.PairListParamHistory[0] = "%1=a,\"%2=b c\"";
  // Folder1Only is the inverse of FolderCompareBothSides.
  t.FolderCompareBothSides = false;
  t.FolderContentLevel = 5;
  t.FilterOlderOn = true;
  FolderSessionState fromHistory = InitialSessionState(t);
  EXPECT_EQ(fromHistory.FolderL, "/l");
  EXPECT_EQ(fromHistory.FolderR, "/r");
  EXPECT_EQ(fromHistory.IncludeMasks, "*.c");
  EXPECT_EQ(fromHistory.Params, (std::vector<std::string>{"%1=a", "%2=b c"}));
  EXPECT_TRUE(fromHistory.Folder1Only);
  EXPECT_EQ(fromHistory.CompareMode, 5);
  EXPECT_TRUE(fromHistory.Filters.FilterOlderOn);
  // A stored session wins over the histories, and applying it sets the filters.
  FolderSessionState s = Sample();
  // A stored session in slot 0 takes the place of all the separate histories.
  t.SessionDataHistory[0] = BuildSessionData(s);
  EXPECT_EQ(InitialSessionState(t), s);
  ApplySessionSettings(s, t);
  EXPECT_TRUE(t.FolderUsePairList);
  EXPECT_EQ(t.FilterOlderDays, 150000);
  EXPECT_EQ(t.FilterFolderSystem, 2);
  // Reading the filters back from the settings must give exactly the session's filters.
  EXPECT_EQ(FilterSettingsFrom(t), s.Filters);
}
