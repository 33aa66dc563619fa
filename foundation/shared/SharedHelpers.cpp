/*
 * Implements the window-position arithmetic, ASCII case-folded history lists and the start of an
 * external program. Starting resolves the name to an executable path, searching the PATH only for
 * names without a slash, checks it with stat and access, then starts it detached. Failures are
 * carried as Windows error codes and turned into names for the error text.
 */
#include "foundation/shared/SharedHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>

#include "foundation/settings/Settings.h"
#include "platform/WindowsErrors.h"

namespace {

// Used as the code when the process does not start although its path passed every check.
constexpr int kBadExeFormat = 11;

// Only ASCII A..Z changes; bytes of UTF-8 sequences pass through untouched.
char LowerAZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The file to run for `program`, or the Windows code of why there is none.
int ResolveProgram(const std::string& program, std::string& path) {
  if (program.empty()) return winerr::kFileNotFound;
  // A name containing a slash is used as it stands, relative to the current folder when it is not
  // absolute.
  if (program.find('/') == std::string::npos) {
    QString found = QStandardPaths::findExecutable(ToQ(program));
    if (found.isEmpty()) return winerr::kFileNotFound;
    path = found.toStdString();
  } else {
    path = program;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return MapErrnoForPath(errno, path);
  // A folder, or a file without execute permission, counts as access denied.
  if (S_ISDIR(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return winerr::kAccessDenied;
  return winerr::kSuccess;
}

std::string ErrorName(int code) {
  switch (code) {
    case winerr::kFileNotFound:
      return "FILE_NOT_FOUND";
    case winerr::kPathNotFound:
      return "PATH_NOT_FOUND";
    case kBadExeFormat:
      return "BAD EXE FORMAT";
    // Codes without a name appear as their decimal number.
    default:
      return std::to_string(code);
  }
}

}  // namespace

int PlaceNearMainForm(int mode, int width, const QRect* mainFrame) {
  if (!mainFrame) return 0;
  const int left = mainFrame->left();
  const int right = left + mainFrame->width();
  switch (mode) {
    case 0:
      return left + 5;
    case 2:
      return right - width - 5;
    case 3:
      return mainFrame->top();
    default:
      // Mode 1 and unknown modes centre: a frame with left 100 and width 800 and a tool width of
      // 200 gives 100 + 400 - 100 = 400.
      return left + (right - left) / 2 - width / 2;
  }
}

QRect FitRectInside(const QRect& frame, const QRect& area) {
  if (area.isEmpty()) return frame;
  const int w = std::min(frame.width(), area.width());
  const int h = std::min(frame.height(), area.height());
  // Since w never exceeds area.width(), the clamp's upper bound never falls below its lower one.
  // For example, an area from 0 with width 1920 and a frame at x 1800 with width 300 gives x 1620.
  const int x = std::clamp(frame.x(), area.x(), area.x() + area.width() - w);
  const int y = std::clamp(frame.y(), area.y(), area.y() + area.height() - h);
  return QRect(x, y, w, h);
}

void ComboAddToHistory(std::vector<std::string>& items, const std::string& text, int& index,
                       int maxItems) {
  index = 0;
  // A text already on top changes nothing, so repeated use does not reshuffle the list.
  if (!items.empty() && SameTextAZ(items[0], text)) return;
  std::size_t i = 0;
  do {
    ++i;
    // With items {"a","b","c"}, text "B" and maxItems 10, i stops at 1 and the list becomes
    // {"B","a","c"} with index 1. Without a match, i stops at 3 past the end: nothing is erased
    // and the list grows. With maxItems 2 and five non-matching items, i stops at 2, so item 2 is
    // dropped.
    if (i >= items.size() || items[i].empty() || SameTextAZ(items[i], text)) break;
  } while (static_cast<int>(i) < maxItems);
  if (i < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  items.insert(items.begin(), text);
  index = static_cast<int>(i);
}

std::string LowerCaseShortCopy(const std::string& s) {
  std::string out = s;
  LowerCaseShortStr(out);
  return out;
}

void LowerCaseShortStr(std::string& s) { std::transform(s.begin(), s.end(), s.begin(), LowerAZ); }

bool SameTextAZ(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAZ(x) == LowerAZ(y);
         });
}

std::string QuotedParameter(const std::string& text) {
  // Inside quotes the command splitting takes three quotes for one.
  std::string out = "\"";
  // For example, a"b becomes "a"""b" with its outer quotes.
  for (char c : text) out += c == '"' ? std::string(3, '"') : std::string(1, c);
  return out + "\"";
}

bool StartExternalProgram(const std::string& parameters, std::string& errorText) {
  return StartExternalProgram(Settings.ExternalEditor, parameters, errorText);
}

bool StartExternalProgram(const std::string& program, const std::string& parameters,
                          std::string& errorText) {
  std::string path;
  int code = ResolveProgram(program, path);
  // A successful check followed by a failed start still counts as an error, reported as BAD EXE
  // FORMAT.
  if (code == winerr::kSuccess &&
      !QProcess::startDetached(ToQ(path), QProcess::splitCommand(ToQ(parameters))))
    code = kBadExeFormat;
  errorText = code == winerr::kSuccess
                  ? std::string()
                  : "Could not start " + program + " - Error: " + ErrorName(code);
  return code == winerr::kSuccess;
}
