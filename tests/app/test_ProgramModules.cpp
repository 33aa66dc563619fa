// The program and its window module: a batch run loads none of the window's
// libraries, the module beside the program carries the window's entry, and a
// program whose module is missing or of another version says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BatchRunner.h"
#include "app/WindowModule.h"
#include "foundation/desktop/VersionInfo.h"

namespace fs = std::filesystem;

namespace {

using namespace batchrun;

class ProgramModules : public TempFolderTest {
 protected:
  void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

// The dynamic loader lists every library it loads (LD_DEBUG=libs): the
// C library shows the list is there, and no Qt library or window module may
// be in it, for any kind of batch run.
TEST_F(ProgramModules, BatchRunsLoadNoWindowLibrary) {
  Put(Dir_ / "a.txt", "one\ntwo\n");
  Put(Dir_ / "b.txt", "one\n2\n");
  Put(Dir_ / "p.bmp", "BM picture bytes");
  Put(Dir_ / "q.bmp", "BM other bytes!!");
  Put(Dir_ / "l" / "sub" / "x.txt", "x\n");
  Put(Dir_ / "r" / "sub" / "x.txt", "longer\n");
  const std::string ini = "/IniFile=" + Ini_.string();
  struct Case {
    std::vector<std::string> Args;
    int Exit;
  } cases[] = {
      {{"/f", "a.txt", "b.txt", "/ld", ini}, 1},
      {{"/f", "p.bmp", "q.bmp", "/ld", ini}, 1},  // pictures are compared as bytes
      {{"/f", "a.txt", "a.txt", ini}, 0},
      {{"/d", "l", "r", "/cs", "/ld", ini}, 1},
      {{"/?"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + (c.Args.size() > 1 ? c.Args[1] : ""));
    RunOptions opt;
    opt.ExtraEnv = {"LD_DEBUG=libs"};
    const RunResult r = RunProgramWith(c.Args, Dir_, Scratch_, opt);
    EXPECT_EQ(r.Exit, c.Exit) << Describe(r);
    EXPECT_NE(r.Err.find("libc.so"), std::string::npos) << Describe(r);
#ifdef TARVIK_BATCH_LINKS_QTCORE
    // A sanitized build links QtCore for the sanitizer's type checks; the
    // window's libraries still stay out.
    for (const char* lib : {"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libQt6Network"})
      EXPECT_EQ(r.Err.find(lib), std::string::npos) << lib << "\n" << Describe(r);
#else
    EXPECT_EQ(r.Err.find("libQt6"), std::string::npos) << Describe(r);
#endif
    EXPECT_EQ(r.Err.find(kWindowModuleName), std::string::npos) << Describe(r);
  }
}

// The module is built beside the program, loads with every symbol resolved,
// and exports the window's entry; read from its file, as an update checks a
// download, it names this program's version.
TEST_F(ProgramModules, TheModuleBesideTheProgramCarriesTheWindow) {
  const fs::path module = fs::path(TARVIK_EXE).parent_path() / kWindowModuleName;
  ASSERT_TRUE(fs::exists(module)) << module;
  std::string built;
  EXPECT_EQ(ReadWindowModuleVersion(module.string(), built), "");
  EXPECT_EQ(built, GetFileVersionString());
  std::string error;
  EXPECT_NE(LoadWindowEntry(module.string(), error), nullptr) << error;
  EXPECT_EQ(LoadWindowEntry((Dir_ / kWindowModuleName).string(), error), nullptr);
  EXPECT_NE(error.find(kWindowModuleName), std::string::npos) << error;
}

// A copy of the program without its module looks for the module beside
// itself, and a window run says why it cannot open instead of failing
// silently; the batch mode of the copy works all the same.
TEST_F(ProgramModules, WithoutItsModuleTheWindowSaysWhy) {
  const fs::path copy = Dir_ / "bin" / "tarvik";
  fs::create_directories(copy.parent_path());
  fs::copy_file(TARVIK_EXE, copy);
  Put(Dir_ / "a.txt", "same\n");
  RunOptions opt;
  opt.Program = copy.string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"tweak"}}) {
    const RunResult r = RunProgramWith(args, Dir_, Scratch_, opt);
    EXPECT_EQ(r.Exit, kWindowModuleMissing) << Describe(r);
    EXPECT_EQ(r.Err.rfind("ERROR: cannot open the window: ", 0), 0u) << Describe(r);
    EXPECT_NE(r.Err.find((copy.parent_path() / kWindowModuleName).string()), std::string::npos)
        << Describe(r);
  }
  const RunResult r =
      RunProgramWith({"/f", "a.txt", "a.txt", "/IniFile=" + Ini_.string()}, Dir_, Scratch_, opt);
  EXPECT_EQ(r.Exit, 0) << Describe(r);
  EXPECT_EQ(r.Body, std::vector<std::string>{"Files are equal"}) << Describe(r);
}

// A module built from another version is not run: the program says which
// versions meet instead of opening a window of another build.
TEST_F(ProgramModules, AModuleOfAnotherVersionIsRefused) {
  const fs::path copy = Dir_ / "bin" / "tarvik";
  fs::create_directories(copy.parent_path());
  fs::copy_file(TARVIK_EXE, copy);
  fs::copy_file(TARVIK_OTHER_MODULE, copy.parent_path() / kWindowModuleName);
  RunOptions opt;
  opt.Program = copy.string();
  const RunResult r = RunProgramWith({}, Dir_, Scratch_, opt);
  EXPECT_EQ(r.Exit, kWindowModuleMissing) << Describe(r);
  EXPECT_EQ(r.Err.rfind("ERROR: cannot open the window: ", 0), 0u) << Describe(r);
  EXPECT_NE(r.Err.find("is of version 0.9.0, this program of version " + GetFileVersionString()),
            std::string::npos)
      << Describe(r);
  EXPECT_EQ(r.Out.find("fixture window ran"), std::string::npos) << Describe(r);
  std::string error;
  EXPECT_EQ(LoadWindowEntry(TARVIK_OTHER_MODULE, error), nullptr);
  EXPECT_NE(error.find("0.9.0"), std::string::npos) << error;
}

}  // namespace
