// The user's trash, laid out as Linux desktops share it (freedesktop.org):
// an item goes into the "files" folder of a trash folder, and a file of the
// same name plus ".trashinfo" in its "info" folder says where it came from
// and when, so that a file manager can put it back.
#pragma once

#include <string>

// Moves name (a file or a folder; a path of any length) into the trash. An
// item on the file system of the home trash ($XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash) goes there; that folder and its "files" and "info"
// folders are made (mode 0700) when missing. An item on another file system
// goes into the trash at the top of that file system (".Trash/<uid>" or
// ".Trash-<uid>"). True on success; false with errno set when no trash can
// take the item, and then nothing was moved or left behind.
bool ffMoveToTrash(const std::string& name);

// The folder of the home trash ($XDG_DATA_HOME/Trash, or
// $HOME/.local/share/Trash); empty when neither variable gives one.
std::string ffHomeTrashFolder();
