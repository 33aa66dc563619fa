/*
 * Tests the file-information layer. It covers conversion between Unix time and FILETIME ticks
 * counted from 1601, time comparison within a tolerance, texts for attributes and dates, and
 * queries on real files in a temporary folder named after the process. Results come back through
 * return values, through out-parameters, and through globals: ffLastError holds the last code (2
 * for a missing file, 3 for a missing path or a non-folder) and ffFileInformation holds the last
 * ffGetFileInfo result. The time zone and the date format index are process-wide, so the fixture
 * resets both around each test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/FileInfo.h"
#include "foundation/files/LastError.h"

namespace fs = std::filesystem;

namespace {

// FILETIME counts in 100 ns ticks, so 10^7 of them make a second.
constexpr std::int64_t kSecond = 10'000'000;

// Zones with daylight saving written as rules, so no time-zone database is needed.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// POSIX TZ rules: a standard name, its offset west of UTC, a daylight name, then the start and end
// days as month.week.weekday with an optional hour. For example, M3.2.0 means the second Sunday of
// March, at the default of 02:00.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

// FILETIME of a UTC calendar time.
FileTimeStamp Utc(int y, int mo, int d, int h, int mi, int s) {
  // timegm reads the fields as UTC whatever TZ says. tm_year counts from 1900 and tm_mon from 0.
  struct tm tm {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return UnixTimeToFileTime(::timegm(&tm), 0);
}

// tzset is needed so the C library rereads TZ; without it, later local-time conversions could keep
// using the old zone.
void SetZone(const char* tz) {
  ::setenv("TZ", tz, 1);
  ::tzset();
}

class FileInfoTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps concurrent test processes apart. UTC makes local time
  // equal UTC for tests that do not pick a zone.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik_fileinfo_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    SetZone("UTC");
  }
  void TearDown() override {
    fs::remove_all(dir_);
    // Resetting to index 0 keeps the date pattern of one test from leaking into the next.
    SetDateFormatIndex(0);
  }

  std::string Write(const std::string& rel, const std::string& bytes) {
    fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Sets the access and write times to the same value, which the folder-totals test relies on.
  // AT_SYMLINK_NOFOLLOW would stamp a link itself rather than its target.
  static void SetMTime(const std::string& path, std::int64_t unixSeconds, long nsec = 0) {
    struct timespec ts[2] = {{unixSeconds, nsec}, {unixSeconds, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW), 0);
  }

  fs::path dir_;
};

}  // namespace

// For 1 s plus 999,999,999 ns: 1 s is 10,000,000 ticks, and the nanoseconds become 9,999,999 ticks
// (truncated), giving 19,999,999. The way back truncates to 1 s, and one tick before 1970 gives
// -1, so the result is rounded down rather than toward zero.
TEST(FileTimeConversion, EpochAndFractions) {
  EXPECT_EQ(UnixTimeToFileTime(0, 0), 116444736000000000LL);
  EXPECT_EQ(UnixTimeToFileTime(1, 999'999'999), 116444736000000000LL + 19'999'999);
  EXPECT_EQ(UnixTimeToFileTime(-ffEpochDelta, 0), 0);
  EXPECT_EQ(FileTimeToUnixTime(116444736000000000LL + 19'999'999), 1);
  EXPECT_EQ(FileTimeToUnixTime(116444736000000000LL - 1), -1);
}

// With no tolerance set, one tick apart is already unequal. The result is 1 when the second time
// is later and -1 when it is earlier.
TEST(TimeTolerance, IdenticalTimesAreEqualBeforeTheFirstSetting) {
  // Runs in its own process, so nothing has set the tolerance yet.
  EXPECT_EQ(CompareFileTimes(123456789, 123456789), 0);
  EXPECT_EQ(CompareFileTimes(123456789, 123456790), 1);
  EXPECT_EQ(CompareFileTimes(123456790, 123456789), -1);
}

// Two seconds are stored as 20,000,001 ticks, so a difference counts as equal only while it is
// below that. Exactly 2 s compares 0, and 2 s plus one tick compares 1.
TEST(TimeTolerance, BoundaryOfTwoSeconds) {
  SetTimeTolerance(2);
  EXPECT_EQ(ffTimeTolerance(), 2 * kSecond + 1);
  const FileTimeStamp a = Utc(2024, 3, 5, 14, 7, 9);
  struct Case {
    std::int64_t delta;
    int result;
  } cases[] = {
      {0, 0},
      {kSecond, 0},
      {2 * kSecond, 0},
      {-2 * kSecond, 0},
      {2 * kSecond + 1, 1},
      {-2 * kSecond - 1, -1},
      {-3 * kSecond, -1},
      {100 * kSecond, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareFileTimes(a, a + c.delta), c.result) << c.delta;
  SetTimeTolerance(0);
  EXPECT_EQ(CompareFileTimes(a, a), 0);
  EXPECT_EQ(CompareFileTimes(a, a + 1), 1);
  SetTimeTolerance(-5);  // treated as 0, never "nothing is equal"
  EXPECT_EQ(CompareFileTimes(a, a), 0);
}

// The difference between the extremes does not fit in 64 bits, yet the order must still come out
// right.
TEST(TimeTolerance, ExtremeTimesDoNotOverflow) {
  SetTimeTolerance(2);
  const FileTimeStamp lo = std::numeric_limits<FileTimeStamp>::min(),
                      hi = std::numeric_limits<FileTimeStamp>::max();
  EXPECT_EQ(CompareFileTimes(lo, hi), 1);
  EXPECT_EQ(CompareFileTimes(hi, lo), -1);
}

// Bits 0x20, 0x01, 0x02 and 0x04 fill the positions a, r, h and s; 0x10 and 0x80 show nothing, and
// -1 gives empty text. For example, 0x27 = 0x20|0x04|0x02|0x01 gives "-arhs", and 0x31 gives
// "-ar--".
TEST(AttrText, Table) {
  struct Case {
    int attr;
    const char* text;
  } cases[] = {
      {-1, ""},        {0, "-----"},    {0x21, "-ar--"}, {0x01, "--r--"}, {0x02, "---h-"},
      {0x04, "----s"}, {0x27, "-arhs"}, {0x10, "-----"}, {0x80, "-----"}, {0x31, "-ar--"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttrToStr(c.attr), c.text) << c.attr;
}

// A valid index (0 to 3) returns the previous one. Out-of-range values such as 4 and -1 return -1
// and leave the setting unchanged.
TEST(DateText, FormatIndexSetting) {
  EXPECT_EQ(SetDateFormatIndex(2), 0);
  EXPECT_EQ(SetDateFormatIndex(4), -1);
  EXPECT_EQ(SetDateFormatIndex(-1), -1);
  EXPECT_EQ(ffDateFormatIndex(), 2);
  EXPECT_EQ(SetDateFormatIndex(0), 2);
}

// The 0.9999999 s of fraction is cut off, not rounded up. Times at or before tick 0 print as the
// 1601 epoch.
TEST_F(FileInfoTest, DatePatternsInUtc) {
  const FileTimeStamp t = Utc(2024, 3, 5, 14, 7, 9) + 9'999'999;  // fractions are dropped
  const char* expected[] = {"05.03.2024 14:07:09", "2024.03.05 14:07:09", "2024-03-05 14:07:09",
                            "03/05/2024 14:07:09"};
  for (int i = 0; i < 4; ++i) {
    SetDateFormatIndex(i);
    EXPECT_EQ(FileTimeToStr(t), expected[i]) << i;
    EXPECT_EQ(FileTimeToStr(t).size(), 19u);
  }
  SetDateFormatIndex(0);
  EXPECT_EQ(FileTimeToStr(-5), "01.01.1601 00:00:00");
  EXPECT_EQ(FileTimeToStr(0), "01.01.1601 00:00:00");
}

// Berlin is UTC+1 in winter and +2 in summer. At 01:00 UTC on 31 March local time jumps from 02:00
// to 03:00. At 01:00 UTC on 27 October it falls back from 03:00 to 02:00, so 02:59:59 comes before
// 02:00:00.
TEST_F(FileInfoTest, DatePatternsUnderDaylightSaving) {
  SetZone(kBerlin);
  struct Case {
    FileTimeStamp t;
    const char* text;
  } cases[] = {
      {Utc(2024, 1, 15, 12, 0, 0), "15.01.2024 13:00:00"},   // winter: +1
      {Utc(2024, 7, 15, 12, 0, 0), "15.07.2024 14:00:00"},   // summer: +2
      {Utc(2024, 3, 31, 0, 59, 59), "31.03.2024 01:59:59"},  // last second before the switch
      {Utc(2024, 3, 31, 1, 0, 0), "31.03.2024 03:00:00"},    // first second after it
      {Utc(2024, 10, 27, 0, 59, 59), "27.10.2024 02:59:59"},
      {Utc(2024, 10, 27, 1, 0, 0), "27.10.2024 02:00:00"},
      {Utc(2023, 12, 31, 23, 30, 0), "01.01.2024 00:30:00"},  // the date moves too
  };
  for (const Case& c : cases) EXPECT_EQ(FileTimeToStr(c.t), c.text);
  // The extra half second is dropped in the local fields, so the way back gives the whole-second
  // UTC time.
  LocalDateTime local = FileTimeToLocalDateTime(Utc(2024, 7, 15, 12, 0, 0) + 5'000'000);
  EXPECT_EQ(local.Year, 2024);
  EXPECT_EQ(local.Month, 7);
  EXPECT_EQ(local.Day, 15);
  EXPECT_EQ(local.Hour, 14);
  EXPECT_EQ(local.Minute, 0);
  EXPECT_EQ(local.Second, 0);
  EXPECT_EQ(LocalDateTimeToFileTime(local), Utc(2024, 7, 15, 12, 0, 0));
}

// DaysAgoToFileTime(n) gives local midnight n days back, checked in three zones.
TEST_F(FileInfoTest, DaysAgoIsLocalMidnight) {
  for (const char* zone : {"UTC", kBerlin, kNewYork}) {
    SetZone(zone);
    for (int days : {0, 1, 200}) {
      LocalDateTime m = FileTimeToLocalDateTime(DaysAgoToFileTime(days));
      EXPECT_EQ(m.Hour, 0) << zone << " " << days;
      EXPECT_EQ(m.Minute, 0);
      EXPECT_EQ(m.Second, 0);
    }
    // One day back is the previous calendar day, whatever the zone's switches.
    FileTimeStamp today = DaysAgoToFileTime(0), yesterday = DaysAgoToFileTime(1);
    // Integer division of the tick difference by the ticks per hour. Across a daylight-saving
    // switch the gap is 23 or 25 hours rather than 24.
    std::int64_t hours = (today - yesterday) / (3600 * kSecond);
    EXPECT_TRUE(hours == 23 || hours == 24 || hours == 25) << zone;
    EXPECT_LE(today, UnixTimeToFileTime(std::time(nullptr), 0));
  }
}

// Packs a DOS date and time: year - 1980, month and day in the high 16 bits; hour, minute and
// seconds / 2 in the low 16. For example, 2024-03-05 gives (44<<9)|(3<<5)|5 = 22629. Since the
// year has 7 bits, 2107 is the last year.
TEST_F(FileInfoTest, DosDateTexts) {
  auto dos = [](int y, int mo, int d, int h, int mi, int s) {
    return (static_cast<std::uint32_t>(((y - 1980) << 9) | (mo << 5) | d) << 16) |
           static_cast<std::uint32_t>((h << 11) | (mi << 5) | (s / 2));
  };
  SetDateFormatIndex(2);
  EXPECT_EQ(FileDateToStr(dos(2024, 3, 5, 14, 7, 8)), "2024-03-05 14:07:08");
  EXPECT_EQ(FileDateToStr(dos(2107, 12, 31, 23, 59, 58)), "2107-12-31 23:59:58");
  EXPECT_EQ(FileDateToStr(0), "");
  EXPECT_EQ(FileDateToStr(dos(2024, 13, 5, 0, 0, 0)), "");  // no such month
}

// The 123,456,700 ns are a whole 1,234,567 ticks, so the time comes back exactly. A plain writable
// file has no attribute bits.
TEST_F(FileInfoTest, SizeTimesAndAttributesOfAFile) {
  std::string f = Write("a.txt", "hello");
  SetMTime(f, 1709647629, 123456700);
  EXPECT_EQ(ffGetFileInfo(f), 5);
  EXPECT_EQ(ffLastError, 0);
  EXPECT_EQ(ffFileInformation.LastWriteTime, UnixTimeToFileTime(1709647629, 123456700));
  EXPECT_EQ(ffFileInformation.FileAttributes, 0);

  std::int64_t size = -1;
  int attr = -1;
  FileTimeStamp c = -1, a = -1, w = -1;
  // Takes the folder (with its trailing "/") and the name separately.
  ffGetFileDetails(dir_.string() + "/", "a.txt", size, attr, c, a, w);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(w, UnixTimeToFileTime(1709647629, 123456700));
  EXPECT_GE(c, 0);  // birth time where the file system keeps one, else 0

  std::uint32_t dosTime = 0;
  ffGetSizeAndDosTime(dir_.string() + "/", "a.txt", size, dosTime);  // 2024-03-05 14:07:09 UTC
  SetDateFormatIndex(0);
  EXPECT_EQ(FileDateToStr(dosTime), "05.03.2024 14:07:08");  // DOS keeps even seconds

  FileTimeStamp t = 0;
  GetFileTimeAttr(f, t, attr);
  EXPECT_EQ(t, UnixTimeToFileTime(1709647629, 123456700));
  EXPECT_EQ(attr, 0);
}

// Attributes come from the file itself: a leading dot gives hidden, a mode without write bits
// gives read-only, and a folder gives directory, with or without a trailing "/". Both query
// functions must agree.
TEST_F(FileInfoTest, AttributesFromModeAndName) {
  std::string plain = Write("plain", "x");
  std::string hidden = Write(".hidden", "x");
  std::string ro = Write("ro", "x");
  ::chmod(ro.c_str(), 0444);
  fs::create_directories(dir_ / ".dotdir");
  struct Case {
    std::string path;
    int attr;
  } cases[] = {
      {plain, 0},
      {hidden, ffAttrHidden},
      {ro, ffAttrReadOnly},
      {(dir_ / ".dotdir").string(), ffAttrDirectory | ffAttrHidden},
      {(dir_ / ".dotdir").string() + "/", ffAttrDirectory | ffAttrHidden},
      {dir_.string(), ffAttrDirectory},
  };
  for (const Case& c : cases) {
    ffGetFileInfo(c.path);
    EXPECT_EQ(ffLastError, 0) << c.path;
    EXPECT_EQ(ffFileInformation.FileAttributes, c.attr) << c.path;
    FileTimeStamp t;
    int attr;
    GetFileTimeAttr(c.path, t, attr);
    EXPECT_EQ(attr, c.attr) << c.path;
  }
}

// A missing file gives 2, and a missing folder on the way gives 3. ffFileExists sets ffLastError
// on success too.
TEST_F(FileInfoTest, MissingFilesAndFolders) {
  std::string missing = (dir_ / "missing.txt").string();
  EXPECT_EQ(ffGetFileInfo(missing), 0);
  EXPECT_EQ(ffLastError, 2);
  EXPECT_FALSE(ffFileExists(missing));
  EXPECT_EQ(ffLastError, 2);
  EXPECT_FALSE(ffFileExists((dir_ / "nodir" / "x").string()));
  EXPECT_EQ(ffLastError, 3);
  EXPECT_TRUE(ffFileExists(dir_.string()));
  EXPECT_EQ(ffLastError, 0);

  std::int64_t size = 7;
  int attr = 7;
  FileTimeStamp c = 7, a = 7, w = 7;
  // On failure every output is zeroed, not left at its old value of 7.
  ffGetFileDetails(dir_.string() + "/", "missing.txt", size, attr, c, a, w);
  EXPECT_EQ(ffLastError, 2);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(attr, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(w, 0);

  // GetFileTimeAttr reports failure only through attr = -1 and a zero time.
  ffLastError = 99;
  GetFileTimeAttr(missing, w, attr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(attr, -1);
  EXPECT_EQ(ffLastError, 99);  // left alone
}

// Read-only clears every write bit (0664 becomes 0444). Clearing it gives back only the owner's
// write bit (0644), and hidden changes no mode bit.
TEST_F(FileInfoTest, SetReadOnlyTogglesWriteBits) {
  std::string f = Write("f", "x");
  ::chmod(f.c_str(), 0664);
  ffSetFileAttr(f, ffAttrReadOnly | ffAttrHidden);
  EXPECT_EQ(ffLastError, 0);
  struct stat st {};
  ::stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ffSetFileAttr(f, ffAttrArchive);
  ::stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ffSetFileAttr((dir_ / "missing").string(), 0);
  EXPECT_EQ(ffLastError, 2);
}

// An empty folder totals 0 bytes, resets ffLastError from 99 to 0, and reports the folder's own
// times.
TEST_F(FileInfoTest, FolderTotalsOfAnEmptyFolder) {
  fs::create_directories(dir_ / "empty");
  std::string folder = (dir_ / "empty").string();
  SetMTime(folder, 1709647629);
  std::int64_t files = 9, folders = 9;
  int attr = 0;
  FileTimeStamp c = 1, a = 1, w = 1;
  ffLastError = 99;
  EXPECT_EQ(GetFolderTotals(folder, files, folders, attr, c, a, w), 0);
  EXPECT_EQ(ffLastError, 0);
  EXPECT_EQ(files, 0);
  EXPECT_EQ(folders, 0);
  EXPECT_EQ(attr, ffAttrDirectory);
  EXPECT_EQ(w, UnixTimeToFileTime(1709647629, 0));
  EXPECT_EQ(a, UnixTimeToFileTime(1709647629, 0));
}

// The walk counts dot folders and counts a file link as its target (1000 bytes). It does not count
// or enter folder links, whether they loop, dangle or point elsewhere, and it skips the fifo.
TEST_F(FileInfoTest, FolderTotalsCountDotFoldersAndNeverFollowFolderLinks) {
  Write("t/a.txt", "12345");
  Write("t/sub/b.txt", "1234567890");
  Write("t/.git/config", "123");
  Write("t/.git/objects/o1", "1");
  Write("t/sub/deeper/.hidden", "");
  // Following this link would recurse into t forever.
  fs::create_directory_symlink(dir_ / "t", dir_ / "t" / "sub" / "loop");  // would loop
  fs::create_directory_symlink(dir_ / "outside", dir_ / "t" / "dangling");
  Write("outside/big.bin", std::string(1000, 'x'));
  fs::create_directory_symlink(dir_ / "outside", dir_ / "t" / "linkdir");
  fs::create_symlink(dir_ / "outside" / "big.bin", dir_ / "t" / "linkfile");
  ::mkfifo((dir_ / "t" / "fifo").c_str(), 0644);

  std::int64_t files = 0, folders = 0;
  int attr = 0;
  FileTimeStamp c, a, w;
  std::int64_t total = GetFolderTotals((dir_ / "t").string(), files, folders, attr, c, a, w);
  EXPECT_EQ(ffLastError, 0);
  // Files: a.txt, b.txt, config, o1, .hidden, and linkfile (the file it names).
  EXPECT_EQ(files, 6);
  EXPECT_EQ(total, 5 + 10 + 3 + 1 + 0 + 1000);
  // Folders: sub, .git, .git/objects, sub/deeper.
  EXPECT_EQ(folders, 4);

  // A trailing "/" on the folder name changes nothing.
  std::int64_t files2 = 0, folders2 = 0;
  EXPECT_EQ(GetFolderTotals((dir_ / "t").string() + "/", files2, folders2, attr, c, a, w), total);
  EXPECT_EQ(files2, files);
  EXPECT_EQ(folders2, folders);
}

// A missing folder gives 2 and zeroed outputs. A plain file instead of a folder gives 3 and a
// total of 0.
TEST_F(FileInfoTest, FolderTotalsOfMissingFolderOrAFile) {
  std::int64_t files = 3, folders = 3;
  int attr = 3;
  FileTimeStamp c = 3, a = 3, w = 3;
  EXPECT_EQ(GetFolderTotals((dir_ / "missing").string(), files, folders, attr, c, a, w), 0);
  EXPECT_EQ(ffLastError, 2);
  EXPECT_EQ(files, 0);
  EXPECT_EQ(folders, 0);
  EXPECT_EQ(w, 0);
  std::string f = Write("plain", "abc");
  EXPECT_EQ(GetFolderTotals(f, files, folders, attr, c, a, w), 0);
  EXPECT_EQ(ffLastError, 3);
}
