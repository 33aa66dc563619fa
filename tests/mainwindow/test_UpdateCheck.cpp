// The update's decisions: version order, when a check is due, and putting a
// new program in place with the old one kept and given back on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mainwindow/UpdateCheck.h"

namespace fs = std::filesystem;

namespace {

struct VersionCase {
  const char* Own;
  const char* Other;
  bool Newer;
  bool Valid;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("tarvik_install_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Program = (Dir / "tarvik").string();
    Update = (Dir / "tarvik.update").string();
    Backup = (Dir / "tarvik.outdated").string();
    WriteAll(Program,
             "\x7f"
             "ELF old program");
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
  std::string Program, Update, Backup;
};

}  // namespace

TEST(UpdateCheck, VersionOrder) {
  const VersionCase cases[] = {
      {"6.3.2.0", "6.3.10.0", true, true},  {"6.3.2.0", "6.3.2.0", false, true},
      {"6.3.2.0", "6.3", false, true},      {"6.3", "6.3.1", false, true},
      {"6.3.2", "6.2.5", false, true},      {"1.0.0", "2.0.0", true, true},
      {"6.3.2.0", "6.3.x.0", false, false}, {"6.3.2.0", "", false, true},
      {"1.0.0", "1..1", false, false},      {"1.0.0", "-2.0", false, false},
  };
  for (const VersionCase& c : cases) {
    bool valid = true;
    EXPECT_EQ(CompareVersions(c.Own, c.Other, valid), c.Newer) << c.Own << " vs " << c.Other;
    EXPECT_EQ(valid, c.Valid) << c.Own << " vs " << c.Other;
  }
}

TEST(UpdateCheck, NextVersionNumberConsumesOnePiece) {
  std::string text = "12.5";
  long long n = 0;
  ASSERT_TRUE(NextVersionNumber(text, n));
  EXPECT_EQ(n, 12);
  EXPECT_EQ(text, "5");
  ASSERT_TRUE(NextVersionNumber(text, n));
  EXPECT_EQ(n, 5);
  EXPECT_EQ(text, "");
}

TEST(UpdateCheck, DueByInterval) {
  const QDateTime now(QDate(2026, 3, 10), QTime(12, 0, 0));
  const std::string h23 = LastCheckText(now.addSecs(-23 * 3600));
  const std::string h25 = LastCheckText(now.addSecs(-25 * 3600));
  EXPECT_FALSE(IsUpdateDue(2, h23, now));
  EXPECT_TRUE(IsUpdateDue(2, h25, now));
  EXPECT_TRUE(IsUpdateDue(1, LastCheckText(now), now));
  EXPECT_FALSE(IsUpdateDue(3, LastCheckText(now.addDays(-6)), now));
  EXPECT_TRUE(IsUpdateDue(3, LastCheckText(now.addDays(-7)), now));
  EXPECT_FALSE(IsUpdateDue(4, LastCheckText(now.addDays(-29)), now));
  EXPECT_TRUE(IsUpdateDue(0, LastCheckText(now.addSecs(-1)), now));
  // A missing or garbled state file: due.
  EXPECT_TRUE(IsUpdateDue(4, "", now));
  EXPECT_TRUE(IsUpdateDue(4, "yesterday-ish\n", now));
  // The text written reads back with its line end.
  EXPECT_EQ(ParseLastCheck(h23 + "\r\n"), now.addSecs(-23 * 3600));
}

TEST(UpdateCheck, BaseAddressFromEnvironment) {
  ::setenv("TARVIK_UPDATE_URL", "http://127.0.0.1:8080/base", 1);
  EXPECT_EQ(UpdateFileUrl("Tarvik", "version-check.php"),
            "http://127.0.0.1:8080/base/Tarvik/Downloads/version-check.php");
  EXPECT_TRUE(UpdateLocationConfigured());
  // Without it no location is known: no made-up address is tried.
  ::unsetenv("TARVIK_UPDATE_URL");
  EXPECT_EQ(UpdateBaseUrl(), "");
  EXPECT_FALSE(UpdateLocationConfigured());
  ::setenv("TARVIK_UPDATE_URL", "", 1);
  EXPECT_FALSE(UpdateLocationConfigured());
  ::unsetenv("TARVIK_UPDATE_URL");
}

TEST(UpdateCheck, FirstLineOfVersionFile) {
  EXPECT_EQ(FirstLine(" 6.3.2.0 \r\nnotes\n"), "6.3.2.0");
  EXPECT_EQ(FirstLine(""), "");
}

TEST_F(InstallTest, NewProgramReplacesOldWhichIsKept) {
  WriteAll(Update,
           "\x7f"
           "ELF new program");
  WriteAll(Backup,
           "\x7f"
           "ELF older backup");
  const InstallResult r = InstallUpdate(Program, Update, Backup);
  ASSERT_TRUE(r.Ok) << r.Text;
  EXPECT_EQ(ReadAll(Program),
            "\x7f"
            "ELF new program");
  EXPECT_EQ(ReadAll(Backup),
            "\x7f"
            "ELF old program");
  EXPECT_FALSE(fs::exists(Update));
  EXPECT_EQ(::access(Program.c_str(), X_OK), 0);
}

TEST_F(InstallTest, InvalidDownloadMovesNothing) {
  for (const std::string& bytes : {std::string(), std::string("<html>404</html>")}) {
    WriteAll(Update, bytes);
    const InstallResult r = InstallUpdate(Program, Update, Backup);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error, 0);
    EXPECT_EQ(ReadAll(Program),
              "\x7f"
              "ELF old program");
    EXPECT_FALSE(fs::exists(Backup));
  }
  fs::remove(Update);
  EXPECT_FALSE(InstallUpdate(Program, Update, Backup).Ok);  // no download at all
  fs::create_directory(Update);                             // a folder is no program
  EXPECT_FALSE(InstallUpdate(Program, Update, Backup).Ok);
  EXPECT_EQ(ReadAll(Program),
            "\x7f"
            "ELF old program");
}

TEST_F(InstallTest, FailedPlacementRestoresOldProgram) {
  WriteAll(Update,
           "\x7f"
           "ELF new program");
  int calls = 0;
  const RenameFn failSecond = [&](const std::string& from, const std::string& to) {
    if (++calls == 2) return 5;  // the new program cannot be moved in
    return RenameNoReplace(from, to);
  };
  const InstallResult r = InstallUpdate(Program, Update, Backup, failSecond);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Restored);
  EXPECT_EQ(r.Error, 5);
  EXPECT_EQ(ReadAll(Program),
            "\x7f"
            "ELF old program");
  EXPECT_FALSE(fs::exists(Backup));
  EXPECT_EQ(ReadAll(Update),
            "\x7f"
            "ELF new program");
}

TEST_F(InstallTest, MissingProgramIsReportedBeforeAnythingMoves) {
  WriteAll(Update,
           "\x7f"
           "ELF new program");
  fs::remove(Program);
  const InstallResult r = InstallUpdate(Program, Update, Backup);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, 2);
  EXPECT_TRUE(fs::exists(Update));
  EXPECT_FALSE(fs::exists(Program));
}
