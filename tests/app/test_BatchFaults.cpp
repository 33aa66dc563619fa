// End-to-end runs of the batch mode against faults around the compare: too
// little memory, a settings file that is no settings file, output that cannot
// be written, and pairs past the view's limits or of a text and a binary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "BatchRunner.h"

namespace fs = std::filesystem;

namespace {

using namespace batchrun;

constexpr int kMaxLines = 999999;

// Lines "<prefix>0000001 ..." of `width` bytes each (LF included).
std::string NumberedLines(int count, std::size_t width = 13, const char* prefix = "line ") {
  std::string s;
  s.reserve(static_cast<std::size_t>(count) * width);
  char buf[32];
  for (int i = 1; i <= count; ++i) {
    const int n = std::snprintf(buf, sizeof buf, "%s%07d", prefix, i);
    s.append(buf, static_cast<std::size_t>(n));
    if (width > static_cast<std::size_t>(n) + 1)
      s.append(width - 1 - static_cast<std::size_t>(n), '.');
    s.push_back('\n');
  }
  return s;
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class BatchFaults : public TempFolderTest {
 protected:
  std::string Write(const std::string& name, std::string_view bytes) {
    const fs::path p = Dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << p;
    return p.string();
  }
  RunResult Run(std::vector<std::string> args, RunOptions opt = {},
                const fs::path& ini = fs::path()) {
    args.push_back("/IniFile=" + (ini.empty() ? Ini_ : ini).string());
    return RunProgramWith(args, Dir_, Scratch_, opt);
  }
};

// ---- memory ----

// An address-space limit cannot be set under AddressSanitizer: its shadow
// memory alone is far larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimits = false;
#elif defined(__has_feature)
constexpr bool kAddressSpaceLimits = !__has_feature(address_sanitizer);
#else
constexpr bool kAddressSpaceLimits = true;
#endif

constexpr rlim_t kMiB = 1 << 20;

TEST_F(BatchFaults, TooLittleMemoryEndsWithItsOwnExitCodeNeverAnAbort) {
  if (!kAddressSpaceLimits) GTEST_SKIP() << "address-space limits do not work with ASan";
  // Wide lines, so that the big pair needs far more than the limit.
  const std::string big = NumberedLines(kMaxLines, 80);
  std::string bigChanged = big;
  bigChanged[big.size() / 2] = '#';
  std::string oneLine(100u << 20, 'w');
  std::string oneLineChanged = oneLine;
  oneLineChanged.back() = 'v';
  struct Case {
    const char* Name;
    std::string Left, Right;
    int Exit;
  } cases[] = {
      // A small pair takes memory for its size, not for the largest one.
      {"two lines", "a\nb\n", "a\nc\n", 1},
      {"999,999 wide lines", big, bigChanged, 4},
      {"one line of 100 MiB", oneLine, oneLineChanged, 4},
  };
  RunOptions opt;
  opt.AddressSpace = 160 * kMiB;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string l = Write("l.txt", c.Left), r = Write("r.txt", c.Right);
    const RunResult res = Run({"/f", l, r, "/ld"}, opt);
    ASSERT_EQ(res.Exit, c.Exit) << Describe(res);
    if (c.Exit != 4) continue;
    EXPECT_TRUE(
        Contains(res.Err, "ERROR: Not enough memory to compare the files " + l + " and " + r + "!"))
        << Describe(res);
    EXPECT_FALSE(Contains(res.Out, "Files are")) << Describe(res);
  }
}

// ---- the settings file ----

TEST_F(BatchFaults, ASettingsFileThatIsNoSettingsFileIsReportedAndDefaultsApply) {
  const fs::path fifo = Dir_ / "cfg" / "fifo.ini";
  fs::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = Dir_ / "cfg" / "folder.ini";
  fs::create_directories(folder);
  const fs::path large = Write("cfg/large.ini", "[ Velloran ]\n" + std::string(5u << 20, ';'));
  const std::string same1 = Write("same1.txt", "a\tb\n"), same2 = Write("same2.txt", "a\tb\n");
  const std::string other = Write("other.txt", "a    b\n");
  const fs::path inis[] = {fifo, "/dev/zero", "/dev/urandom", folder, large};
  RunOptions opt;
  opt.HangLimit = std::chrono::seconds(30);
  for (const fs::path& ini : inis) {
    SCOPED_TRACE(ini.string());
    RunResult res = Run({"/f", same1, same2}, opt, ini);
    ASSERT_FALSE(res.Hung);
    EXPECT_EQ(res.Exit, 0) << Describe(res);
    EXPECT_EQ(res.Body, std::vector<std::string>{"Files are equal"}) << Describe(res);
    EXPECT_TRUE(Contains(res.Err, "The settings file could not be read")) << Describe(res);
    EXPECT_TRUE(Contains(res.Err, ini.string())) << Describe(res);
    res = Run({"/f", same1, other}, opt, ini);
    EXPECT_EQ(res.Exit, 1) << Describe(res);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));  // not replaced by a file either
}

