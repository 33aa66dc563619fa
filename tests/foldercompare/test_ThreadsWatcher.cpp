#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "FcTempTree.h"
#include "foldercompare/FileChangeWatcher.h"

namespace {

using namespace std::chrono_literals;

// Collects the handler's calls from the watcher thread.
struct Changes {
  std::mutex M;
  std::condition_variable Cv;
  std::vector<std::string> Paths;

  void Add(const std::string& p) {
    {
      std::lock_guard l(M);
      Paths.push_back(p);
    }
    Cv.notify_all();
  }
  // Waits (generously: machines are shared) until n calls came.
  bool WaitFor(std::size_t n) {
    std::unique_lock l(M);
    return Cv.wait_for(l, 10s, [&] { return Paths.size() >= n; });
  }
  std::vector<std::string> Snapshot() {
    std::lock_guard l(M);
    return Paths;
  }
};

TEST(FileChangeWatcher, AddFileTakesTenFiles) {
  FileChangeWatcher w(nullptr);
  for (int i = 0; i < FileChangeWatcher::MaxFiles; ++i)
    EXPECT_TRUE(w.AddFile("f" + std::to_string(i)));
  EXPECT_FALSE(w.AddFile("eleventh"));
  EXPECT_EQ(w.FileCount(), 10);
}

TEST(FileChangeWatcher, TouchDeleteAndRestoreEachReportOnce) {
  FcTempTree t;
  std::string a = t.File("list.fpl", "one", 1000000);
  std::string b = t.File("other.fpl", "two", 1000000);
  Changes changes;
  FileChangeWatcher w([&](const std::string& p) { changes.Add(p); }, 20ms);
  ASSERT_TRUE(w.AddFile(a));
  ASSERT_TRUE(w.AddFile(b));
  w.Start();
  EXPECT_TRUE(w.Running());

  FcTempTree::SetTime(a, 2000000, 0);
  ASSERT_TRUE(changes.WaitFor(1));
  std::filesystem::remove(a);
  ASSERT_TRUE(changes.WaitFor(2));
  t.File("list.fpl", "back", 3000000);
  ASSERT_TRUE(changes.WaitFor(3));
  // A few more rounds pass without a further call.
  std::this_thread::sleep_for(100ms);
  w.StopAndJoin();
  EXPECT_FALSE(w.Running());
  EXPECT_EQ(changes.Snapshot(), (std::vector<std::string>{a, a, a}));
  EXPECT_EQ(FileChangeWatcher::GetLastWriteTime(t.Path("missing")), 0);
}

TEST(FileChangeWatcher, StopEndsTheWaitAtOnce) {
  FcTempTree t;
  std::string a = t.File("x", "1");
  // An interval no test would wait for: only the stop can end the wait.
  FileChangeWatcher w(nullptr, std::chrono::hours(1));
  ASSERT_TRUE(w.AddFile(a));
  w.Start();
  std::this_thread::sleep_for(20ms);
  w.StopAndJoin();
  EXPECT_FALSE(w.Running());
}

TEST(FileChangeWatcher, StopRightAfterStartIsNotLost) {
  for (int i = 0; i < 50; ++i) {
    FileChangeWatcher w(nullptr, std::chrono::hours(1));
    w.AddFile("/nonexistent/file");
    w.Start();
    w.Stop();
    w.StopAndJoin();
    EXPECT_FALSE(w.Running());
  }
  // The destructor alone stops and joins a running watcher.
  FileChangeWatcher w(nullptr, std::chrono::hours(1));
  w.Start();
}

}  // namespace
