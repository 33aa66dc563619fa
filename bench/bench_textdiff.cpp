// bench_textdiff: the text compare against GNU diff on five file pairs of
// 999,999 lines, in one invocation. Every tool runs as its own process, so the
// time and the peak memory (wait4's maxrss) are measured alike: this program
// with --one (loads both files through the file layer into the view data and
// runs the text compare), the batch mode `tarvik /f` (when it is built beside
// the benchmarks) and `diff`.
//
//   bench_textdiff [--dir DIR] [--keep]   generate the pairs in DIR (default a
//                                         fresh folder under /tmp) and run all
//   bench_textdiff --one LEFT RIGHT       load and compare one pair; prints the
//                                         rows, the counts and the phase times
//
// Cases (files from tool_gentext, deterministic):
//   1 edited: 1% of the lines edited, 500 inserted, 500 deleted
//   2 unrelated: two files with entirely different lines
//   3 identical
//   4 block: a block of 100,000 lines replaced
//   5 moves: a run of 50,000 changed lines above a block of 50,000 added lines
//     that resemble them (the worst case of the moved-line matching)
// Targets: case 1 time <= 1.0x and peak memory <= 2.5x diff's; case 2 <= 2.0x.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engines/compare/CompareText.h"
#include "engines/compare/MyersDiff.h"
#include "foundation/files/FileKind.h"
#include "foundation/files/LineFile.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FilePairSession.h"
#include "mainwindow/ViewLineCompare.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

bool LoadSide(const std::string& path, int side) {
  const FileKind kind = DetectFileKind(path);
  const int slot = ffOpen(path, 0);
  if (slot >= ffSlotCount) return false;
  ffSetSlotKind(slot, kind == fkUnknown ? fkAnsi : kind);
  int count = 0;
  EntryArray& lines = Lines[side];
  ffReadLines(slot, [&](std::string_view line) {
    ViewEntry* rec = NewViewEntry();
    rec->Number = count + 1;
    rec->Text = line;
    lines[static_cast<size_t>(count++)] = rec;
    return count < MaxTextLines;
  });
  SideLineCount[side] = count;
  ffClose(slot);
  return true;
}

int CompareOne(const std::string& left, const std::string& right) {
  InitViewData();
  Settings.TextIgnoreLeadingBlanks = false;  // compare the lines as they are, like diff
  const Clock::time_point t0 = Clock::now();
  if (!LoadSide(left, 1) || !LoadSide(right, 2)) return 2;
  LineCount = std::max(SideLineCount[1], SideLineCount[2]);
  const double load = Seconds(t0);
  const Clock::time_point t1 = Clock::now();
  TextComparer comparer;
  TextCompareStats counts;
  const TextCompareResult r =
      CompareViewLines(comparer, FilePairOptionsOf(Settings).Lines, nullptr, counts);
  const double cmp = Seconds(t1);
  const std::string stats = counts.Text();
  std::printf("rows=%d %s load=%.3f compare=%.3f%s\n", LineCount, stats.c_str(), load, cmp,
              r == TextCompareResult::Done ? "" : " NOT DONE");
  // Like the batch mode, end without freeing every record one by one.
  std::fflush(stdout);
  std::_Exit(0);
}

struct BenchRun {
  double Seconds = -1;
  long PeakKiB = 0;
  int Status = -1;  // exit status; -1 when it did not run or end normally
  std::string Out;
};

// Runs a program without a shell; its stdout is kept (first line only).
BenchRun Run(std::vector<std::string> args) {
  BenchRun res;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char tmpl[] = "/tmp/bench_textdiff_outXXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) return res;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd, 1);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    res.Seconds = Seconds(start);
    res.PeakKiB = ru.ru_maxrss;
    res.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  close(fd);
  std::ifstream in(tmpl);
  std::getline(in, res.Out);
  unlink(tmpl);
  return res;
}

std::string Sibling(const char* self, const std::string& name) {
  std::string s = self;
  const size_t cut = s.find_last_of('/');
  return (cut == std::string::npos ? std::string("./") : s.substr(0, cut + 1)) + name;
}

