/*
 * Gets the version text the window module was built with, in two ways: by loading it with dlopen,
 * or by reading its exports from the file without loading it.
 */
#include "foundation/desktop/WindowModuleFile.h"

#include <dlfcn.h>

#include <cstring>

#include "foundation/desktop/ElfExports.h"

namespace {

constexpr std::size_t kVersionMax = 64;

std::string LoaderError(const std::string& fallback) {
  // dlerror gives the loader's latest message; the fallback covers a failure without one.
  const char* why = ::dlerror();
  return why ? why : fallback;
}

}  // namespace

void* LoadWindowModule(const std::string& path, std::string& builtVersion, std::string& error) {
  // RTLD_NOW resolves every symbol at load time, so a module with an unresolvable symbol fails
  // here; RTLD_LOCAL keeps its symbols from later loads.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = LoaderError(path);
    return nullptr;
  }
  const auto* built = static_cast<const char*>(::dlsym(module, kWindowVersionName));
  if (built == nullptr) {
    error = path + " names no version: " + LoaderError(kWindowVersionName);
    ::dlclose(module);
    return nullptr;
  }
  // strnlen stops at 64 bytes, so a text without a zero within them is cut there.
  builtVersion.assign(built, ::strnlen(built, kVersionMax));
  return module;
}

std::string ReadWindowModuleVersion(const std::string& path, std::string& builtVersion) {
  ElfExport entry, version;
  if (std::string why = ReadElfExport(path, kWindowEntryName, 0, entry); !why.empty()) return why;
  // The entry must be code and the version must not be, checked in that order; the version text
  // ends at its first zero.
  if (!entry.Function) return std::string(kWindowEntryName) + " is not code";
  if (std::string why = ReadElfExport(path, kWindowVersionName, kVersionMax, version); !why.empty())
    return "names no version: " + why;
  if (version.Function) return std::string(kWindowVersionName) + " is not a text";
  builtVersion = version.Bytes.substr(0, version.Bytes.find('\0'));
  return {};
}

void UnloadWindowModule(void* module) {
  // A null handle is ignored.
  if (module != nullptr) ::dlclose(module);
}
