// The file layer's options and masks are set by the GUI thread while the
// pre-scan, the folder compare and the copy writer read them, and a look at
// a folder on a dead mount is left to a helper thread that outlives its
// caller. These tests also run under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/FileInfo.h"
#include "foundation/files/LastError.h"
#include "foundation/files/NameMasks.h"
#include "foundation/files/NetPath.h"

namespace {

constexpr int kReaders = 4;
constexpr std::int64_t kSecond = 10'000'000;

// Runs `read` on kReaders threads until `write` has run `rounds` times.
template <typename Read, typename Write>
void ReadWhileWriting(Read read, Write write, int rounds) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int k = 0; k < kReaders; ++k)
    readers.emplace_back([&] {
      while (!stop.load()) read();
    });
  for (int i = 0; i < rounds; ++i) write(i);
  stop = true;
  for (std::thread& t : readers) t.join();
}

}  // namespace

TEST(ThreadsFileOptions, NameTestsSeeWholeMaskSets) {
  // Both sets take "a.c" and "x/" and refuse "a.o" and the folder "tmp".
  ffSetFilters("*.c", "*.o", "tmp");
  std::atomic<int> wrong{0};
  ReadWhileWriting(
      [&] {
        if (!FilePassesMasks("a.c") || FilePassesMasks("a.o") || FolderPassesMasks("TMP") ||
            !FolderPassesMasks("x"))
          ++wrong;
      },
      [](int i) {
        if (i % 2)
          ffSetFilters("*.h;*.c;*.cpp", "*.obj;*.o", "build;tmp");
        else
          ffSetFilters("*.c", "*.o", "tmp");
      },
      3000);
  EXPECT_EQ(wrong.load(), 0);
  ffSetFilters("", "", "");
}

TEST(ThreadsFileOptions, TimeOptionsAreReadWhole) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const FileTimeStamp t = UnixTimeToFileTime(1709647629, 0);  // 2024-03-05 14:07:09 UTC
  std::atomic<int> wrong{0};
  ReadWhileWriting(
      [&] {
        const int c = CompareFileTimes(t, t + kSecond);
        if (c != 0 && c != 1) ++wrong;
        const std::string s = FileTimeToStr(t);
        if (s != "05.03.2024 14:07:09" && s != "2024-03-05 14:07:09") ++wrong;
      },
      [](int i) {
        SetTimeTolerance(i % 2 ? 2 : 0);
        SetDateFormatIndex(i % 2 ? 2 : 0);
      },
      3000);
  EXPECT_EQ(wrong.load(), 0);
  SetDateFormatIndex(0);
  SetTimeTolerance(2);
}

TEST(ThreadsFileOptions, PingOptionsAreReadWhole) {
  SetPingOptions(false, 0, 500);
  std::atomic<int> torn{0};
  ReadWhileWriting(
      [&] {
        const PingOptions o = ffPingOptions();
        if (o.TimeoutMs != 500 + 100 * o.Tries || o.Enabled != (o.Tries % 2 == 1)) ++torn;
      },
      [](int i) { SetPingOptions(i % 2 == 1, i % 20, 500 + 100 * (i % 20)); }, 3000);
  EXPECT_EQ(torn.load(), 0);
  SetPingOptions(false, 0, 2000);
}

namespace {

std::atomic<bool> g_release{false};
std::atomic<int> g_looksDone{0};

int StuckStat(const char*, struct stat*) {
  g_release.wait(false);
  ++g_looksDone;
  g_looksDone.notify_all();
  errno = ENOENT;
  return -1;
}

}  // namespace

TEST(ThreadsFileOptions, LooksAtADeadMountFinishAfterTheirCallersLeft) {
  SetPingOptions(false, 0, 50);
  ffSetPathStatFunction(StuckStat);
  std::vector<std::thread> callers;
  std::atomic<int> timedOut{0};
  for (int k = 0; k < kReaders; ++k)
    callers.emplace_back([&] {
      if (!PathAvailable("/") && ffLastError == 53) ++timedOut;
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(timedOut.load(), kReaders);
  // The stuck looks end now, writing into results nobody waits for.
  g_release = true;
  g_release.notify_all();
  for (int done = g_looksDone.load(); done < kReaders; done = g_looksDone.load())
    g_looksDone.wait(done);
  ffSetPathStatFunction(nullptr);
  SetPingOptions(false, 0, 2000);
}
