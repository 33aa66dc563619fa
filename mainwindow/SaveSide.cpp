/*
 * Saves a pane's lines to its file through a hidden temporary file in the same folder.
 * WriteSideFile creates the folder and refuses read-only or non-regular targets. It then writes
 * and fsyncs the temporary file, rotates a backup and renames the temporary file over the target,
 * restoring the backup when that rename fails. Each failure is a SaveStep carrying an error code
 * and an operation; the RetryPolicy decides whether that step runs again. The other functions pick
 * the output encoding, tell whether unedited lines may keep their original bytes, and word the
 * questions asked before saving.
 */
#include "mainwindow/SaveSide.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"
#include "foundation/text/Win1252.h"
#include "platform/ReplaceFile.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

// Written lines between calls of the Pump and abort hooks.
constexpr int kPumpEvery = 128;

struct SaveStep {
  bool Ok = true;
  int Error = 0;
  FileOperation Op = ffoWrite;
  bool Aborted = false;
};

SaveStep Failed(FileOperation op) {
  SaveStep s;
  s.Ok = false;
  // A failure with no recorded error still gets access denied, so every step built here carries a
  // nonzero code.
  s.Error = ffLastError != 0 ? ffLastError : winerr::kAccessDenied;
  s.Op = op;
  return s;
}

bool Ask(RetryPolicy& retry, const std::string& path, const SaveStep& step) {
  // True when the policy wants the step tried again; the error goes to FileErrorText negated.
  return retry.AskRetry(path, FileErrorText(-step.Error, step.Op), false, dirWrite);
}

// The permission bits a new file gets from this process.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0)
      return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 0644;
}

// A fresh, unique file beside path; empty on failure (ffLastError set).
std::string MakeTempFile(const std::string& path) {
  const auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file sits in the target's folder, so the final rename stays on one file system;
  // mkostemp replaces the six X's with a unique suffix and creates the file.
  std::string templ = folder + "." + name + ".tarvik-XXXXXX";
  int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) {
    ffLastError = MapErrnoForPath(errno, templ);
    return {};
  }
  ::close(fd);
  return templ;
}

// What a record writes: its text, or the file bytes of an unedited kept line.
std::string_view LineToWrite(const ViewEntry& rec, const SideFileFormat& format,
                             const KeptLineBytes* kept) {
  // Original bytes are used only for UTF-8 output and only while the line's text still matches
  // them; any other case writes Text.
  if (!rec.KeptBytes || !kept || format.Encoding != FileEncoding::Utf8) return rec.Text;
  const auto it = kept->find(&rec);
  if (it == kept->end() || KeptLineEdited(rec, *kept)) return rec.Text;
  return it->second;
}

SaveStep WriteLines(int slot, std::span<ViewEntry* const> lines, const SideFileFormat& format,
                    const SideSaveHooks& hooks, const KeptLineBytes* kept) {
  ffSetWriteFormat(slot, format.Encoding, format.LineEnd);
  ffLastError = 0;
  bool first = true;
  int written = 0;
  const ViewEntry* last = nullptr;
  // The last real record is found first so that a missing FinalLineEnd leaves only its line end
  // off; fillers and null entries are skipped in both passes.
  for (const ViewEntry* rec : lines)
    if (rec && !rec->Filler) last = rec;
  for (const ViewEntry* rec : lines) {
    if (!rec || rec->Filler) continue;
    // U+FEFF written first is the byte order mark in every Unicode encoding.
    const std::string_view line = LineToWrite(*rec, format, kept);
    const std::string text =
        first && format.ByteOrderMark ? "\xEF\xBB\xBF" + std::string(line) : std::string(line);
    if (rec == last && !format.FinalLineEnd)
      ffWriteText(slot, text);
    else
      ffWriteLn(slot, text);
    first = false;
    if (ffLastError != 0) return Failed(ffoWrite);
    // After every 128 written lines the hooks run; an abort returns a step with Aborted set and
    // error 0, which WriteSideFile does not retry.
    if (++written % kPumpEvery == 0) {
      if (hooks.Pump) hooks.Pump();
      if (hooks.AbortRequested && hooks.AbortRequested()) {
        SaveStep s;
        s.Ok = false;
        s.Aborted = true;
        return s;
      }
    }
  }
  ffFlush(slot);
  if (ffLastError != 0) return Failed(ffoWrite);
  return {};
}

