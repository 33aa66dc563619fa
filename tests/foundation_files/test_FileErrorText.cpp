/*
 * Checks how file error codes become text. ffErrorMessage looks a code up in a fixed table and
 * accepts it with either sign; codes the table lacks get their words from the system.
 * FileErrorText puts the operation's name and "Error n:" in front of those words. A positive code
 * also asks the installed notifier for a warning box, while a negative code only builds the text.
 * The fixture installs a RecordingNotifier before each test so the tests can count those boxes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/desktop/Notifier.h"
#include "foundation/files/FileErrorText.h"
#include "platform/WindowsErrors.h"

namespace {

// Keeps every ShowMessage call in shown, in call order, instead of displaying anything, so a test
// can count boxes and read their kind, caption and text.
struct RecordingNotifier final : INotifier {
  struct Shown {
    MessageKind kind;
    std::string caption, text;
  };
  std::vector<Shown> shown;
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
    shown.push_back({kind, caption, text});
  }
};

class FileErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNotifier(&notifier_); }
  // Clears the notifier because notifier_ dies with the fixture, and a later call must not reach a
  // destroyed object.
  void TearDown() override { SetNotifier(nullptr); }
  RecordingNotifier notifier_;
};

}  // namespace

// The expected strings must match the table's texts exactly, character for character, including
// near-duplicates such as those for 80 and 183.
TEST_F(FileErrorTextTest, EveryCodeOfTheTableHasItsText) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, "No error"},
      {1, "Invalid function number"},
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {6, "Invalid file handle"},
      {11, "Bad file format"},
      {12, "Invalid file access code"},
      {15, "Invalid drive number"},
      {16, "Cannot remove current directory"},
      {17, "Cannot rename across drives"},
      {18, "No more files"},
      {19, "Drive is write protected"},
      {21, "Drive not ready"},
      {23, "Data error (cyclic redundancy check)"},
      {32, "File access denied, because it's being used by another process"},
      {38, "Reached the end of the file"},
      {53, "The network share was not found"},
      {80, "File already exists"},
      {100, "Disk read error"},
      {101, "Disk write error"},
      {102, "File not assigned"},
      {103, "File not open"},
      {104, "File not open for input"},
      {105, "File not open for output"},
      {112, "There is not enough space on the volume"},
      {123, "Wrong syntax for filename, path or drive"},
      {145, "Folder is not empty"},
      {150, "Drive is write protected"},
      {152, "Drive not ready"},
      {158, "Sector not found"},
      {159, "Printer has no paper"},
      {160, "Peripheral write access failed"},
      {162, "Indefinite hardware error"},
      {183, "File already exist"},
      {500, "Failed to read file attributes"},
      {501, "Failed to set file attributes"},
      {1235, "Function aborted by user"},
      {1392, "The file or directory is corrupted and unreadable"},
  };
  // A code and its negation must give the same words, since the sign only decides whether a box is
  // shown.
  for (const Case& c : cases) {
    EXPECT_EQ(ffErrorMessage(c.code), c.text) << c.code;
    EXPECT_EQ(ffErrorMessage(-c.code), c.text) << -c.code;
  }
}

// The array follows the FileOperation order, so index op casts straight to the enum. With -5 each
// text is "<name> Error 5: File access denied", and the negative code means no box is requested.
TEST_F(FileErrorTextTest, OperationNamesHeadTheText) {
  const char* names[] = {"OpenRead", "Read",       "CloseRead",   "GetFileAttr",
                         "FindFile", "CheckDrive", "CheckDir",    "OpenWrite",
                         "Write",    "CloseWrite", "SetFileAttr", "SetFileTime",
                         "ReName",   "Delete",     "CreateDir",   "ChangeDir"};
  for (int op = 0; op < 16; ++op) {
    EXPECT_EQ(FileErrorText(-5, static_cast<FileOperation>(op)),
              std::string(names[op]) + " Error 5: File access denied");
  }
  EXPECT_TRUE(notifier_.shown.empty());
}

// The overload that takes a string overwrites the caller's text rather than appending to it, so
// "old" disappears.
TEST_F(FileErrorTextTest, NegativeCodeBuildsTextWithoutBox) {
  std::string text = "old";
  FileErrorText(-2, ffoOpenRead, text);
  EXPECT_EQ(text, "OpenRead Error 2: File not found");
  EXPECT_TRUE(notifier_.shown.empty());
}

// 9999 is not in the table, so its words come from the system. The box caption is the text's head
// ("Read Error 9999"), and the returned text is that caption, ": " and the box's words.
TEST_F(FileErrorTextTest, PositiveCodeShowsBoxAndUnknownCodeGetsSystemText) {
  std::string text = FileErrorText(9999, ffoRead);
  ASSERT_EQ(notifier_.shown.size(), 1u);
  EXPECT_EQ(notifier_.shown[0].kind, MessageKind::Warning);
  EXPECT_EQ(notifier_.shown[0].caption, "Read Error 9999");
  std::string system = notifier_.shown[0].text;
  EXPECT_FALSE(system.empty());
  EXPECT_EQ(text, "Read Error 9999: " + system);
}

TEST_F(FileErrorTextTest, PassedThroughErrnoGetsTheSystemText) {
  // An errno value the table does not know keeps its number; its words come from the system.
  EXPECT_EQ(ffErrorMessage(EBADF), std::string(std::strerror(EBADF)));
}

// The minimum int has no positive counterpart in int, yet the call must still give some text. An
// operation outside the enum's range drops the name and leaves only "Error 2: File not found".
TEST_F(FileErrorTextTest, ExtremeValuesAreSafe) {
  EXPECT_FALSE(FileErrorText(std::numeric_limits<int>::min(), ffoRead).empty());
  EXPECT_EQ(FileErrorText(-2, static_cast<FileOperation>(99)), "Error 2: File not found");
}

// MapErrno turns each errno value into a table code with fitting words first. Without that step,
// an errno that happens to equal a table code would be shown with that code's unrelated text.
TEST_F(FileErrorTextTest, ErrnoValuesWhoseNumbersTheTableUsesGetFittingWords) {
  // These errno numbers coincide with codes of the table that mean something
  // else (112 is "not enough space", 38 "end of the file" ...).
  struct Case {
    int err;
    const char* text;
  } cases[] = {
      {EHOSTDOWN, "The network share was not found"},
      {ENETDOWN, "The network share was not found"},
      {ENETUNREACH, "The network share was not found"},
      {ENETRESET, "The network share was not found"},
      {ECONNABORTED, "The network share was not found"},
      {ECONNRESET, "The network share was not found"},
      {ENOMEDIUM, "Drive not ready"},
      {ENFILE, "Too many open files"},
      {EMFILE, "Too many open files"},
      {ENOSYS, "Invalid function number"},
      {EBUSY, "File access denied, because it's being used by another process"},
      {EAGAIN, "File access denied, because it's being used by another process"},
      {ENXIO, "File access denied"},
      {ENODEV, "File access denied"},
  };
  for (const Case& c : cases) EXPECT_EQ(ffErrorMessage(MapErrno(c.err)), c.text) << c.err;
}
