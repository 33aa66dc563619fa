#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DeepTree.h"
#include "platform/DeepPath.h"

namespace {

const std::string kName(40, 'd');  // 41 bytes a level

class DeepPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tarvik_deeppath_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    Root_ = tmpl;
  }
  void TearDown() override { deeptree::RemoveTree(Root_); }

  // A chain of `levels` folders below the root with a file "f" at the bottom;
  // the file's whole path.
  std::string Chain(int levels, const std::string& bytes) {
    const int root = ::open(Root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int bottom = deeptree::MakeChain(root, kName, levels);
    ::close(root);
    EXPECT_GE(bottom, 0);
    EXPECT_TRUE(deeptree::WriteAt(bottom, "f", bytes));
    ::close(bottom);
    std::string path = Root_;
    for (int i = 0; i < levels; ++i) path += "/" + kName;
    return path + "/f";
  }

  std::string Root_;
};

std::string ReadFd(int fd) {
  std::string out(64, '\0');
  const ssize_t n = ::read(fd, out.data(), out.size());
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

// Past PATH_MAX the plain calls fail; these open, stat and resolve the same
// file, also when the path is twice as long as one call takes, and also with
// doubled slashes at the places where it is cut.
TEST_F(DeepPathTest, OpensAndStatsBelowPathMax) {
  for (int levels : {3, 120, 230}) {
    SCOPED_TRACE(levels);
    const std::string path = Chain(levels, "bottom " + std::to_string(levels));
    const std::string doubled = [&] {
      std::string p = path;
      for (std::size_t i = p.find('/'); i != std::string::npos; i = p.find('/', i + 2))
        p.insert(i, "/");
      return p;
    }();
    for (const std::string& p : {path, doubled}) {
      if (p.size() >= PATH_MAX) {
        struct stat st {};
        EXPECT_NE(::stat(p.c_str(), &st), 0);  // the fault these helpers mend
        EXPECT_EQ(errno, ENAMETOOLONG);
      }
      UniqueFd fd(OpenDeep(p, O_RDONLY | O_CLOEXEC));
      ASSERT_TRUE(fd.Valid()) << std::strerror(errno);
      EXPECT_EQ(ReadFd(fd.Get()), "bottom " + std::to_string(levels));
      struct stat st {};
      ASSERT_TRUE(StatDeep(p, st)) << std::strerror(errno);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_size, static_cast<off_t>(("bottom " + std::to_string(levels)).size()));

      const std::string folder = p.substr(0, p.size() - 2);
      DeepPath deep;
      ASSERT_TRUE(ResolveDeep(AT_FDCWD, folder, deep));
      EXPECT_LT(deep.Rest.size(), static_cast<std::size_t>(PATH_MAX));
      UniqueFd dir(::openat(deep.Dir, deep.Rest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      ASSERT_TRUE(dir.Valid());
      EXPECT_EQ(::faccessat(dir.Get(), "f", R_OK, 0), 0);
    }
  }
}

// Relative paths go from the handle given; failures keep their errno.
TEST_F(DeepPathTest, RelativeToAHandleAndErrors) {
  const std::string path = Chain(150, "x");
  const std::string rel = path.substr(Root_.size() + 1);
  ASSERT_GE(rel.size(), static_cast<std::size_t>(PATH_MAX));
  UniqueFd root(::open(Root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  UniqueFd fd(OpenAtDeep(root.Get(), rel, O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.Valid());
  EXPECT_EQ(ReadFd(fd.Get()), "x");

  struct stat st {};
  // A missing file at the bottom, a missing folder early on (before the
  // first cut), a file used as a folder.
  EXPECT_FALSE(StatDeep(path + "x", st));
  EXPECT_EQ(errno, ENOENT);
  std::string early = path;
  early.replace(Root_.size() + 1, kName.size(), "missing");
  EXPECT_EQ(OpenDeep(early, O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(StatDeep(path + "/below", st));
  EXPECT_EQ(errno, ENOTDIR);
  // One name longer than any folder allows.
  EXPECT_EQ(OpenDeep("/tmp/" + std::string(PATH_MAX + 10, 'n'), O_RDONLY), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(UniqueFdTest, ClosesOnceAndHandsOver) {
  int raw = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    UniqueFd a(raw);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(b.Get(), raw);
    UniqueFd c;
    c = std::move(b);
    EXPECT_EQ(c.Get(), raw);
  }
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);  // closed when c went
}

}  // namespace
