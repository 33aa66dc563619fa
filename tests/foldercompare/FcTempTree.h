// A temporary folder per test, with helpers that build small trees in it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

// Each instance owns one new folder under the system temp folder and deletes it, with everything
// in it, when destroyed. Copying is deleted, so two objects can never remove the same folder.
class FcTempTree {
 public:
  FcTempTree() {
    // The process id and a counter shared by all instances give each tree its own name, so trees
    // in one process and in parallel test processes stay apart.
    static std::atomic<int> counter{0};
    Root_ = std::filesystem::temp_directory_path() /
            ("tarvik_fc_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(Root_);
    std::filesystem::create_directories(Root_);
  }
  ~FcTempTree() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(Root_, ec);
  }
  FcTempTree(const FcTempTree&) = delete;
  FcTempTree& operator=(const FcTempTree&) = delete;

  // The root, ending with "/".
  std::string Root() const { return Root_.string() + "/"; }
  std::string Path(const std::string& rel) const { return (Root_ / rel).string(); }

  // Writes a file (parent folders made); mtime in seconds since 1970 when
  // given.
  std::string File(const std::string& rel, const std::string& bytes, long mtime = -1) const {
    std::filesystem::path p = Root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so no later write changes the
    // times set next.
    std::ofstream(p, std::ios::binary) << bytes;
    if (mtime >= 0) SetTime(p.string(), mtime, 0);
    return p.string();
  }
  std::string Folder(const std::string& rel) const {
    std::filesystem::create_directories(Root_ / rel);
    return (Root_ / rel).string() + "/";
  }
  static void SetTime(const std::string& path, long sec, long nsec) {
    struct timespec ts[2] = {{sec, nsec}, {sec, nsec}};
    ::utimensat(AT_FDCWD, path.c_str(), ts, 0);
  }

 private:
  std::filesystem::path Root_;
};
