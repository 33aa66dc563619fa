// tool_gentext: writes large, realistic text files for the benchmarks,
// deterministically (the same options always give the same bytes).
//
//   tool_gentext [options] OUTPUT
//
// The base file: --lines N lines (default 999999, about 40 MB) of source-like
// text: blank lines, indentation, short lines that repeat often ("}", "else",
// "return 0;" ...) and longer lines of words and numbered identifiers, drawn
// from --seed S (default 1).
//
// An edited variant of the same base (give the base's --lines and --seed):
//   --edit-percent P   change P percent of the lines in place (a word replaced
//                      or text appended); P may be a fraction, e.g. 0.5
//   --insert N         insert N new lines at random places
//   --delete N         delete N lines at random places
//   --replace-block N  replace a block of N consecutive lines by new ones
//   --unrelated        a file of the same shape with entirely different lines
//   --random-words     instead of source-like text: 8% blank lines, 4% "    }",
//                      the rest 2-9 random words of a fixed 5,000-word
//                      vocabulary, indented by 0-3 levels of four spaces; files
//                      of an odd and an even --seed share only the short lines
//   --edit-seed S      seed of the edits (default 2)
// Other options:
//   --crlf             end lines with CR LF (default LF)
//   --quiet            print nothing on stderr
//
// Example: a pair for the text compare benchmark
//   tool_gentext /tmp/a.txt
//   tool_gentext --edit-percent 1 --insert 500 --delete 500 /tmp/b.txt
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/SplitMix64.h"

namespace {

using Rng = SplitMix64;

constexpr const char* kRepeated[] = {
    "}",      "{",  "} else {", "else",      "break;",         "return 0;", "#endif",
    "end if", "};", "return;",  "continue;", "default:",       "  }",       "    }",
    "*/",     "/*", "end",      "begin",     "return result;", "i++;",
};

constexpr const char* kWords[] = {
    "int",     "value",   "count",  "index", "result", "buffer", "length", "if",    "for",
    "while",   "return",  "const",  "auto",  "static", "void",   "string", "the",   "a",
    "of",      "to",      "and",    "is",    "in",     "file",   "line",   "left",  "right",
    "compare", "size",    "offset", "data",  "name",   "path",   "folder", "entry", "list",
    "item",    "next",    "prev",   "first", "last",   "begin",  "end",    "error", "code",
    "text",    "width",   "height", "=",     "==",     "+",      "-",      "*",     "(",
    ")",       "->",      "&&",     "||",    "<",      ">",      "0",      "1",     "true",
    "false",   "nullptr", "this",   "new",   "delete", "case",   "switch", "std",   "vector",
    "map",     "mode",    "flag",   "state", "block",  "read",   "write",  "open",  "close",
    "slot",    "kind",    "marks",  "row",   "column", "pane",   "view",
};

constexpr std::size_t kRepeatedCount = sizeof(kRepeated) / sizeof(kRepeated[0]);
constexpr std::size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// One line of text. About 10 % blank, 15 % short repeated lines, the rest
// indented words with numbered identifiers, so most lines are unique.
std::string MakeLine(Rng& rng) {
  std::uint64_t kind = rng.Below(100);
  if (kind < 10) return {};
  if (kind < 25) {
    std::string indent(static_cast<std::size_t>(rng.Below(4) * 2), ' ');
    return indent + kRepeated[rng.Below(kRepeatedCount)];
  }
  std::string line(static_cast<std::size_t>(rng.Below(6) * 2), ' ');
  const std::size_t target = line.size() + 12 + rng.Below(58);
  while (line.size() < target) {
    if (line.size() && line.back() != ' ') line += ' ';
    if (rng.Below(5) == 0) {
      line += kWords[rng.Below(kWordCount)];
      line += std::to_string(rng.Below(100000));
    } else {
      line += kWords[rng.Below(kWordCount)];
    }
  }
  if (rng.Below(3) == 0) line += ';';
  return line;
}

// A vocabulary of 5,000 distinct lower-case words of 2-10 letters, the same
// for every file.
std::vector<std::string> MakeVocabulary() {
  Rng rng(0x5eed);
  std::vector<std::string> words;
  std::vector<std::string> sorted;
  while (words.size() < 5000) {
    std::string w;
    const std::size_t n = 2 + static_cast<std::size_t>(rng.Below(9));
    for (std::size_t i = 0; i < n; ++i) w += static_cast<char>('a' + rng.Below(26));
    auto at = std::lower_bound(sorted.begin(), sorted.end(), w);
    if (at != sorted.end() && *at == w) continue;
    sorted.insert(at, w);
    words.push_back(std::move(w));
  }
  return words;
}

// One line of the random-words file. Its first word comes from the half of
// the vocabulary that the seed's parity picks, so that files of an odd and an
// even seed share no line of words.
std::string MakeWordLine(Rng& rng, const std::vector<std::string>& words, std::uint64_t half) {
  const std::uint64_t kind = rng.Below(100);
  if (kind < 8) return {};
  if (kind < 12) return "    }";
  std::string line(static_cast<std::size_t>(rng.Below(4) * 4), ' ');
  const std::uint64_t count = 2 + rng.Below(8);
  const std::uint64_t halfSize = words.size() / 2;
  line += words[half * halfSize + rng.Below(halfSize)];
  for (std::uint64_t i = 1; i < count; ++i) line += ' ' + words[rng.Below(words.size())];
  return line;
}

// A small in-place change: one word replaced, or text appended.
void EditLine(std::string& line, Rng& rng) {
  std::size_t space = line.find(' ', rng.Below(line.size() + 1));
  if (line.empty() || space == std::string::npos || rng.Below(3) == 0) {
    line += " /* edited " + std::to_string(rng.Below(1000000)) + " */";
    return;
  }
  std::size_t end = line.find(' ', space + 1);
  if (end == std::string::npos) end = line.size();
  line.replace(space + 1, end - space - 1, "changed" + std::to_string(rng.Below(1000)));
}

struct Options {
  long lines = 999999;
  std::uint64_t seed = 1;
  std::uint64_t editSeed = 2;
  double editPercent = 0;
  long insert = 0;
  long remove = 0;
  long replaceBlock = 0;
  bool unrelated = false;
  bool randomWords = false;
  bool crlf = false;
  bool quiet = false;
  std::string output;
};

[[noreturn]] void Usage() {
  std::fputs(
      "usage: tool_gentext [--lines N] [--seed S] [--edit-percent P] [--insert N]\n"
      "                    [--delete N] [--replace-block N] [--unrelated] [--random-words]\n"
      "                    [--edit-seed S] [--crlf] [--quiet] OUTPUT\n",
      stderr);
  std::exit(2);
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--lines")
      o.lines = std::atol(value());
    else if (a == "--seed")
      o.seed = std::strtoull(value(), nullptr, 10);
    else if (a == "--edit-seed")
      o.editSeed = std::strtoull(value(), nullptr, 10);
    else if (a == "--edit-percent")
      o.editPercent = std::atof(value());
    else if (a == "--insert")
      o.insert = std::atol(value());
    else if (a == "--delete")
      o.remove = std::atol(value());
    else if (a == "--replace-block")
      o.replaceBlock = std::atol(value());
    else if (a == "--unrelated")
      o.unrelated = true;
    else if (a == "--random-words")
      o.randomWords = true;
    else if (a == "--crlf")
      o.crlf = true;
    else if (a == "--quiet")
      o.quiet = true;
    else if (!a.empty() && a[0] == '-')
      Usage();
    else if (o.output.empty())
      o.output = std::string(a);
    else
      Usage();
  }
  return !o.output.empty() && o.lines >= 0 && o.insert >= 0 && o.remove >= 0 &&
         o.replaceBlock >= 0 && o.editPercent >= 0;
}

