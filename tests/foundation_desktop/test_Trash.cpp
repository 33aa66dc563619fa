// The trash: made where Linux desktops look for it (freedesktop.org), with
// an info file for each item, and never anywhere else; a trash that cannot be
// had moves nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DeepTree.h"
#include "FaultIo.h"
#include "foundation/desktop/Trash.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for the test's time.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : Name_(name) {
    if (const char* old = std::getenv(name)) Old_ = old, Had_ = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvGuard() {
    if (Had_)
      ::setenv(Name_, Old_.c_str(), 1);
    else
      ::unsetenv(Name_);
  }

 private:
  const char* Name_;
  std::string Old_;
  bool Had_ = false;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("tarvik_trash_" + std::to_string(::getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root / "work");
    fs::create_directories(Root / "home");
    OldCwd = fs::current_path();
    // The working folder is where a broken trash used to put its folders.
    fs::current_path(Root / "work");
  }
  void TearDown() override {
    fs::current_path(OldCwd);
    deeptree::RemoveTree(Root.string());
  }
  std::string File(const std::string& rel, const std::string& bytes) {
    fs::create_directories((Root / rel).parent_path());
    std::ofstream(Root / rel, std::ios::binary) << bytes;
    return (Root / rel).string();
  }
  bool WorkEmpty() const { return fs::is_empty(Root / "work"); }
  static unsigned Mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  fs::path Root;
  fs::path OldCwd;
};

