#include "mainwindow/UpdateCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>

#include "foundation/FileErrorText.h"
#include "foundation/FileOps.h"
#include "foundation/LastError.h"
#include "platform/WindowsErrors.h"

namespace {

constexpr char kDateTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

int FileError(const std::string& path) { return MapErrnoForPath(errno, path); }

// 0 when path is a regular non-empty file that starts like a program.
int CheckUpdateFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileError(path);
  if (!S_ISREG(st.st_mode) || st.st_size <= 0) return winerr::kInvalidFunction;
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  if (!in || !LooksLikeProgram(std::string(head, sizeof head))) return 11;  // bad format
  return 0;
}

std::string StepText(const std::string& what, int code) {
  return what + "\r" + FileErrorText(-code, ffoReName);
}

}  // namespace

std::string UpdateBaseUrl() {
  const char* env = std::getenv("TARVIK_UPDATE_URL");
  std::string base = env ? env : "";
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

bool UpdateLocationConfigured() { return !UpdateBaseUrl().empty(); }

std::string UpdateFileUrl(const std::string& programName, const std::string& remote) {
  return UpdateBaseUrl() + programName + "/Downloads/" + remote;
}

bool NextVersionNumber(std::string& text, long long& number) {
  const std::size_t dot = text.find('.');
  const std::string piece = text.substr(0, dot);
  text = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  number = 0;
  const auto r = std::from_chars(piece.data(), piece.data() + piece.size(), number);
  return !piece.empty() && r.ec == std::errc() && r.ptr == piece.data() + piece.size() &&
         number >= 0;
}

bool CompareVersions(const std::string& own, const std::string& other, bool& valid) {
  std::string a = own, b = other;
  bool smaller = false;
  valid = true;
  while (!a.empty() && !b.empty()) {
    long long x = 0, y = 0;
    if (!NextVersionNumber(a, x) || !NextVersionNumber(b, y)) {
      valid = false;
      return false;
    }
    if (y > x) return !smaller;
    if (y < x) smaller = true;
  }
  return false;
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  line.erase(0, first);
  line.erase(line.find_last_not_of(" \t") + 1);
  return line;
}

std::string LastCheckText(const QDateTime& when) {
  return when.toString(kDateTimeFormat).toStdString();
}

QDateTime ParseLastCheck(const std::string& text) {
  return QDateTime::fromString(QString::fromStdString(FirstLine(text)), kDateTimeFormat);
}

bool IsUpdateDue(int autoUpdate, const std::string& stateFileText, const QDateTime& now) {
  const QDateTime last = ParseLastCheck(stateFileText);
  if (!last.isValid()) return true;
  QDateTime due;
  switch (autoUpdate) {
    case 1:
      return true;
    case 2:
      due = last.addDays(1);
      break;
    case 3:
      due = last.addDays(7);
      break;
    case 4:
      due = last.addDays(30);
      break;
    default:
      due = last;
  }
  return now >= due;
}

bool LooksLikeProgram(const std::string& firstBytes) {
  return firstBytes.size() >= 4 && firstBytes.compare(0, 4,
                                                      "\x7f"
                                                      "ELF") == 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  return ffRenameFile(from, to) ? 0 : (ffLastError != 0 ? ffLastError : winerr::kAccessDenied);
}

InstallResult InstallUpdate(const std::string& programPath, const std::string& updatePath,
                            const std::string& backupPath, const RenameFn& rename) {
  InstallResult r;
  if ((r.Error = CheckUpdateFile(updatePath)) != 0) {
    r.Text = StepText("The downloaded file is not a valid program: " + updatePath, r.Error);
    return r;
  }
  // The backup of an earlier update makes way; a folder under that name stays.
  struct stat st {};
  if (::lstat(backupPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
      ::unlink(backupPath.c_str()) != 0) {
    r.Error = FileError(backupPath);
    r.Text = StepText("The old backup cannot be removed: " + backupPath, r.Error);
    return r;
  }
  if ((r.Error = rename(programPath, backupPath)) != 0) {
    r.Text = StepText("The program cannot be renamed to " + backupPath, r.Error);
    return r;
  }
  if ((r.Error = rename(updatePath, programPath)) != 0) {
    r.Text = StepText("The new program cannot be put in place: " + programPath, r.Error);
    r.Restored = rename(backupPath, programPath) == 0;
    if (!r.Restored) r.Text += "\rThe old program stays under the name " + backupPath;
    return r;
  }
  ::chmod(programPath.c_str(), 0755);
  r.Ok = true;
  return r;
}
