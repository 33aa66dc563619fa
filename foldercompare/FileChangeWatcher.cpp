/*
 * Polls the modification time of each added path on a worker thread and calls the handler for each
 * path whose time differs from the one last seen. AddFile works only before Start. Start takes the
 * baseline times and then launches the thread. Stop and StopAndJoin end the loop through the
 * thread's stop token.
 */
#include "foldercompare/FileChangeWatcher.h"

#include <sys/stat.h>

#include "foundation/files/FileInfo.h"

FileChangeWatcher::FileChangeWatcher(ChangeHandler onChange, std::chrono::milliseconds interval)
    : OnChange_(std::move(onChange)), Interval_(interval) {}

FileChangeWatcher::~FileChangeWatcher() { StopAndJoin(); }

bool FileChangeWatcher::AddFile(const std::string& path) {
  // The worker reads Paths_ without a lock, so additions are refused once the thread runs; the
  // eleventh file is refused at MaxFiles.
  if (Thread_.joinable() || FileCount() >= MaxFiles) return false;
  Paths_.push_back(path);
  return true;
}

std::int64_t FileChangeWatcher::GetLastWriteTime(const std::string& path) {
  struct stat st {};
  // A missing or unreadable path gives 0, so a file vanishing or reappearing differs from its
  // stored time.
  if (::stat(path.c_str(), &st) != 0) return 0;
  return UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

void FileChangeWatcher::Start() {
  if (Thread_.joinable()) return;
  Times_.clear();
  for (const std::string& p : Paths_) Times_.push_back(GetLastWriteTime(p));
  Running_ = true;
  Thread_ = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

void FileChangeWatcher::Stop() {
  // The wait registers on the stop token, so it ends at once, also when the
  // stop comes between the thread's check and its wait.
  if (Thread_.joinable()) Thread_.request_stop();
}

void FileChangeWatcher::StopAndJoin() {
  Stop();
  if (Thread_.joinable()) Thread_.join();
}

void FileChangeWatcher::Execute(std::stop_token stop) {
  while (!stop.stop_requested()) {
    for (std::size_t i = 0; i < Paths_.size() && !stop.stop_requested(); ++i) {
      std::int64_t t = GetLastWriteTime(Paths_[i]);
      // The first poll compares against the times Start took, so only later changes are reported.
      if (t == Times_[i]) continue;
      Times_[i] = t;
      if (OnChange_) OnChange_(Paths_[i]);
    }
    std::unique_lock lock(Mutex_);
    // The predicate is always false, so the wait ends only after Interval_ or on a stop request.
    Wake_.wait_for(lock, stop, Interval_, [] { return false; });
  }
  Running_ = false;
}