// No data folder yet (a new user): the trash and its folders are made,
// private to the user, and the item goes there with its info file.
TEST_F(TrashTest, MakesTheHomeTrashWhereTheDataFolderIsMissing) {
  EnvGuard xdg("XDG_DATA_HOME", nullptr);
  EnvGuard home("HOME", (Root / "home").c_str());
  const std::string f = File("docs/report.txt", "content");
  ASSERT_TRUE(ffMoveToTrash(f)) << std::strerror(errno);
  const fs::path trash = Root / "home/.local/share/Trash";
  EXPECT_EQ(ffHomeTrashFolder(), trash.string());
  EXPECT_FALSE(fs::exists(f));
  EXPECT_EQ(ReadAll(trash / "files/report.txt"), "content");
  for (const char* sub : {"", "files", "info"}) EXPECT_EQ(Mode(trash / sub), 0700u) << sub;
  const std::string info = ReadAll(trash / "info/report.txt.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + f + "\nDeletionDate=", 0), 0u) << info;
  // YYYY-MM-DDThh:mm:ss and a line end.
  const std::string date = info.substr(info.find("DeletionDate=") + 13);
  ASSERT_EQ(date.size(), 20u) << date;
  EXPECT_EQ(date[4], '-');
  EXPECT_EQ(date[10], 'T');
  EXPECT_EQ(date[19], '\n');
  EXPECT_TRUE(WorkEmpty());
}

// XDG_DATA_HOME decides over HOME; names that are taken get a number; a
// path's odd bytes are escaped in the info file.
TEST_F(TrashTest, FreeNamesAndEscapedPathsUnderXdgDataHome) {
  EnvGuard xdg("XDG_DATA_HOME", (Root / "data").c_str());
  EnvGuard home("HOME", (Root / "home").c_str());
  const std::string a = File("one/x.txt", "1");
  const std::string b = File("two/x.txt", "2");
  const std::string odd = File("three/a b%\xC3\xBC.txt", "3");
  ASSERT_TRUE(ffMoveToTrash(a));
  ASSERT_TRUE(ffMoveToTrash(b));
  ASSERT_TRUE(ffMoveToTrash(odd));
  const fs::path trash = Root / "data/Trash";
  EXPECT_EQ(ReadAll(trash / "files/x.txt"), "1");
  EXPECT_EQ(ReadAll(trash / "files/x.txt.2"), "2");
  EXPECT_NE(ReadAll(trash / "info/x.txt.2.trashinfo").find("\nPath=" + b + "\n"),
            std::string::npos);
  EXPECT_NE(ReadAll(trash / "info/a b%\xC3\xBC.txt.trashinfo")
                .find("\nPath=" + (Root / "three").string() + "/a%20b%25%C3%BC.txt\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Root / "home/.local"));
}

// A name taken in files/ without its info file (left by a crash or another
// tool) is passed over, so the earlier item is never overwritten; a move
// into the trash or an info file that fails leaves no info file behind and
// the item where it was.
TEST_F(TrashTest, TakenNamesAndFailedMovesLeaveNoTrace) {
  EnvGuard xdg("XDG_DATA_HOME", (Root / "data").c_str());
  const fs::path trash = Root / "data/Trash";
  struct Case {
    const char* what;
    bool stray;  // files/x.txt is there without info/x.txt.trashinfo
    int fsyncErr, renameErr;
    const char* slot;  // where the item goes; null: it stays
  } cases[] = {
      {"a stray item", true, 0, 0, "x.txt.2"},
      {"the move fails", false, 0, EIO, nullptr},
      {"the info file fails", false, EIO, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(trash);
    if (c.stray) File("data/Trash/files/x.txt", "earlier");
    const std::string f = File("one/x.txt", "now");
    faultio::FlushRenameFaults io;
    io.FsyncErr = c.fsyncErr;
    io.RenameTo = "/files/x.txt";
    io.RenameErr = c.renameErr;
    io.RenameFails = c.renameErr != 0 ? 1 : 0;
    bool moved;
    {
      faultio::Installed installed(io);
      moved = ffMoveToTrash(f);
    }
    EXPECT_EQ(moved, c.slot != nullptr);
    std::vector<std::string> infos;
    for (const auto& e : fs::directory_iterator(trash / "info"))
      infos.push_back(e.path().filename().string());
    if (c.stray) {
      EXPECT_EQ(ReadAll(trash / "files/x.txt"), "earlier");
    }
    if (c.slot) {
      EXPECT_EQ(ReadAll(trash / "files" / c.slot), "now");
      EXPECT_EQ(infos, std::vector<std::string>{std::string(c.slot) + ".trashinfo"});
    } else {
      EXPECT_EQ(ReadAll(f), "now");
      EXPECT_TRUE(infos.empty());
    }
  }
}

// Another program takes the free name between the check and the move: the
// move must not replace its item but take the next free name.
TEST_F(TrashTest, ANameTakenJustBeforeTheMoveIsNotOverwritten) {
  EnvGuard xdg("XDG_DATA_HOME", (Root / "data").c_str());
  const fs::path trash = Root / "data/Trash";
  struct TakesTheName : ISystemIo {
    int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
      if (std::string(to) == "x.txt") {
        const int fd = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
          EXPECT_EQ(::write(fd, "other", 5), 5);
          ::close(fd);
        }
      }
      return ISystemIo::Rename(fromDir, from, toDir, to, flags);
    }
  } io;
  const std::string f = File("one/x.txt", "now");
  bool moved;
  {
    faultio::Installed installed(io);
    moved = ffMoveToTrash(f);
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(ReadAll(trash / "files/x.txt"), "other");
  EXPECT_EQ(ReadAll(trash / "files/x.txt.2"), "now");
  std::vector<std::string> infos;
  for (const auto& e : fs::directory_iterator(trash / "info"))
    infos.push_back(e.path().filename().string());
  EXPECT_EQ(infos, std::vector<std::string>{"x.txt.2.trashinfo"});
}

// A file system that refuses a rename that does not replace (EINVAL or
// ENOSYS): refused lists the names whose move was refused. When `rival` is
// set, the first refused move into the trash finds that an item of the same
// name (without an info file) was put there meanwhile: a folder when the
// item moved is one, else a file.
struct NoReplaceRefused : ISystemIo {
  int Err = EINVAL;
  bool Rival = false;
  bool RivalIsFolder = false;
  std::vector<std::string> Refused;
  int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
    if (!(flags & RENAME_NOREPLACE)) return ISystemIo::Rename(fromDir, from, toDir, to, flags);
    if (Rival && Refused.empty()) {
      if (RivalIsFolder) {
        EXPECT_EQ(::mkdirat(toDir, to, 0700), 0);
      } else {
        const int fd = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "earlier", 7), 7);
        ::close(fd);
      }
    }
    Refused.push_back(to);
    errno = Err;
    return -1;
  }
};

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Where the file system has no rename that refuses to replace, the move
// still never replaces an item that took the name meanwhile: the item goes
// under the next free name, for a file, a folder and a link alike.
TEST_F(TrashTest, WithoutANoReplaceRenameAnItemOfTheSameNameSurvives) {
  EnvGuard xdg("XDG_DATA_HOME", (Root / "data").c_str());
  const fs::path trash = Root / "data/Trash";
  enum Kind { kFile, kFolder, kLink };
  struct Case {
    const char* what;
    Kind kind;
    int err;
    bool rival;
  } cases[] = {
      {"a file", kFile, EINVAL, true},
      {"a folder", kFolder, EINVAL, true},
      {"a link", kLink, ENOSYS, true},
      {"a file, name free", kFile, ENOSYS, false},
      {"a folder, name free", kFolder, EINVAL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(trash);
    fs::remove_all(Root / "one");
    const fs::path item = Root / "one/x";
    if (c.kind == kFolder) {
      File("one/x/inner.txt", "now");
    } else if (c.kind == kLink) {
      File("one/target.txt", "target");
      fs::create_symlink("target.txt", item);
    } else {
      File("one/x", "now");
    }
    NoReplaceRefused io;
    io.Err = c.err;
    io.Rival = c.rival;
    io.RivalIsFolder = c.kind == kFolder;
    bool moved;
    {
      faultio::Installed installed(io);
      moved = ffMoveToTrash(item.string());
    }
    ASSERT_TRUE(moved) << std::strerror(errno);
    EXPECT_EQ(io.Refused.front(), "x");
    EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
    const std::string slot = c.rival ? "x.2" : "x";
    EXPECT_EQ(Names(trash / "info"), std::vector<std::string>{slot + ".trashinfo"});
    const std::vector<std::string> files =
        c.rival ? std::vector<std::string>{"x", "x.2"} : std::vector<std::string>{"x"};
    EXPECT_EQ(Names(trash / "files"), files);
    if (c.rival) {
      if (c.kind == kFolder)
        EXPECT_TRUE(fs::is_directory(trash / "files/x") && fs::is_empty(trash / "files/x"));
      else
        EXPECT_EQ(ReadAll(trash / "files/x"), "earlier");
    }
    const fs::path into = trash / "files" / slot;
    if (c.kind == kFolder) {
      EXPECT_EQ(ReadAll(into / "inner.txt"), "now");
    } else if (c.kind == kLink) {
      std::error_code ec;
      EXPECT_TRUE(fs::is_symlink(into));
      EXPECT_EQ(fs::read_symlink(into, ec), "target.txt");
      EXPECT_EQ(ReadAll(Root / "one/target.txt"), "target");
    } else {
      EXPECT_EQ(ReadAll(into), "now");
    }
  }
}

// A link goes to the trash as the link: its target (a file, a folder, or
// none) stays where it is, untouched, whether the file system moves without
// replacing or not; a folder link named with a trailing "/" is the link too.
TEST_F(TrashTest, ALinkGoesAsTheLinkNeverItsTarget) {
  EnvGuard xdg("XDG_DATA_HOME", (Root / "data").c_str());
  const fs::path trash = Root / "data/Trash";
  struct Case {
    const char* what;
    const char* target;  // the link's text, relative to its folder
    const char* suffix;  // added to the link's path when trashed
  } cases[] = {
      {"to a file", "../outside/file.txt", ""},
      {"to a folder", "../outside/dir", "/"},
      {"dangling", "../outside/none", ""},
  };
  for (const bool noReplace : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (noReplace ? "" : ", no rename without replacing"));
      fs::remove_all(trash);
      fs::remove_all(Root / "outside");
      File("outside/file.txt", "target");
      File("outside/dir/inner.txt", "inner");
      fs::create_directories(Root / "tree");
      const fs::path link = Root / "tree/link";
      fs::create_symlink(c.target, link);
      NoReplaceRefused io;
      bool moved;
      {
        std::optional<faultio::Installed> installed;
        if (!noReplace) installed.emplace(io);
        moved = ffMoveToTrash(link.string() + c.suffix);
      }
      ASSERT_TRUE(moved) << std::strerror(errno);
      EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
      std::error_code ec;
      EXPECT_TRUE(fs::is_symlink(trash / "files/link"));
      EXPECT_EQ(fs::read_symlink(trash / "files/link", ec), c.target);
      EXPECT_NE(ReadAll(trash / "info/link.trashinfo").find("\nPath=" + link.string() + "\n"),
                std::string::npos);
      EXPECT_EQ(ReadAll(Root / "outside/file.txt"), "target");
      EXPECT_EQ(ReadAll(Root / "outside/dir/inner.txt"), "inner");
      EXPECT_EQ(Names(Root / "outside"), (std::vector<std::string>{"dir", "file.txt"}));
      EXPECT_EQ(Names(Root / "outside/dir"), std::vector<std::string>{"inner.txt"});
    }
  }
}

