/*
 * Tests free helpers on fixed cases: placing a window's left edge near a main form, adding an
 * entry to a combo history, A-to-Z-only case folding, starting an external program without a
 * shell, and moving a rectangle inside a screen. The external-program tests work in a temporary
 * folder per process. They check the exact error text for each way a start can fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/shared/SharedHelpers.h"

namespace fs = std::filesystem;

TEST(SharedHelpers, PlaceNearMainForm) {
  const QRect main(100, 50, 800, 600);  // x from 100 to 900
  struct Case {
    int mode, width, x;
  };
  // With the main form from 100 to 900 and width 200: mode 0 gives 100 + 5 = 105, mode 1 gives 100
  // + 400 - 100 = 400, and mode 2 gives 900 - 200 - 5 = 695. Modes 9 and -1 fall back to the
  // centre, where 201 / 2 = 100 also gives 400.
  const Case cases[] = {{0, 200, 105}, {1, 200, 400},  {2, 200, 695}, {3, 200, 50},
                        {9, 200, 400}, {-1, 201, 400}, {1, 0, 500}};
  for (const Case& c : cases) EXPECT_EQ(PlaceNearMainForm(c.mode, c.width, &main), c.x) << c.mode;
  const QRect odd(-101, 0, 3, 10);  // halves rounded toward zero
  // With integer division, 3 / 2 = 1 and 5 / 2 = 2, so the result is -101 + 1 - 2 = -102.
  EXPECT_EQ(PlaceNearMainForm(1, 5, &odd), -101 + 1 - 2);
  EXPECT_EQ(PlaceNearMainForm(1, 200, nullptr), 0);
}

TEST(SharedHelpers, ComboHistory) {
  using List = std::vector<std::string>;
  struct Case {
    List before;
    std::string text;
    int maxItems;
    List after;
    int index;
  };
  // Matching ignores case. A moved entry takes the new text's case, as "C" replacing "c" shows,
  // while a match already on top stays "a".
  const Case cases[] = {
      {{"a", "b", "c"}, "A", 9, {"a", "b", "c"}, 0},            // already on top
      {{"a", "b", "c"}, "C", 9, {"C", "a", "b"}, 2},            // third moves up, same length
      {{"a", "b", "c"}, "new", 9, {"new", "a", "b", "c"}, 3},   // past the end: grows
      {{"a", "", "c"}, "new", 9, {"new", "a", "c"}, 1},         // first empty slot taken
      {{"0", "1", "2", "3"}, "x", 3, {"x", "0", "1", "2"}, 3},  // capped: the oldest goes
      {{}, "x", 9, {"x"}, 1},
      {{"a", "b"}, "\xc3\x84", 9, {"\xc3\x84", "a", "b"}, 2},
  };
  for (const Case& c : cases) {
    List items = c.before;
    // -7 matches no expected value, so each case checks that the call writes index.
    int index = -7;
    ComboAddToHistory(items, c.text, index, c.maxItems);
    EXPECT_EQ(items, c.after) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

TEST(SharedHelpers, CaseOfAtoZOnly) {
  // Only A to Z change; the bytes of the non-ASCII sequence pass through untouched. SameTextAZ
  // also needs equal lengths.
  EXPECT_EQ(LowerCaseShortCopy("AbC-\xc3\x84Z"), "abc-\xc3\x84z");
  std::string s = "X1Y";
  LowerCaseShortStr(s);
  EXPECT_EQ(s, "x1y");
  EXPECT_TRUE(SameTextAZ("ReadMe.TXT", "readme.txt"));
  EXPECT_FALSE(SameTextAZ("\xc3\x84", "\xc3\xa4"));
  EXPECT_FALSE(SameTextAZ("ab", "abc"));
  EXPECT_EQ(Min(3, -2), -2);
  EXPECT_EQ(Max(3, -2), 3);
}

class ExternalProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps runs in separate processes from sharing files.
    dir_ = fs::temp_directory_path() / ("tarvik_extprog_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string MakeFile(const char* name, const std::string& body, mode_t mode) {
    std::string p = Path(name);
    // The temporary stream is flushed and closed at the end of this statement, before chmod sets
    // the mode.
    std::ofstream(p, std::ios::binary) << body;
    ::chmod(p.c_str(), mode);
    return p;
  }

  fs::path dir_;
};

TEST_F(ExternalProgramTest, ErrorTexts) {
  std::string notExe = MakeFile("plain.txt", "text", 0644);
  // The literal is split after \x7f because E and F are hex digits and would otherwise be read
  // into the escape.
  std::string badFormat = MakeFile("bad.bin",
                                   std::string("\x7f"
                                               "ELF\x01\x02garbage",
                                               14),
                                   0755);
  struct Case {
    std::string program;
    std::string error;
  };
  // A missing program, by name or path, gives FILE_NOT_FOUND. A missing folder, or a plain file
  // used as one, gives PATH_NOT_FOUND. A non-executable file or a folder gives 5, and bytes that
  // begin like an executable but go on wrongly give BAD EXE FORMAT.
  const Case cases[] = {
      {"tarvik-no-such-editor", "FILE_NOT_FOUND"},
      {Path("missing"), "FILE_NOT_FOUND"},
      {Path("nodir/missing"), "PATH_NOT_FOUND"},
      {notExe + "/below", "PATH_NOT_FOUND"},
      {"", "FILE_NOT_FOUND"},
      {notExe, "5"},
      {dir_.string(), "5"},
      {badFormat, "BAD EXE FORMAT"},
  };
  for (const Case& c : cases) {
    // "stale" checks that the error text is replaced, not appended to.
    std::string error = "stale";
    EXPECT_FALSE(StartExternalProgram(c.program, "x", error)) << c.program;
    EXPECT_EQ(error, "Could not start " + c.program + " - Error: " + c.error);
  }
}

TEST_F(ExternalProgramTest, StartsWithoutShellAndSplitsParameters) {
  std::string out = Path("args.out");
  // The script writes to a .part file and then renames it, so the polling below never reads
  // half-written output.
  std::string script = MakeFile(
      "editor.sh",
      "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + out + ".part\nmv " + out + ".part " + out + "\n",
      0755);
  std::string error = "stale";
  // A name with blanks and double quotes stays one parameter.
  const std::string name = Path("a \"b\" \"\"c.fpl");
  // Without a shell, the parameters split at blanks: ";" and "$HOME" arrive unchanged, and the
  // quoted name arrives as one parameter.
  ASSERT_TRUE(StartExternalProgram(script, QuotedParameter(name) + " second;touch $HOME", error));
  EXPECT_EQ(error, "");
  // The program runs on its own, so the test polls for its output up to 1000 times, 10 ms apart.
  for (int i = 0; i < 1000 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), name + "\nsecond;touch\n$HOME\n");
}

TEST_F(ExternalProgramTest, UsesTheConfiguredEditor) {
  // Settings is shared by every test, so the editor is saved and set back; a failing EXPECT does
  // not stop the test before that happens.
  std::string saved = Settings.ExternalEditor;
  Settings.ExternalEditor = "tarvik-no-such-editor";
  std::string error;
  EXPECT_FALSE(StartExternalProgram("file.txt", error));
  EXPECT_EQ(error, "Could not start tarvik-no-such-editor - Error: FILE_NOT_FOUND");
  Settings.ExternalEditor = saved;
  EXPECT_EQ(ProgramSettings().ExternalEditor, "xdg-open");
}

TEST(SharedHelpers, FitRectInside) {
  const QRect screen(0, 0, 1920, 1000);
  const struct {
    QRect frame, fitted;
  } cases[] = {
      {{100, 100, 500, 400}, {100, 100, 500, 400}},  // inside: unchanged
      {{1800, 50, 500, 400}, {1420, 50, 500, 400}},  // past the right edge
      {{-30, -20, 500, 400}, {0, 0, 500, 400}},      // above and left
      {{100, 300, 600, 906}, {100, 94, 600, 906}},   // buttons below the bottom
      {{100, 300, 600, 1200}, {100, 0, 600, 1000}},  // taller than the screen
      {{0, 0, 2500, 1200}, {0, 0, 1920, 1000}},      // larger both ways
  };
  // Past the right edge, x becomes 1920 - 500 = 1420; with the buttons below the bottom, y becomes
  // 1000 - 906 = 94. A frame larger than the screen is cut to the screen's size at its origin.
  for (const auto& c : cases) EXPECT_EQ(FitRectInside(c.frame, screen), c.fitted) << c.frame.x();
  // A second screen to the right: its own origin counts.
  EXPECT_EQ(FitRectInside({1900, 10, 300, 200}, {1920, 0, 1280, 1024}), QRect(1920, 10, 300, 200));
  // No screen known: left as it is.
  EXPECT_EQ(FitRectInside({5, 5, 10, 10}, QRect()), QRect(5, 5, 10, 10));
}
