// The update's decisions: version order, when a check is due, which
// addresses may be asked, which files pass as a program or window module, and
// putting both in place with the old ones kept and given back on failure.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "SameBytes.h"
#include "foundation/desktop/WindowModuleFile.h"
#include "mainwindow/UpdateCheck.h"
#include "platform/SystemIo.h"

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

// The running test program: an ELF program of this machine, whose bytes
// stand in for a downloaded program or module (their headers are what the
// install looks at).
const std::string& OwnBytes() {
  static const std::string bytes = ReadAll("/proc/self/exe");
  return bytes;
}

// The file layer's renames, of which the ones numbered in Failing (from 1)
// are refused.
struct FailingRenames : ISystemIo {
  explicit FailingRenames(std::set<int> failing) : Failing(std::move(failing)) {}
  int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
    if (Failing.count(++Calls) != 0) {
      errno = EACCES;
      return -1;
    }
    return ffSystemIo().Rename(fromDir, from, toDir, to, flags);
  }
  std::set<int> Failing;
  int Calls = 0;
};

// A program and its module installed, with a downloaded pair beside them.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("tarvik_install_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    for (const char* name : {"tarvik", "tarvik_window.so"}) {
      const std::string target = (Dir / name).string();
      Files.push_back({target, target + ".update", target + ".outdated", Files.size() == 1});
      WriteAll(target, OwnBytes() + "old " + name);
      WriteAll(target + ".update", OwnBytes() + "new " + name);
    }
  }
  void TearDown() override { fs::remove_all(Dir); }
  // Every installed file holds its old bytes, every download its new ones,
  // and no backup is left.
  void ExpectAsBefore() {
    for (const InstallFile& f : Files) {
      EXPECT_FILE_BYTES(f.Target, OwnBytes() + "old " + fs::path(f.Target).filename().string());
      EXPECT_FILE_BYTES(f.Update, OwnBytes() + "new " + fs::path(f.Target).filename().string());
      EXPECT_FALSE(fs::exists(f.Backup)) << f.Backup;
    }
  }
  fs::path Dir;
  std::vector<InstallFile> Files;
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

TEST(UpdateCheck, OnlySafeAddressesAreAsked) {
  const std::pair<const char*, bool> cases[] = {
      {"https://updates.example.org/base/", true},
      {"https://192.0.2.7:8443/", true},
      {"http://127.0.0.1:8080/", true},
      {"HTTP://127.0.0.1:8080/", true},
      {"http://127.9.8.7/", true},
      {"http://[::1]:8080/", true},
      {"http://localhost:8000/", true},
      {"http://updates.example.org/", false},
      {"http://192.168.1.20:8080/", false},
      {"http://127.0.0.1.example.org/", false},
      {"http://localhost.example.org/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///tmp/updates/", false},
      {"127.0.0.1:8080/", false},
      {"http:///nohost/", false},
  };
  for (const auto& [url, allowed] : cases) {
    const std::string why = UpdateAddressProblem(url);
    EXPECT_EQ(why.empty(), allowed) << url << ": " << why;
    if (!allowed) {
      EXPECT_NE(why.find(url), std::string::npos) << why;
    }
  }
  EXPECT_EQ(RedirectProblem("https://a.example/x", "https://b.example/y"), "");
  EXPECT_NE(RedirectProblem("https://a.example/x", "http://127.0.0.1/y"), "");  // no downgrade
  EXPECT_NE(RedirectProblem("http://127.0.0.1/x", "http://b.example/y"), "");
  EXPECT_EQ(RedirectProblem("http://127.0.0.1/x", "http://127.0.0.1:81/y"), "");
}

TEST(UpdateCheck, SameVersion) {
  EXPECT_TRUE(SameVersion("1.0.1", "1.0.1"));
  EXPECT_TRUE(SameVersion("1.0.1", "1.0.1.0"));
  EXPECT_FALSE(SameVersion("1.0.1", "1.0.10"));
  EXPECT_FALSE(SameVersion("1.0", "1.0.1"));
  EXPECT_FALSE(SameVersion("1.0.1", "1.0.1.x"));
  EXPECT_TRUE(SameVersion("beta", "beta"));
}

