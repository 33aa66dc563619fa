// Watches up to ten files for changes of their last-write times, polling
// every 500 ms in a thread of its own. The folder-compare dialog watches its
// folder pair list with it, so that editing the list restarts the pre-scan.
//
// The handler runs in the watcher's thread: it must only post to the GUI
// thread or touch thread-safe state. A file that vanishes or comes back
// counts as a change (its time is 0 while it is missing).
//
// Stop() ends the wait at once and the owner's destructor joins the thread,
// so a watcher never outlives its owner. A stop asked for right after Start()
// is never lost.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileChangeWatcher {
 public:
  static constexpr int MaxFiles = 10;
  using ChangeHandler = std::function<void(const std::string& path)>;

  explicit FileChangeWatcher(ChangeHandler onChange,
                             std::chrono::milliseconds interval = std::chrono::milliseconds(500));
  ~FileChangeWatcher();
  FileChangeWatcher(const FileChangeWatcher&) = delete;
  FileChangeWatcher& operator=(const FileChangeWatcher&) = delete;

  // Before Start: false when ten files are watched already.
  bool AddFile(const std::string& path);
  int FileCount() const { return static_cast<int>(Paths_.size()); }

  // Takes the files' current times and starts polling (once).
  void Start();
  // Asks the thread to end; it leaves its wait at once.
  void Stop();
  // Stop and wait until the thread has ended.
  void StopAndJoin();
  // True from Start until the thread has ended.
  bool Running() const { return Running_.load(); }

  // The last-write FILETIME of path, 0 when it is missing.
  static std::int64_t GetLastWriteTime(const std::string& path);

 private:
  void Execute(std::stop_token stop);

  ChangeHandler OnChange_;
  std::chrono::milliseconds Interval_;
  std::vector<std::string> Paths_;
  std::vector<std::int64_t> Times_;
  std::atomic<bool> Running_{false};
  std::mutex Mutex_;
  std::condition_variable_any Wake_;
  std::jthread Thread_;  // last: joined before the members above go
};
