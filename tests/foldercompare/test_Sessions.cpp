#include <gtest/gtest.h>

#include "foldercompare/Sessions.h"
#include "foundation/Settings.h"

namespace {

// Every field away from its default, so a field that is lost or swapped shows.
TSessionState Sample() {
  TSessionState s;
  s.FolderL = "/left/" + std::string(400, 'l') + "/";
  s.FolderR = "/right dir/\xc3\xa4/";
  s.IncludeMasks = "*.pas;p1*.ini";
  s.ExcludeMasks = "*.bak";
  s.FolderPairList = "/lists/my list.fpl";
  s.Params = {"%1=*.pas;*.inc", "%2=a b", "%3=\"q\",x", ""};
  s.ChkDate = false;
  s.AttrMask = 32 | 2;
  s.SubFolder = false;
  s.ExcludedFolders = "Temp;test*";
  s.Folder1Only = true;
  s.UseFPL = true;
  s.DisRdCache = true;
  s.PerfGraph = true;
  s.CompareMode = 8;
  s.BufSize = 7;
  TFilterSettings& f = s.Filters;
  f.FCExclSmaller = true;
  f.FCExclLarger = true;
  f.FCSmaller = 11;
  f.FCLarger = 22;
  f.FCSmallerUnit = 3;
  f.FCLargerUnit = 4;
  f.Attr = {1, 2, 1, 2, 2, 1, 2};
  f.FCExclOlder = true;
  f.FCExclNewer = true;
  f.FCUseDaysAgo = false;
  f.FCOlderDays = 150000;
  f.FCNewerDays = 3;
  f.FCOlderTS = 133456789012345678;
  f.FCNewerTS = -5;
  return s;
}

}  // namespace

TEST(Sessions, AllFieldsRoundTrip) {
  TSessionState s = Sample();
  std::string data = BuildSessionData(s);
  EXPECT_EQ(data.substr(0, 3), "X->");
  EXPECT_EQ(data.back(), 'X');
  EXPECT_EQ(std::count(data.begin(), data.end(), SessionFieldSeparator), SessionFieldCount);
  EXPECT_EQ(ParseSessionData(data), s);
  // Defaults survive too.
  EXPECT_EQ(ParseSessionData(BuildSessionData(TSessionState())), TSessionState());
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
  TSessionState s = ParseSessionData("X->/a" + sep + "/b" + sep + "X");
  EXPECT_EQ(s.FolderR, "/b");
  EXPECT_EQ(s.IncludeMasks, "");
  EXPECT_FALSE(s.ChkDate);
  EXPECT_EQ(s.Filters.FCOlderTS, 0);
  EXPECT_EQ(ParseSessionData(""), ParseSessionData("X->X"));
  // Field 10 holding a lone "0" or "1" reads as empty.
  std::string fields;
  for (int i = 0; i < SessionFieldCount; ++i) fields += (i == 9 ? "1" : "") + sep;
  EXPECT_EQ(ParseSessionData(fields).ExcludedFolders, "");
  // Malformed numbers read as 0; slider positions and indexes stay in range.
  std::string bad = "X->";
  for (int i = 0; i < SessionFieldCount; ++i) {
    const char* v = i == 14   ? "99"
                    : i == 15 ? "-3"
                    : i == 18 ? "12x"
                    : i == 20 ? "9"
                    : i == 22 ? "7"
                              : "";
    bad += std::string(v) + sep;
  }
  TSessionState b = ParseSessionData(bad + "X");
  EXPECT_EQ(b.CompareMode, 8);
  EXPECT_EQ(b.BufSize, 0);
  EXPECT_EQ(b.Filters.FCSmaller, 0);
  EXPECT_EQ(b.Filters.FCSmallerUnit, MaxSizeUnit);
  EXPECT_EQ(b.Filters.Attr[0], afIgnore);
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
    EXPECT_EQ(FromCommaText(c.text), c.lines) << c.text;
  }
  // Forgiving reading of hand-made texts.
  EXPECT_EQ(FromCommaText("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(FromCommaText("a,"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(FromCommaText("\"unclosed"), (std::vector<std::string>{"unclosed"}));
  EXPECT_EQ(FromCommaText("\"a\"b,c"), (std::vector<std::string>{"ab", "c"}));
}

