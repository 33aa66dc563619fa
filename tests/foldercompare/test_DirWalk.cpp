#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "FaultIo.h"
#include "FcTempTree.h"
#include "foldercompare/DirWalk.h"
#include "foundation/files/FileInfo.h"
#include "platform/WindowsErrors.h"

namespace {

std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> out;
  for (const DirEntry& e : entries) out.push_back(e.Name + (e.IsFolder ? "/" : ""));
  return out;
}

TEST(DirWalk, SortsCaseFoldedThenBytewise) {
  struct Case {
    std::string a, b;
    bool less;
  } cases[] = {{"a", "B", true},
               {"B", "a", false},
               {"B", "b", true},
               {"b", "B", false},
               {"ab", "AB", false},
               {"a", "ab", true},
               {"_x", "ax", true},
               {"Z", "[", false},
               {"x\xc3\xa9", "xz", false},
               {"same", "same", false},
               {"aBc", "abd", true},
               {"abd", "aBc", false},
               {"Ab", "aB", true},
               {"abC", "ABc", false},
               {"xA", "xa_", true},
               // Long shared beginnings, differences on and past 8-byte steps.
               {"module.cpython-312.pyc", "module.cpython-313.pyc", true},
               {"module.cpython-313.pyc", "module.cpython-312.pyc", false},
               {"abcdefgh", "abcdefgi", true},
               {"abcdefgH", "abcdefgh", true},
               {"abcdefghijklmnop", "abcdefghijklmnoP", false},
               {"ABCDEFGHIJKLmnoq", "abcdefghijklMNOp", false},
               {"ABCDEFGHIJKLmnop", "abcdefghijklMNOP", true},
               {"abcdefghijk\xc3\xa9", "abcdefghijkz", false},
               {"abcdefghijklmnop", "abcdefghijklmnopq", true},
               {"samesamesamesame", "samesamesamesame", false}};
  for (const Case& c : cases) EXPECT_EQ(DirNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// A folder's listing comes in DirNameLess's order, also where names tie in
// their first eight folded bytes, where one is the beginning of another,
// and for bytes past ASCII.
TEST(DirWalk, ListingsComeInTheNamesOrder) {
  FcTempTree t;
  std::vector<std::string> names = {"a",
                                    "B",
                                    "b",
                                    "ab",
                                    "AB",
                                    "_x",
                                    "ax",
                                    "Z",
                                    "[",
                                    "x\xc3\xa9",
                                    "xz",
                                    "aBc",
                                    "abd",
                                    "Ab",
                                    "aB",
                                    "abC",
                                    "ABc",
                                    "xA",
                                    "xa_",
                                    "module.cpython-312.pyc",
                                    "module.cpython-313.pyc",
                                    "abcdefg",
                                    "abcdefgh",
                                    "abcdefgH",
                                    "ABCDEFGH",
                                    "Abcdefgh",
                                    "abcdefgh1",
                                    "abcdefghi",
                                    "abcdefgi",
                                    "abcdefghijklmnop",
                                    "abcdefghijklmnoP",
                                    "ABCDEFGHIJKLmnoq",
                                    "\xff",
                                    "\x80x",
                                    "\x80",
                                    "test_a",
                                    "test_B",
                                    "Test_a",
                                    "test_"};
  for (std::size_t i = 0; i < names.size(); ++i)
    i % 3 == 0 ? t.Folder("d/" + names[i]) : t.File("d/" + names[i], "x");
  std::sort(names.begin(), names.end(), DirNameLess);
  std::vector<DirEntry> entries;
  std::vector<DirName> dirNames;
  int err = 0;
  ASSERT_TRUE(ListFolder(t.Path("d"), entries, err));
  ASSERT_TRUE(ListFolderNames(t.Path("d"), dirNames, err));
  std::vector<std::string> listed, namesListed;
  for (const DirEntry& e : entries) listed.push_back(e.Name);
  for (const DirName& e : dirNames) namesListed.push_back(e.Name);
  EXPECT_EQ(listed, names);
  EXPECT_EQ(namesListed, names);
}

// Links: one to a file reads as that file; one to a folder, a dangling one
// and a loop are entries of their own with their target texts, never
// folders, so no walk goes through them.
TEST(DirWalk, ListsFilesFoldersAndLinksOnlyInOrder) {
  FcTempTree t;
  t.File("b.txt", "12345", 1000000000);
  t.File("A.txt", "");
  t.File("a.txt", "x");
  t.Folder("Sub");
  t.File(".hidden", "h");
  ASSERT_EQ(::mkfifo(t.Path("fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(t.Path("b.txt"), t.Path("link_to_b"));
  std::filesystem::create_symlink(t.Path("Sub"), t.Path("link_to_sub"));
  std::filesystem::create_symlink(t.Path("nowhere"), t.Path("dangling"));
  std::filesystem::create_symlink("loop", t.Path("loop"));

  std::vector<DirEntry> entries;
  int err = -1;
  ASSERT_TRUE(ListFolder(t.Root(), entries, err));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Names(entries),
            (std::vector<std::string>{".hidden", "A.txt", "a.txt", "b.txt", "dangling", "link_to_b",
                                      "link_to_sub", "loop", "Sub/"}));
  const DirEntry& b = entries[3];
  EXPECT_EQ(b.Size, 5);
  EXPECT_EQ(b.Time, UnixTimeToFileTime(1000000000, 0));
  EXPECT_EQ(b.Attr & ffAttrDirectory, 0u);
  EXPECT_EQ(entries[0].Attr & ffAttrHidden, static_cast<unsigned>(ffAttrHidden));
  EXPECT_EQ(entries[8].Attr & ffAttrDirectory, static_cast<unsigned>(ffAttrDirectory));
  EXPECT_EQ(entries[5].Size, 5);  // the link reads as its file
  EXPECT_EQ(entries[5].Attr & ffAttrLink, 0u);
  EXPECT_TRUE(entries[5].LinkTarget.empty());
  const struct {
    std::size_t index;
    std::string target;
  } links[] = {{4, t.Path("nowhere")}, {6, t.Path("Sub")}, {7, "loop"}};
  for (const auto& l : links) {
    const DirEntry& e = entries[l.index];
    EXPECT_FALSE(e.IsFolder) << e.Name;
    EXPECT_EQ(e.Attr & (ffAttrLink | ffAttrDirectory), static_cast<unsigned>(ffAttrLink)) << e.Name;
    EXPECT_EQ(e.LinkTarget, l.target);
    EXPECT_EQ(e.Size, static_cast<std::int64_t>(l.target.size()));
    // A single lookup classifies it as the listing does.
    DirEntry one;
    int err = -1;
    ASSERT_TRUE(StatPath(t.Path(e.Name), one, err)) << e.Name;
    EXPECT_EQ(one.LinkTarget, l.target);
    EXPECT_FALSE(one.IsFolder);
  }
}

TEST(DirWalk, NamesOnlyListingAgreesWithTheFullOne) {
  FcTempTree t;
  t.File("b", "1");
  t.File("A", "2");
  t.Folder("c");
  ASSERT_EQ(::mkfifo(t.Path("fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(t.Path("c"), t.Path("link_c"));
  std::filesystem::create_symlink(t.Path("none"), t.Path("dangling"));
  std::vector<DirEntry> full;
  std::vector<DirName> names;
  int err = 0;
  ASSERT_TRUE(ListFolder(t.Root(), full, err));
  ASSERT_TRUE(ListFolderNames(t.Root(), names, err));
  ASSERT_EQ(names.size(), full.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i].Name, full[i].Name);
    EXPECT_EQ(names[i].IsFolder, full[i].IsFolder);
  }
  EXPECT_TRUE(HasDirName(names, "A", false));
  EXPECT_FALSE(HasDirName(names, "a", false));
  EXPECT_FALSE(HasDirName(names, "c", false));
  EXPECT_TRUE(HasDirName(names, "link_c", false));  // a link, not a folder
  EXPECT_TRUE(HasDirName(names, "dangling", false));
  EXPECT_FALSE(HasDirName(names, "fifo", false));
  EXPECT_FALSE(ListFolderNames(t.Path("none"), names, err));
  EXPECT_EQ(err, 3);
}

TEST(DirWalk, ListingErrors) {
  FcTempTree t;
  t.File("file", "x");
  std::vector<DirEntry> entries;
  int err = 0;
  EXPECT_FALSE(ListFolder(t.Path("missing"), entries, err));
  EXPECT_EQ(err, 3);
  EXPECT_FALSE(ListFolder(t.Path("missing/deeper"), entries, err));
  EXPECT_EQ(err, 3);
  EXPECT_FALSE(ListFolder(t.Path("file/x"), entries, err));
  EXPECT_EQ(err, 3);
  EXPECT_FALSE(ListFolder(t.Path("file"), entries, err));
  EXPECT_EQ(err, 3);
}

namespace {

// The second part of every folder listing fails with errno Err.
struct ListingBreaksOff : ISystemIo {
  explicit ListingBreaksOff(int err) : Err(err) {}
  ssize_t GetDents(int fd, void* buf, std::size_t count) override {
    if (++Calls > 1) {
      errno = Err;
      return -1;
    }
    return ISystemIo::GetDents(fd, buf, count);
  }
  int Err;
  int Calls = 0;
};

}  // namespace

// A listing that breaks off (a disk error, a dropped network mount) is an
// error, never the part read so far passed off as the whole folder.
TEST(DirWalk, AListingBrokenOffIsAnError) {
  FcTempTree t;
  for (int i = 0; i < 1000; ++i) t.File("d/" + std::string(100, 'f') + std::to_string(i), "");
  for (int e : {EIO, ENOTCONN}) {
    SCOPED_TRACE(e);
    std::vector<DirEntry> entries;
    std::vector<DirName> names;
    int err = 0;
    ListingBreaksOff io(e);
    faultio::Installed installed(io);
    EXPECT_FALSE(ListFolder(t.Path("d"), entries, err));
    EXPECT_EQ(err, MapErrno(e));
    io.Calls = 0;
    err = 0;
    EXPECT_FALSE(ListFolderNames(t.Path("d"), names, err));
    EXPECT_EQ(err, MapErrno(e));
    EXPECT_NE(err, 0);
  }
}

TEST(DirWalk, StatLookups) {
  FcTempTree t;
  t.File("d/f.bin", "abc", 1234567890);
  ASSERT_EQ(::mkfifo(t.Path("d/pipe").c_str(), 0644), 0);
  DirEntry e;
  int err = -1;
  ASSERT_TRUE(StatPath(t.Path("d/f.bin"), e, err));
  EXPECT_EQ(e.Name, "f.bin");
  EXPECT_EQ(e.Size, 3);
  EXPECT_EQ(e.Time, UnixTimeToFileTime(1234567890, 0));
  ASSERT_TRUE(StatPath(t.Path("d/"), e, err));
  EXPECT_TRUE(e.IsFolder);
  EXPECT_EQ(e.Name, "d");
  struct {
    std::string rel;
    int err;
  } failures[] = {{"d/none", 2}, {"x/none", 3}, {"d/f.bin/below", 3}, {"d/pipe", 2}};
  for (const auto& f : failures) {
    EXPECT_FALSE(StatPath(t.Path(f.rel), e, err)) << f.rel;
    EXPECT_EQ(err, f.err) << f.rel;
  }
  EXPECT_TRUE(FolderAvailable(t.Path("d"), err));
  EXPECT_FALSE(FolderAvailable(t.Path("d/f.bin"), err));
  EXPECT_EQ(err, 3);
  EXPECT_FALSE(FolderAvailable("", err));
}

TEST(DirWalk, LookupsInsideAFolderHandle) {
  FcTempTree t;
  t.File("d/f.bin", "abc");
  FolderHandle h;
  const int fd = h.For(t.Path("d"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(h.For(t.Path("d")), fd);  // the same folder keeps its handle
  DirEntry e;
  int err = -1;
  ASSERT_TRUE(StatPathAt(fd, "f.bin", t.Path("d/f.bin"), e, err));
  EXPECT_EQ(e.Size, 3);
  EXPECT_EQ(e.Name, "f.bin");
  EXPECT_FALSE(StatPathAt(fd, "none", t.Path("d/none"), e, err));
  EXPECT_EQ(err, 2);
  // A folder that cannot be opened: no handle, and lookups go by path.
  EXPECT_EQ(h.For(t.Path("gone")), -1);
  EXPECT_EQ(h.For(t.Path("gone")), -1);
  EXPECT_FALSE(StatPathAt(-1, "f.bin", t.Path("gone/f.bin"), e, err));
  EXPECT_EQ(err, 3);
  EXPECT_TRUE(StatPathAt(-1, "f.bin", t.Path("d/f.bin"), e, err));
}

// Below a root the handle keeps the folders on its way and reaches the next
// folder from the deepest one both share: by whole names (a folder whose
// name begins with another's is its own), never through a link, at any
// depth, and back to a folder it left.
TEST(DirWalk, FolderHandleBelowARootTakesWholeNamesAndNoLink) {
  FcTempTree t;
  std::string deep = "root/a";
  for (int i = 0; i < 70; ++i) deep += "/d";
  t.File(deep + "/bottom.txt", "b");
  t.File("root/a/x/f1", "1");
  t.File("root/ab/f2", "22");
  t.File("outside/f3", "333");
  std::filesystem::create_symlink(t.Path("outside"), t.Path("root/a/out"));
  std::filesystem::create_symlink(t.Path("root/ab"), t.Path("root/a/x/ab"));
  struct Case {
    std::string Folder, Name;
    std::int64_t Size;  // -1: the folder is not reached
  };
  const std::vector<Case> cases = {
      {"root/a/x", "f1", 1},    {"root/a", "x", 0},           {"root/ab", "f2", 2},
      {"root/a/out", "f3", -1}, {"root/a/x/", "f1", 1},       {"root/a/x/ab/", "f2", -1},
      {deep, "bottom.txt", 1},  {deep.substr(0, 40), "d", 0}, {deep + "/", "bottom.txt", 1},
      {"root/", "ab", 0},       {"outside", "f3", 3},
  };
  FolderHandle h;
  h.SetRoot(t.Path("root"));
  for (const Case& c : cases) {
    const int fd = h.For(t.Path(c.Folder));
    if (c.Size < 0) {
      EXPECT_EQ(fd, -1) << c.Folder;
      EXPECT_TRUE(h.Missing()) << c.Folder;
      continue;
    }
    ASSERT_GE(fd, 0) << c.Folder;
    DirEntry e;
    int err = 0;
    ASSERT_TRUE(StatAt(fd, c.Name, e, err)) << c.Folder;
    EXPECT_EQ(e.Size, e.IsFolder ? 0 : c.Size) << c.Folder;
  }
}

TEST(DirWalk, CycleGuardRefusesAFolderAlreadyEntered) {
  FcTempTree t;
  t.Folder("a/b");
  std::filesystem::create_symlink(t.Path("a"), t.Path("a/b/up"));
  FolderCycleGuard g;
  ASSERT_TRUE(g.Enter(t.Path("a")));
  ASSERT_TRUE(g.Enter(t.Path("a/b")));
  EXPECT_FALSE(g.Enter(t.Path("a/b/up")));
  EXPECT_EQ(g.Depth(), 2u);
  g.Leave();
  g.Leave();
  EXPECT_TRUE(g.Enter(t.Path("a/b/up")));  // not inside "a" any more
  EXPECT_FALSE(g.Enter(t.Path("missing")));
}

}  // namespace

// A cursor answers as a binary search does, whatever the order of the
// questions: in order, with long jumps, backwards, and names not listed.
TEST(DirWalk, ListingCursorFindsWhatTheSearchFinds) {
  std::vector<DirEntry> entries;
  for (const char* n : {"a", "B", "b", "c10", "C2", "d", "e", "f", "g", "h", "i", "j", "k", "l",
                        "m", "n", "o", "p",   "q",  "r", "s", "t", "u", "v", "w", "x", "Y", "z"})
    entries.push_back(DirEntry{.Name = n});
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return DirNameLess(a.Name, b.Name); });
  const std::vector<std::vector<std::string>> orders = {
      {"a", "B", "b", "C2", "c10", "d", "z"},            // in order, then a long jump
      {"z", "a", "Y", "b", "x", "B"},                    // backwards and forwards
      {"0", "aa", "b", "bb", "c1", "Y", "y", "zz", ""},  // names not listed among listed ones
      {"e", "e", "d", "e", "q", "p", "q"},               // the same name again, one step back
  };
  for (const auto& order : orders) {
    ListingCursor cursor;
    for (const std::string& name : order) {
      const DirEntry* want = FindDirEntry(entries, name);
      EXPECT_EQ(cursor.Find(entries, name), want) << name;
    }
  }
  ListingCursor empty;
  EXPECT_EQ(empty.Find(std::vector<DirEntry>{}, "a"), nullptr);
}
