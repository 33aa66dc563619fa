// The help window's RTF document: header, colour table and line breaks.
#include <gtest/gtest.h>

#include "foundation/rtf/HelpText.h"

TEST(HelpText, HeaderColourTableAndBreaks) {
  // A bare \r in the text becomes \par in the body, while the brace group passes through
  // unchanged; every header line ends with \r\n.
  const std::string rtf = BuildHelpRtf("first\rsecond {\\cf2 red}");
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss"
                      "\\fcharset0 Segoe UI;}}\r\n",
                      0),
            0u);
  EXPECT_NE(rtf.find("{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green127"
                     "\\blue0;\\red0\\green0\\blue255;}\r\n"),
            std::string::npos);
  EXPECT_NE(rtf.find("{\\*\\generator tarvik}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs18\r\n"
                     "first\\par second {\\cf2 red}\r\n}"),
            std::string::npos);
  // The first \r after "first" must be the one of the closing \r\n, which shows the \r between the
  // two words was replaced.
  EXPECT_EQ(rtf.find('\r', rtf.find("first")), rtf.find("\r\n}"));  // no raw break in the text
}

TEST(HelpText, Caption) {
  // An empty topic gives the bare caption; any other topic follows a colon.
  EXPECT_EQ(HelpCaption(""), "Help");
  EXPECT_EQ(HelpCaption("FPL"), "Help: FPL");
}