// Right side of the moves case: lines [from, from + n) of the left file are
// replaced by unrelated text, and a block of n lines follows that resembles
// them, nearest first, so every changed line has a better partner below; the
// last n lines are left out to stay within 999,999 lines.
bool WriteMovesCase(const std::string& leftPath, const std::string& outPath, int from, int n) {
  std::ifstream in(leftPath);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  if (static_cast<int>(lines.size()) < from + n) return false;
  std::ofstream out(outPath);
  for (int i = 0; i < from; ++i) out << lines[i] << '\n';
  for (int i = 0; i < n; ++i) out << "#### unrelated replacement text " << i * 7919 << '\n';
  for (int i = n - 1; i >= 0; --i) out << lines[from + i] << " x" << '\n';
  // The base's last n lines make room: a side holds at most 999,999 lines.
  for (size_t i = from + n; i + n < lines.size(); ++i) out << lines[i] << '\n';
  return static_cast<bool>(out);
}

struct CaseRow {
  const char* Name;
  std::vector<std::string> RightArgs;  // tool_gentext options of the right file
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--one") return CompareOne(argv[2], argv[3]);
  std::string dir;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--dir" && i + 1 < argc)
      dir = argv[++i];
    else if (a == "--keep")
      keep = true;
  }
  if (dir.empty()) {
    char tmpl[] = "/tmp/bench_textdiffXXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    dir = tmpl;
  } else {
    mkdir(dir.c_str(), 0755);
  }
  const std::string gen = Sibling(argv[0], "tool_gentext");
  const std::string left = dir + "/left.txt";
  if (Run({gen, "--quiet", left}).Status != 0) {
    std::fprintf(stderr, "bench_textdiff: cannot make %s with %s\n", left.c_str(), gen.c_str());
    return 1;
  }
  const std::vector<CaseRow> cases = {
      {"1 edited 1% +500 -500", {"--edit-percent", "1", "--insert", "500", "--delete", "500"}},
      {"2 unrelated", {"--unrelated"}},
      {"3 identical", {}},
      {"4 block of 100,000 new", {"--replace-block", "100000"}},
      {"5 moves 50,000 / 50,000", {}},
  };
  const std::string tarvik = Sibling(argv[0], "../app/tarvik");
  const bool haveBatch = access(tarvik.c_str(), X_OK) == 0;
  const std::string ini = dir + "/none.ini";  // defaults; nothing beside the program is read
  std::printf("%-28s %8s %8s %8s %6s %6s %9s %9s %9s %6s %6s  %s\n", "case", "engine s", "batch s",
              "diff s", "eng/d", "bat/d", "eng MiB", "bat MiB", "diff MiB", "eng/d", "bat/d",
              "result");
  for (size_t c = 0; c < cases.size(); ++c) {
    const std::string right = dir + "/right" + std::to_string(c + 1) + ".txt";
    bool made = false;
    if (c == 4) {
      made = WriteMovesCase(left, right, 400000, 50000);
    } else {
      std::vector<std::string> args = {gen, "--quiet"};
      args.insert(args.end(), cases[c].RightArgs.begin(), cases[c].RightArgs.end());
      args.push_back(right);
      made = Run(args).Status == 0;
    }
    if (!made) {
      std::fprintf(stderr, "bench_textdiff: cannot make %s\n", right.c_str());
      return 1;
    }
    // Warm the page cache for both tools alike.
    Run({"cat", left, right});
    const BenchRun t = Run({argv[0], "--one", left, right});
    if (t.Status != 0)
      std::fprintf(stderr, "bench_textdiff: the compare of case %zu failed\n", c + 1);
    const BenchRun b = haveBatch ? Run({tarvik, "/f", left, right, "/IniFile=" + ini}) : BenchRun{};
    const BenchRun d = Run({"diff", left, right});
    auto ratio = [](double x, double y) { return y > 0 && x >= 0 ? x / y : 0.0; };
    std::printf("%-28s %8.3f %8.3f %8.3f %6.2f %6.2f %9.1f %9.1f %9.1f %6.2f %6.2f  %s\n",
                cases[c].Name, t.Seconds, b.Seconds, d.Seconds, ratio(t.Seconds, d.Seconds),
                ratio(b.Seconds, d.Seconds), t.PeakKiB / 1024.0, b.PeakKiB / 1024.0,
                d.PeakKiB / 1024.0, ratio(double(t.PeakKiB), double(d.PeakKiB)),
                ratio(double(b.PeakKiB), double(d.PeakKiB)), t.Out.c_str());
    if (!keep) unlink(right.c_str());
  }
  if (!keep) {
    unlink(left.c_str());
    rmdir(dir.c_str());
  }
  return 0;
}
