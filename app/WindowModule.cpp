#include "app/WindowModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/desktop/VersionInfo.h"

std::string WindowModulePath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return kWindowModuleName;
  return (exe.parent_path() / kWindowModuleName).string();
}

WindowEntry LoadWindowEntry(const std::string& path, std::string& error) {
  // Never closed: the window's libraries stay until the process ends, as
  // they would have had the program linked them.
  std::string built;
  void* module = LoadWindowModule(path, built, error);
  if (module == nullptr) return nullptr;
  // A module of another build would run the old or new window beside this
  // program's batch mode and settings: never a mixed pair.
  if (const std::string own = GetFileVersionString(); built != own) {
    error = path + " is of version " + built + ", this program of version " + own;
    return nullptr;
  }
  void* entry = ::dlsym(module, kWindowEntryName);
  if (entry == nullptr) {
    const char* why = ::dlerror();
    error = why ? why : path;
    return nullptr;
  }
  return reinterpret_cast<WindowEntry>(entry);
}

int RunWindowModule(int argc, char** argv) {
  std::string error;
  const WindowEntry entry = LoadWindowEntry(WindowModulePath(), error);
  if (entry == nullptr) {
    std::fprintf(stderr, "ERROR: cannot open the window: %s\n", error.c_str());
    return kWindowModuleMissing;
  }
  return entry(argc, argv);
}