std::vector<std::string> MakeBase(const Options& o) {
  Rng rng(o.unrelated ? o.seed * 0x2545F4914F6CDD1Dull + 0x632BE59BD9B4E019ull : o.seed);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(o.lines));
  if (o.randomWords) {
    const std::vector<std::string> words = MakeVocabulary();
    for (long i = 0; i < o.lines; ++i) lines.push_back(MakeWordLine(rng, words, o.seed % 2));
    return lines;
  }
  for (long i = 0; i < o.lines; ++i) lines.push_back(MakeLine(rng));
  return lines;
}

void ApplyEdits(std::vector<std::string>& lines, const Options& o) {
  Rng rng(o.editSeed);
  if (o.editPercent > 0)
    for (std::string& l : lines)
      if (rng.Chance(o.editPercent)) EditLine(l, rng);
  if (o.replaceBlock > 0 && !lines.empty()) {
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(o.replaceBlock), lines.size());
    std::size_t start = rng.Below(lines.size() - n + 1);
    for (std::size_t i = start; i < start + n; ++i) lines[i] = MakeLine(rng) + " // new";
  }
  if (o.remove > 0) {
    std::vector<char> gone(lines.size(), 0);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(o.remove), lines.size());
    for (std::size_t done = 0; done < n;) {
      std::size_t at = rng.Below(lines.size());
      if (!gone[at]) gone[at] = 1, ++done;
    }
    std::size_t w = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!gone[i]) {
        if (w != i) lines[w] = std::move(lines[i]);
        ++w;
      }
    lines.resize(w);
  }
  if (o.insert > 0) {
    std::vector<std::uint32_t> before(lines.size() + 1, 0);  // new lines before each index
    for (long k = 0; k < o.insert; ++k) ++before[rng.Below(before.size())];
    std::vector<std::string> out;
    out.reserve(lines.size() + static_cast<std::size_t>(o.insert));
    for (std::size_t i = 0; i <= lines.size(); ++i) {
      for (std::uint32_t k = 0; k < before[i]; ++k) out.push_back(MakeLine(rng) + " // inserted");
      if (i < lines.size()) out.push_back(std::move(lines[i]));
    }
    lines.swap(out);
  }
}

bool WriteLines(const std::vector<std::string>& lines, const Options& o, std::size_t& bytes) {
  std::FILE* f = std::fopen(o.output.c_str(), "wb");
  if (!f) return false;
  static char buf[1 << 20];
  std::setvbuf(f, buf, _IOFBF, sizeof buf);
  const char* end = o.crlf ? "\r\n" : "\n";
  const std::size_t endLen = std::strlen(end);
  bytes = 0;
  for (const std::string& l : lines) {
    std::fwrite(l.data(), 1, l.size(), f);
    std::fwrite(end, 1, endLen, f);
    bytes += l.size() + endLen;
  }
  bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) Usage();
  std::vector<std::string> lines = MakeBase(o);
  ApplyEdits(lines, o);
  std::size_t bytes = 0;
  if (!WriteLines(lines, o, bytes)) {
    std::fprintf(stderr, "tool_gentext: cannot write %s\n", o.output.c_str());
    return 1;
  }
  if (!o.quiet)
    std::fprintf(stderr, "tool_gentext: %s: %zu lines, %zu bytes\n", o.output.c_str(), lines.size(),
                 bytes);
  return 0;
}
