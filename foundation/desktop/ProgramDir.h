// Where the program lives and where its settings and companion files go, and
// the path texts that split and shorten paths for captions and status lines.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFontMetrics;

// The program folder, the settings file and the files named after it.
//
// The settings file is the program's path with ".ini" appended, unless a
// command-line argument "/IniFile=<path>" names another (the last one wins;
// a relative path is taken against the current folder). When the program's
// folder cannot be written, the default moves to
// $XDG_CONFIG_HOME/tarvik/tarvik.ini (default ~/.config), so an installed
// program still keeps its settings; until that file exists, the settings file
// beside the program (the seed) gives the starting values.
class ProgramDir {
 public:
  // Tells whether a folder can be written; replaceable for tests.
  using CanWriteFunc = std::function<bool(const std::string& folder)>;

  // From the running program (/proc/self/exe and /proc/self/cmdline).
  ProgramDir();
  // From a given program path and its arguments (args[0] is not the program).
  ProgramDir(const std::string& programPath, const std::vector<std::string>& args,
             const CanWriteFunc& canWrite = {});
  virtual ~ProgramDir() = default;

  // Removes the settings file; true when it was removed.
  virtual bool DeleteIniFile();
  // The program's folder, ending with "/".
  virtual std::string GetPrgDir() const;
  // The settings file's full path, zero-terminated (for calls that take C text).
  virtual const char* GetIniFileP() const;
  virtual std::string GetIniFile() const;
  // The file whose values a missing settings file starts from: the one beside
  // the program when the settings moved to the user's folder, else empty.
  virtual std::string GetIniSeedFile() const;
  // Companion files: the settings path with its extension replaced by
  // "ert", "log" or "tmp" (the log writer appends a channel number).
  virtual std::string GetErtFile() const;
  virtual std::string GetLogFile() const;
  virtual std::string GetTmpFile() const;

 private:
  std::string PrgDir_;
  std::string IniFile_;
  std::string IniSeedFile_;
};

// The one instance; the settings store creates it before reading a setting.
extern std::unique_ptr<ProgramDir> ProgramDirectory;

// The settings file used when the program's folder cannot be written.
std::string FallbackIniFile();

// Path texts. "/" is the only separator.
// Up to and including the last "/" (empty when there is none).
std::string ExtractFilePathA(const std::string& path);
// Up to the last "/", without it.
std::string ExtractFileDirA(const std::string& path);
inline std::string ExtractFileDirShort(const std::string& path) { return ExtractFileDirA(path); }
// The part after the last "/".
std::string ExtractFileNameA(const std::string& path);
// The part after the last "/"; for a path ending in "/", the path itself.
std::string LastPathComponent(const std::string& path);
// folder + name with one "/" between them.
std::string AppendPathName(const std::string& folder, const std::string& name);

// Width of a text in pixels.
using TextWidthFunc = std::function<int(const std::string&)>;
int TextWidthA(const QFontMetrics& metrics, const std::string& text);

// The path shortened to fit maxWidth pixels: leading folders become "...",
// then the folder part goes, and finally the name is cut with "...".
std::string MinimizePath(const TextWidthFunc& textWidth, const std::string& path, int maxWidth);
std::string MinimizePath(const QFontMetrics& metrics, const std::string& path, int maxWidth);
