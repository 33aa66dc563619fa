// End-to-end runs of the file batch mode ("/f"): the built program runs as a
// child process with no display at all (DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM unset), over files made in a temp folder for each test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BatchRunner.h"

#ifndef TARVIK_EXE
#error "TARVIK_EXE must name the built program"
#endif

extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace batchrun;

// The program's usage text typed out here; a drift in the program's copy
// shows here.
const char kUsage[] =
    "Commandline usage:\n"
    "Tarvik cmd f1 f2 [options]\n"
    "\n"
    "   cmd f1      f1\n"
    "    /?                  This helptext\n"
    "    /f file1   file2    Compare file1 with file2\n"
    "    /d folder1 folder2  Compare folder1 with folder2\n"
    "\n"
    " General options:\n"
    "    /ld = list different lines/files (folder and file compare)\n"
    "\n"
    " File compare options:\n"
    "    /ic = ignore case\n"
    "    /iw = ignore all white spaces\n"
    "    /il = ignore leading white spaces\n"
    "    /it = ignore trailing white spaces\n"
    "\n"
    " Folder compare options:\n"
    "    /ia = ignore (file) attributes\n"
    "    /it = ignore (file) timestamp\n"
    "    /cs = check sub-folders\n"
    "    /ip \"include patterns\" = semicolon separated include pattern list\n"
    "                             (example: /ip \"*.pas;p1*.ini\")\n"
    "    /ep \"exclude patterns\" = semicolon separated exclude pattern list\n"
    "                             (example: /ep \"*.bak;test*.~*\")\n"
    "    /ef \"exclude folders\" = semicolon separated exclude folders list\n"
    "                             (example: /ef \"Temp;test*;dummy*\")\n"
    "\n"
    "Return value:\n"
    "    0 = Files or Folders are equal (no error)\n"
    "    1 = Files or Folders are not equal\n"
    "    2 = File1 or Folder1 not found\n"
    "    3 = File2 or Folder2 not found\n"
    "    4 = Not enough memory for the compare\n"
    "    5 = The output could not be written\n"
    "    9 = Invalid parameters\n";

constexpr int kMaxLines = 999999;

void WriteAll(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << p;
}

std::string Verdict(int n) {
  return n == 0 ? "Files are equal"
                : "Files are NOT equal: " + std::to_string(n) + " different lines!";
}

// Numbered lines "line 0000001" ...; count lines, each ended by LF.
std::string NumberedLines(int count) {
  std::string s;
  s.reserve(static_cast<std::size_t>(count) * 13);
  char buf[32];
  for (int i = 1; i <= count; ++i) {
    int n = std::snprintf(buf, sizeof buf, "line %07d\n", i);
    s.append(buf, static_cast<std::size_t>(n));
  }
  return s;
}

void PutBE32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
  PutBE32(png, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutBE32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// An RGB PNG stored without compression, so two pictures of the same width and
// height always give files of the same size. pixel(x, y) gives 0xRRGGBB.
template <class F>
std::string MakePng(int w, int h, F pixel) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back('\0');  // filter type: none
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = pixel(x, y);
      raw.push_back(static_cast<char>(c >> 16));
      raw.push_back(static_cast<char>(c >> 8));
      raw.push_back(static_cast<char>(c));
    }
  }
  std::string packed(compressBound(raw.size()), '\0');
  uLongf packedLen = packed.size();
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLen,
            reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 0);
  packed.resize(packedLen);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutBE32(ihdr, static_cast<std::uint32_t>(w));
  PutBE32(ihdr, static_cast<std::uint32_t>(h));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");
  return png;
}

class BatchFiles : public TempFolderTest {
 protected:
  std::string Write(const std::string& name, std::string_view bytes) {
    WriteAll(Dir_ / name, bytes);
    return (Dir_ / name).string();
  }
  std::string Path(const std::string& name) const { return (Dir_ / name).string(); }

