// The window module as a file: its name beside the program, the version it
// was built from, and loading it. The program and the update both use it, so
// a program never runs a module of another build.
#pragma once

#include <string>

// The module's file name and the two names it exports: the window's entry
// and the version it was built from (a zero-terminated text).
inline constexpr char kWindowModuleName[] = "tarvik_window.so";
inline constexpr char kWindowEntryName[] = "TarvikRunWindow";
inline constexpr char kWindowVersionName[] = "TarvikWindowVersion";

// Loads the module at path (dlopen) and reads the version it was built from.
// The handle, or nullptr with the reason in error (a module without a
// version is not loaded).
void* LoadWindowModule(const std::string& path, std::string& builtVersion, std::string& error);

// Unloads a module that was loaded only to be looked at.
void UnloadWindowModule(void* module);
