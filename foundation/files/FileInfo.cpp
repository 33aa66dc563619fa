/*
 * Answers questions about files and folders with stat, statx and a directory walk, giving FILETIME
 * ticks and Windows-style attribute bits. ffGetFileInfo fills the thread-local ffFileInformation
 * and sets ffLastError, and the ffGet... helpers call it and read both straight afterwards on the
 * same thread. GetFolderTotals walks a tree with an explicit stack and a set of folder identities.
 * The formatting functions and CompareFileTimes read atomic settings on every call.
 */
#include "foundation/files/FileInfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "foundation/files/LastError.h"
#include "platform/DeepPath.h"
#include "platform/WindowsErrors.h"

// Each thread has its own record; a failed ffGetFileInfo leaves the previous file's values in it.
thread_local FileInformation ffFileInformation;

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

std::atomic<int> g_dateFormatIndex{0};
// 1 so that identical times compare equal before the settings arrive.
std::atomic<std::int64_t> g_timeTolerance{1};

// Rounds toward minus infinity, where / rounds toward zero: for -15 and 10, / gives -1 and this
// gives -2.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Trailing slashes are ignored: "a/b//" gives "b"; an empty path or one of slashes only gives "/".
std::string LastComponent(const std::string& path) {
  std::string::size_type end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  std::string::size_type start = path.find_last_of('/', end);
  return path.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

FileTimeStamp FromTimestamp(const struct statx_timestamp& ts) {
  return UnixTimeToFileTime(ts.tv_sec, ts.tv_nsec);
}

// statx of path (following links); errno on failure.
bool StatX(int dirFd, const std::string& path, int flags, struct statx& sx) {
  // Birth time is asked for but may not come back; InfoFromStatx checks stx_mask before using it.
  constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;
  flags |= AT_STATX_SYNC_AS_STAT;
  if (path.size() < PATH_MAX) return ::statx(dirFd, path.c_str(), flags, kMask, &sx) == 0;
  // Deeper than one call reaches: looked up from the folder above it.
  DeepPath deep;
  return ResolveDeep(dirFd, path, deep) &&
         ::statx(deep.Dir, deep.Rest.c_str(), flags, kMask, &sx) == 0;
}

FileInformation InfoFromStatx(const struct statx& sx, const std::string& name) {
  FileInformation info;
  info.FileAttributes = ffAttrFromMode(sx.stx_mode, name);
  info.CreationTime = (sx.stx_mask & STATX_BTIME) ? FromTimestamp(sx.stx_btime) : 0;
  info.LastAccessTime = FromTimestamp(sx.stx_atime);
  info.LastWriteTime = FromTimestamp(sx.stx_mtime);
  // Major number in the upper 32 bits and minor in the lower, so two devices never share a value.
  info.VolumeSerialNumber = (static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  info.FileIndex = sx.stx_ino;
  info.NumberOfLinks = sx.stx_nlink;
  info.FileSize = S_ISDIR(sx.stx_mode) ? 0 : static_cast<std::int64_t>(sx.stx_size);
  return info;
}

bool ToLocalTm(FileTimeStamp t, struct tm& out) {
  if (t < 0) t = 0;
  std::time_t secs = static_cast<std::time_t>(FileTimeToUnixTime(t));
  return ::localtime_r(&secs, &out) != nullptr;
}

std::string FormatDateTime(int year, int month, int day, int hour, int minute, int second) {
  char buf[64];
  switch (ffDateFormatIndex()) {
    case 1:
      std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d", year, month, day, hour,
                    minute, second);
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                    minute, second);
      break;
    case 3:
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour,
                    minute, second);
      break;
    default:
      std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", day, month, year, hour,
                    minute, second);
      break;
  }
  std::string s(buf);
  // With four-digit years every pattern is 19 characters, so the cut to 23 only bites on wider
  // fields.
  if (s.size() > 23) s.resize(23);
  return s;
}