// Only an ELF file of this machine passes as a program: the class, byte
// order and machine of the running program, and an executable type.
TEST_F(InstallTest, ProgramsOfThisMachineOnly) {
  const std::string own = OwnBytes();
  auto patched = [&](std::size_t at, char value) {
    std::string bytes = own;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Program;
  } cases[] = {
      {"own", own, true},
      {"text", "<html>404 Not Found</html>", false},
      {"empty", "", false},
      {"short", own.substr(0, 8), false},
      {"other class", patched(EI_CLASS, own[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64),
       false},
      {"other byte order",
       patched(EI_DATA, own[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB), false},
      {"other machine", patched(18, static_cast<char>(own[18] ^ 0x5A)), false},
      {"object file", patched(16, ET_REL), false},
      {"library", ReadAll(TARVIK_NEXT_MODULE), false},
      {"cut short", own.substr(0, own.size() / 2), false},
      {"cut at its last byte", own.substr(0, own.size() - 1), false},
  };
  const std::string path = (Dir / "candidate").string();
  for (const Case& c : cases) {
    WriteAll(path, c.Bytes);
    const std::string why = ElfFileProblem(path, false);
    EXPECT_EQ(why.empty(), c.Program) << c.Name << ": " << why;
  }
  EXPECT_NE(ElfFileProblem((Dir / "missing").string(), false), "");
}

// A module passes when it loads and was built from the update's version.
TEST_F(InstallTest, ModulesThatLoadAndMatchTheVersionOnly) {
  const std::string next = ReadAll(TARVIK_NEXT_MODULE);
  const std::string path = (Dir / "tarvik_window.so.update").string();
  WriteAll(path, next);
  std::string built, error;
  void* module = LoadWindowModule(path, built, error);
  ASSERT_NE(module, nullptr) << error;
  UnloadWindowModule(module);
  EXPECT_EQ(ModuleFileProblem(path, built), "");
  EXPECT_EQ(ModuleFileProblem(path, built + ".0"), "");
  EXPECT_NE(ModuleFileProblem(path, "0.0.1").find("built from version " + built),
            std::string::npos);
  WriteAll(path, next.substr(0, next.size() / 2));  // broken off
  EXPECT_NE(ModuleFileProblem(path, built), "");
  WriteAll(path, "not a library at all");
  EXPECT_NE(ModuleFileProblem(path, built), "");
  fs::copy_file(TARVIK_OTHER_MODULE, path, fs::copy_options::overwrite_existing);
  EXPECT_NE(ModuleFileProblem(path, built).find("built from version 0.9.0"), std::string::npos);
}

// Checking a download runs none of its code: the trap module, whose
// constructor leaves a marker, passes as the next version and is refused as
// another one without the marker appearing. Loading it does leave one.
TEST_F(InstallTest, CheckingAModuleRunsNoneOfItsCode) {
  const std::string path = (Dir / "trap.so.update").string();
  const fs::path marker = Dir / "trap ran";
  WriteAll(path, ReadAll(TARVIK_TRAP_MODULE));
  ASSERT_EQ(::setenv("TARVIK_TRAP_MARKER", marker.c_str(), 1), 0);
  EXPECT_EQ(ModuleFileProblem(path, TARVIK_NEXT_VERSION), "");
  EXPECT_NE(ModuleFileProblem(path, "0.9.0")
                .find(std::string("built from version ") + TARVIK_NEXT_VERSION),
            std::string::npos);
  std::string built;
  EXPECT_EQ(ReadWindowModuleVersion(path, built), "");
  EXPECT_EQ(built, TARVIK_NEXT_VERSION);
  EXPECT_FALSE(fs::exists(marker));

  std::string error;
  void* module = LoadWindowModule(path, built, error);
  ASSERT_NE(module, nullptr) << error;
  UnloadWindowModule(module);
  EXPECT_TRUE(fs::exists(marker));
  ::unsetenv("TARVIK_TRAP_MARKER");
}

// A module that does not export the window's entry or its version is refused.
TEST_F(InstallTest, AModuleWithoutEntryOrStoredVersionIsRefused) {
  std::string bytes = ReadAll(TARVIK_NEXT_MODULE);
  const std::string path = (Dir / "tarvik_window.so.update").string();
  const auto rename = [&bytes](const std::string& from, const std::string& to) {
    std::string copy = bytes;
    const std::size_t at = copy.find(from + '\0');
    if (at != std::string::npos) copy.replace(at, from.size(), to);
    return copy;
  };
  WriteAll(path, rename("TarvikRunWindow", "TarvikRunWindoX"));
  EXPECT_NE(ModuleFileProblem(path, TARVIK_NEXT_VERSION).find("TarvikRunWindow"),
            std::string::npos);
  WriteAll(path, rename("TarvikWindowVersion", "TarvikWindowVersioX"));
  EXPECT_NE(ModuleFileProblem(path, TARVIK_NEXT_VERSION).find("no version"), std::string::npos);
}

// Exports whose names only begin with the entry's or the version's are
// neither: a module of the right version that has only such names is refused.
TEST_F(InstallTest, NamesThatOnlyBeginWithTheExportsAreNotTaken) {
  const std::string path = (Dir / "tarvik_window.so.update").string();
  WriteAll(path, ReadAll(TARVIK_LONG_ENTRY_MODULE));
  EXPECT_NE(ModuleFileProblem(path, TARVIK_NEXT_VERSION).find("exports no TarvikRunWindow"),
            std::string::npos)
      << ModuleFileProblem(path, TARVIK_NEXT_VERSION);
  WriteAll(path, ReadAll(TARVIK_LONG_VERSION_MODULE));
  EXPECT_NE(ModuleFileProblem(path, TARVIK_NEXT_VERSION).find("no version"), std::string::npos)
      << ModuleFileProblem(path, TARVIK_NEXT_VERSION);
  // The same module with its names cut to the exact ones passes.
  std::string bytes = ReadAll(TARVIK_LONG_VERSION_MODULE);
  const std::size_t at = bytes.find(std::string("TarvikWindowVersionText") + '\0');
  ASSERT_NE(at, std::string::npos);
  bytes[at + std::strlen("TarvikWindowVersion")] = '\0';
  WriteAll(path, bytes);
  EXPECT_EQ(ModuleFileProblem(path, TARVIK_NEXT_VERSION), "");
}

TEST_F(InstallTest, BothNewFilesReplaceTheOldWhichAreKept) {
  WriteAll(Files[0].Backup, OwnBytes() + "older backup");
  const InstallResult r = InstallUpdate(Files);
  ASSERT_TRUE(r.Ok) << r.Text;
  for (const InstallFile& f : Files) {
    const std::string name = fs::path(f.Target).filename().string();
    EXPECT_FILE_BYTES(f.Target, OwnBytes() + "new " + name);
    EXPECT_FILE_BYTES(f.Backup, OwnBytes() + "old " + name);
    EXPECT_FALSE(fs::exists(f.Update));
    EXPECT_EQ(::access(f.Target.c_str(), X_OK), 0);
  }
}

TEST_F(InstallTest, AnInvalidDownloadMovesNothing) {
  for (const InstallFile& bad : Files) {
    for (const std::string& bytes : {std::string(), std::string("<html>404</html>")}) {
      WriteAll(bad.Update, bytes);
      const InstallResult r = InstallUpdate(Files);
      EXPECT_FALSE(r.Ok);
      EXPECT_NE(r.Error, 0);
      EXPECT_NE(r.Text.find(bad.Update), std::string::npos) << r.Text;
      for (const InstallFile& f : Files) EXPECT_FALSE(fs::exists(f.Backup)) << f.Backup;
    }
    fs::remove(bad.Update);
    EXPECT_FALSE(InstallUpdate(Files).Ok);  // no download at all
    fs::create_directory(bad.Update);       // a folder is no program
    EXPECT_FALSE(InstallUpdate(Files).Ok);
    fs::remove(bad.Update);
    WriteAll(bad.Update, OwnBytes() + "new " + fs::path(bad.Target).filename().string());
  }
  ExpectAsBefore();
}

// Whichever of the four renames fails, both old files are back under their
// names and both downloads under theirs.
TEST_F(InstallTest, AFailedStepPutsBothBack) {
  for (int failing = 1; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    FailingRenames renames({failing});
    ffSetIo(&renames);
    const InstallResult r = InstallUpdate(Files);
    ffSetIo(nullptr);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Restored) << r.Text;
    EXPECT_EQ(r.Error, 5);
    ExpectAsBefore();
  }
}

// When giving back fails too, nothing is left without its file: the text
// says where the old one is.
TEST_F(InstallTest, AFailedGivingBackSaysWhereTheOldFileIs) {
  FailingRenames renames({4, 5});  // the module's placing, then its backup's return
  ffSetIo(&renames);
  const InstallResult r = InstallUpdate(Files);
  ffSetIo(nullptr);
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Restored);
  EXPECT_NE(r.Text.find(Files[1].Backup), std::string::npos) << r.Text;
  EXPECT_TRUE(fs::exists(Files[1].Backup));
  EXPECT_FILE_BYTES(Files[0].Target, OwnBytes() + "old tarvik");  // the program is back
}

TEST_F(InstallTest, MissingProgramIsReportedBeforeAnythingMoves) {
  fs::remove(Files[0].Target);
  const InstallResult r = InstallUpdate(Files);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, 2);
  EXPECT_TRUE(fs::exists(Files[0].Update));
  EXPECT_FALSE(fs::exists(Files[0].Target));
  EXPECT_FILE_BYTES(Files[1].Target, OwnBytes() + "old tarvik_window.so");
}
