/*
 * Tests the name masks. ffMaskPartMatches compares one name part with one pattern: a "*" ends the
 * pattern and accepts any rest, "?" is an ordinary character, and only ASCII A..Z ignore case.
 * FileMasks::Parse turns semicolon-separated include, exclude and folder strings into lists, which
 * FilePasses and FolderPasses then apply. ffSetFilters installs one such set globally for
 * FilePassesMasks and FolderPassesMasks, and a reader on another thread must always see a whole
 * set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation/files/NameMasks.h"

namespace {

// One include list, one exclude list, a file name, and whether FilePasses should accept it.
struct FileCase {
  const char* include;
  const char* exclude;
  const char* name;
  bool passes;
};

}  // namespace

// "rea" fails "read*" because every character before the star must be matched; "abc" passes "a*zz"
// because matching stops at the star.
TEST(MaskPart, PrefixAndExactMatches) {
  struct Case {
    const char* part;
    const char* pattern;
    bool match;
  } cases[] = {
      {"readme", "read*", true}, {"read", "read*", true},
      {"rea", "read*", false},   {"", "*", true},
      {"abc", "*", true},        {"abc", "abc", true},
      {"abcd", "abc", false},    {"ab", "abc", false},
      {"ABC", "abc", true},      {"abc", "a*zz", true},  // nothing after a "*" is looked at
      {"abc", "a?c", false},                             // "?" is an ordinary character
      {"a?c", "a?c", true},      {"", "", true},
      {"x", "", false},          {"\xC3\x84rger", "\xC3\xA4*", false},  // only A..Z fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(ffMaskPartMatches(c.part, c.pattern), c.match) << c.part << " / " << c.pattern;
}

// The extension starts at the last dot: "a.b.txt" passes "*.txt", while "a.txt.bak" does not. A
// pattern without a dot, such as "read*", accepts only names without an extension.
TEST(FileMasks, IncludeAndExcludeTable) {
  const FileCase cases[] = {
      // Include "", "*" and "*.*" take every file.
      {"", "", "anything.bin", true},
      {"*", "", "a.txt", true},
      {"*.*", "", "noext", true},
      {"*.TXT", "", "a.txt", true},
      {"*.txt", "", "A.TXT", true},
      {"*.txt", "", "a.b.txt", true},
      {"*.txt", "", "a.txt.bak", false},
      {"*.c;*", "", "Makefile", true},  // a lone "*" in a list: names without extension
      {"*.c;*", "", "x.h", false},
      {"read*", "", "readme", true},
      {"read*", "", "readme.txt", false},
      {"read*.*", "", "readme", true},
      {"read*.*", "", "readme.txt", true},
      {"", "*.bak;*.tmp", "x.bak", false},
      {"", "*.bak;*.tmp", "x.tmp", false},
      {"", "*.bak;*.tmp", "x.txt", true},
      {"*.c", "*.bak", "x.h", false},  // rejected by the include list already
      {"*.c", "x*", "x.c", true},      // "x*" has no extension part, so x.c escapes it
      {"*.c", "x*.*", "x.c", false},
      {"*.c", "x*.*", "y.c", true},
      {"*.c; *.h", "", "x.h", false},  // the blank belongs to the pattern " *"
      {"*.c; *.h", "", " x.h", true},
      {"*.c;", "", "x.c", true},
      {".*", "", ".bashrc", true},
      {"*.txt", "", ".txt", true},
  };
  for (const FileCase& c : cases) {
    // The folder list is empty, so only the two file lists decide.
    FileMasks m = FileMasks::Parse(c.include, c.exclude, "");
    EXPECT_EQ(m.FilePasses(c.name), c.passes)
        << "include '" << c.include << "' exclude '" << c.exclude << "' name " << c.name;
  }
}

// Each string ends in ";", yet each list holds exactly 25 entries, so a trailing separator adds no
// empty pattern. "F10" shows that folder names also ignore ASCII case, and "f26" passes because no
// entry names it.
TEST(FileMasks, NoPatternIsDroppedFromLongLists) {
  std::string include, exclude, folders;
  for (int i = 1; i <= 25; ++i) {
    include += "*.i" + std::to_string(i) + ";";
    exclude += "x" + std::to_string(i) + ".*;";
    folders += "f" + std::to_string(i) + ";";
  }
  FileMasks m = FileMasks::Parse(include, exclude, folders);
  EXPECT_EQ(m.Include.size(), 25u);
  EXPECT_EQ(m.Exclude.size(), 25u);
  EXPECT_EQ(m.Folders.size(), 25u);
  EXPECT_TRUE(m.FilePasses("a.i11"));
  EXPECT_TRUE(m.FilePasses("a.i25"));
  EXPECT_FALSE(m.FilePasses("x10.i1"));
  EXPECT_FALSE(m.FilePasses("x25.i1"));
  EXPECT_FALSE(m.FolderPasses("F10"));
  EXPECT_FALSE(m.FolderPasses("f25"));
  EXPECT_TRUE(m.FolderPasses("f26"));
}

// Folder patterns match the whole name without splitting at a dot: "tmp" does not reject "tmp2",
// but "tmp*" does, and "a.b" rejects "a.b".
TEST(FolderMasks, WholeNamePatterns) {
  struct Case {
    const char* folders;
    const char* name;
    bool passes;
  } cases[] = {
      {"", "anything", true},
      {"tmp", "TMP", false},
      {"tmp", "tmp2", true},
      {"tmp*", "tmp2", false},
      {"tmp*", "TMP", false},
      {"*.git", "x.git", false},
      {".git;node_modules", ".git", false},
      {".git;node_modules", "Node_Modules", false},
      {".git;node_modules", "src", true},
      {"a.b", "a.b", false},
  };
  for (const Case& c : cases) {
    FileMasks m = FileMasks::Parse("", "", c.folders);
    EXPECT_EQ(m.FolderPasses(c.name), c.passes) << c.folders << " / " << c.name;
  }
}

TEST(GlobalMasks, SetFiltersIsSeenByTheFreeFunctions) {
  // This expects the global set to pass everything, and the test leaves it that way again with
  // empty strings.
  EXPECT_TRUE(FilePassesMasks("x.bak"));
  EXPECT_TRUE(FolderPassesMasks("tmp"));
  ffSetFilters("*.c;*.h", "*.bak", "tmp");
  EXPECT_TRUE(FilePassesMasks("main.C"));
  EXPECT_FALSE(FilePassesMasks("main.o"));
  EXPECT_FALSE(FolderPassesMasks("Tmp"));
  ffSetFilters("", "", "");
  EXPECT_TRUE(FilePassesMasks("main.o"));
  EXPECT_TRUE(FolderPassesMasks("tmp"));
}

// An empty include list takes every file, so a reader that caught a set while it was being rebuilt
// could let "a.o" through.
TEST(GlobalMasks, ReadersSeeWholeMaskSetsWhileTheyChange) {
  // A reader must never see a half-built list: with either set "a.o" is rejected.
  ffSetFilters("*.c", "", "");
  std::atomic<bool> stop{false}, bad{false};
  std::thread reader([&] {
    while (!stop.load())
      if (FilePassesMasks("a.o")) bad = true;
  });
  // Each loop pass replaces the whole set, alternating between one and two include patterns, with
  // "*.o" excluded in both.
  for (int i = 0; i < 2000; ++i) ffSetFilters(i % 2 ? "*.c;*.h" : "*.c", "*.o", "");
  stop = true;
  reader.join();
  EXPECT_FALSE(bad.load());
}