  // The program with args and "/IniFile=" + ini as the last argument.
  RunResult Batch(std::vector<std::string> args, const fs::path& ini) {
    args.push_back("/IniFile=" + ini.string());
    return RunProgram(args, Dir_, Scratch_);
  }
  RunResult Batch(std::vector<std::string> args) { return Batch(std::move(args), Ini_); }

  // Runs "/f left right extra..." and expects the exit code and the one verdict line.
  void ExpectVerdict(const std::string& left, const std::string& right,
                     const std::vector<std::string>& extra, int exitCode, int diffCount) {
    std::vector<std::string> args{"/f", left, right};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = Batch(args);
    EXPECT_EQ(r.Exit, exitCode) << Describe(r);
    EXPECT_TRUE(r.HasBanner) << Describe(r);
    EXPECT_EQ(r.Body, std::vector<std::string>{Verdict(diffCount)}) << Describe(r);
  }
};

// ---- text pairs and the ignore options ----

struct TextCase {
  const char* Name;
  const char* Left;
  const char* Right;
  std::vector<std::string> Options;
  int DiffCount;  // 0: equal
};

TEST_F(BatchFiles, TextPairsWithEachIgnoreOption) {
  std::string longA(1000, 'x'), longB = longA;
  longB[900] = 'y';  // a difference far beyond 255 characters must count
  const TextCase cases[] = {
      {"identical", "alpha\nbeta\ngamma\n", "alpha\nbeta\ngamma\n", {}, 0},
      {"empty files", "", "", {}, 0},
      {"line ends CR LF and LF", "alpha\r\nbeta\r\n", "alpha\nbeta\n", {}, 0},
      {"no line end after the last line", "alpha\nbeta", "alpha\nbeta\n", {}, 0},
      {"one changed line", "alpha\nbeta\ngamma\n", "alpha\nbeta!\ngamma\n", {}, 1},
      {"one added line", "alpha\ngamma\n", "alpha\nbeta\ngamma\n", {}, 1},
      {"case, no option", "Hello World\n", "hello world\n", {}, 1},
      {"case, /ic", "Hello World\n", "hello world\n", {"/ic"}, 0},
      {"case, /IC is no option", "Hello World\n", "hello world\n", {"/IC"}, 1},
      {"inner blanks, no option", "int x = 1;\n", "int x=1;\n", {}, 1},
      {"inner blanks, /iw", "int x = 1;\n", "int x=1;\n", {"/iw"}, 0},
      {"inner blanks, /il", "int x = 1;\n", "int x=1;\n", {"/il"}, 1},
      // Leading and trailing blanks are ignored by the default settings; the
      // batch mode switches every option off that the command line lacks.
      {"leading blanks, no option", "    indented\n", "indented\n", {}, 1},
      {"leading blanks, /il", "    indented\n", "indented\n", {"/il"}, 0},
      {"leading blanks, /iw", "    indented\n", "indented\n", {"/iw"}, 0},
      {"leading blanks, /it", "    indented\n", "indented\n", {"/it"}, 1},
      {"trailing blanks, no option", "text   \n", "text\n", {}, 1},
      {"trailing blanks, /it", "text   \n", "text\n", {"/it"}, 0},
      {"trailing blanks, /il", "text   \n", "text\n", {"/il"}, 1},
      {"all four options", "  Mixed  Case  \n", "mixed case\n", {"/ic", "/iw", "/il", "/it"}, 0},
      {"case and blanks, /ic /il /it",
       "  Mixed Case  \n",
       "mixed case\n",
       {"/ic", "/il", "/it"},
       0},
      {"case and blanks, /ic /il", "  Mixed Case  \n", "mixed case\n", {"/ic", "/il"}, 1},
      {"long line", longA.c_str(), longB.c_str(), {}, 1},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string l = Write("left.txt", c.Left), r = Write("right.txt", c.Right);
    ExpectVerdict(l, r, c.Options, c.DiffCount == 0 ? 0 : 1, c.DiffCount);
  }
}

