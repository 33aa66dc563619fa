// Shortening a path to a pixel width for captions and status lines.
#include <algorithm>

#include "foundation/desktop/ProgramDir.h"
#include "foundation/text/Utf8Cells.h"

namespace {

constexpr int kMinWidth = 30;

// One step of shortening the folder part: the first folder name becomes
// "...", "/.../" loses its root, and ".../" (or a folder with nothing left
// to cut, such as the root "/") goes altogether. Every step brings the folder
// closer to empty, so the caller's loop ends for every input.
std::string CutFirstFolder(std::string folder) {
  if (folder == "/.../") return ".../";
  bool rooted = !folder.empty() && folder[0] == '/';
  if (rooted) folder.erase(0, 1);
  if (folder.rfind(".../", 0) == 0) folder.erase(0, 4);
  std::size_t slash = folder.find('/');
  if (slash == std::string::npos) return std::string();
  folder = ".../" + folder.substr(slash + 1);
  return rooted ? "/" + folder : folder;
}

// The text loses one character at a time and ends with "...".
std::string CutTail(const TextWidthFunc& textWidth, std::string text, int maxWidth) {
  std::size_t cells = Utf8CellCount(text);
  while (cells >= 4 && textWidth(text) > maxWidth) {
    text = std::string(Utf8CellSpan(text, 0, cells - 4)) + "...";
    cells = cells - 1;
  }
  return text;
}

}  // namespace

std::string MinimizePath(const TextWidthFunc& textWidth, const std::string& path, int maxWidth) {
  if (path.empty()) return std::string();
  maxWidth = std::max(maxWidth, kMinWidth);
  std::string folder = ExtractFilePathA(path);
  const std::string name = ExtractFileNameA(path);
  std::string result = folder + name;
  while (!folder.empty() && textWidth(result) > maxWidth) {
    folder = CutFirstFolder(folder);
    result = folder + name;
  }
  return CutTail(textWidth, result, maxWidth);
}
