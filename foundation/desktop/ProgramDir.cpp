/*
 * Works out the program's folder and its settings file, either from the running process or from
 * given values, and supplies the path helpers used for both. The constructor reads the executable
 * path and the arguments. It takes the settings file from the last /IniFile= argument, or else
 * from the program path. When the program folder cannot be written, it moves the settings to the
 * user's config folder. The getters return only the stored paths or names derived from the
 * settings path.
 */
#include "foundation/desktop/ProgramDir.h"

#include <pwd.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

// Null until an instance is assigned.
std::unique_ptr<ProgramDir> ProgramDirectory;

namespace {

constexpr char kIniSwitch[] = "/IniFile=";
// 9, the switch's length without its terminating zero.
constexpr std::size_t kIniSwitchLen = sizeof(kIniSwitch) - 1;

std::string ReadProgramPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// The arguments after the program name, as the kernel holds them.
std::vector<std::string> ReadArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  // Each argument ends with a zero byte, so each zero starts the next one, and two zeros in a row
  // give an empty argument.
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  // The first one is the program name.
  if (!args.empty()) args.erase(args.begin());
  return args;
}

bool FolderWritable(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

std::string HomeFolder() {
  // HOME is used when set and not empty, then the user's password entry, and last /tmp.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::string Absolute(const std::string& path) {
  // Empty and absolute paths stay as they are; on failure the relative path is returned unchanged.
  if (path.empty() || path[0] == '/') return path;
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  return ec ? path : abs.string();
}

// The settings path with its three-letter extension replaced by ext. A name
// without such an extension gets "." + ext appended, so a companion file
// never lands beside the name in another folder or replaces the settings.
std::string ReplaceExtension(const std::string& ini, const char* ext) {
  std::string name = ExtractFileNameA(ini);
  // Example: "/opt/t/prog.ini" has name "prog.ini", with a dot fourth from the end and none after
  // it, so it becomes "/opt/t/prog.log"; "prog" becomes "prog.log".
  bool hasExt = name.size() >= 4 && name[name.size() - 4] == '.' &&
                name.find('.', name.size() - 3) == std::string::npos;
  if (hasExt) return ini.substr(0, ini.size() - 3) + ext;
  return ini + "." + ext;
}

}  // namespace

std::string FallbackIniFile() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when it is an absolute path.
  if (xdg && xdg[0] == '/')
    base = xdg;
  else
    base = HomeFolder() + "/.config";
  return AppendPathName(AppendPathName(base, "tarvik"), "tarvik.ini");
}

ProgramDir::ProgramDir() : ProgramDir(ReadProgramPath(), ReadArguments()) {}

ProgramDir::ProgramDir(const std::string& programPath, const std::vector<std::string>& args,
                       const CanWriteFunc& canWrite) {
  std::string program = Absolute(programPath);
  PrgDir_ = ExtractFilePathA(program);
  // Each match overwrites the previous one, so the last switch wins.
  for (const std::string& arg : args) {
    // An empty value would leave no settings file at all; it is ignored.
    if (arg.size() > kIniSwitchLen && arg.compare(0, kIniSwitchLen, kIniSwitch) == 0)
      IniFile_ = Absolute(arg.substr(kIniSwitchLen));
  }
  // An explicit settings file is used as given, with no writability check and no seed.
  if (!IniFile_.empty()) return;
  IniFile_ = program + ".ini";
  const CanWriteFunc& writable = canWrite ? canWrite : CanWriteFunc(FolderWritable);
  // Example: for program /usr/bin/tarvik in a read-only /usr/bin, the seed becomes
  // /usr/bin/tarvik.ini and the settings go to the fallback path.
  if (!writable(PrgDir_)) {
    IniSeedFile_ = IniFile_;
    IniFile_ = FallbackIniFile();
    std::error_code ec;
    fs::create_directories(ExtractFileDirA(IniFile_), ec);  // a failure shows when saving
  }
}

// Also false when the file was already missing.
bool ProgramDir::DeleteIniFile() { return ::unlink(IniFile_.c_str()) == 0; }
std::string ProgramDir::GetPrgDir() const { return PrgDir_; }
// Points into IniFile_, so it stays valid only while this object lives and the path is unchanged.
const char* ProgramDir::GetIniFileP() const { return IniFile_.c_str(); }
std::string ProgramDir::GetIniFile() const { return IniFile_; }
std::string ProgramDir::GetIniSeedFile() const { return IniSeedFile_; }
std::string ProgramDir::GetErtFile() const { return ReplaceExtension(IniFile_, "ert"); }
std::string ProgramDir::GetLogFile() const { return ReplaceExtension(IniFile_, "log"); }
std::string ProgramDir::GetTmpFile() const { return ReplaceExtension(IniFile_, "tmp"); }

// For "/a/b.ini" this gives "/a/" and ExtractFileDirA gives "/a"; a path without a slash gives
// empty in both.
std::string ExtractFilePathA(const std::string& path) {
  std::size_t pos = path.rfind('/');
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string ExtractFileDirA(const std::string& path) {
  std::size_t pos = path.rfind('/');
  return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string ExtractFileNameA(const std::string& path) {
  std::size_t pos = path.rfind('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string LastPathComponent(const std::string& path) {
  std::string name = ExtractFileNameA(path);
  // For "/a/b/" the name is empty, so the path itself is returned.
  return name.empty() ? ExtractFilePathA(path) : name;
}

std::string AppendPathName(const std::string& folder, const std::string& name) {
  // An empty folder gives the name alone; a folder already ending in "/" gets no second one.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

int TextWidthA(const QFontMetrics& metrics, const std::string& text) {
  // Decoding as UTF-8 lets a multibyte character be measured as one character.
  return metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::string MinimizePath(const QFontMetrics& metrics, const std::string& path, int maxWidth) {
  // The lambda holds metrics by reference and is used only during this call.
  return MinimizePath([&metrics](const std::string& t) { return TextWidthA(metrics, t); }, path,
                      maxWidth);
}
