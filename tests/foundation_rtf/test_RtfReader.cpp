/*
 * Checks ReadRtf, which turns an RTF string into plain UTF-8 text, a list of formatting runs, the
 * colour table and the font name. Doc wraps each test body in one fixed header, so every body
 * starts with colour 1 and size 18. The escape table fixes how character escapes, destinations and
 * binary data map to text. The malformed inputs only require that ReadRtf returns and that its
 * runs tile the text.
 */
#include <gtest/gtest.h>

#include "foundation/rtf/RtfReader.h"

namespace {
// One font, a colour table with an empty entry, black and red, then \pard\cf1\fs18; the space
// after fs18 ends the control word and is not text.
const char kHead[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Courier New;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"
    "\\pard\\cf1\\fs18 ";

// The appended brace closes the outer group that kHead opens.
std::string Doc(const std::string& body) { return kHead + body + "}"; }
}  // namespace

TEST(RtfReader, RunsFollowColourBoldAndSize) {
  RtfDocument d = ReadRtf(Doc(" => RESULT: \\cf2\\b  ERROR: \\b0\\cf1 done\\par\r\n"));
  EXPECT_EQ(d.Text, " => RESULT:  ERROR: done\n");
  ASSERT_EQ(d.Runs.size(), 3u);
  // " => RESULT: " is 12 characters in colour 1, size 18; the space after \b ends the control
  // word, so the next run starts at 12 with " ERROR: " (8), and "done\n" (5) starts at 20.
  EXPECT_EQ(d.Runs[0], (RtfRun{0, 12, 1, false, 18}));
  EXPECT_EQ(d.Runs[1], (RtfRun{12, 8, 2, true, 18}));
  EXPECT_EQ(d.Runs[2], (RtfRun{20, 5, 1, false, 18}));
  EXPECT_EQ(d.FontName, "Courier New");
  ASSERT_EQ(d.Colors.size(), 3u);
  // Index 0 is the empty entry before the first semicolon, so black is entry 1.
  EXPECT_EQ(d.Colors[1], (RtfColor{0, 0, 0, false}));
}

TEST(RtfReader, GroupsRestoreTheFormat) {
  // \plain sets colour 0, no bold and size 24, and each closing brace restores the format of the
  // enclosing group, so "d" regains size 40 and "e" the header's size 18.
  RtfDocument d = ReadRtf(Doc("a{\\b\\cf2\\fs40 b{\\plain c}d}e"));
  EXPECT_EQ(d.Text, "abcde");
  ASSERT_EQ(d.Runs.size(), 5u);
  EXPECT_EQ(d.Runs[1], (RtfRun{1, 1, 2, true, 40}));
  EXPECT_EQ(d.Runs[2], (RtfRun{2, 1, 0, false, 24}));
  EXPECT_EQ(d.Runs[3], (RtfRun{3, 1, 2, true, 40}));
  EXPECT_EQ(d.Runs[4], (RtfRun{4, 1, 1, false, 18}));
}

TEST(RtfReader, CharacterEscapesTable) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"\\'e9t\\'E9", "\xc3\xa9t\xc3\xa9"},    // Windows-1252
      {"\\'80\\'81", "\xe2\x82\xac\xc2\x81"},  // euro sign; undefined byte kept as C1
      {"\\u8364?x",
       "\xe2\x82\xac"
       "x"},                       // fallback dropped
      {"\\u-3?", "\xef\xbf\xbd"},  // negative: above 32767
      {"\\uc2\\u8364??x",
       "\xe2\x82\xac"
       "x"},  // two fallback characters
      {"\\uc0\\u8364 x",
       "\xe2\x82\xac"
       "x"},  // none
      {"\\u8364\\'3fx",
       "\xe2\x82\xac"
       "x"},                                        // an escaped fallback
      {"\\u-10179?\\u-8704?", "\xf0\x9f\x98\x80"},  // surrogate pair
      {"\\u-10179?x", "\xef\xbf\xbdx"},             // lone high surrogate
      {"\\u-8704?", "\xef\xbf\xbd"},                // lone low surrogate
      {"\\\\ \\{ \\} \\~", "\\ { } \xc2\xa0"},
      {"a\\tab b\\line c", "a\tb\nc"},
      {"a\r\nb\n", "ab"},                    // line ends in the source are no text
      {"x\\\ny", "x\ny"},                    // an escaped line end is a paragraph
      {"\xc3\xbc\xe9", "\xc3\xbc\xc3\xa9"},  // raw UTF-8 kept, a stray byte as 1252
      {"\\emdash\\bullet", "\xe2\x80\x94\xe2\x80\xa2"},
      {"{\\*\\unknown skipped {nested}}shown", "shown"},
      {"{\\info{\\title t}}{\\stylesheet{s}}x", "x"},
      {"{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt link}}", "link"},
      {"\\unknownword5 x\\-y", "xy"},
      {"{\\pict\\bin4 }{\\}}after", "after"},  // raw bytes are no markup
      {"a\\bin99 }}}", "a"},
  };
  // The header is the same for every row, so only the text is compared.
  for (const Case& c : cases) {
    RtfDocument d = ReadRtf(Doc(c.body));
    EXPECT_EQ(d.Text, c.text) << c.body;
  }
}

TEST(RtfReader, MalformedInputEndsWithAResult) {
  // Truncated escapes, numbers too large or negative, unbalanced braces, 200000 nested groups and
  // long runs of backslashes; ReadRtf must return for each.
  const std::string inputs[] = {
      "",
      "\\",
      "{\\rtf1 abc",
      "}}}}abc{",
      "\\'4",
      "\\'",
      "\\u",
      "\\cf99999999999999999999 x",
      "\\fs-5 x",
      std::string(200000, '{') + "deep" + std::string(200000, '}') + "after",
      std::string(100000, '\\') + "x",
      "{\\colortbl;\\red999\\green-4\\blue;}",
      "{\\fonttbl{\\f0 No end",
      std::string(1000, 'a') + std::string(40, 'z') + "\\" + std::string(100, 'q') + " tail",
  };
  // Runs must start at 0, follow each other with no gap or overlap, and together cover the whole
  // text.
  for (const std::string& in : inputs) {
    RtfDocument d = ReadRtf(in);
    size_t covered = 0;
    for (const RtfRun& r : d.Runs) {
      EXPECT_EQ(r.Start, covered);
      covered += r.Length;
    }
    EXPECT_EQ(covered, d.Text.size()) << in.substr(0, 40);
  }
  // Deep nesting is not cut off: the text inside the groups and after them both survive.
  EXPECT_EQ(ReadRtf(std::string(200000, '{') + "deep" + std::string(200000, '}') + "after").Text,
            "deepafter");
  RtfDocument c = ReadRtf("{\\colortbl;\\red999\\green-4\\blue;}");
  ASSERT_EQ(c.Colors.size(), 2u);
  // Components are clamped to 0..255, so red 999 becomes 255 and green -4 becomes 0, and \blue
  // without a number reads as 0.
  EXPECT_EQ(c.Colors[1], (RtfColor{255, 0, 0, false}));
}
