// The suite's verdict: CTest counts a test as skipped only when its program
// says so by its exit code, and as failed whenever it fails, whatever the
// output holds. The probes run under CTest as the suite's own tests do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SkipExit.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The exit code of a shell command, or -1 when it did not exit.
int ExitOf(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SuiteVerdict : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir_ = fs::temp_directory_path() / ("tarvik_verdict_" + std::to_string(::getpid()));
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
  }
  void TearDown() override { fs::remove_all(Dir_); }
  fs::path Dir_;
};

// The GoogleTest probe registered as every test program is, in a CTest
// folder of its own: each test's status in CTest's JUnit report.
TEST_F(SuiteVerdict, CTestTakesASkipOnlyFromTheExitCode) {
  std::ofstream(Dir_ / "CTestTestfile.cmake") << "include([==[" PROBE_REGISTRATION "]==])\n";
  const fs::path report = Dir_ / "report.xml";
  const int exit = ExitOf("cd '" + Dir_.string() + "' && '" CTEST_PROGRAM "' --output-junit '" +
                          report.string() + "' > '" + (Dir_ / "out.txt").string() + "' 2>&1");
  const std::string xml = ReadAll(report);
  std::map<std::string, std::string> status;
  const std::regex testcase(R"re(<testcase name="([^"]*)"[^>]* status="([a-z]*)")re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), testcase), end; it != end; ++it)
    status[(*it)[1]] = (*it)[2];
  const std::map<std::string, std::string> expected = {
      {"Probe.Passes", "run"},
      {"Probe.Skips", "notrun"},
      {"Probe.FailsPrintingTheSkipMarker", "fail"},
  };
  EXPECT_EQ(status, expected) << ReadAll(Dir_ / "out.txt");
  EXPECT_NE(exit, 0) << "CTest passed a run with a failing test";
}

// A program whose tests could not be listed when CTest started stands as one
// failing test, even where the program lists them when that test runs.
TEST_F(SuiteVerdict, AProgramNotListedFailsEvenWhenItListsLater) {
  const fs::path program = Dir_ / "flaky";
  std::ofstream(program) << "#!/bin/sh\n"
                            "[ -e '"
                         << (Dir_ / "listed").string()
                         << "' ] && exit 0\n"
                            "touch '"
                         << (Dir_ / "listed").string()
                         << "'\n"
                            "exit 1\n";
  fs::permissions(program, fs::perms::owner_all);
  const char* tests = std::getenv("TARVIK_TEST_DIR");
  ASSERT_NE(tests, nullptr);
  std::ofstream(Dir_ / "CTestTestfile.cmake")
      << "set(GTEST_EXE [==[" << program.string() << "]==])\n"
      << "set(GTEST_TESTS_FILE [==[" << (Dir_ / "flaky_tests.cmake").string() << "]==])\n"
      << "set(GTEST_ENVIRONMENT [==[A=1]==])\nset(GTEST_LABELS [==[suite]==])\n"
      << "set(GTEST_DIR [==[" << Dir_.string() << "]==])\n"
      << "include([==[" << (fs::path(tests) / "../cmake/GTestDiscover.cmake").string() << "]==])\n";
  const int exit = ExitOf("cd '" + Dir_.string() + "' && '" CTEST_PROGRAM "' > '" +
                          (Dir_ / "out.txt").string() + "' 2>&1");
  const std::string out = ReadAll(Dir_ / "out.txt");
  EXPECT_TRUE(fs::exists(Dir_ / "listed")) << out;
  EXPECT_NE(out.find("flaky_NOT_LISTED"), std::string::npos) << out;
  EXPECT_NE(exit, 0) << "CTest passed a program whose tests were never registered\n" << out;
}

// A Qt Test program exits with the skip code only when it skipped a function
// and none failed, whatever a failing function printed.
TEST_F(SuiteVerdict, AQtTestProgramSkipsByItsExitCode) {
  struct Case {
    const char* Functions;
    int Exit;
  } cases[] = {
      {"passes", 0},
      {"passes skips", kSkipExitCode},
      {"skips failsPrintingTheSkipLine", 1},
      {"failsPrintingTheSkipLine", 1},
  };
  for (const Case& c : cases) {
    const int exit = ExitOf("QT_QPA_PLATFORM=offscreen '" QPROBE_PROGRAM "' " +
                            std::string(c.Functions) + " > /dev/null 2>&1");
    EXPECT_EQ(exit, c.Exit) << c.Functions;
  }
}

// Every Qt Test program runs its test objects through RunQtTest (QTEST_MAIN
// does): one that calls QTest::qExec itself would pass its skips unseen.
TEST(SuiteSources, EveryQtTestProgramReportsItsSkips) {
  const char* dir = std::getenv("TARVIK_TEST_DIR");
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> direct;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("tst_", 0) == 0 && ReadAll(e.path()).find("QTest::qExec") != std::string::npos)
      direct.push_back(name);
  }
  EXPECT_EQ(direct, std::vector<std::string>{});
}

}  // namespace
