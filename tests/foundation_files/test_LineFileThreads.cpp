// Two threads using the file layer at once, each with its own slot, while a
// third changes the layer values: every thread sees its own ffLastError and
// its own lines. Also run under ThreadSanitizer (TARVIK_TSAN).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/LineFile.h"
#include "foundation_files/FileLayerTestFiles.h"

TEST(FfThreads, SlotsOfTwoThreadsDoNotMeet) {
  FfTempDir dir;
  std::vector<std::string> expected[2];
  std::string paths[2];
  for (int f = 0; f < 2; ++f) {
    std::string text;
    for (int i = 0; i < 40000; ++i) {
      expected[f].push_back("file " + std::to_string(f) + " line " + std::to_string(i));
      text += expected[f].back() + "\r\n";
    }
    paths[f] = dir.Write("f" + std::to_string(f) + ".txt", text);
  }
  std::atomic<bool> stop{false};
  std::thread setter([&] {
    while (!stop.load()) {
      ffSetHexBytesPerLine(8);
      ffSetHexBytesPerLine(16);
      ffSetTabWidth(4);
    }
  });
  FfReadResult results[2];
  int missingCode[2] = {-1, -1};
  std::vector<std::thread> readers;
  for (int f = 0; f < 2; ++f) {
    readers.emplace_back([&, f] {
      for (int round = 0; round < 5; ++round) {
        ffOpen(dir.Path("missing" + std::to_string(f)), 0);
        missingCode[f] = ffLastError;
        results[f] = FfReadAll(paths[f], fkAnsi, round % 2 == 1);
      }
    });
  }
  for (std::thread& t : readers) t.join();
  stop = true;
  setter.join();
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(missingCode[f], 2);
    EXPECT_TRUE(results[f].lines == expected[f]) << "file " << f;
    EXPECT_EQ(results[f].codes, FfCodes(expected[f].size()));
  }
  std::string text;
  ffDumpHandles(false, text);
  EXPECT_EQ(text, "ff  : No open files!\r");
}
