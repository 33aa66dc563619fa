// Small file operations of the file layer, each reporting through
// ffLastError: rename or move (never over an existing file), delete or move
// to the trash, create a folder path, and the backup generations kept before
// a file is saved.
#pragma once

#include <string>

// Renames or moves oldName to newName. An existing newName is never
// replaced: that fails with 183. ffLastError 0 or the error; true on success.
bool ffRenameFile(const std::string& oldName, const std::string& newName);

// Deletes a file, or with toRecycleBin moves it (or a folder) to the trash;
// a trash that cannot take it leaves it where it is. ffLastError 0 or the
// error; true on success.
bool DeleteFileOrRecycle(const std::string& name, bool toRecycleBin);

// What moves a file to the trash: ffMoveToTrash (the freedesktop.org trash)
// unless a test installs its own (nullptr restores it). It sets errno when it
// fails.
using TrashFunc = bool (*)(const std::string& name);
void ffSetTrashFunction(TrashFunc fn);

// Creates every missing folder of path. Path comes back ending with one "/".
// ffLastError 0 or the error of the first step that failed; true on success.
bool ForceDirectoriesA(std::string& path);

// fileName + ".~" + generation + "~".
std::string ffBackupName(const std::string& fileName, int generation);

// Keeps up to nine generations before the file fileName is saved (anything
// else under that name is left alone, and true): generation 9 goes to
// the trash (deleted for good when there is none), 8 becomes 9, ..., and
// fileName becomes generation 1. An empty fileName with the original's
// permission bits is left in its place for the save to fill. False (after a
// message) when a step failed and the save must not go on; generations
// already moved keep their new names.
bool MakeBackupFile(const std::string& fileName);
