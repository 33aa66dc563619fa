// What the replace question shows: the kind of target, the two files' sizes
// and dates, and which of them is newer. Built without the window, so the
// texts and the date comparison are tested on their own.
#pragma once

#include <cstdint>
#include <string>

// The target exists (0), is write protected (1), hidden (2), a system file (3).
struct ReplaceQuestionText {
  std::string KindText;      // between "already contains a " and Txt3
  std::string Txt3;          // "file:" or " file:"
  bool KindMarked = false;   // kinds 1..3: bold, underlined, red
  std::string ExistingSize;  // "1.234 Byte"
  std::string ExistingDate;  // "last modified:  <date>"
  std::string NewSize;
  std::string NewDate;
  std::string NewAttrText;  // "with this OLDER file:" / "with this newer file:" / "with this file:"
  bool ExistingNewer = false;  // the warning is red and blinks
  // The existing target is a symbolic link: what the copy replaces (the
  // file it points to, or the link itself). Empty for anything else.
  std::string TargetLink;
  // The file that is replaced has other hard links: they keep the old
  // content. Empty for a file with one name.
  std::string TargetHardLinks;
};

// TargetLink's text for path (empty when path is no link).
std::string ReplaceLinkText(const std::string& path);
// TargetHardLinks' text for path (a link to a file stands for that file).
std::string ReplaceHardLinkText(const std::string& path);

// The texts for two files given by their sizes and DOS date-times.
ReplaceQuestionText BuildReplaceQuestion(int kind, std::int64_t existingSize,
                                         std::uint32_t existingDos, std::int64_t newSize,
                                         std::uint32_t newDos);

// The same for the files targetFolder/fileName (existing) and
// sourceFolder/fileName (new).
ReplaceQuestionText ReplaceQuestionFor(int kind, const std::string& targetFolder,
                                       const std::string& sourceFolder,
                                       const std::string& fileName);

// The answers of the dialog, as the copy's replace decisions hold them.
enum ReplaceAnswer : std::uint8_t { raNo = 0, raYes = 1, raYesAll = 2, raNoAll = 3, raCancel = 4 };
