// The decisions of the online update without network or widgets: whether a
// check is due, which of two version texts is newer, where the files are and
// which addresses may be asked, whether a download is a program or window
// module for this machine, and the steps that put the downloaded pair in
// place of the installed one with the old files kept and given back when a
// step fails.
#pragma once

#include <QDateTime>
#include <string>
#include <vector>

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

// Why the address may not be asked for update files; empty when it may:
// https:// (the certificate checked), or plain http:// only to this computer
// (a loopback address or "localhost"), since a program fetched over plain
// HTTP from elsewhere could be replaced on the way.
std::string UpdateAddressProblem(const std::string& url);
// The same for a redirect from one address to another; https:// never turns
// into plain http://.
std::string RedirectProblem(const std::string& from, const std::string& to);

// True when both texts name the same version; missing trailing numbers count
// as 0 ("1.0.1" is "1.0.1.0"). Texts that are not versions must be equal.
bool SameVersion(const std::string& a, const std::string& b);

// The start of an ELF file: what a downloaded program must begin with.
bool LooksLikeProgram(const std::string& firstBytes);

// Why the file at path is not a program (module: not a loadable library)
// for this machine: an ELF file of the running program's class, byte order
// and machine. Empty when it is.
std::string ElfFileProblem(const std::string& path, bool module);

// Why the window module at path cannot go beside a program of version: not
// an ELF library of this machine, without the window's entry, or built from
// another version. Empty when it can. The module is read as a file, never
// loaded, so none of its code runs.
std::string ModuleFileProblem(const std::string& path, const std::string& version);

// One file of an update: the installed file, the downloaded one and the name
// the installed one is kept under.
struct InstallFile {
  std::string Target;
  std::string Update;
  std::string Backup;
  bool Module = false;  // a library rather than a program
};

struct InstallResult {
  bool Ok = false;
  bool Restored = false;  // the old files were put back after a failure
  int Error = 0;          // the failing step's error code
  std::string Text;       // what failed, for the user
};

// Puts every update in place of its target, all or none. Before anything
// moves, each update must be a regular ELF file of this machine (made
// executable) and a backup left by an earlier update goes. Then, file by file, the target
// becomes its backup and the update the target (renames through the file
// layer, never over an existing file). When a step fails, every file already
// moved goes back: each update to its download name, each old file to its
// own name. No target is ever left missing.
InstallResult InstallUpdate(const std::vector<InstallFile>& files);
