// Where the copy may write. A copy of dates and attributes only changes
// nothing through a symbolic link: the link gets its own time. A folder of
// the target tree swapped for a link while the run goes on takes no later
// file, link or date out of the tree, and neither does a folder that is a
// link from the start.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>

#include "CopyTestKit.h"
#include "LinkFixture.h"

using namespace acopytest;
namespace fs = std::filesystem;

namespace {

constexpr long kSourceTime = 1500000000;
constexpr long kOldTime = 1000000;

struct stat LStat(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// Bytes, time and mode of every file below folder (links by their text).
std::map<std::string, std::string> State(const std::string& folder) {
  auto all = LinkFixture::Snapshot(folder);
  for (auto& [rel, value] : all) {
    const struct stat st = LStat(folder + "/" + rel);
    if (!S_ISDIR(st.st_mode))
      value += " @" + std::to_string(st.st_mtim.tv_sec) + " mode " + std::to_string(st.st_mode);
  }
  return all;
}

class CopyTargetChecks : public CopyFixture {
 protected:
  CopyTargetChecks() {
    run.TargetRoots = {t.Path("dst")};
    opt.OverWrite = true;
    opt.GenLog = true;
  }
  void AddPair(const std::string& folder, const std::string& name) {
    run.AddCopyItem(t.Path("src/" + folder), name, t.Path("dst/" + folder), name, row++, 5, 5);
  }
  std::string Log() const { return ReadAll(logs.LogFileName(LogChannels::CopyLog)); }
};

// Onto a link (to a file outside the tree or inside it, to a folder, to
// nothing) a dates-only copy sets the link's own time; the file it points
// to keeps its bytes, time and mode, and the result says what was done.
TEST_F(CopyTargetChecks, DatesOnlyOntoALinkSetsTheLinksOwnTime) {
  t.File("outside.txt", "outside", kOldTime);
  t.File("outdir/x", "x", kOldTime);
  t.File("dst/inside.txt", "inside", kOldTime);
  const struct {
    const char* name;
    const char* target;
  } cases[] = {{"out", "../outside.txt"},
               {"in", "inside.txt"},
               {"dir", "../outdir"},
               {"dangling", "nowhere"}};
  for (const auto& c : cases) {
    t.File(std::string("src/") + c.name, "source", kSourceTime);
    ::chmod(Src(c.name).c_str(), 0444);
    fs::create_symlink(c.target, Dst(c.name));
    AddPair("", c.name);
  }
  const auto outside = State(t.Path("outdir"));
  const struct stat outsideFile = LStat(t.Path("outside.txt"));
  const struct stat insideFile = LStat(Dst("inside.txt"));
  opt.AttributesOnly = true;
  opt.CopyAttr = true;
  run.Run(opt);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string& r = run.Items()[i].Result;
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(r.rfind(" OK! FileDate: ", 0), 0u) << r;
    EXPECT_NE(r.find("a link has no attributes of its own"), std::string::npos) << r;
    EXPECT_EQ(r.find("was replaced"), std::string::npos) << r;
    EXPECT_EQ(r.find("FileAttr:"), std::string::npos) << r;
    EXPECT_EQ(LStat(Dst(cases[i].name)).st_mtim.tv_sec, kSourceTime);
    EXPECT_TRUE(S_ISLNK(LStat(Dst(cases[i].name)).st_mode));
  }
  EXPECT_EQ(ReadAll(t.Path("outside.txt")), "outside");
  EXPECT_EQ(LStat(t.Path("outside.txt")).st_mtim.tv_sec, outsideFile.st_mtim.tv_sec);
  EXPECT_EQ(LStat(t.Path("outside.txt")).st_mode, outsideFile.st_mode);
  EXPECT_EQ(ReadAll(Dst("inside.txt")), "inside");
  EXPECT_EQ(LStat(Dst("inside.txt")).st_mtim.tv_sec, insideFile.st_mtim.tv_sec);
  EXPECT_EQ(LStat(Dst("inside.txt")).st_mode, insideFile.st_mode);
  EXPECT_EQ(State(t.Path("outdir")), outside);
  // The log tells the same, never that something was replaced.
  const std::string log = Log();
  EXPECT_NE(log.find("a link has no attributes of its own"), std::string::npos);
  EXPECT_EQ(log.find("was replaced"), std::string::npos);
  EXPECT_EQ(host.ContentCopied, (std::vector<bool>{false, false, false, false, false}));
  ExpectRingEmpty();
}

// What the second item of a folder is: a file, a link, or an existing file
// whose dates alone are copied.
enum class Second { File, Link, DatesOnly };

class SwapDuringRun : public CopyTargetChecks, public ::testing::WithParamInterface<Second> {};

// The first file of dst/sub is written; then dst/sub is swapped for a link
// to a folder outside the tree. The second item of that folder finds the
// folder checked already at its start, so only the check just before it is
// written keeps it in the tree.
TEST_P(SwapDuringRun, ALaterItemOfTheFolderStaysInTheTree) {
  const Second second = GetParam();
  t.File("src/sub/a", "new a", kSourceTime);
  if (second == Second::Link)
    fs::create_symlink("x", Src("sub/b"));
  else
    t.File("src/sub/b", "new b", kSourceTime);
  if (second == Second::DatesOnly) {
    t.File("dst/sub/a", "old a", kOldTime);
    t.File("dst/sub/b", "old b", kOldTime);
    opt.AttributesOnly = true;
  } else {
    t.Folder("dst/sub");
  }
  t.File("outside/b", "outside b", kOldTime);
  const auto outside = State(t.Path("outside"));
  AddPair("sub/", "a");
  AddPair("sub/", "b");
  bool swapped = false;
  host.OnReading = [&](const CopyEntry& item) {
    if (item.TargetPath != Dst("sub/b")) return;
    // The writer has finished the first item (bounded: a stuck run fails).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (run.Ring()->CopiedOk.load() < 1 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    swapped = run.Ring()->CopiedOk.load() == 1;
    fs::rename(Dst("sub"), Dst("sub_was"));
    fs::create_symlink("../outside", Dst("sub"));
  };
  run.Run(opt);
  ASSERT_TRUE(swapped) << "the first item was never finished";
  EXPECT_EQ(run.Items()[0].Result.rfind(" OK!", 0), 0u) << run.Items()[0].Result;
  const std::string& r = run.Items()[1].Result;
  EXPECT_NE(r.find("ERROR"), std::string::npos) << r;
  EXPECT_EQ(State(t.Path("outside")), outside);
  EXPECT_EQ(run.WriteErrors(), 1);
  ExpectRingEmpty();
}

INSTANTIATE_TEST_SUITE_P(Items, SwapDuringRun,
                         ::testing::Values(Second::File, Second::Link, Second::DatesOnly),
                         [](const ::testing::TestParamInfo<Second>& info) {
                           return info.param == Second::File   ? std::string("File")
                                  : info.param == Second::Link ? std::string("Link")
                                                               : std::string("DatesOnly");
                         });

// A dates-only copy into a folder that is a link from the start is refused
// like any other copy there: nothing outside the tree gets the dates.
TEST_F(CopyTargetChecks, DatesOnlyBelowAFolderLinkChangesNothingOutside) {
  t.File("src/sub/a", "new a", kSourceTime);
  t.File("outside/a", "outside a", kOldTime);
  t.Folder("dst");
  fs::create_symlink("../outside", Dst("sub"));
  const auto outside = State(t.Path("outside"));
  AddPair("sub/", "a");
  opt.AttributesOnly = true;
  run.Run(opt);
  EXPECT_EQ(State(t.Path("outside")), outside);
  const std::string& r = run.Items()[0].Result;
  EXPECT_NE(r.find("ERROR"), std::string::npos) << r;
  EXPECT_TRUE(host.ContentCopied.size() == 1 && !host.ContentCopied[0]);  // the repaint only
  ExpectRingEmpty();
}

}  // namespace