// Date in the upper 16 bits (year-1980, month, day), time in the lower (hour, minute, seconds/2).
// Example: 2024-03-15 13:45:30 gives date (44<<9)|(3<<5)|15 = 22639 and time (13<<11)|(45<<5)|15 =
// 28079.
std::uint32_t ToDosDateTime(FileTimeStamp t) {
  struct tm tm {};
  if (!ToLocalTm(t, tm)) return 0;
  int year = tm.tm_year + 1900;
  // Seven bits of year offset hold 0..127, so only 1980..2107; other years, like a failed
  // conversion, give 0.
  if (year < 1980 || year > 2107) return 0;
  std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) |
                       (static_cast<std::uint32_t>(tm.tm_mon + 1) << 5) |
                       static_cast<std::uint32_t>(tm.tm_mday);
  std::uint32_t time = (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
                       (static_cast<std::uint32_t>(tm.tm_min) << 5) |
                       static_cast<std::uint32_t>(tm.tm_sec / 2);
  return (date << 16) | time;
}

}  // namespace

FileTimeStamp UnixTimeToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  // Nanoseconds are truncated to whole ticks. Example: the Unix epoch (0, 0) gives 11644473600 *
  // 10^7 = 116444736000000000.
  return (seconds + ffEpochDelta) * kTicksPerSecond + nanoseconds / 100;
}

std::int64_t FileTimeToUnixTime(FileTimeStamp t) {
  return FloorDiv(t, kTicksPerSecond) - ffEpochDelta;
}

int ffAttrFromMode(unsigned mode, const std::string& name) {
  int attr = 0;
  if (S_ISDIR(mode)) attr |= ffAttrDirectory;
  if (!(mode & S_IWUSR)) attr |= ffAttrReadOnly;
  std::string last = LastComponent(name);
  // Dot names other than "." and ".." are hidden, and a trailing slash does not hide the name:
  // "x/.cache/" is hidden.
  if (!last.empty() && last[0] == '.' && last != "." && last != "..") attr |= ffAttrHidden;
  return attr;
}

bool ffFileExists(const std::string& name) {
  struct stat st {};
  // stat follows links, so a dangling link counts as missing.
  if (::stat(name.c_str(), &st) == 0) {
    ffLastError = 0;
    return true;
  }
  ffLastError = MapErrnoForPath(errno, name);
  return false;
}

std::int64_t ffGetFileInfo(const std::string& name) {
  struct statx sx {};
  if (!StatX(AT_FDCWD, name, 0, sx)) {
    ffLastError = MapErrnoForPath(errno, name);
    return 0;
  }
  ffFileInformation = InfoFromStatx(sx, name);
  ffLastError = 0;
  return ffFileInformation.FileSize;
}

void ffGetFileDetails(const std::string& folder, const std::string& name, std::int64_t& size,
                      int& attr, FileTimeStamp& creation, FileTimeStamp& lastAccess,
                      FileTimeStamp& lastWrite) {
  // folder and name are joined without a separator, so folder must end with one.
  size = ffGetFileInfo(folder + name);
  if (ffLastError != 0) {
    attr = 0;
    creation = lastAccess = lastWrite = 0;
    return;
  }
  attr = ffFileInformation.FileAttributes;
  creation = ffFileInformation.CreationTime;
  lastAccess = ffFileInformation.LastAccessTime;
  lastWrite = ffFileInformation.LastWriteTime;
}

void ffGetSizeAndTime(const std::string& folder, const std::string& name, std::int64_t& size,
                      FileTimeStamp& lastWrite) {
  size = ffGetFileInfo(folder + name);
  // ffLastError here is the one ffGetFileInfo just set; the record is read only when it is 0.
  lastWrite = ffLastError == 0 ? ffFileInformation.LastWriteTime : 0;
}

void ffGetSizeAndDosTime(const std::string& folder, const std::string& name, std::int64_t& size,
                         std::uint32_t& dosTime) {
  size = ffGetFileInfo(folder + name);
  dosTime = ffLastError == 0 ? ToDosDateTime(ffFileInformation.LastWriteTime) : 0;
}

