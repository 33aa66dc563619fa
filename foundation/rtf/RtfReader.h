// A small RTF reader for the documents this program writes itself (the
// compare and copy logs, help texts): groups, the font and colour tables,
// \cf, \b, \fs, \plain, \par, \line, \tab, \'hh (Windows-1252), \u with \uc
// fallbacks. Other control words are skipped, and so are the groups of
// destinations marked "\*" and of known non-text destinations. Any input,
// however malformed, gives a result: nothing is fatal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RtfColor {
  uint8_t R = 0, G = 0, B = 0;
  bool Auto = false;  // an empty entry: the default text colour
  bool operator==(const RtfColor&) const = default;
};

// A stretch of text with one format. Runs follow each other and cover the
// whole text.
struct RtfRun {
  size_t Start = 0;   // byte offset in Text
  size_t Length = 0;  // bytes
  int Color = 0;      // index into Colors; 0 or out of range = default colour
  bool Bold = false;
  int FontSize2 = 24;  // half-points
  bool operator==(const RtfRun&) const = default;
};

struct RtfDocument {
  std::string Text;  // UTF-8; every \par ends a line with "\n"
  std::vector<RtfRun> Runs;
  std::vector<RtfColor> Colors;  // the colour table as written
  std::string FontName;          // the first font of the font table
  std::string Generator;         // the text of a {\*\generator ...} group
};

RtfDocument ReadRtf(std::string_view rtf);
