// tool_prescan: the folder compare's pre-scan of one tree, alone, for the
// benchmark: how long it takes and how much memory its list needs.
//
//   tool_prescan FOLDER
//
// Prints "files folders bytes milliseconds peak-KiB" on one line.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "foldercompare/PreScan.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tool_prescan FOLDER\n");
    return 2;
  }
  std::atomic<std::uint8_t> state{3};
  PreScanOptions p;
  p.FolderL = argv[1];
  p.FolderR = "/nonexistent/";
  p.Settings = std::make_shared<const ProgramSettings>();
  p.Masks = std::make_shared<const FileMasks>(FileMasks::Parse("*", "", ""));
  PreScanList list;
  PreScanStatus flags;
  const auto start = std::chrono::steady_clock::now();
  {
    PreScanFolder scan(std::move(p), list, flags, state);
    scan.Start();
    scan.Join();
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("%d %d %lld %lld %ld\n", flags.FileCount.load(), flags.FolderCount.load(),
              static_cast<long long>(flags.ByteCount.load()), static_cast<long long>(ms),
              ru.ru_maxrss);
  return 0;
}
