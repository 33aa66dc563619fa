#include "mainwindow/PropertiesApply.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "foundation/desktop/Notifier.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"
#include "platform/WindowsErrors.h"

namespace {

// One box per refused change: its caption names the change, its text the
// file, so boxes for several changes to one file tell apart.
void Report(int code, FileOperation op, const std::string& path) {
  NotifyMessage(MessageKind::Warning,
                ffOperationName(op) + " Error " + std::to_string(code < 0 ? -code : code),
                ffErrorMessage(code) + ":\n" + path);
}

timespec ToTimespec(FileTimeStamp t) {
  timespec ts{};
  if (t == 0) {
    ts.tv_nsec = UTIME_OMIT;
    return ts;
  }
  const std::int64_t units = t - ffEpochDelta * 10000000;
  std::int64_t sec = units / 10000000;
  std::int64_t rest = units % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --sec;
  }
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>(rest * 100);
  return ts;
}

// A new name must stay a name: no folder part, not "." or "..".
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

bool ffSetFileTimes(const std::string& path, FileTimeStamp accessed, FileTimeStamp modified) {
  const timespec times[2] = {ToTimespec(accessed), ToTimespec(modified)};
  // A link gets its own times: nothing is changed through it.
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    ffLastError = MapErrnoForPath(errno, path);
    return false;
  }
  ffLastError = 0;
  return true;
}

std::string ApplyProperties(const PropertiesChange& c, const PropertiesCallbacks& cb) {
  std::string path = c.Path;
  if (c.IsRoot) return path;
  if (c.NewAttr != c.OrigAttr) {
    ffSetFileAttr(path, c.NewAttr);
    if (ffLastError != 0)
      Report(ffLastError, ffoSetFileAttr, path);
    else if (cb.OnAttrChanged)
      cb.OnAttrChanged(c.NewAttr);
  }
  if (!c.IsFolder && AppendPathName(c.Location, c.NewName) != path) {
    const std::string target = AppendPathName(c.Location, c.NewName);
    if (!IsPlainName(c.NewName)) {
      Report(winerr::kInvalidName, ffoReName, target);
    } else if (!ffRenameFile(path, target)) {
      Report(ffLastError, ffoReName, path);
    } else {
      path = target;  // the times below go to the file under its new name
      if (cb.OnRenamed) cb.OnRenamed(c.NewName);
    }
  }
  if (c.AccessedChanged || c.ModifiedChanged) {
    if (!ffSetFileTimes(path, c.AccessedChanged ? c.Accessed : 0,
                        c.ModifiedChanged ? c.Modified : 0))
      Report(ffLastError, ffoSetFileTime, path);
    else if (c.ModifiedChanged && cb.OnTimeChanged)
      cb.OnTimeChanged(c.Modified);
  }
  return path;
}
