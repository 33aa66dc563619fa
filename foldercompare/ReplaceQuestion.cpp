/*
 * Builds the texts of the question asked before a file is replaced: both files' sizes and
 * modification times, which one is newer, the protection kind, and notes when the target is a
 * symbolic link or has more hard links. ReplaceQuestionFor reads both files' sizes and DOS times
 * by folder and name, passes them to BuildReplaceQuestion, then adds the link notes taken from the
 * target's path.
 */
#include "foldercompare/ReplaceQuestion.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "foundation/files/FileInfo.h"
#include "foundation/text/NumFormat.h"
#include "platform/DeepPath.h"

namespace {

// An empty folder stays empty; otherwise a "/" is appended only when missing.
std::string Slashed(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

ReplaceQuestionText BuildReplaceQuestion(int kind, std::int64_t existingSize,
                                         std::uint32_t existingDos, std::int64_t newSize,
                                         std::uint32_t newDos) {
  static const char* const kKinds[4] = {"", "write protected", "hidden", "system"};
  ReplaceQuestionText q;
  // A kind outside 0..3 falls back to 0: no kind text, nothing marked, and "file:" without a
  // leading space.
  const int k = kind >= 0 && kind <= 3 ? kind : 0;
  q.KindText = kKinds[k];
  q.KindMarked = k != 0;
  q.Txt3 = k == 0 ? "file:" : " file:";
  // DOS times have two-second steps: one step apart counts as the same time.
  if (existingDos + 1 == newDos) existingDos = newDos;
  if (newDos + 1 == existingDos) newDos = existingDos;
  q.ExistingSize = Int64ToStrEx(0, true, existingSize) + " Byte";
  q.ExistingDate = "last modified:  " + FileDateToStr(existingDos);
  q.NewSize = Int64ToStrEx(0, true, newSize) + " Byte";
  q.NewDate = "last modified:  " + FileDateToStr(newDos);
  // Compared after the one-step merge above, so two files one step apart get "with this file:".
  q.ExistingNewer = existingDos > newDos;
  q.NewAttrText = q.ExistingNewer        ? "with this OLDER file:"
                  : newDos > existingDos ? "with this newer file:"
                                         : "with this file:";
  return q;
}

std::string ReplaceLinkText(const std::string& path) {
  struct stat st {};
  std::string target;
  // Empty when the path is not a symbolic link or its target cannot be read.
  if (!StatAtDeep(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW) || !S_ISLNK(st.st_mode) ||
      !ReadLinkAtDeep(AT_FDCWD, path, target))
    return {};
  struct stat to {};
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  // A link that leads to a regular file and resolves names the resolved path; a dangling link or
  // one to a non-file names its target as written.
  if (StatDeep(path, to) && S_ISREG(to.st_mode) && real)
    return "is a symbolic link: the file it points to is replaced:\n" + std::string(real.get());
  return "is a symbolic link to " + target + ": the link itself is replaced";
}

std::string ReplaceHardLinkText(const std::string& path) {
  struct stat st {};
  // Empty for a non-regular file or a single link; 3 links give "has 2 more hard link(s)".
  if (!StatDeep(path, st) || !S_ISREG(st.st_mode) || st.st_nlink < 2) return {};
  return "has " + std::to_string(st.st_nlink - 1) + " more hard link(s): they keep the old content";
}

ReplaceQuestionText ReplaceQuestionFor(int kind, const std::string& targetFolder,
                                       const std::string& sourceFolder,
                                       const std::string& fileName) {
  std::int64_t es = 0, ns = 0;
  std::uint32_t ed = 0, nd = 0;
  ffGetSizeAndDosTime(Slashed(targetFolder), fileName, es, ed);
  ffGetSizeAndDosTime(Slashed(sourceFolder), fileName, ns, nd);
  // A negative size from the lookup is shown as 0.
  ReplaceQuestionText q = BuildReplaceQuestion(kind, es < 0 ? 0 : es, ed, ns < 0 ? 0 : ns, nd);
  q.TargetLink = ReplaceLinkText(Slashed(targetFolder) + fileName);
  q.TargetHardLinks = ReplaceHardLinkText(Slashed(targetFolder) + fileName);
  return q;
}