// A trash that cannot be made: nothing moves, nothing is deleted, and no
// folder appears anywhere else; the file layer reports the failure.
TEST_F(TrashTest, AnUnusableTrashMovesNothing) {
  File("blocker", "a file where the data folder should be");
  EnvGuard xdg("XDG_DATA_HOME", (Root / "blocker/data").c_str());
  const std::string f = File("keep.txt", "still here");
  EXPECT_FALSE(ffMoveToTrash(f));
  EXPECT_EQ(errno, ENOTDIR);
  ffSetTrashFunction(nullptr);
  EXPECT_FALSE(DeleteFileOrRecycle(f, true));
  EXPECT_EQ(ffLastError, 3);
  EXPECT_EQ(ReadAll(f), "still here");
  EXPECT_TRUE(WorkEmpty());
  // Without any data folder to go by there is no trash either.
  EnvGuard noXdg("XDG_DATA_HOME", nullptr);
  EnvGuard noHome("HOME", nullptr);
  EXPECT_FALSE(ffMoveToTrash(f));
  EXPECT_EQ(ReadAll(f), "still here");
  EXPECT_TRUE(WorkEmpty());
}

// A relative name is the working folder's file; an item deeper than one
// path reaches goes to the trash as well.
TEST_F(TrashTest, RelativeAndDeepItems) {
  EnvGuard xdg("XDG_DATA_HOME", (Root / "data").c_str());
  std::ofstream("here.txt") << "h";
  ASSERT_TRUE(ffMoveToTrash("here.txt"));
  EXPECT_NE(ReadAll(Root / "data/Trash/info/here.txt.trashinfo")
                .find("\nPath=" + (Root / "work/here.txt").string() + "\n"),
            std::string::npos);
  const std::string name(100, 'd');
  const int top = ::open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(top, 0);
  const int deep = deeptree::MakeChain(top, name, 45);
  ::close(top);
  ASSERT_GE(deep, 0);
  ASSERT_TRUE(deeptree::WriteAt(deep, "bottom.txt", "deep"));
  std::string path = Root.string();
  for (int i = 0; i < 45; ++i) path += "/" + name;
  path += "/bottom.txt";
  ASSERT_GT(path.size(), std::size_t{PATH_MAX});
  EXPECT_TRUE(ffMoveToTrash(path)) << std::strerror(errno);
  struct stat st {};
  EXPECT_NE(::fstatat(deep, "bottom.txt", &st, 0), 0);
  ::close(deep);
  EXPECT_EQ(ReadAll(Root / "data/Trash/files/bottom.txt"), "deep");
}

}  // namespace
