// bench_load: loads two text files through the file layer into the view
// data's line records, as the compare of a file pair does, and prints the
// time, the peak memory and the memory per line beyond the text itself (the
// view data's fixed slot arrays included). `wc -l` on the same files, run in the same
// invocation, is the reference for the time.
//
//   bench_load [--runs N] [--kind K] LEFT RIGHT
//                                 K: read both files as file kind K (2 ANSI,
//                                 4 UTF-8, 6 UTF-16 ...) instead of detecting it
//   bench_load --generate DIR     makes DIR/left.txt and DIR/right.txt with
//                                 tool_gentext's generator settings first
//
// The files come from tool_gentext (999,999 lines, about 40 MB each), e.g.
//   tool_gentext /tmp/a.txt && tool_gentext --edit-percent 1 /tmp/b.txt
//   bench_load /tmp/a.txt /tmp/b.txt
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/FileKind.h"
#include "foundation/files/LineFile.h"
#include "foundation/view/ViewModel.h"

extern char** environ;

namespace {

int g_forcedKind = -1;  // --kind: read both files as this kind instead of detecting it

// Sets the slot up as the program's loader does: a detected ANSI or UTF-8
// kind is settled by the reading itself; a forced kind is taken as it is.
void SetKind(int slot, FileKind kind) {
  if (g_forcedKind < 0 && (kind == fkAnsi || kind == fkUtf8))
    ffSetSlotAutoText(slot);
  else
    ffSetSlotKind(slot, kind);
}

using Clock = std::chrono::steady_clock;

long PeakRssKiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

struct Side {
  int count = 0;
  std::size_t textBytes = 0;
  int code = 0;
  FileKind kind = fkUnknown;
};

// The lines of one file, read as its detected kind, into the side's line
// records of the view data (side 1 left, 2 right).
bool LoadSide(const std::string& path, int side, Side& out) {
  out.kind = g_forcedKind >= 0 ? static_cast<FileKind>(g_forcedKind) : DetectFileKind(path);
  int slot = ffOpen(path, 0);
  if (slot >= ffSlotCount) {
    std::fprintf(stderr, "bench_load: cannot open %s (code %d)\n", path.c_str(), ffLastError);
    return false;
  }
  SetKind(slot, out.kind);
  EntryArray& lines = Lines[side];
  ffReadLines(slot, [&](std::string_view line) {
    ViewEntry* rec = NewViewEntry();
    rec->Number = out.count + 1;
    rec->Text = line;
    lines[static_cast<std::size_t>(out.count++)] = rec;
    out.textBytes += line.size();
    return out.count < MaxTextLines;
  });
  SideLineCount[side] = out.count;
  out.code = ffLastError;
  ffClose(slot);
  return true;
}

void FreeSides() {
  for (int side = 1; side <= 2; ++side) {
    FreeEntryRange(0, SideLineCount[side] - 1, Lines[side]);
    SideLineCount[side] = 0;
  }
}

// Reads every line of a file and drops it: the file layer's own cost.
double TimeReadOnly(const std::string& path) {
  Clock::time_point start = Clock::now();
  FileKind kind = g_forcedKind >= 0 ? static_cast<FileKind>(g_forcedKind) : DetectFileKind(path);
  int slot = ffOpen(path, 0);
  if (slot >= ffSlotCount) return -1;
  SetKind(slot, kind);
  std::size_t n = 0;
  ffReadLines(slot, [&](std::string_view line) {
    n += line.size();
    return true;
  });
  ffClose(slot);
  double t = Seconds(start);
  return n ? t : t;
}

// Runs a program without a shell and waits for it; returns the seconds taken.
double TimeProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return Seconds(start);
}

bool Generate(const std::string& dir, const char* self) {
  std::string tool = self;
  std::size_t cut = tool.find_last_of('/');
  tool = (cut == std::string::npos ? std::string() : tool.substr(0, cut + 1)) + "tool_gentext";
  return TimeProgram({tool, "--quiet", dir + "/left.txt"}) >= 0 &&
         TimeProgram({tool, "--quiet", "--edit-percent", "1", "--insert", "500", "--delete", "500",
                      dir + "/right.txt"}) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--kind" && i + 1 < argc) {
      g_forcedKind = std::atoi(argv[++i]);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--generate" && i + 1 < argc) {
      std::string dir = argv[++i];
      if (!Generate(dir, argv[0])) return 1;
      files = {dir + "/left.txt", dir + "/right.txt"};
    } else {
      files.emplace_back(a);
    }
  }
  if (files.size() != 2) {
    std::fputs("usage: bench_load [--runs N] [--kind K] LEFT RIGHT | bench_load --generate DIR\n",
               stderr);
    return 2;
  }

  double best = 1e9;
  const long rssBefore = PeakRssKiB();  // before the view data's fixed arrays
  InitViewData();
  const long rssArrays = PeakRssKiB();
  long rssAfter = rssBefore;
  std::size_t lines = 0, text = 0;
  for (int r = 0; r < runs; ++r) {
    Side left, right;
    Clock::time_point start = Clock::now();
    if (!LoadSide(files[0], 1, left) || !LoadSide(files[1], 2, right)) return 1;
    best = std::min(best, Seconds(start));
    if (r == 0) rssAfter = PeakRssKiB();  // later runs only add heap fragmentation
    lines = static_cast<std::size_t>(left.count + right.count);
    text = left.textBytes + right.textBytes;
    if (r == 0)
      std::printf("loaded: %d + %d lines (%s, %s), end codes %d %d\n", left.count, right.count,
                  FileKindName(left.kind).c_str(), FileKindName(right.kind).c_str(), left.code,
                  right.code);
    FreeSides();
  }
  double readOnly = 1e9;
  for (int r = 0; r < runs; ++r)
    readOnly = std::min(readOnly, TimeReadOnly(files[0]) + TimeReadOnly(files[1]));
  double wc = 1e9;
  for (int r = 0; r < runs; ++r) wc = std::min(wc, TimeProgram({"wc", "-l", files[0], files[1]}));

  const double extra =
      (static_cast<double>(rssAfter - rssBefore) * 1024.0 - static_cast<double>(text)) /
      static_cast<double>(lines ? lines : 1);
  std::printf("load time: %.3f s (best of %d); wc -l: %.3f s; ratio %.2f\n", best, runs, wc,
              wc > 0 ? best / wc : 0.0);
  std::printf("reading alone (no storing): %.3f s; ratio to wc -l %.2f\n", readOnly,
              wc > 0 ? readOnly / wc : 0.0);
  std::printf("peak memory: %.1f MiB (%.1f MiB before loading); text %.1f MiB\n",
              static_cast<double>(rssAfter) / 1024.0, static_cast<double>(rssBefore) / 1024.0,
              static_cast<double>(text) / (1024.0 * 1024.0));
  std::printf(
      "memory per line beyond the text: %.1f bytes (target <= 128), of which %.1f in the\n"
      "view data's fixed slot arrays and %zu in the line record itself\n",
      extra,
      static_cast<double>(rssArrays - rssBefore) * 1024.0 / static_cast<double>(lines ? lines : 1),
      sizeof(ViewEntry));
  return 0;
}
