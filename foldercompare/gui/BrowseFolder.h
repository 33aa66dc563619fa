// The folder chooser of the folder-compare dialog: a directory dialog that
// preselects the folder and opens where the last one was left.
#pragma once

#include <string>

class QWidget;

// True when a folder was chosen; folder then holds it. A folder that does
// not exist is not preselected.
bool BrowseForFolder(QWidget* parent, const std::string& caption, std::string& folder,
                     bool allowNewFolder = true);
