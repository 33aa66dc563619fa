// A move that never replaces an item already holding the new name.
#pragma once

// renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) through ffIo(). Where
// the file system refuses that flag (EINVAL, ENOSYS), the name is still taken
// only where nothing is: an item other than a folder gets it as a hard link
// (of a link: the link itself) before its old name goes, which fails on a
// taken name; a folder, or an item where no hard link can be made, moves onto
// an empty placeholder made there only where nothing was. Checking for the
// name first and then renaming would replace an item that appeared between
// the two. 0, or -1 with errno (EEXIST for a taken name).
int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to);
