/*
 * Turns ";"-separated include, exclude and folder-exclude lists into lower-cased patterns and
 * tests file and folder names against them. ffSetFilters builds a new FileMasks and publishes it
 * as an immutable shared snapshot swapped under a mutex. FilePassesMasks and FolderPassesMasks
 * each take a fresh snapshot per call, so a caller that needs one consistent set across many names
 * should hold the pointer from ffFileMasks instead.
 */
#include "foundation/files/NameMasks.h"

#include <mutex>

namespace {

// Only A..Z is folded; bytes above 127 pass unchanged, so accented letters match only in the exact
// case written in the pattern.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// Name part before the last ".", extension part after it.
void SplitName(std::string_view name, std::string_view& base, std::string_view& ext) {
  // The split is at the last dot: "a.b.txt" gives "a.b" and "txt", ".profile" gives an empty name
  // part, and "a." gives an empty extension.
  std::string_view::size_type dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    base = name;
    ext = {};
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

// The ";"-separated pieces of text; a trailing ";" adds no empty piece.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type pos = 0;
  // Empty pieces between separators are kept, so "a;;b" yields "a", "", "b"; the empty pattern
  // matches only an empty part.
  while (pos < text.size()) {
    std::string::size_type semi = text.find(';', pos);
    if (semi == std::string::npos) semi = text.size();
    out.push_back(LowerAscii(std::string_view(text).substr(pos, semi - pos)));
    pos = semi + 1;
  }
  return out;
}

std::vector<MaskPattern> ParsePatterns(const std::string& text) {
  std::vector<MaskPattern> out;
  for (const std::string& piece : SplitList(text)) {
    std::string_view base, ext;
    SplitName(piece, base, ext);
    out.push_back({std::string(base), std::string(ext)});
  }
  return out;
}

bool MatchesAny(const std::vector<MaskPattern>& patterns, std::string_view base,
                std::string_view ext) {
  for (const MaskPattern& p : patterns)
    if (ffMaskPartMatches(base, p.Name) && ffMaskPartMatches(ext, p.Ext)) return true;
  return false;
}

// Swapped whole under the lock; readers keep their snapshot after it.
std::mutex g_masksMutex;
std::shared_ptr<const FileMasks> g_masks = std::make_shared<const FileMasks>();

}  // namespace

// Trace "ab*" against "ABC": 'a' and 'b' match after folding, then '*' at i=2 returns true.
// Against "a", the part ends at i=1 while the pattern does not, so the result is false.
bool ffMaskPartMatches(std::string_view part, std::string_view pattern) {
  for (std::size_t i = 0;; ++i) {
    if (i < pattern.size() && pattern[i] == '*') return true;
    if (i == pattern.size() || i == part.size()) return i == pattern.size() && i == part.size();
    if (Lower(part[i]) != pattern[i]) return false;
  }
}

FileMasks FileMasks::Parse(const std::string& include, const std::string& exclude,
                           const std::string& folderExclude) {
  FileMasks m;
  // Include "*" would otherwise match only names without an extension, so it and "*.*" switch the
  // include test off.
  m.IncludeActive = !include.empty() && include != "*" && include != "*.*";
  if (m.IncludeActive) m.Include = ParsePatterns(include);
  m.ExcludeActive = !exclude.empty();
  if (m.ExcludeActive) m.Exclude = ParsePatterns(exclude);
  m.FolderActive = !folderExclude.empty();
  // Folder patterns are not split at the dot; a folder name is matched whole.
  if (m.FolderActive) m.Folders = SplitList(folderExclude);
  return m;
}

bool FileMasks::FilePasses(std::string_view name) const {
  if (!IncludeActive && !ExcludeActive) return true;
  std::string_view base, ext;
  SplitName(name, base, ext);
  if (IncludeActive && !MatchesAny(Include, base, ext)) return false;
  if (ExcludeActive && MatchesAny(Exclude, base, ext)) return false;
  return true;
}

bool FileMasks::FolderPasses(std::string_view name) const {
  if (!FolderActive) return true;
  for (const std::string& p : Folders)
    if (ffMaskPartMatches(name, p)) return false;
  return true;
}

void ffSetFilters(const std::string& include, const std::string& exclude,
                  const std::string& folderExclude) {
  // Parsing happens before the lock is taken, so the lock covers only the swap. The old set is
  // released when masks goes out of scope after the lock, unless a reader still holds it.
  auto masks = std::make_shared<const FileMasks>(FileMasks::Parse(include, exclude, folderExclude));
  std::lock_guard<std::mutex> lock(g_masksMutex);
  g_masks.swap(masks);
}

std::shared_ptr<const FileMasks> ffFileMasks() {
  std::lock_guard<std::mutex> lock(g_masksMutex);
  return g_masks;
}

bool FilePassesMasks(std::string_view name) { return ffFileMasks()->FilePasses(name); }

bool FolderPassesMasks(std::string_view name) { return ffFileMasks()->FolderPasses(name); }
