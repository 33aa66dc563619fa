// What the copy tests share: a prompter and a host with scripted answers, a
// failing write or read through the file layer's seam, and the check that
// every item's result tells the truth about its target.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FcTempTree.h"
#include "SameBytes.h"
#include "foldercompare/CopyRun.h"
#include "platform/SystemIo.h"

namespace acopytest {

inline std::string Pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class ScriptedPrompter : public IErrorPrompter {
 public:
  ErrorDecision RetryAnswer = edNo;
  ErrorDecision KeepAnswer = edNo;
  std::vector<ErrorQuestion> Asked;
  ErrorDecision Ask(const ErrorQuestion& q) override {
    Asked.push_back(q);
    return q.Kind == qkKeepPartly ? KeepAnswer : RetryAnswer;
  }
  int Count(int kind) const {
    int n = 0;
    for (const auto& q : Asked) n += q.Kind == kind;
    return n;
  }
};

struct ScriptedHost : ICopyHost {
  std::function<void()> OnPump;
  std::function<void(const CopyEntry&)> OnReading;
  std::vector<std::uint8_t> ReplaceAnswers;  // one per question; the last repeats
  std::vector<int> ReplaceKinds;
  std::vector<int> UpdatedRows;
  std::vector<bool> ContentCopied;
  std::vector<std::string> Messages;
  int Pumps = 0;
  void Pump() override {
    ++Pumps;
    if (OnPump) OnPump();
  }
  int WaitSliceMs() override { return 5; }
  std::uint8_t AskReplace(int kind, const std::string&, const std::string&,
                          const std::string&) override {
    ReplaceKinds.push_back(kind);
    if (ReplaceAnswers.empty()) return rdNo;
    std::size_t i = std::min(ReplaceKinds.size() - 1, ReplaceAnswers.size() - 1);
    return ReplaceAnswers[i];
  }
  void ShowMessage(const std::string&, const std::string& text) override {
    Messages.push_back(text);
  }
  void ReadingItem(const CopyEntry& item, bool) override {
    if (OnReading) OnReading(item);
  }
  void UpdateAfterCopy(int row, int, bool contentCopied) override {
    UpdatedRows.push_back(row);
    ContentCopied.push_back(contentCopied);
  }
};

// Fails writes of the writer thread once a number of bytes went through
// (errno ENOSPC), `times` times; a partial write comes first, so a retry must
// go on from the right byte. Reads fail likewise from a byte offset.
class FailingIo : public ISystemIo {
 public:
  std::atomic<long long> WriteFailAt{-1};  // bytes written before the failure
  std::atomic<int> WriteFailTimes{1};
  std::atomic<long long> ReadFailAt{-1};  // file offset of a failing read
  std::atomic<long long> ReadEofAt{-1};   // the file seems to end here
  std::atomic<long long> Written{0};
  std::thread::id Main = std::this_thread::get_id();

  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    long long eof = ReadEofAt.load();
    if (eof >= 0) {
      if (offset >= eof) return 0;
      count = std::min<std::size_t>(count, static_cast<std::size_t>(eof - offset));
    }
    long long at = ReadFailAt.load();
    if (at >= 0 && offset <= at && at < offset + static_cast<off_t>(count)) {
      if (offset < at)
        count = static_cast<std::size_t>(at - offset);
      else {
        errno = EIO;
        return -1;
      }
    }
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    if (std::this_thread::get_id() == Main) return ffSystemIo().Write(fd, buf, count);
    long long at = WriteFailAt.load();
    long long done = Written.load();
    if (at >= 0 && WriteFailTimes.load() > 0 && done + static_cast<long long>(count) > at) {
      if (done < at)
        count = static_cast<std::size_t>(at - done);
      else {
        WriteFailTimes.fetch_sub(1);
        WriteFailAt = at + 1;  // the next failure (if any) a byte later
        errno = ENOSPC;
        return -1;
      }
    }
    ssize_t n = ffSystemIo().Write(fd, buf, count);
    if (n > 0) Written.fetch_add(n);
    return n;
  }
};

class IoGuard {
 public:
  explicit IoGuard(ISystemIo& io) { ffSetIo(&io); }
  ~IoGuard() { ffSetIo(nullptr); }
};

// A fixture with a source and a target folder, a run and its answers.
class CopyFixture : public ::testing::Test {
 protected:
  CopyFixture()
      : retry(
            prompter, [](int) {}, [](int) { return 0; }),
        logs(t.Path("copy")) {
    opt.BufferCount = 4;
    opt.BufSize = 0;  // 32 KiB blocks, so the ring wraps often
  }
  std::string Src(const std::string& rel) const { return t.Path("src/" + rel); }
  std::string Dst(const std::string& rel) const { return t.Path("dst/" + rel); }
  // Adds rel (made with content unless it exists) to the copy list.
  void Add(const std::string& rel, const std::string* content = nullptr) {
    if (content) t.File("src/" + rel, *content);
    auto slash = rel.rfind('/');
    std::string folder = slash == std::string::npos ? "" : rel.substr(0, slash + 1);
    std::string name = rel.substr(folder.size());
    std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(Src(rel)));
    std::int64_t target = Exists(Dst(rel)) ? std::filesystem::file_size(Dst(rel)) : -1;
    run.AddCopyItem(t.Path("src/") + folder, name, t.Path("dst/") + folder, name, row++, size,
                    target);
  }
  // Every result tells the truth: " OK!" only for a whole target with the
  // source's bytes, "PARTLY" only for a kept prefix, and nothing left behind
  // for a new target that failed.
  void CheckTruth(const std::vector<std::string>& newTargets) const {
    for (const CopyEntry& item : run.Items()) {
      std::string src = ReadAll(item.SourcePath);
      bool isNew =
          std::find(newTargets.begin(), newTargets.end(), item.TargetPath) != newTargets.end();
      if (item.Result.rfind(" OK!", 0) == 0) {
        EXPECT_SAME_BYTES(ReadAll(item.TargetPath), src) << item.TargetPath;
      } else if (item.Result.find("PARTLY") != std::string::npos) {
        std::string dst = ReadAll(item.TargetPath);
        EXPECT_LT(dst.size(), src.size());
        EXPECT_EQ(src.compare(0, dst.size(), dst), 0) << item.TargetPath;
      } else if (isNew) {
        EXPECT_FALSE(Exists(item.TargetPath)) << item.TargetPath << item.Result;
      }
    }
  }
  void ExpectRingEmpty() const {
    ASSERT_NE(run.Ring(), nullptr);
    EXPECT_EQ(run.Ring()->FilledCount.load(), 0);
    EXPECT_EQ(run.Ring()->ItemsInRing.load(), 0);
    EXPECT_TRUE(run.Ring()->WriterDone.load());
  }

  FcTempTree t;
  ScriptedPrompter prompter;
  RetryPolicy retry;
  LogChannels logs;
  ScriptedHost host;
  CopyRun run{retry, logs, host};
  CopyOptions opt;
  int row = 0;
};

}  // namespace acopytest