bool ffGetLinkDetails(const std::string& path, std::int64_t& size, int& attr,
                      FileTimeStamp& lastAccess, FileTimeStamp& lastWrite) {
  struct statx sx {};
  if (path.empty() || !StatX(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, sx) || !S_ISLNK(sx.stx_mode))
    return false;
  struct statx to {};
  // The second statx follows the link: one to a regular file returns false so the caller treats it
  // as that file, while a dangling link fails here and is reported as a link.
  if (StatX(AT_FDCWD, path, 0, to) && S_ISREG(to.stx_mode)) return false;  // read as its file
  size = static_cast<std::int64_t>(sx.stx_size);
  attr = ffAttrFromMode(sx.stx_mode, path) | ffAttrLink;
  lastAccess = FromTimestamp(sx.stx_atime);
  lastWrite = FromTimestamp(sx.stx_mtime);
  // Only the true result touches ffLastError; every false return leaves it as it was.
  ffLastError = 0;
  return true;
}

void GetFileTimeAttr(const std::string& name, FileTimeStamp& lastWrite, int& attr) {
  struct statx sx {};
  if (name.empty() || !StatX(AT_FDCWD, name, 0, sx)) {
    lastWrite = 0;
    attr = -1;
    return;
  }
  lastWrite = FromTimestamp(sx.stx_mtime);
  attr = ffAttrFromMode(sx.stx_mode, name);
}

std::int64_t GetFolderTotals(const std::string& folder, std::int64_t& fileCount,
                             std::int64_t& folderCount, int& attr, FileTimeStamp& creation,
                             FileTimeStamp& lastAccess, FileTimeStamp& lastWrite) {
  fileCount = folderCount = 0;
  attr = 0;
  creation = lastAccess = lastWrite = 0;
  struct statx top {};
  if (!StatX(AT_FDCWD, folder, 0, top)) {
    ffLastError = MapErrnoForPath(errno, folder);
    return 0;
  }
  if (!S_ISDIR(top.stx_mode)) {
    ffLastError = winerr::kPathNotFound;
    return 0;
  }
  FileInformation own = InfoFromStatx(top, folder);
  attr = own.FileAttributes;
  creation = own.CreationTime;
  lastAccess = own.LastAccessTime;
  lastWrite = own.LastWriteTime;

  std::int64_t total = 0;
  // Device and inode of every opened folder; a folder met again is skipped, so its contents count
  // once, though folderCount already counted each entry leading to it.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  // An explicit stack rather than recursion, so a deep tree does not deepen the call stack; walk
  // order does not change the totals.
  std::vector<std::string> pending{folder};
  bool first = true;
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    // The top folder may itself be a link; below it no link is followed.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (first ? 0 : O_NOFOLLOW));
    if (fd < 0) {
      // Only failing to open the top folder is an error; an unreadable sub-folder is skipped.
      if (first) {
        ffLastError = MapErrnoForPath(errno, dir);
        return 0;
      }
      continue;
    }
    first = false;
    struct stat dst {};
    if (::fstat(fd, &dst) != 0 || !seen.emplace(static_cast<std::uint64_t>(dst.st_dev),
                                                static_cast<std::uint64_t>(dst.st_ino))
                                       .second) {
      ::close(fd);
      continue;
    }
    // On success the DIR owns fd, and closedir below closes it.
    DIR* d = ::fdopendir(fd);
    if (!d) {
      ::close(fd);
      continue;
    }
    while (struct dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      // A link is followed only when it leads to a regular file; links to folders, dangling links
      // and others are neither counted nor entered.
      if (S_ISLNK(st.st_mode) && (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)))
        continue;
      // For a followed link st holds the target, so its size is the file's; other file types stay
      // uncounted.
      if (S_ISREG(st.st_mode)) {
        ++fileCount;
        total += static_cast<std::int64_t>(st.st_size);
      } else if (S_ISDIR(st.st_mode)) {
        ++folderCount;
        pending.push_back(Join(dir, name));
      }
    }
    ::closedir(d);
  }
  ffLastError = 0;
  return total;
}

