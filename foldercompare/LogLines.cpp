/*
 * Holds the text of an RTF log with an index of where each line starts, plus the bold or coloured
 * stretches taken from the document's runs. Formats finds the stretches of one line by binary
 * search and clips them to that line.
 */
#include "foldercompare/LogLines.h"

#include <algorithm>
#include <cstring>

LogLines::LogLines() { Index(); }

LogLines::LogLines(RtfDocument doc) : Text_(std::move(doc.Text)) {
  // Without this, the last logged line's line end would add an empty line.
  if (!Text_.empty() && Text_.back() == '\n') Text_.pop_back();
  for (const RtfRun& r : doc.Runs) {
    // Runs in colour 0 or 1 that are not bold are dropped, as are runs starting past the text. The
    // length is clipped to the text's end.
    if (!(r.Bold || r.Color > 1) || r.Start >= Text_.size()) continue;
    LineMark m{r.Start, std::min(r.Length, Text_.size() - r.Start), r.Bold, false, 0, 0, 0};
    // An out-of-range or automatic colour gives no colour, so the run is kept only if it is bold.
    if (r.Color >= 0 && static_cast<std::size_t>(r.Color) < doc.Colors.size() &&
        !doc.Colors[static_cast<std::size_t>(r.Color)].Auto) {
      const RtfColor& c = doc.Colors[static_cast<std::size_t>(r.Color)];
      m.HasColor = true;
      m.R = c.R;
      m.G = c.G;
      m.B = c.B;
    }
    if (m.Length > 0 && (m.Bold || m.HasColor)) Marks_.push_back(m);
  }
  Index();
}

LogLines LogLines::Plain(std::string text) {
  LogLines l;
  l.Text_ = std::move(text);
  l.Index();
  return l;
}

void LogLines::Index() {
  Starts_.clear();
  Longest_ = 0;
  // One pass with memchr: a million lines must cost next to nothing.
  const char* const begin = Text_.data();
  const char* const end = begin + Text_.size();
  // Counting the line ends first lets Starts_ be reserved exactly: the number of line ends plus
  // one.
  std::size_t lines = 1;
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
    ++lines;
  Starts_.reserve(lines);
  const char* p = begin;
  for (;;) {
    Starts_.push_back(static_cast<std::size_t>(p - begin));
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* lineEnd = nl ? nl : end;
    Longest_ = std::max(Longest_, static_cast<std::size_t>(lineEnd - p));
    if (!nl) break;
    p = nl + 1;
  }
}

std::string_view LogLines::Line(std::size_t i) const {
  const std::size_t start = Starts_[i];
  const std::size_t end = i + 1 < Starts_.size() ? Starts_[i + 1] - 1 : Text_.size();
  return std::string_view(Text_).substr(start, end - start);
}

std::vector<LogLineFormat> LogLines::Formats(std::size_t line) const {
  std::vector<LogLineFormat> out;
  const std::size_t start = Starts_[line];
  const std::size_t end = start + Line(line).size();
  // The first mark that ends after the line's start.
  auto it =
      std::upper_bound(Marks_.begin(), Marks_.end(), start,
                       [](std::size_t pos, const LineMark& m) { return pos < m.Start + m.Length; });
  for (; it != Marks_.end() && it->Start < end; ++it) {
    const std::size_t from = std::max(it->Start, start);
    const std::size_t to = std::min(it->Start + it->Length, end);
    if (to > from)
      out.push_back({from - start, to - from, it->Bold, it->HasColor, it->R, it->G, it->B});
  }
  return out;
}
