// Questions about files and folders that need no opening for reading:
// existence, size, attributes and times, totals of a folder tree, the texts
// of times and attributes, and the comparison of two file times.
//
// Times are FILETIME values: 100 ns units since 1601-01-01 UTC, signed 64-bit.
// Attributes use the Windows bits the rest of the program knows: folder 16;
// read-only 1 when the owner has no write bit; hidden 2 when the name begins
// with "."; system 4 and archive 32 never occur on this system.
//
// The options (date format, time tolerance, find flags) may be set from any
// thread; the folder-compare threads read them while the GUI thread owns them.
#pragma once

#include <cstdint>
#include <string>

using FileTimeStamp = std::int64_t;

// Attribute bits.
inline constexpr int ffAttrReadOnly = 0x01;
inline constexpr int ffAttrHidden = 0x02;
inline constexpr int ffAttrSystem = 0x04;
inline constexpr int ffAttrDirectory = 0x10;
inline constexpr int ffAttrArchive = 0x20;
// A symbolic link that the folder walks do not follow (to a folder, dangling,
// or to anything but a file): one entry of its own, never entered.
inline constexpr int ffAttrLink = 0x400;

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t ffEpochDelta = 11644473600;

FileTimeStamp UnixTimeToFileTime(std::int64_t seconds, std::int64_t nanoseconds);
// Whole seconds since 1970 (rounded down) of a FILETIME.
std::int64_t FileTimeToUnixTime(FileTimeStamp t);

// What ffGetFileInfo learned about its file, the last call on this thread.
struct FileInformation {
  int FileAttributes = 0;
  FileTimeStamp CreationTime = 0;  // 0 where the file system keeps no birth time
  FileTimeStamp LastAccessTime = 0;
  FileTimeStamp LastWriteTime = 0;
  std::uint64_t VolumeSerialNumber = 0;
  std::uint64_t FileIndex = 0;
  std::uint32_t NumberOfLinks = 0;
  std::int64_t FileSize = 0;
};
extern thread_local FileInformation ffFileInformation;

// Attributes of a stat mode for the entry called name (the last component
// decides "hidden").
int ffAttrFromMode(unsigned mode, const std::string& name);

// True when name exists (file or folder). ffLastError 0, or 2 when nothing
// is found (3 when its folder is missing).
bool ffFileExists(const std::string& name);

// The size of name, and ffFileInformation filled; folders too. ffLastError 0,
// or the error (result 0).
std::int64_t ffGetFileInfo(const std::string& name);

// folder + name through ffGetFileInfo. On error Attr and all times are 0.
void ffGetFileDetails(const std::string& folder, const std::string& name, std::int64_t& size,
                      int& attr, FileTimeStamp& creation, FileTimeStamp& lastAccess,
                      FileTimeStamp& lastWrite);
void ffGetSizeAndTime(const std::string& folder, const std::string& name, std::int64_t& size,
                      FileTimeStamp& lastWrite);
// The last-write time as a local DOS date and time (0 on error, and for
// times a DOS date cannot hold: before 1980 or after 2107).
void ffGetSizeAndDosTime(const std::string& folder, const std::string& name, std::int64_t& size,
                         std::uint32_t& dosTime);

// Last-write time and attributes of name; 0 and -1 when nothing is found.
// Leaves ffLastError alone.
void GetFileTimeAttr(const std::string& name, FileTimeStamp& lastWrite, int& attr);

// Total size of all files below folder, with their count and the count of
// folders below it (those whose names begin with "." too). Symbolic links to
// files count as those files; links to folders are never followed, and a
// folder reached twice (bind mounts) is walked once. Attr and the times are
// the folder's own. ffLastError: 0, or the error of opening folder itself
// (sub-folders that cannot be read add nothing).
std::int64_t GetFolderTotals(const std::string& folder, std::int64_t& fileCount,
                             std::int64_t& folderCount, int& attr, FileTimeStamp& creation,
                             FileTimeStamp& lastAccess, FileTimeStamp& lastWrite);

// Sets the read-only bit (removes or gives back write permission); hidden,
// system and archive cannot be set here and are ignored. ffLastError 0 or
// the error (5 for a symbolic link, which is never changed through).
void ffSetFileAttr(const std::string& name, int attr);

// The details of path's own link when path is a symbolic link that does not
// lead to a file (to a folder, to nothing ...), as the folder walks show such
// a link: the length of its target text, its own times, ffAttrLink. False
// (nothing set) for anything else.
bool ffGetLinkDetails(const std::string& path, std::int64_t& size, int& attr,
                      FileTimeStamp& lastAccess, FileTimeStamp& lastWrite);

// "-arhs" with a dash for every missing bit; empty for a negative value.
std::string AttrToStr(int attr);

// Date-time patterns: 0 "dd.mm.yyyy hh:nn:ss", 1 "yyyy.mm.dd hh:nn:ss",
// 2 "yyyy-mm-dd hh:nn:ss", 3 "mm/dd/yyyy hh:nn:ss". Returns the previous
// index for 0..3, else -1 and nothing changes.
int SetDateFormatIndex(int index);
int ffDateFormatIndex();

// A DOS date and time (date in the upper 16 bits) as text; empty for 0 or an
// impossible date.
std::string FileDateToStr(std::uint32_t dosDateTime);
// A FILETIME (UTC; negative counts as 0) as local time text.
std::string FileTimeToStr(FileTimeStamp t);

struct LocalDateTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
// Local time of a FILETIME, milliseconds dropped.
LocalDateTime FileTimeToLocalDateTime(FileTimeStamp t);
// The FILETIME of a local time (the zone's rules decide daylight saving).
FileTimeStamp LocalDateTimeToFileTime(const LocalDateTime& local);
// Local midnight today minus days, as UTC FILETIME.
FileTimeStamp DaysAgoToFileTime(int days);

// Two times count as equal when they differ by at most seconds (negative
// values count as 0). Before the first call only identical times are equal.
void SetTimeTolerance(int seconds);
std::int64_t ffTimeTolerance();
// -1 when b is earlier than a beyond the tolerance, 1 when later, else 0.
int CompareFileTimes(FileTimeStamp a, FileTimeStamp b);