TEST_F(BatchFiles, OptionsCountOnlyInPositionsFourToNineteen) {
  std::string l = Write("left.txt", "Hello\n"), r = Write("right.txt", "hello\n");
  std::vector<std::string> fillers(15, "/zz");  // positions 4..18, unknown options
  std::vector<std::string> at19 = fillers;
  at19.push_back("/ic");
  ExpectVerdict(l, r, at19, 0, 0);
  std::vector<std::string> at20 = fillers;
  at20.push_back("/zz");
  at20.push_back("/ic");
  ExpectVerdict(l, r, at20, 1, 1);

  // In positions 2 and 3 an option is a file name.
  RunResult asLeft = Batch({"/f", "/ic", r});
  EXPECT_EQ(asLeft.Exit, 2) << Describe(asLeft);
  RunResult asRight = Batch({"/f", l, "/ic"});
  EXPECT_EQ(asRight.Exit, 3) << Describe(asRight);
}

// ---- "/ld" ----

TEST_F(BatchFiles, ListingShowsBothLinesOfEveryDifferentRow) {
  std::string l = Write("left.txt", "one\ntwo\nthree\nfour\nfive\nsix\n");
  std::string r = Write("right.txt", "one\ntwo 2\nthree\nfour 4\nfive\nsix 6\n");
  RunResult res = Batch({"/f", l, r, "/ld"});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  const std::vector<std::string> expected{
      Verdict(3),     "File1: " + l,    "File2: " + r, "1:   2: two",   "2:   2: two 2",
      "1:   4: four", "2:   4: four 4", "1:   6: six", "2:   6: six 6",
  };
  EXPECT_EQ(res.Body, expected) << Describe(res);

  // Without "/ld" only the verdict.
  ExpectVerdict(l, r, {}, 1, 3);
}

TEST_F(BatchFiles, ListingOfALineOnlyOneSideHasShowsBlanksForTheOther) {
  std::string l = Write("left.txt", "a\nb\nc\n"), r = Write("right.txt", "a\nc\n");
  RunResult res = Batch({"/f", l, r, "/ld"});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  const std::vector<std::string> expected{Verdict(1), "File1: " + l, "File2: " + r, "1:   2: b",
                                          "2: " + std::string(8, ' ') + ": "};
  EXPECT_EQ(res.Body, expected) << Describe(res);
}

TEST_F(BatchFiles, ListingOfAnEqualPairIsTheVerdictAlone) {
  std::string l = Write("left.txt", "same\n"), r = Write("right.txt", "same\n");
  ExpectVerdict(l, r, {"/ld"}, 0, 0);
}

// ---- names ----

TEST_F(BatchFiles, BareNamesAreTakenInTheCurrentFolder) {
  Write("left.txt", "a\nb\n");
  Write("right.txt", "a\nB\n");
  RunResult res = Batch({"/f", "left.txt", "right.txt", "/ld"});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  const std::vector<std::string> expected{Verdict(1), "File1: " + Path("left.txt"),
                                          "File2: " + Path("right.txt"), "1:   2: b", "2:   2: B"};
  EXPECT_EQ(res.Body, expected) << Describe(res);

  Write("sub/same.txt", "a\nB\n");
  ExpectVerdict("sub/same.txt", "right.txt", {}, 0, 0);
}