void ffSetFileAttr(const std::string& name, int attr) {
  struct stat st {};
  DeepPath deep;
  if (!ResolveDeep(AT_FDCWD, name, deep) ||
      ::fstatat(deep.Dir, deep.Rest.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    ffLastError = MapErrnoForPath(errno, name);
    return;
  }
  // A link has no bits of its own to set, and what it points to is not
  // this item: nothing is changed through it.
  if (S_ISLNK(st.st_mode)) {
    ffLastError = winerr::kAccessDenied;
    return;
  }
  mode_t mode = st.st_mode & 07777;
  // Read-only removes write for owner, group and others; clearing it gives back only the owner's:
  // 0664 becomes 0444, and 0444 becomes 0644.
  mode_t wanted = (attr & ffAttrReadOnly) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  if (wanted != mode && ::fchmodat(deep.Dir, deep.Rest.c_str(), wanted, 0) != 0) {
    ffLastError = MapErrnoForPath(errno, name);
    return;
  }
  ffLastError = 0;
}

std::string AttrToStr(int attr) {
  if (attr < 0) return "";
  // Positions: link, archive, read-only, hidden, system; the folder bit is not shown. Example:
  // read-only and hidden give "--rh-".
  std::string s = "-----";
  if (attr & ffAttrLink) s[0] = 'l';
  if (attr & ffAttrArchive) s[1] = 'a';
  if (attr & ffAttrReadOnly) s[2] = 'r';
  if (attr & ffAttrHidden) s[3] = 'h';
  if (attr & ffAttrSystem) s[4] = 's';
  return s;
}

int SetDateFormatIndex(int index) {
  if (index < 0 || index > 3) return -1;
  return g_dateFormatIndex.exchange(index);
}

int ffDateFormatIndex() { return g_dateFormatIndex.load(); }

std::string FileDateToStr(std::uint32_t dosDateTime) {
  if (dosDateTime == 0) return "";
  std::uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
  int year = static_cast<int>(date >> 9) + 1980, month = (date >> 5) & 15, day = date & 31;
  int hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return "";
  return FormatDateTime(year, month, day, hour, minute, second);
}

std::string FileTimeToStr(FileTimeStamp t) {
  struct tm tm {};
  if (!ToLocalTm(t, tm)) return "";
  return FormatDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec);
}

LocalDateTime FileTimeToLocalDateTime(FileTimeStamp t) {
  struct tm tm {};
  LocalDateTime out;
  if (!ToLocalTm(t, tm)) return out;
  out.Year = tm.tm_year + 1900;
  out.Month = tm.tm_mon + 1;
  out.Day = tm.tm_mday;
  out.Hour = tm.tm_hour;
  out.Minute = tm.tm_min;
  out.Second = tm.tm_sec;
  return out;
}

FileTimeStamp LocalDateTimeToFileTime(const LocalDateTime& local) {
  struct tm tm {};
  tm.tm_year = local.Year - 1900;
  tm.tm_mon = local.Month - 1;
  tm.tm_mday = local.Day;
  tm.tm_hour = local.Hour;
  tm.tm_min = local.Minute;
  tm.tm_sec = local.Second;
  tm.tm_isdst = -1;
  std::time_t secs = ::mktime(&tm);
  return UnixTimeToFileTime(secs, 0);
}

FileTimeStamp DaysAgoToFileTime(int days) {
  std::time_t now = std::time(nullptr);
  struct tm tm {};
  ::localtime_r(&now, &tm);
  // Local midnight, then days back through tm_mday; mktime normalises the negative day: 3 March
  // minus 5 days is day -2, which becomes 26 February in a non-leap year.
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  tm.tm_mday -= days;
  tm.tm_isdst = -1;
  return UnixTimeToFileTime(::mktime(&tm), 0);
}

void SetTimeTolerance(int seconds) {
  if (seconds < 0) seconds = 0;
  // The extra tick makes the strict test in CompareFileTimes include the limit: 2 seconds gives
  // 20000001, so a difference of exactly 2 s still counts as equal.
  g_timeTolerance.store(static_cast<std::int64_t>(seconds) * kTicksPerSecond + 1);
}

std::int64_t ffTimeTolerance() { return g_timeTolerance.load(); }

int CompareFileTimes(FileTimeStamp a, FileTimeStamp b) {
  std::int64_t d = 0;
  // When b - a overflows the times are far apart, and the direct comparison gives the sign.
  if (__builtin_sub_overflow(b, a, &d)) return b < a ? -1 : 1;
  std::int64_t tolerance = ffTimeTolerance();
  // With the default tolerance of 1 only d == 0 passes.
  if (d > -tolerance && d < tolerance) return 0;
  return d < 0 ? -1 : 1;
}
