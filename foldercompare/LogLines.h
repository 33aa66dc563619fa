// A log as the viewer shows it: the text of an RTF log cut into lines once,
// with the stretches that are bold or have a colour of their own, so that a
// window can draw any line at once however long the log is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/rtf/RtfReader.h"

// A marked stretch of one line (bytes from the line's start).
struct LogLineFormat {
  std::size_t Start = 0;
  std::size_t Length = 0;
  bool Bold = false;
  bool HasColor = false;
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const LogLineFormat&) const = default;
};

class LogLines {
 public:
  // One empty line.
  LogLines();
  // The document's text; its last line end (that of the last logged line)
  // ends the text and opens no line of its own. Colour 1 is the normal text
  // colour: only higher colours and bold are kept as marks.
  explicit LogLines(RtfDocument doc);
  // Unformatted text, "\n" between lines.
  static LogLines Plain(std::string text);

  std::size_t LineCount() const { return Starts_.size(); }
  std::string_view Line(std::size_t i) const;
  std::size_t LineStart(std::size_t i) const { return Starts_[i]; }
  const std::string& Text() const { return Text_; }
  // Bytes of the longest line.
  std::size_t LongestLine() const { return Longest_; }
  std::vector<LogLineFormat> Formats(std::size_t line) const;

 private:
  struct LineMark {
    std::size_t Start, Length;  // bytes in Text_
    bool Bold, HasColor;
    uint8_t R, G, B;
  };
  void Index();

  std::string Text_;
  std::vector<std::size_t> Starts_;
  std::vector<LineMark> Marks_;  // in text order, not overlapping
  std::size_t Longest_ = 0;
};