// A settings file of random bytes is named once on stderr; the verdict and
// its exit code are those of the defaults, and the file keeps its bytes.
TEST_F(BatchFaults, ASettingsFileWithoutTextIsToldAndKept) {
  std::string random = BinaryBytes(4096, 11);
  const fs::path ini = Write("cfg/random.ini", random);
  const std::string same1 = Write("same1.txt", "a\tb\n"), same2 = Write("same2.txt", "a\tb\n");
  const std::string other = Write("other.txt", "a    b\n");
  RunResult res = Run({"/f", same1, same2}, {}, ini);
  EXPECT_EQ(res.Exit, 0) << Describe(res);
  EXPECT_EQ(res.Body, std::vector<std::string>{"Files are equal"}) << Describe(res);
  const std::string told = "holds no text that can be read";
  const std::size_t at = res.Err.find(told);
  EXPECT_NE(at, std::string::npos) << Describe(res);
  EXPECT_EQ(res.Err.find(told, at + 1), std::string::npos) << Describe(res);  // once
  EXPECT_TRUE(Contains(res.Err, ini.string())) << Describe(res);
  res = Run({"/f", same1, other}, {}, ini);
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  std::ifstream in(ini, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(kept == random) << "size " << kept.size();
}

// Whatever a regular settings file holds, identical files stay equal and
// different files different.
TEST_F(BatchFaults, GarbageInARegularSettingsFileNeverChangesAVerdict) {
  const char* keys[] = {"BCHEXBytes",     "BCMaxEBCFSize",  "BCAutoHEX",    "TCTabSize",
                        "BC_MATCH_CHARS", "BC_SHIFT_LINES", "TCDiffDetect", "BCEBCTimeOut",
                        "ESMaxRetry",     "TCIgnCase"};
  const char* values[] = {"0", "-1", "2147483647", "-2147483648", "99999999999", "x", ""};
  std::string garbage = BinaryBytes(4096, 3) + "\n[ Velloran ]\n";
  for (std::size_t i = 0; i < std::size(keys); ++i)
    garbage += std::string(keys[i]) + "=" + values[i % std::size(values)] + "\n";
  const fs::path ini = Write("cfg/garbage.ini", garbage);
  const std::string bin = BinaryBytes(300000, 5);
  std::string binChanged = bin;
  binChanged[299000] ^= 1;
  struct Case {
    std::string Left, Right;
    int Exit;
  } cases[] = {
      {"a\nb\n", "a\nb\n", 0},
      {"a\nb\n", "a\nB\n", 1},
      {bin, bin, 0},
      {bin, binChanged, 1},
  };
  for (const Case& c : cases) {
    const RunResult res = Run({"/f", Write("l", c.Left), Write("r", c.Right)}, {}, ini);
    EXPECT_EQ(res.Exit, c.Exit) << Describe(res);
  }
}

// ---- output ----

TEST_F(BatchFaults, OutputThatCouldNotBeWrittenIsAFailure) {
  const std::string a = Write("a.txt", NumberedLines(20000));
  const std::string b = Write("b.txt", NumberedLines(20000));
  const std::string c = Write("c.txt", NumberedLines(20000, 13, "LINE "));
  struct Case {
    std::vector<std::string> Args;
    int Exit;
  } cases[] = {
      {{"/f", a, b}, 5},                            // "Files are equal" lost
      {{"/f", a, c, "/ld"}, 5},                     // a listing of about 1 MB lost
      {{"/d", Dir_.string(), Dir_.string()}, 5},    // "Folders are equal" lost
      {{"/f", a, (Dir_ / "missing").string()}, 3},  // already a failure: stays what it is
      {{"/x"}, 9},
  };
  RunOptions full;
  full.StdoutTo = "/dev/full";
  RunOptions closed;  // `>&-`: nobody can read a verdict either
  closed.NoStdout = true;
  for (const auto& [opt, why] :
       {std::pair{full, "No space left on device"}, std::pair{closed, "Bad file descriptor"}}) {
    for (const Case& cs : cases) {
      SCOPED_TRACE(cs.Args[0] + " " + why);
      const RunResult res = Run(cs.Args, opt);
      EXPECT_EQ(res.Exit, cs.Exit) << Describe(res);
      EXPECT_TRUE(Contains(res.Err, std::string("ERROR: The output could not be written: ") + why))
          << Describe(res);
    }
  }
}

TEST_F(BatchFaults, ErrorsGoToStderrResultsToStdout) {
  // A script reads the verdict and listing from stdout and nothing else;
  // every error line goes to stderr, and the exit code tells which.
  const std::string a = Write("a.txt", "one\ntwo\n");
  const std::string b = Write("b.txt", "one\nTWO\n");
  fs::create_directories(Dir_ / "A");
  const std::string missing = (Dir_ / "none" / "x.txt").string();
  struct Case {
    std::vector<std::string> Args;
    int Exit;
    std::size_t BodyLines;  // on stdout after the banner
    const char* Err;        // the start of stderr
  } cases[] = {
      {{"/f", a, b, "/ld"}, 1, 5, ""},
      {{"/f", a, missing}, 3, 0, "ERROR: OpenRead Error 3: Path not found"},
      {{"/f", missing, b, "/ld"}, 2, 0, "ERROR: OpenRead Error 3: Path not found"},
      {{"/d", (Dir_ / "A").string(), (Dir_ / "none").string()}, 3, 0, "ERROR: Folder2  ["},
      {{"/d", (Dir_ / "A").string(), (Dir_ / "none").string(), "/ld"}, 3, 0, "ERROR: Folder2  ["},
      {{"/f", "", a}, 9, 0, "ERROR: Invalid Filename!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const RunResult res = Run(c.Args);
    EXPECT_EQ(res.Exit, c.Exit) << Describe(res);
    EXPECT_TRUE(res.HasBanner) << Describe(res);
    EXPECT_EQ(res.Body.size(), c.BodyLines) << Describe(res);
    EXPECT_FALSE(Contains(res.Out, "ERROR")) << Describe(res);
    EXPECT_EQ(res.Err.rfind(c.Err, 0), 0u) << Describe(res);
    if (c.Exit == 2 || c.Exit == 3) {
      EXPECT_TRUE(Contains(res.Err, "none")) << Describe(res);
    }
    if (!*c.Err) {
      EXPECT_EQ(res.Err, "") << Describe(res);
    }
  }
}

// ---- pairs past the view's limits ----

TEST_F(BatchFaults, PairsPastTheLineLimitAreJudgedByTheirBytes) {
  const std::string atLimit = NumberedLines(kMaxLines);
  const std::string over = atLimit + "line 1000000\n";
  std::string overChangedLate = over;
  overChangedLate[overChangedLate.size() - 2] = 'X';  // past the limit
  std::string overChangedEarly = over;
  overChangedEarly[11] = 'X';  // in line 1
  const std::string stops =
      "Listing stops at the limit of 999999 lines per file; the count covers the lines up to "
      "it, the verdict all bytes";
  struct Case {
    const char* Name;
    const std::string& Left;
    const std::string& Right;
    std::vector<std::string> Options;
    int Exit;
    std::vector<std::string> Body;  // after the verdict, "File1"/"File2" stand for the paths
  } cases[] = {
      {"identical", over, over, {"/ld"}, 0, {"Files are equal"}},
      {"different past the limit",
       over,
       overChangedLate,
       {"/ld"},
       1,
       {"Files are NOT equal: 0 different lines!", "File1", "File2", stops}},
      {"different within it",
       over,
       overChangedEarly,
       {"/ld"},
       1,
       {"Files are NOT equal: 1 different lines!", "File1", "File2", "1:   1: line 0000001",
        "2:   1: line 000000X", stops}},
      {"different within it, no listing",
       over,
       overChangedEarly,
       {},
       1,
       {"Files are NOT equal: 1 different lines!", stops}},
      {"one side past it",
       atLimit,
       over,
       {},
       1,
       {"Files are NOT equal: 0 different lines!", stops}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string l = Write("left.txt", c.Left), r = Write("right.txt", c.Right);
    std::vector<std::string> args{"/f", l, r};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const RunResult res = Run(args);
    EXPECT_EQ(res.Exit, c.Exit) << Describe(res);
    std::vector<std::string> body = c.Body;
    for (std::string& line : body) {
      if (line == "File1") line = "File1: " + l;
      if (line == "File2") line = "File2: " + r;
    }
    EXPECT_EQ(res.Body, body) << Describe(res);
  }
  // A side that cannot be read stays an error, past the limit too.
  const std::string l = Write("left.txt", over);
  ::chmod(l.c_str(), 0);
  if (::access(l.c_str(), R_OK) != 0) {  // root reads anything
    const RunResult res = Run({"/f", l, Write("right.txt", over)});
    EXPECT_EQ(res.Exit, 2) << Describe(res);
  }
}

// ---- a text file beside a binary one ----

TEST_F(BatchFaults, ATextFileBesideABinaryFileComparesInEitherOrder) {
  // Over 256 KiB of text with far more lines than the binary file has hex lines.
  std::string csv;
  for (int i = 1; i <= 150000; ++i)
    csv += std::to_string(i) + ",foo,bar," + std::to_string(3 * i) + "\n";
  const std::string text = Write("table.csv", csv);
  const std::string bin = Write("prog.bin", BinaryBytes(98136, 17));
  for (const auto& [l, r] : {std::pair{text, bin}, std::pair{bin, text}}) {
    SCOPED_TRACE(l);
    const RunResult res = Run({"/f", l, r, "/ld"});
    ASSERT_EQ(res.Exit, 1) << Describe(res);
    ASSERT_GE(res.Body.size(), 5u) << Describe(res);
    EXPECT_EQ(res.Body[0].rfind("Files are NOT equal: ", 0), 0u) << Describe(res);
    // The binary side is listed as its hex lines, the text side as its lines.
    const bool binLeft = l == bin;
    const std::string& binRow = res.Body[binLeft ? 3 : 4];
    const std::string& textRow = res.Body[binLeft ? 4 : 3];
    EXPECT_TRUE(Contains(binRow, "00 ")) << binRow;
    EXPECT_TRUE(Contains(textRow, "1,foo,bar,3")) << textRow;
  }
}

}  // namespace