TEST(Sessions, UnstorableTextsAreRefused) {
  TSessionState s = Sample();
  EXPECT_EQ(SessionStoreError(s, "Default"), "");
  struct Case {
    std::string TSessionState::*field;
  } fields[] = {{&TSessionState::FolderL},        {&TSessionState::FolderR},
                {&TSessionState::IncludeMasks},   {&TSessionState::ExcludeMasks},
                {&TSessionState::FolderPairList}, {&TSessionState::ExcludedFolders}};
  for (const char* bad : {"a\nb", "a\rb",
                          "a\x1e"
                          "b"}) {
    for (const Case& c : fields) {
      TSessionState t = s;
      t.*c.field = bad;
      EXPECT_EQ(SessionStoreError(t, "Default"),
                "A line break or the character U+001E cannot be stored in the settings:\na?b");
    }
    TSessionState t = s;
    t.Params.push_back(bad);
    EXPECT_NE(SessionStoreError(t, "Default"), "");
    EXPECT_NE(SessionStoreError(s, bad), "");
  }
}

TEST(Sessions, HistoryMovesAsTheNameMoved) {
  TSessionHistory h;
  for (int i = 0; i < SessionHistorySize; ++i) h[i] = std::string(1, static_cast<char>('a' + i));
  TSessionHistory top = h;
  MoveHistoryEntryToTop(top, 0);  // already on top: nothing moves
  EXPECT_EQ(top, h);
  TSessionHistory third = h;
  MoveHistoryEntryToTop(third, 2);
  EXPECT_EQ(third, (TSessionHistory{"c", "a", "b", "d", "e", "f", "g", "h", "i", "j"}));
  TSessionHistory full = h;
  MoveHistoryEntryToTop(full, 99);  // a new name on a full list drops the oldest
  EXPECT_EQ(full, (TSessionHistory{"j", "a", "b", "c", "d", "e", "f", "g", "h", "i"}));
  TSessionHistory data = h;
  TSessionState s = Sample();
  StoreSessionData(data, 3, s);
  EXPECT_EQ(ParseSessionData(data[0]), s);
  EXPECT_EQ(data[1], "a");
  EXPECT_EQ(data[3], "c");
  EXPECT_EQ(data[4], "e");
}

TEST(Sessions, InitialStateAndApplyingToTheSettings) {
  TSettings t;
  TSessionState fresh = InitialSessionState(t);
  EXPECT_EQ(fresh.IncludeMasks, "*.*");
  EXPECT_TRUE(fresh.ChkDate);
  EXPECT_EQ(fresh.AttrMask, 7);
  EXPECT_FALSE(fresh.Folder1Only);
  EXPECT_EQ(fresh.BufSize, 2);
  t.FCFoldersL[0] = "/l";
  t.FCFoldersR[0] = "/r";
  t.FCIncMasks[0] = "*.c";
  t.FCFPLParam[0] = "%1=a,\"%2=b c\"";
  t.FCChkBoth = false;
  t.FCContent = 5;
  t.FCExclOlder = true;
  TSessionState fromHistory = InitialSessionState(t);
  EXPECT_EQ(fromHistory.FolderL, "/l");
  EXPECT_EQ(fromHistory.FolderR, "/r");
  EXPECT_EQ(fromHistory.IncludeMasks, "*.c");
  EXPECT_EQ(fromHistory.Params, (std::vector<std::string>{"%1=a", "%2=b c"}));
  EXPECT_TRUE(fromHistory.Folder1Only);
  EXPECT_EQ(fromHistory.CompareMode, 5);
  EXPECT_TRUE(fromHistory.Filters.FCExclOlder);
  // A stored session wins over the histories, and applying it sets the filters.
  TSessionState s = Sample();
  t.FCSessData[0] = BuildSessionData(s);
  EXPECT_EQ(InitialSessionState(t), s);
  ApplySessionSettings(s, t);
  EXPECT_TRUE(t.FCUseFPL);
  EXPECT_EQ(t.FCOlderDays, 150000);
  EXPECT_EQ(t.FCExclSystemD, 2);
  EXPECT_EQ(FilterSettingsFrom(t), s.Filters);
}
