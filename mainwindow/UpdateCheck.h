// The decisions of the online update without network or widgets: whether a
// check is due, which of two version texts is newer, where the files are, and
// the steps that put a downloaded program in place of the running one with
// the old one kept and given back when a step fails.
#pragma once

#include <QDateTime>
#include <functional>
#include <string>

// The maker's home page, shown in the about box.
inline constexpr char kUpdateBaseUrl[] = "https://www.tarvik.example/";
// Where the update files are: TARVIK_UPDATE_URL (a trailing "/" is added when
// missing); empty when it is not set, for then no update location is known.
std::string UpdateBaseUrl();
bool UpdateLocationConfigured();
// base + programName + "/Downloads/" + remote.
std::string UpdateFileUrl(const std::string& programName, const std::string& remote);

// The leading number of text up to its first ".", removed with the "."; the
// whole text when it has none. False when that piece is not a number.
bool NextVersionNumber(std::string& text, long long& number);

// True when other is newer than own: numbers compared from the left, the
// shorter text ends the comparison. valid becomes false (and the result is
// false) when a piece is not a number.
bool CompareVersions(const std::string& own, const std::string& other, bool& valid);

// The first line of a version file, without its line end and blanks.
std::string FirstLine(const std::string& text);

// The state file's text of a check time, and back (invalid when it does not
// parse).
std::string LastCheckText(const QDateTime& when);
QDateTime ParseLastCheck(const std::string& text);

// Whether the automatic check is due: UpdateCheckInterval 1 always, 2 a day after
// the last check, 3 a week, 4 thirty days; any other value when the last
// check lies in the past. No state file (empty text) or one that does not
// parse: due.
bool IsUpdateDue(int autoUpdate, const std::string& stateFileText, const QDateTime& now);

// The start of an ELF executable: what a downloaded program must begin with.
bool LooksLikeProgram(const std::string& firstBytes);

// Renames from to to, never over an existing file; ffLastError-style code
// (0 on success). Replaceable for tests.
using RenameFn = std::function<int(const std::string& from, const std::string& to)>;
int RenameNoReplace(const std::string& from, const std::string& to);

struct InstallResult {
  bool Ok = false;
  bool Restored = false;  // the old program was put back after a failure
  int Error = 0;          // the failing step's error code
  std::string Text;       // what failed, for the user
};

// Puts updatePath in place of programPath: a file left at backupPath by an
// earlier update goes, programPath becomes backupPath, updatePath becomes
// programPath with execute permission. The update must be a regular,
// non-empty ELF file, checked before anything moves. When the last step
// fails, the old program goes back under its name. The program is never left
// missing.
InstallResult InstallUpdate(const std::string& programPath, const std::string& updatePath,
                            const std::string& backupPath,
                            const RenameFn& rename = RenameNoReplace);
