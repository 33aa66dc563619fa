#include <gtest/gtest.h>

#include "foldercompare/LogChannel.h"
#include "foldercompare/LogFilter.h"
#include "foundation/rtf/RtfReader.h"

namespace {

// A compare log as the run writes it: three header lines, groups of four.
std::vector<std::string> SampleLog() {
  LogChannels logs("/nonexistent/never-written");
  constexpr int ch = LogChannels::FolderCompareLog;
  logs.OpenLog(ch, 10, 6, 1);
  auto group = [&](const std::string& l, const std::string& r, const char* result,
                   const std::string& last) {
    logs.AddLogLine(ch, "File1: " + RtfEscape(l), false);
    logs.AddLogLine(ch, "File2: " + RtfEscape(r), false);
    logs.AddLogLine(ch, std::string(" => COMPARE-RESULT: ") + result, false);
    logs.AddLogLine(ch, last, false);
  };
  group("/data/a\\b{1}.txt", "/other/a.txt", " OK!", "");
  group("/data/c.txt", "/other/c.txt", "\\cf2\\b  ERROR:  NOT Equal\\cf1\\b0 ", "abc");
  group("/data/d\xc3\xa4.txt", "/other/d.txt", " NOT processed! ", "");
  std::vector<std::string> lines = logs.Channel(ch).Lines();
  lines.push_back("}");
  return lines;
}

int GroupsIn(const std::string& rtf) {
  // Every group's first line starts with "File1: ".
  int n = 0;
  for (std::size_t p = rtf.find("File1: "); p != std::string::npos; p = rtf.find("File1: ", p + 1))
    ++n;
  return n;
}

}  // namespace

TEST(LogFilter, CountsOfTheGeneratorLine) {
  std::vector<std::string> lines = SampleLog();
  LogCounts c = ParseLogCounts(lines[2]);
  EXPECT_EQ(c.Total, 10);
  EXPECT_EQ(c.Successful, 6);
  EXPECT_EQ(c.Errors, 1);
  EXPECT_EQ(c.Skipped(), 3);
  LogCounts bad = ParseLogCounts("nothing here");
  EXPECT_EQ(bad.Total, 0);
  EXPECT_EQ(TotalCaption(1234567), "Total # of files: 1.234.567");
  EXPECT_EQ(SkippedCaption(3), "Skipped files: 3");
}

TEST(LogFilter, ResultFiltersLookAtTheThirdLineOnly) {
  std::vector<std::string> lines = SampleLog();
  struct Case {
    const char* filter;
    int matches;
  } cases[] = {{kFilterOk, 1}, {kFilterErrors, 1}, {kFilterSkipped, 1}, {"File1", 0}};
  for (const Case& c : cases) {
    LogFilterResult r = FilterLogLines(lines, c.filter, false);
    EXPECT_EQ(r.Matches, c.matches) << c.filter;
    EXPECT_EQ(GroupsIn(r.Rtf), c.matches) << c.filter;
  }
}

TEST(LogFilter, FreeTextIsEscapedAsTheLogAndSkipsTheFourthLine) {
  std::vector<std::string> lines = SampleLog();
  // A typed path with a backslash and braces finds the escaped log text.
  LogFilterResult r = FilterLogLines(lines, "a\\b{1}", true);
  EXPECT_EQ(r.Matches, 1);
  // Non-ASCII as typed finds its \u escape.
  EXPECT_EQ(FilterLogLines(lines, "d\xc3\xa4", true).Matches, 1);
  EXPECT_EQ(FilterLogLines(lines, "/other/", true).Matches, 3);
  // "abc" stands only in a fourth line.
  r = FilterLogLines(lines, "abc", true);
  EXPECT_EQ(r.Matches, 0);
  // No match: the header only, a document that still reads.
  RtfDocument doc = ReadRtf(r.Rtf);
  EXPECT_EQ(doc.Text, "");
  EXPECT_EQ(doc.Generator, "fc10,6,1;");
}

TEST(LogFilter, FilteredLogReadsBackAsText) {
  std::vector<std::string> lines = SampleLog();
  RtfDocument doc = ReadRtf(FilterLogLines(lines, "a\\b{1}", true).Rtf);
  EXPECT_NE(doc.Text.find("File1: /data/a\\b{1}.txt\n"), std::string::npos) << doc.Text;
  EXPECT_EQ(SplitLogLines("a\r\nb\nc").size(), 3u);
}
