// Replacing a file without ever leaving it half written: the new content goes
// into a temporary file in the same folder, which is flushed to disk and then
// renamed over the old file in one step. Until that rename the old file is
// untouched; when anything fails the temporary file goes and the old one
// stays as it was. Paths may be of any length (see DeepPath.h).
#pragma once

#include <sys/types.h>

#include <string>

// A name for a temporary file beside target (in its folder); attempt makes
// each try different. Hidden (a leading dot), so a folder view passes it by.
std::string TempNameBeside(const std::string& target, unsigned attempt);

// The file that replacing path replaces: a symbolic link is followed, so the
// link stays; a dangling link, or any other path, is itself.
std::string ReplaceTarget(const std::string& path);

// rename(from, to), unlink(path) and rmdir(path) for paths of any length;
// 0 or the errno value.
int RenameDeep(const std::string& from, const std::string& to);
int UnlinkDeep(const std::string& path);
int RemoveFolderDeep(const std::string& path);

// Flushes fd to disk and closes it, whatever happens; 0 or the errno value of
// the first step that failed (a lost write may show only here).
int SyncAndClose(int fd);

// One replacement: Open, write to Fd(), then Commit. Destroyed without a
// Commit it removes its temporary file.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Abort(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file beside target with the permission bits mode
  // (the umask applies); 0 or the errno value.
  int Open(const std::string& target, mode_t mode);
  int Fd() const { return Fd_; }
  // Flush, close and rename over the target; 0 or the errno value (the
  // temporary file is gone then, the old target unchanged). Without the
  // flush (a file rewritten on every run, such as a log) the rename does not
  // wait for the disk, and a crash right after it may leave the file empty.
  int Commit(bool flush = true);
  // Closes and removes the temporary file.
  void Abort();

 private:
  int Fd_ = -1;
  std::string Target_;
  std::string Temp_;
};