TEST_F(BatchFiles, NamesThatCannotBeSplitAreInvalid) {
  std::string ok = Write("ok.txt", "x\n");
  fs::create_directories(Dir_ / "sub");
  const std::vector<std::vector<std::string>> cases{
      {"/f", "", ok}, {"/f", ok, ""},     {"/f", ok},
      {"/f"},         {"/f", "sub/", ok}, {"/f", ok, Path("sub") + "/"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    // No "/IniFile=" here: after a missing name it would stand as a file name.
    RunResult res = RunProgram(args, Dir_, Scratch_);
    EXPECT_EQ(res.Exit, 9) << Describe(res);
    EXPECT_TRUE(res.Body.empty()) << Describe(res);
    EXPECT_EQ(res.Err, "ERROR: Invalid Filename!\n") << Describe(res);
  }
}

// ---- sides that cannot be loaded ----

TEST_F(BatchFiles, ASideThatCannotBeOpenedGivesTwoOrThree) {
  std::string good = Write("good.txt", "text\n");
  fs::create_directories(Dir_ / "a_folder");
  ASSERT_EQ(::mkfifo(Path("a_fifo").c_str(), 0644), 0);
  struct Case {
    std::string Left, Right;
    int Exit;
    std::string Failing;  // the name the message must show
  };
  const Case cases[] = {
      {Path("missing_left.txt"), good, 2, "missing_left.txt"},
      {good, Path("missing_right.txt"), 3, "missing_right.txt"},
      {Path("missing_left.txt"), Path("missing_right.txt"), 2, "missing_left.txt"},
      {Path("nofolder/x.txt"), good, 2, "x.txt"},
      {Path("a_folder"), good, 2, "a_folder"},
      {good, Path("a_folder"), 3, "a_folder"},
      {Path("a_fifo"), good, 2, "a_fifo"},
      {good, Path("a_fifo"), 3, "a_fifo"},
      // A path whose folder is a regular file: what root cannot be denied.
      {Path("good.txt/inner.txt"), good, 2, "inner.txt"},
      {good, Path("good.txt/inner.txt"), 3, "inner.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Left + " | " + c.Right);
    RunResult res = Batch({"/f", c.Left, c.Right});
    EXPECT_EQ(res.Exit, c.Exit) << Describe(res);
    EXPECT_FALSE(res.Hung);
    EXPECT_TRUE(res.Body.empty()) << Describe(res);
    EXPECT_EQ(res.Err.rfind("ERROR: ", 0), 0u) << Describe(res);
    EXPECT_NE(res.Err.find(c.Failing), std::string::npos) << Describe(res);
  }
}

// Nobody is there to answer: retries run unattended up to the setting, then
// the load fails as without them.
TEST_F(BatchFiles, UnattendedRetriesEndWithTheLoadError) {
  fs::path ini = Dir_ / "cfg" / "retry.ini";
  WriteAll(ini, "[ Velloran ]\nESMaxRetry=20\nESMinRDelay=0\nESMaxRDelay=10\nESErrorBox=1\n");
  std::string good = Write("good.txt", "text\n");
  RunResult res = Batch({"/f", Path("missing_left.txt"), good}, ini);
  EXPECT_EQ(res.Exit, 2) << Describe(res);
  EXPECT_NE((res.Out + res.Err).find("missing_left.txt"), std::string::npos) << Describe(res);
  res = Batch({"/f", good, Path("nofolder/missing_right.txt")}, ini);
  EXPECT_EQ(res.Exit, 3) << Describe(res);
  EXPECT_EQ(res.Out.find("Files are"), std::string::npos) << Describe(res);
}

// Past the limit the bytes decide (the detailed output: test_BatchFaults).
TEST_F(BatchFiles, PairsPastTheLineLimitAreJudgedByTheirBytes) {
  std::string atLimit = NumberedLines(kMaxLines);
  std::string over = atLimit + "line 1000000\n";
  std::string lastChanged = atLimit;
  lastChanged[lastChanged.size() - 2] = 'X';

  std::string l = Write("left.txt", over), r = Write("right.txt", over);
  RunResult res = Batch({"/f", l, r});
  EXPECT_EQ(res.Exit, 0) << Describe(res);
  EXPECT_EQ(res.Body, std::vector<std::string>{"Files are equal"}) << Describe(res);

  l = Write("left.txt", atLimit);
  res = Batch({"/f", l, r});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  EXPECT_NE(res.Out.find("Listing stops at the limit of 999999 lines per file"), std::string::npos)
      << Describe(res);

  // Exactly at the limit both sides are compared whole, the last line too.
  r = Write("right.txt", atLimit);
  ExpectVerdict(l, r, {}, 0, 0);
  r = Write("right.txt", lastChanged);
  ExpectVerdict(l, r, {}, 1, 1);
}

// ---- binary pairs ----

TEST_F(BatchFiles, BinaryPairsAreComparedByEveryByte) {
  std::string a = BinaryBytes(1000, 7);
  std::string b = a;
  b[500] ^= 0x5A;
  std::string big = BinaryBytes(300000, 9);
  std::string bigLate = big;
  bigLate[299990] ^= 0x01;  // beyond the first 256 KiB

  ExpectVerdict(Write("a.bin", a), Write("b.bin", a), {}, 0, 0);
  ExpectVerdict(Write("a.bin", a), Write("b.bin", b), {}, 1, 1);
  ExpectVerdict(Write("a.bin", big), Write("b.bin", big), {}, 0, 0);
  ExpectVerdict(Write("a.bin", big), Write("b.bin", bigLate), {}, 1, 1);
  // One side binary is enough to compare the pair as bytes; an empty side has
  // none (and nothing may divide by its size).
  ExpectVerdict(Write("a.bin", ""), Write("b.bin", a.substr(0, 100)), {}, 1, 7);
  ExpectVerdict(Write("a.bin", a.substr(0, 100)), Write("b.bin", ""), {}, 1, 7);
  ExpectVerdict(Write("a.txt", "hello\n"), Write("b.bin", std::string("hel\0o\n", 6)), {}, 1, 1);
}

// The two binary compares tell themselves apart on a pair shifted by one byte:
// the byte-wise compare realigns (one or two different hex lines), the
// line-wise one does not (every hex line differs).
struct GateCase {
  const char* Name;
  const char* Ini;  // settings file text, or nullptr for the defaults
  std::size_t LeftSize;
  std::size_t Appended;  // bytes added at the right's end after dropping its first byte
  bool Bytewise;
};

std::size_t HexLines(std::size_t bytes) { return (bytes + 15) / 16; }

TEST_F(BatchFiles, BinaryCompareGateFollowsTheSizesAndTheSetting) {
  const char* small = "[ Velloran ]\nBCMaxEBCFSize=4\n";
  const char* metric = "[ Velloran ]\nGSBinaryUnits=0\nBCMaxEBCFSize=262\n";
  const GateCase cases[] = {
      {"default: left at the limit, right below", nullptr, 262144, 0, true},
      {"default: right at the limit", nullptr, 262144, 1, false},
      {"default: left over the limit", nullptr, 262145, 0, false},
      {"default: small pair", nullptr, 100, 0, true},
      {"4 KiB: left at the limit, right below", small, 4096, 0, true},
      {"4 KiB: right at the limit", small, 4096, 1, false},
      {"4 KiB: left over the limit", small, 4097, 0, false},
      {"262 kB: still below 256 KiB", metric, 262144, 0, true},
      // 262 x 1024 bytes would let a pair through whose end the byte-wise
      // compare never reads.
      {"262 kB: left over 256 KiB", metric, 262145, 0, false},
  };
  fs::path ini = Dir_ / "cfg" / "gate.ini";
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string left = BinaryBytes(c.LeftSize, c.LeftSize);
    std::string right = left.substr(1) + std::string(c.Appended, 'Y');
    std::error_code ec;
    fs::remove(ini, ec);
    if (c.Ini != nullptr) WriteAll(ini, c.Ini);
    RunResult res = Batch({"/f", Write("l.bin", left), Write("r.bin", right)}, ini);
    int expected = c.Bytewise ? 1 + (c.Appended > 0 ? 1 : 0)
                              : static_cast<int>(HexLines(std::max(left.size(), right.size())));
    EXPECT_EQ(res.Exit, 1) << Describe(res);
    EXPECT_EQ(res.Body, std::vector<std::string>{Verdict(expected)}) << Describe(res);
  }
}

TEST_F(BatchFiles, BinaryPairPastTheByteWiseLimitSeesItsLastByte) {
  WriteAll(Dir_ / "cfg" / "metric.ini", "[ Velloran ]\nGSBinaryUnits=0\nBCMaxEBCFSize=262\n");
  std::string a = BinaryBytes(262200, 3);
  std::string b = a;
  b.back() ^= 0x10;
  RunResult res = Batch({"/f", Write("a.bin", a), Write("b.bin", b)}, Dir_ / "cfg" / "metric.ini");
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  EXPECT_EQ(res.Body, std::vector<std::string>{Verdict(1)}) << Describe(res);
}

std::string HexLine(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex, text;
  for (unsigned char c : bytes) {
    hex += {digits[c >> 4], digits[c & 15], ' '};
    text += c >= 32 && c <= 126 ? static_cast<char>(c) : '.';
  }
  return hex + text;
}

TEST_F(BatchFiles, ListingOfABinaryPairShowsTheDifferentHexLinesByOffset) {
  std::string a = BinaryBytes(48, 5);
  std::string b = a;
  b[20] = 'Q';
  std::string l = Write("a.bin", a), r = Write("b.bin", b);
  RunResult res = Batch({"/f", l, r, "/ld"});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  const std::vector<std::string> expected{
      Verdict(1),
      "File1: " + l,
      "File2: " + r,
      "1: 0010: " + HexLine(std::string_view(a).substr(16, 16)),
      "2: 0010: " + HexLine(std::string_view(b).substr(16, 16)),
  };
  EXPECT_EQ(res.Body, expected) << Describe(res);

  // Past the byte-wise compare's limit: the hex lines of the file layer, the
  // offsets as wide as the largest one needs.
  std::string big = BinaryBytes(300000, 6);
  std::string bigB = big;
  bigB[150005] = static_cast<char>(bigB[150005] ^ 0x40);
  l = Write("a.bin", big);
  r = Write("b.bin", bigB);
  res = Batch({"/f", l, r, "/ld"});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  const std::vector<std::string> expectedBig{
      Verdict(1),
      "File1: " + l,
      "File2: " + r,
      "1: 249F0: " + HexLine(std::string_view(big).substr(150000, 16)),
      "2: 249F0: " + HexLine(std::string_view(bigB).substr(150000, 16)),
  };
  EXPECT_EQ(res.Body, expectedBig) << Describe(res);
}

// Past the view's 999,999 hex lines the verdict comes from all the bytes; the
// listing shows the rows up to the limit and says that it stops there.
TEST_F(BatchFiles, BinaryPairPastTheLineLimitIsJudgedByItsBytes) {
  const std::size_t bytes = (static_cast<std::size_t>(kMaxLines) + 10) * 16;
  const std::string a = BinaryBytes(bytes, 11);
  const std::string l = Write("a.bin", a);
  ExpectVerdict(l, Write("b.bin", a), {}, 0, 0);

  std::string b = a;
  b[bytes - 1] = static_cast<char>(b[bytes - 1] ^ 1);
  std::string r = Write("b.bin", b);
  ExpectVerdict(l, r, {}, 1, 1);
  ExpectVerdict(l, Write("c.bin", a.substr(0, bytes - 5)), {}, 1, 1);

  b[83] = static_cast<char>(b[83] ^ 1);
  r = Write("b.bin", b);
  RunResult res = Batch({"/f", l, r, "/ld"});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  const std::vector<std::string> expected{
      Verdict(2),
      "File1: " + l,
      "File2: " + r,
      "1: 000050: " + HexLine(std::string_view(a).substr(80, 16)),
      "2: 000050: " + HexLine(std::string_view(b).substr(80, 16)),
      "Listing stops at the limit of 999999 lines per file; different lines not listed: 1",
  };
  EXPECT_EQ(res.Body, expected) << Describe(res);
}

// ---- images ----

TEST_F(BatchFiles, ImagePairsAreComparedByContentNotBySize) {
  auto plain = [](int x, int y) { return static_cast<std::uint32_t>(x * 40 << 16 | y * 40); };
  auto dotted = [&](int x, int y) { return x == 2 && y == 3 ? 0xFFFFFFu : plain(x, y); };
  std::string a = MakePng(6, 6, plain), b = MakePng(6, 6, dotted);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_NE(a, b);

  RunResult same = Batch({"/f", Write("a.png", a), Write("b.png", a)});
  EXPECT_EQ(same.Exit, 0) << Describe(same);
  EXPECT_EQ(same.Body, std::vector<std::string>{Verdict(0)}) << Describe(same);

  RunResult differ = Batch({"/f", Write("a.png", a), Write("b.png", b)});
  EXPECT_EQ(differ.Exit, 1) << Describe(differ);
  ASSERT_EQ(differ.Body.size(), 1u) << Describe(differ);
  EXPECT_EQ(differ.Body[0].rfind("Files are NOT equal: ", 0), 0u) << Describe(differ);

  RunResult sized = Batch({"/f", Write("a.png", a), Write("b.png", MakePng(7, 6, plain))});
  EXPECT_EQ(sized.Exit, 1) << Describe(sized);
}

// ---- commands and usage ----

TEST_F(BatchFiles, UsageAfterTheBannerForHelpAndUnknownCommands) {
  struct Case {
    std::vector<std::string> Args;
    int Exit;
  };
  const Case cases[] = {
      {{"/?"}, 0},
      {{"/x"}, 9},
      {{"/F", "a", "b"}, 9},  // commands are case-sensitive
      {{"/ic"}, 9},
      {{"Tweak"}, 9},  // only "tweak" itself is not a batch command
      {{"/IniFile=" + Ini_.string()}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    RunResult res = RunProgram(c.Args, Dir_, Scratch_);
    EXPECT_EQ(res.Exit, c.Exit) << Describe(res);
    EXPECT_TRUE(res.HasBanner) << Describe(res);
    std::size_t bannerEnd = 0;
    for (int i = 0; i < 3 && bannerEnd != std::string::npos; ++i)
      bannerEnd = res.Out.find('\n', bannerEnd) + 1;
    EXPECT_EQ(res.Out.substr(bannerEnd), kUsage) << Describe(res);
  }
}

// ---- output ----

TEST_F(BatchFiles, AReaderThatHasGoneDoesNotChangeTheExitCode) {
  std::string l = Write("left.txt", "a\nb\n"), r = Write("right.txt", "a\nc\n");
  RunResult res =
      RunProgram({"/f", l, r, "/ld", "/IniFile=" + Ini_.string()}, Dir_, Scratch_, true);
  EXPECT_EQ(res.Exit, 1) << Describe(res);
}

// ---- the settings file ----

TEST_F(BatchFiles, SettingsFileIsReadButNeverWritten) {
  fs::path ini = Dir_ / "cfg" / "mine.ini";
  const std::string text =
      "[ Velloran ]\r\nTCIgnCase=1\r\nTCIgnAllBl=1\r\nTCDifOnly=0\r\n; kept as it is\r\n";
  WriteAll(ini, text);
  const timespec old[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
  ASSERT_EQ(::utimensat(AT_FDCWD, ini.c_str(), old, 0), 0);

  std::string l = Write("left.txt", "Hello  World\n"), r = Write("right.txt", "hello world\n");
  // The file's own ignore settings do not count: options absent are off.
  RunResult res = Batch({"/f", l, r, "/ld"}, ini);
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  res = Batch({"/f", l, r, "/ic", "/iw", "/il", "/it"}, ini);
  EXPECT_EQ(res.Exit, 0) << Describe(res);
  res = Batch({"/f", l, Path("missing.txt")}, ini);
  EXPECT_EQ(res.Exit, 3) << Describe(res);
  res = Batch({"/?"}, ini);
  EXPECT_EQ(res.Exit, 0) << Describe(res);

  EXPECT_EQ(ReadAll(ini), text);
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, old[1].tv_sec);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Dir_ / "cfg")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"mine.ini"});

  // A settings file that does not exist is not made by a batch run.
  res = Batch({"/f", l, r});
  EXPECT_EQ(res.Exit, 1) << Describe(res);
  EXPECT_FALSE(fs::exists(Ini_));
}

}  // namespace