// One attempt at the whole temporary file.
SaveStep WriteTempOnce(const std::string& temp, std::span<ViewEntry* const> lines,
                       const SideFileFormat& format, const SideSaveHooks& hooks, mode_t mode,
                       const KeptLineBytes* kept) {
  const int slot = ffOpen(temp, 1);
  if (slot == ffNoSlot) return Failed(ffoOpenWrite);
  SaveStep step = WriteLines(slot, lines, format, hooks, kept);
  // ffClose may change ffLastError, so the write's error is kept and put back when the write
  // failed.
  const int keep = ffLastError;
  ffClose(slot);
  if (!step.Ok) {
    ffLastError = keep;
    return step;
  }
  // The write succeeded, so an error here comes from closing.
  if (ffLastError != 0) return Failed(ffoCloseWrite);
  // The new content is on disk before it takes the old file's place.
  int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ffLastError = MapErrnoForPath(errno, temp);
    return Failed(ffoCloseWrite);
  }
  ::fchmod(fd, mode & 07777);
  const int synced = ffIo().Fsync(fd);
  // errno is saved before close can change it.
  const int err = errno;
  ::close(fd);
  if (synced != 0) {
    ffLastError = MapErrnoForPath(err, temp);
    return Failed(ffoCloseWrite);
  }
  return {};
}

SaveStep EnsureFolder(const std::string& folder, const std::string& path, RetryPolicy& retry) {
  if (folder.empty()) return {};
  while (true) {
    std::string f = folder;
    if (ForceDirectoriesA(f)) return {};
    SaveStep s = Failed(ffoCreateDir);
    // Repeats until the folders exist or the policy declines; an empty folder needs nothing.
    if (!Ask(retry, path, s)) return s;
  }
}

SideSaveResult ResultOf(const SaveStep& s) {
  SideSaveResult r;
  r.Saved = s.Ok;
  r.ErrorCode = s.Ok ? 0 : s.Error;
  r.Operation = s.Op;
  r.Aborted = s.Aborted;
  return r;
}

// The backup rotation moved the old file to generation 1 and left an empty
// placeholder; the temporary file now replaces the placeholder. When that
// fails the old content goes back under its name.
SaveStep PutInPlace(const std::string& temp, const std::string& path, bool hadFile) {
  if (ffIo().Rename(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), 0) == 0) return {};
  ffLastError = MapErrnoForPath(errno, path);
  SaveStep s = Failed(ffoReName);
  // Generation 1 holds the old content, so renaming it back puts the old file under its name
  // again.
  if (hadFile) ffIo().Rename(AT_FDCWD, ffBackupName(path, 1).c_str(), AT_FDCWD, path.c_str(), 0);
  return s;
}

}  // namespace

SideFileFormat SideWriteFormat(FileKind kind, LineEndStyle lineEnd, bool highBytes,
                               bool bigEndian) {
  SideFileFormat f;
  f.LineEnd = lineEnd;
  // UTF-16 kinds keep their byte order; UTF-8 kinds, or text without high bytes, write UTF-8; only
  // other text with high bytes keeps Windows-1252.
  if (kind == fkUtf16Bom || kind == fkUtf16)
    f.Encoding = bigEndian ? FileEncoding::Utf16Be : FileEncoding::Utf16Le;
  else if (kind == fkUtf8Bom || kind == fkUtf8 || !highBytes)
    f.Encoding = FileEncoding::Utf8;  // plain ASCII is the same bytes in UTF-8
  else
    f.Encoding = FileEncoding::Win1252;
  f.ByteOrderMark = kind == fkUtf8Bom || kind == fkUtf16Bom;
  return f;
}

bool KeptLineEdited(const ViewEntry& rec, const KeptLineBytes& kept) {
  if (!rec.KeptBytes) return false;
  const auto it = kept.find(&rec);
  // A record absent from the map counts as unedited; otherwise its kept bytes are mended to UTF-8
  // before they are compared with the shown text.
  return it != kept.end() && MendUtf8(it->second) != rec.Text;
}

bool AnyKeptLineEdited(std::span<ViewEntry* const> lines, const KeptLineBytes& kept) {
  // With no kept bytes no line can count as edited, so the scan is skipped.
  if (kept.empty()) return false;
  return std::any_of(lines.begin(), lines.end(), [&](const ViewEntry* rec) {
    return rec && !rec->Filler && KeptLineEdited(*rec, kept);
  });
}

bool SideTextFits(std::span<ViewEntry* const> lines, const SideFileFormat& format) {
  // Only Windows-1252 output can fail to hold a character.
  if (format.Encoding != FileEncoding::Win1252) return true;
  for (const ViewEntry* rec : lines)
    if (rec && !rec->Filler && !FitsWin1252(rec->Text)) return false;
  return true;
}

std::string UnfitCharactersQuestion(int side) {
  std::string text = side == 2 ? "The text in the right pane" : "The text in the left pane";
  text +=
      " holds characters that its file's encoding (Windows-1252) cannot hold.\r\n\r\n"
      "Save the file as UTF-8 instead?";
  return text;
}

