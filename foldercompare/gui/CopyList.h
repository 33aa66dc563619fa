// The advanced copy as the main window fills it: ClearCopyList for the
// source side, one AddCopyItem per selected file, then RunCopy, which asks,
// copies and hands every copied row back to MainWindow::UpdateAfterCopy.
#pragma once

#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

class ICopyList {
 public:
  virtual ~ICopyList() = default;
  virtual void ClearCopyList(int sourceSide) = 0;
  // The roots of the target side's trees (its root folder, or a pair list's
  // folders): no folder below the deepest one holding a target is made or
  // entered through a symbolic link (none: not known).
  virtual void SetTargetRoots(const std::vector<std::string>& roots) = 0;
  // sourceSize: the source entry's size; targetSize: the existing target's
  // size, or -1 when there is none.
  virtual void AddCopyItem(const std::string& sourceFolder, const std::string& sourceName,
                           const std::string& targetFolder, const std::string& targetName, int row,
                           std::int64_t sourceSize, std::int64_t targetSize) = 0;
  // Shows the copy at position (a copy window placed before keeps its
  // place); returns when it is hidden again.
  virtual void RunCopy(const QPoint& position) = 0;
};
