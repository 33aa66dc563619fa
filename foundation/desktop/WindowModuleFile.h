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

// Reads the version the module at path was built from out of its file, and
// that it has the window's entry, without loading it: none of its code runs,
// which is how a download not yet agreed to is looked at. Empty on success,
// otherwise why the module cannot be used. The file must already be known
// to be an ELF library of this machine.
std::string ReadWindowModuleVersion(const std::string& path, std::string& builtVersion);

// Unloads a module that was loaded only to be looked at.
void UnloadWindowModule(void* module);
