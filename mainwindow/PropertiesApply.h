// What the properties dialog changes once it closes, without widgets: the
// read-only attribute, the name of a file and its times. Each step that fails
// is reported through the notifier and the later steps still run; a failed
// step calls no callback.
#pragma once

#include <functional>
#include <string>

#include "foundation/files/FileInfo.h"

struct PropertiesChange {
  std::string Path;  // the item the dialog was opened for
  bool IsFolder = false;
  bool IsRoot = false;  // "/": nothing may be changed
  int OrigAttr = 0;
  int NewAttr = 0;
  std::string Location;  // the folder shown (files only may be renamed)
  std::string NewName;
  bool AccessedChanged = false;
  bool ModifiedChanged = false;
  FileTimeStamp Accessed = 0;
  FileTimeStamp Modified = 0;
};

struct PropertiesCallbacks {
  std::function<void(int attr)> OnAttrChanged;
  std::function<void(const std::string& newName)> OnRenamed;
  std::function<void(FileTimeStamp modified)> OnTimeChanged;
};

// Sets the last-access and last-write times of path, of a link itself (a
// FILETIME of 0 keeps that time). ffLastError 0 or the error; true on
// success.
bool ffSetFileTimes(const std::string& path, FileTimeStamp accessed, FileTimeStamp modified);

// Applies the changes; returns the path the item has now.
std::string ApplyProperties(const PropertiesChange& change, const PropertiesCallbacks& cb);
