// libFuzzer target for the folder pair list parser.
// Built with -DTARVIK_FUZZ=ON (clang) and run by scripts/fuzz.sh.
// Input: lines separated by LF; a line starting with "P:" is a Params memo
// line, a line "\x01" makes the reader fail there, every other line is a list
// line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foldercompare/FolderPairList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> params, lines;
  size_t start = 0;
  while (start <= in.size()) {
    size_t end = in.find('\n', start);
    if (end == std::string::npos) end = in.size();
    std::string line = in.substr(start, end - start);
    if (line.rfind("P:", 0) == 0)
      params.push_back(line.substr(2));
    else
      lines.push_back(line);
    start = end + 1;
  }
  auto next = std::make_shared<size_t>(0);
  PairListLineReader reader = [&lines, next](std::string& line) {
    size_t n = (*next)++;
    if (n < lines.size() && lines[n] == "\x01") return 23;
    line = n < lines.size() ? lines[n] : std::string();
    return n + 1 >= lines.size() ? 38 : 0;
  };
  FolderPairs fpl;
  bool ok = fpl.Load(params, reader);
  if (!ok && fpl.Count() != 0) std::abort();
  if (fpl.Count() > FolderPairs::MaxInstructionLines) std::abort();
  FolderPair pair;
  int guard = 0;
  while (fpl.ParseFPLLine(pair) == PairListLineResult::Valid) {
    if (pair.FolderL.empty() || pair.FolderL[0] != '/' || pair.FolderR.back() != '/') std::abort();
    if (++guard > FolderPairs::MaxInstructionLines) std::abort();
  }
  return 0;
}
