/*
 * Checks that BatchParams finds options only by their position and exact spelling, and that it
 * strips the quotes from option values. Also covers how SplitPathParam splits a path into folder
 * and name against a given current folder, and the shape of the banner and usage texts.
 */
#include <gtest/gtest.h>

#include "batch/BatchParams.h"

TEST(BatchParams, OptionsOnlyInPositionsFourToNineteenAndExact) {
  BatchParams p({"tarvik", "/f", "/ic", "b.txt", "/IC", "/iw", "x", "/ld"});
  // "/ic" at position 2 is the first file name, and "/IC" at position 4 does not match because
  // case counts. FoundOption gives the position of the last option found, and -1 after a miss.
  EXPECT_FALSE(p.FindOption("/ic"));  // position 2 is a file name
  EXPECT_TRUE(p.FindOption("/iw"));
  EXPECT_EQ(p.FoundOption(), 5);
  EXPECT_TRUE(p.FindOption("/ld"));
  EXPECT_FALSE(p.FindOption("/il"));
  EXPECT_EQ(p.FoundOption(), -1);
  EXPECT_EQ(p.Param(25), "");
}

TEST(BatchParams, OptionBeyondNineteenIsNotSeen) {
  std::vector<std::string> args(20, "pad");
  args[0] = "tarvik";
  // With 21 entries "/ld" sits at index 20, one past the last position that is searched; moved to
  // index 19, it is found.
  args.push_back("/ld");  // parameter 20
  BatchParams p(args);
  EXPECT_FALSE(p.FindOption("/ld"));
  args[19] = "/ld";
  BatchParams q(args);
  EXPECT_TRUE(q.FindOption("/ld"));
}

TEST(BatchParams, OptionValueLosesQuotes) {
  BatchParams p({"tarvik", "/d", "a", "b", "/ip", "\"*.pas;p1*.ini\"", "/ep"});
  std::string v;
  ASSERT_TRUE(p.FindOption("/ip"));
  ASSERT_TRUE(p.GetOptionValue(v));
  EXPECT_EQ(v, "*.pas;p1*.ini");
  ASSERT_TRUE(p.FindOption("/ep"));
  // "/ep" is the last argument and has no value after it, yet GetOptionValue still succeeds and
  // gives an empty string.
  EXPECT_TRUE(p.GetOptionValue(v));
  EXPECT_EQ(v, "");
}

TEST(BatchParams, SplitPathParamTable) {
  struct Case {
    const char* param;
    bool ok;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/tmp/a.txt", true, "/tmp/", "a.txt"}, {"a.txt", true, "/home/u/", "a.txt"},
      {"/tmp/", false, "/tmp/", ""},          {"", false, "/home/u/", ""},
      {"/a.txt", true, "/", "a.txt"},         {"rel/dir/x", true, "rel/dir/", "x"},
  };
  // A bare name gets the current folder with a slash added. A folder-only or empty param fails but
  // still fills in the folder. A relative folder is kept as it is.
  for (const Case& c : cases) {
    std::string folder, name;
    EXPECT_EQ(SplitPathParam(c.param, "/home/u", folder, name), c.ok) << c.param;
    EXPECT_EQ(folder, c.folder) << c.param;
    EXPECT_EQ(name, c.name) << c.param;
  }
}

TEST(BatchParams, BannerReplacesEveryPlaceholder) {
  std::string b = BatchBanner("1.2.3", "(C) Us");
  EXPECT_EQ(b.find("#VI#"), std::string::npos);
  EXPECT_EQ(b.find("#CR#"), std::string::npos);
  EXPECT_NE(b.find("\nTarvik.exe - Velloran\nVersion 1.2.3"), std::string::npos);
  EXPECT_NE(b.find("(C) Us"), std::string::npos);
}

TEST(BatchParams, UsageTextShape) {
  const std::string& u = BatchUsageText();
  // The usage text uses LF endings only and ends with a newline.
  EXPECT_EQ(u.rfind("Commandline usage:\nTarvik cmd f1 f2 [options]\n", 0), 0u);
  EXPECT_EQ(u.back(), '\n');
  EXPECT_NE(u.find("    9 = Invalid parameters\n"), std::string::npos);
  EXPECT_EQ(u.find('\r'), std::string::npos);
}
