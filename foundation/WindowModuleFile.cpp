/*
 * Opens a shared library with dlopen and accepts it only when it exports the version text, which
 * is copied out for the caller.
 */
#include "foundation/WindowModuleFile.h"

#include <dlfcn.h>

#include <cstring>

namespace {

std::string LoaderError(const std::string& fallback) {
  const char* why = ::dlerror();
  return why ? why : fallback;
}

}  // namespace

void* LoadWindowModule(const std::string& path, std::string& builtVersion, std::string& error) {
  // RTLD_NOW resolves every symbol now, so an unresolvable library fails here rather than on a
  // later call.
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
  builtVersion.assign(built, ::strnlen(built, 64));
  return module;
}

void UnloadWindowModule(void* module) {
  if (module != nullptr) ::dlclose(module);
}
