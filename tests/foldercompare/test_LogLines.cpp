#include <gtest/gtest.h>

#include "foldercompare/LogLines.h"
#include "foundation/rtf/RtfReader.h"

namespace {

constexpr char kHead[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl ;\\red0\\green0\\blue0;"
    "\\red255\\green0\\blue0;\\red128\\green0\\blue0;}\\pard\\cf1 ";

LogLines Read(const std::string& body) { return LogLines(ReadRtf(kHead + body + "}")); }

}  // namespace

TEST(LogLines, LinesOfTheText) {
  struct Case {
    const char* body;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {""}},
      {"one\\par ", {"one"}},  // the last line end opens no line
      {"a\\par \\par b\\par ", {"a", "", "b"}},
      {"a\\par b", {"a", "b"}},
      {"\\u228?x\\par y\\par ", {"\xc3\xa4x", "y"}},
  };
  for (const Case& c : cases) {
    const LogLines l = Read(c.body);
    ASSERT_EQ(l.LineCount(), c.lines.size()) << c.body;
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(l.Line(i), c.lines[i]) << c.body;
  }
  const LogLines plain = LogLines::Plain("x\nlonger\n");
  EXPECT_EQ(plain.LineCount(), 3u);
  EXPECT_EQ(plain.Line(2), "");
  EXPECT_EQ(plain.LongestLine(), 6u);
}

TEST(LogLines, MarksAreCutIntoTheirLines) {
  // Red bold across a line end, maroon inside one line, black (normal) kept plain.
  const LogLines l = Read("ok \\cf2\\b bad\\par still\\cf1\\b0  end\\par \\cf3 note\\cf1  x\\par ");
  ASSERT_EQ(l.LineCount(), 3u);
  EXPECT_EQ(l.Formats(0), (std::vector<LogLineFormat>{{3, 3, true, true, 255, 0, 0}}));
  EXPECT_EQ(l.Formats(1), (std::vector<LogLineFormat>{{0, 5, true, true, 255, 0, 0}}));
  EXPECT_EQ(l.Formats(2), (std::vector<LogLineFormat>{{0, 4, false, true, 128, 0, 0}}));
  // Bold in the normal colour keeps that colour; one the table lacks marks nothing.
  const LogLines b = Read("a\\b b\\b0\\cf9 c\\par ");
  EXPECT_EQ(b.Formats(0), (std::vector<LogLineFormat>{{1, 1, true, true, 0, 0, 0}}));
}