std::string ReadChangesQuestion(int side, const ReadChangeBits& c) {
  // An empty question means nothing differs, and the caller need not ask.
  if (!c.Any()) return {};
  std::string text = side == 2 ? "The text in the right pane" : "The text in the left pane";
  text += " differs from its file where the file was read:\r\n";
  if (c.BlanksStripped) text += "\r\n- trailing blanks were removed";
  if (c.Bits & ffBytesMended) text += "\r\n- invalid bytes were replaced";
  if (c.EditedStrayLines)
    text += "\r\n- edited lines held bytes that are not UTF-8: they are written as UTF-8";
  if (c.Bits & ffLineEndsChanged)
    text += "\r\n- its line ends were not all alike: all are written like the first";
  if (c.Truncated) text += "\r\n- the lines past the limit were not read";
  if (c.ReadError) text += "\r\n- reading stopped at an error: the rest of the file is missing";
  if (c.Aborted) text += "\r\n- reading was stopped: the rest of the file is missing";
  text += "\r\n\r\nSaving writes the pane as shown. Save it anyway?";
  return text;
}

SideSaveResult WriteSideFile(const std::string& folder, const std::string& name,
                             std::span<ViewEntry* const> lines, const SideFileFormat& format,
                             RetryPolicy& retry, const SideSaveHooks& hooks,
                             const KeptLineBytes* kept) {
  const std::string path = ReplaceTarget(folder + name);
  const auto slash = path.find_last_of('/');
  SaveStep step =
      EnsureFolder(slash == std::string::npos ? folder : path.substr(0, slash + 1), path, retry);
  if (!step.Ok) return ResultOf(step);

  struct stat st {};
  bool hadFile = false;
  while (true) {
    hadFile = ::stat(path.c_str(), &st) == 0;
    // Replacing the file by renaming would pass over its read-only mark
    // (no owner write bit), which writing into it never does.
    if (!hadFile || (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR))) break;
    ffLastError = winerr::kAccessDenied;
    step = Failed(ffoOpenWrite);
    // A target that is not a regular file fails at once; a read-only regular file asks, and a
    // retry stats it again, so a cleared mark lets the save go on.
    if (!S_ISREG(st.st_mode) || !Ask(retry, path, step)) return ResultOf(step);
  }
  // An existing file's mode carries over to the new content; a new file gets the process default.
  const mode_t mode = hadFile ? st.st_mode : NewFileMode();

  std::string temp;
  while (true) {
    temp = MakeTempFile(path);
    step =
        temp.empty() ? Failed(ffoOpenWrite) : WriteTempOnce(temp, lines, format, hooks, mode, kept);
    if (step.Ok) break;
    // unlink may overwrite ffLastError, so the step's error is saved and restored for the report.
    const int error = ffLastError;
    if (!temp.empty()) ::unlink(temp.c_str());
    ffLastError = error;
    // Each retry makes a fresh temporary file; an abort returns at once without asking.
    if (step.Aborted || !Ask(retry, path, step)) return ResultOf(step);
  }
  if (hadFile) {
    // Root may save another user's file: it stays theirs.
    [[maybe_unused]] const int owned = ::chown(temp.c_str(), st.st_uid, st.st_gid);
    // A failed backup leaves the target untouched, and the temporary file is removed.
    if (!MakeBackupFile(path)) {
      step = Failed(ffoReName);
      ::unlink(temp.c_str());
      return ResultOf(step);
    }
  }
  step = PutInPlace(temp, path, hadFile);
  // After a successful rename the temporary name no longer exists, so only a failure removes it.
  if (!step.Ok) ::unlink(temp.c_str());
  if (step.Ok) ffLastError = 0;
  return ResultOf(step);
}

std::string SaveModifiedQuestion(int side, bool fileViewMode) {
  // In file view mode the left side is called just "the pane"; the right side keeps its word.
  const std::string word = side == 2 ? "right " : (fileViewMode ? "" : "left ");
  return "The file in the " + word + "pane is modified!\r\nDo you want to save it?";
}

bool AskSaveModifiedSides(PerSide<bool>& modified, bool fileViewMode,
                          const std::function<int(const std::string&)>& ask,
                          const std::function<bool(int side)>& save) {
  for (int side = 1; side <= 2; ++side) {
    if (!modified[side]) continue;
    const int answer = ask(SaveModifiedQuestion(side, fileViewMode));
    // Answer 0 saves, clearing the flag only when the save succeeds; 1 discards; any other answer
    // leaves the side modified, and the right side is still asked.
    if (answer == 0) {
      if (save(side)) modified[side] = false;
    } else if (answer == 1) {
      modified[side] = false;
    }
  }
  // True only when neither side is left modified.
  return !modified[1] && !modified[2];
}
