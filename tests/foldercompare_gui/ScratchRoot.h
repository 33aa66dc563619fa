// A scratch folder that a window test makes anew before each test function
// and removes after it, with the few file helpers those tests use.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchRoot {
 protected:
  // An empty folder named prefix and the process id in the temp folder.
  void MakeRoot(const std::string& prefix) {
    Root_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(Root_);
  }
  void RemoveRoot() { std::filesystem::remove_all(Root_); }

  void Write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::create_directories((Root_ / rel).parent_path());
    std::ofstream(Root_ / rel, std::ios::binary) << bytes;
  }
  std::string Dir(const std::string& rel) const { return (Root_ / rel).string(); }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path Root_;
};
