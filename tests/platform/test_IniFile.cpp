/*
 * Tests an INI text model and its file saving and loading. Text tests parse a string, sometimes
 * write or delete entries, and compare Text() with the exact expected bytes, so they pin down
 * where new lines go and which spelling and line ending they take. Number tests fix the integer
 * rules: the 32-bit parse clamps and stops at the first non-digit, while the 64-bit parse needs a
 * whole number. File tests run SaveToFile and LoadFromFile inside a fresh folder per test, through
 * missing folders, read-only modes, a symlink and a lowered file size limit, and count the
 * folder's entries after each save.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RandomBytes.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder from mkdtemp, removed whole afterwards, so EntryCount sees only
// what the test and the code under test left there.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the string's own writable buffer is passed
    // and then kept as the folder.
    std::string tmpl = (fs::temp_directory_path() / "tarvik-ini-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Raw bytes with no newline translation; the temporary stream flushes and closes at the end of
  // the statement.
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A missing or unreadable file gives an empty string, because the stream fails at once.
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Counts files and folders alike, not recursively; the tests expect 1 to show that a save left
  // nothing beside its target.
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
};

IniFile Parsed(const std::string& text) {
  IniFile ini;
  ini.Parse(text);
  return ini;
}

}  // namespace

TEST(IniFileText, UnchangedImageGivesTheSameBytes) {
  const std::string files[] = {
      "; comment before any section\n[ Velloran ]\nAFH=700\n\n  odd line without equals\n"
      "[Other]\nkey = spaced value \n# hash line\n",
      "[A]\r\nx=1\r\n; kept\r\n\r\n[B]\r\ny=\xff\xfe\x80 raw\r\n",
      "[Mixed]\na=1\r\nb=2\r\r\n\n\nno end",
      "",
  };
  // Each sample (CR LF, mixed endings, a last line with no end, bytes above 127, empty input) must
  // come back unchanged from Text() after a bare parse.
  for (const std::string& f : files) EXPECT_EQ(Parsed(f).Text(), f);
  // A line added after a last line without its line end gets both ends.
  IniFile ini = Parsed("[A]\nx=1");
  ASSERT_TRUE(ini.WriteString("A", "y", "2"));
  EXPECT_EQ(ini.Text(), "[A]\nx=1\ny=2\n");
  EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
}

TEST(IniFileText, NamesMatchWithoutRegardToCaseAndBlanks) {
  IniFile ini = Parsed("[  velloran ]\n  gstnbarwidth =  30  \nPath=  \"  a b  \"  \n");
  EXPECT_EQ(ini.ReadInteger(" Velloran ", "GSTNBarWidth", 21), 30);
  EXPECT_EQ(ini.ReadInteger("VELLORAN", "gsTNbarWIDTH", 21), 30);
  EXPECT_EQ(ini.ReadString("Velloran", "PATH", "x"), "  a b  ");
  EXPECT_FALSE(ini.ReadValue("Velloran", "Missing"));
  EXPECT_FALSE(ini.ReadValue("Missing", "Path"));
  EXPECT_EQ(ini.ReadString("Missing", "Path", "dflt"), "dflt");
  // Only ASCII letters fold: bytes above 127 must match exactly.
  IniFile raw = Parsed("[S]\n\xc4key=1\n");
  EXPECT_TRUE(raw.HasKey("S", "\xc4KEY"));
  EXPECT_FALSE(raw.HasKey("S", "\xe4key"));
}

TEST(IniFileText, ChangedKeyIsReplacedInPlaceWithItsNewSpelling) {
  IniFile ini = Parsed("[S]\na=1\n  FCAutoClose = 1\nb=2\n[T]\nc=3\n");
  // The section matches whatever its case, but the key line is rewritten in the caller's spelling,
  // losing its leading blanks and the spaces around the equals sign.
  ASSERT_TRUE(ini.WriteString("s", "FCAutoCLose", "0"));
  EXPECT_EQ(ini.Text(), "[S]\na=1\nFCAutoCLose=0\nb=2\n[T]\nc=3\n");
}

TEST(IniFileText, NewKeyEndsItsSectionAndNewSectionEndsTheFile) {
  IniFile ini = Parsed("[S]\na=1\n; note\n\n[T]\nc=3\n");
  // The new key goes straight after S's last key line, a=1, ahead of the comment and the blank
  // line.
  ASSERT_TRUE(ini.WriteString("S", "b", "2"));
  ASSERT_TRUE(ini.WriteString("T", "d", "4"));
  ASSERT_TRUE(ini.WriteString("New Section", "e", "5"));
  EXPECT_EQ(ini.Text(), "[S]\na=1\nb=2\n; note\n\n[T]\nc=3\nd=4\n[New Section]\ne=5\n");
  // A section with no key yet gets its first one below its last text line.
  IniFile empty = Parsed("[S]\n; only a comment\n\n[T]\n");
  ASSERT_TRUE(empty.WriteString("S", "k", "v"));
  EXPECT_EQ(empty.Text(), "[S]\n; only a comment\nk=v\n\n[T]\n");
}

TEST(IniFileText, LineEndOfTheFileIsKept) {
  IniFile ini = Parsed("[S]\r\na=1\r\n");
  // The line end is taken from the file, so a CR LF file gets CR LF on the added line.
  ASSERT_TRUE(ini.WriteString("S", "b", "2"));
  EXPECT_EQ(ini.Text(), "[S]\r\na=1\r\nb=2\r\n");
  EXPECT_EQ(ini.ReadString("S", "a", ""), "1");  // no CR left in the value
  // A CR LF line in a file of LF lines reads without its CR, too.
  IniFile mixed = Parsed("[S]\na=1\r\r\nb= 2 \r\n");
  EXPECT_EQ(mixed.ReadString("S", "a", ""), "1");
  EXPECT_EQ(mixed.ReadString("S", "b", ""), "2");
}

TEST(IniFileText, ByteOrderMarkDoesNotHideTheFirstSection) {
  // An editor may put a UTF-8 byte order mark in front of a hand-edited file.
  const std::string bom = "\xEF\xBB\xBF";
  // The mark is skipped only for reading the first line; Text() still starts with it.
  IniFile ini = Parsed(bom + "[ Velloran ]\r\nAFH=600\r\n[Debug]\r\nDFH=2\r\n");
  EXPECT_EQ(ini.ReadInteger("Velloran", "AFH", 0), 600);
  EXPECT_EQ(ini.Text(), bom + "[ Velloran ]\r\nAFH=600\r\n[Debug]\r\nDFH=2\r\n");
  // " Velloran " with blanks finds "[ Velloran ]", and only the value changes, keeping the mark
  // and CR LF.
  ASSERT_TRUE(ini.WriteString(" Velloran ", "AFH", "700"));
  EXPECT_EQ(ini.Text(), bom + "[ Velloran ]\r\nAFH=700\r\n[Debug]\r\nDFH=2\r\n");
  // Only in front of the file: elsewhere the bytes belong to a line.
  IniFile later = Parsed("[S]\n" + bom + "k=1\n");
  EXPECT_FALSE(later.HasKey("S", "k"));
  EXPECT_EQ(later.Text(), "[S]\n" + bom + "k=1\n");
}

TEST(IniFileText, DeleteSectionRemovesAllItsLinesOnly) {
  IniFile ini = Parsed(
      "[Keep]\nx=1\n[ColorSet:Mine]\nTextColL=1\n; its comment\n[keep2]\ny=2\n"
      "[colorset:MINE]\nz=3\n");
  // Both spellings of the section go, each with its keys and its comment, while the sections
  // between them stay.
  ini.DeleteSection("ColorSet:Mine");
  EXPECT_EQ(ini.Text(), "[Keep]\nx=1\n[keep2]\ny=2\n");
  // A section that is not there leaves the text unchanged.
  ini.DeleteSection("Not there");
  EXPECT_EQ(ini.Text(), "[Keep]\nx=1\n[keep2]\ny=2\n");
}

TEST(IniFileText, ValuesThatReadingWouldChangeRoundTrip) {
  // Values that a plain read would trim, unquote or take for a section or comment; writing must
  // encode them so that reading gives back these exact bytes. The last one is 10 bytes long, NUL
  // included.
  const std::string values[] = {
      "",
      " leading",
      "trailing ",
      "\tboth\t",
      "\"quoted\"",
      "'single'",
      "\"",
      "a=b=c",
      "[not a section]",
      "; not a comment",
      "x\"",
      std::string(8000, 'v'),
      std::string("nul\0inside", 10),
  };
  for (const std::string& v : values) {
    IniFile ini;
    ASSERT_TRUE(ini.WriteString("S", "k", v));
    // The round trip runs through Text() and a fresh parse, not through the same object.
    EXPECT_EQ(Parsed(ini.Text()).ReadString("S", "k", "?"), v) << v;
  }
}

TEST(IniFileText, EveryByteButLineBreaksRoundTrips) {
  std::string all;
  // Every byte from 1 to 255 except CR and LF, under a section name with high bytes, read back
  // with the key in another case.
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') all.push_back(static_cast<char>(b));
  IniFile ini;
  ASSERT_TRUE(ini.WriteString("\xe9t\xe9", "path", all));
  IniFile back = Parsed(ini.Text());
  EXPECT_EQ(back.ReadString("\xe9t\xe9", "PATH", ""), all);
}

TEST(IniFileText, WritesThatWouldBreakTheFileAreRefused) {
  IniFile ini = Parsed("[S]\nk=old\n");
  const std::string before = ini.Text();
  // Each refused write returns false and leaves the text as it was: line breaks in a value or
  // section name, a key with '=', a blank key, a key starting with '[' or ';', and an empty
  // section name.
  EXPECT_FALSE(ini.WriteString("S", "k", "two\nlines"));
  EXPECT_FALSE(ini.WriteString("S", "k", "carriage\rreturn"));
  EXPECT_FALSE(ini.WriteString("S", "a=b", "1"));
  EXPECT_FALSE(ini.WriteString("S", "  ", "1"));
  EXPECT_FALSE(ini.WriteString("S", "[k", "1"));
  EXPECT_FALSE(ini.WriteString("S", ";k", "1"));
  EXPECT_FALSE(ini.WriteString("Two\nLines", "k", "1"));
  EXPECT_FALSE(ini.WriteString("", "k", "1"));
  EXPECT_EQ(ini.Text(), before);
}

TEST(IniFileNumbers, IntegersParseLikeTheProfileFunctions) {
  // Leading blanks and a sign are accepted and parsing stops at the first non-digit, with 0 when
  // there is none. Numbers up to 2^32-1 wrap as unsigned: 4278190095 - 4294967296 = -16777201.
  // Anything further out clamps to the int32 limits.
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"  42  ", 42},
      {"-5", -5},
      {"+7", 7},
      {"12abc", 12},
      {"abc", 0},
      {"-", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"4278190095", -16777201},  // 0xFF00000F written unsigned
      {"99999999999999999999", INT32_MAX},
      {"-99999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

TEST(IniFileNumbers, ReadIntegerTakesTheDefaultOnlyForMissingOrEmptyValues) {
  IniFile ini = Parsed("[S]\nempty=\nblank=   \nword=abc\nneg=-16777201\n");
  // The default comes back only when the key is missing, empty or blank; "abc" gives 0, not 9.
  EXPECT_EQ(ini.ReadInteger("S", "missing", 9), 9);
  EXPECT_EQ(ini.ReadInteger("S", "empty", 9), 9);
  EXPECT_EQ(ini.ReadInteger("S", "blank", 9), 9);
  EXPECT_EQ(ini.ReadInteger("S", "word", 9), 0);
  EXPECT_EQ(ini.ReadInteger("S", "neg", 9), -16777201);
}

// After trimming, the whole string must be a number; out-of-range values fail rather than clamp.
TEST(IniFileNumbers, Int64NeedsAWholeDecimalNumber) {
  EXPECT_EQ(ParseIniInt64("-5"), -5);
  EXPECT_EQ(ParseIniInt64(" 1099511627779 "), 1099511627779LL);
  EXPECT_EQ(ParseIniInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(ParseIniInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_FALSE(ParseIniInt64("9223372036854775808"));
  EXPECT_FALSE(ParseIniInt64("-9223372036854775809"));
  EXPECT_FALSE(ParseIniInt64(""));
  EXPECT_FALSE(ParseIniInt64("12x"));
  EXPECT_FALSE(ParseIniInt64("-"));
}

TEST_F(IniFileTest, SaveAndLoadRoundTripLargeValues) {
  IniFile ini;
  const std::string big(200000, 'x');
  ASSERT_TRUE(ini.WriteString("S", "big", big));
  int err = -1;
  ASSERT_TRUE(ini.SaveToFile(Path("a.ini"), &err));
  IniFile back;
  ASSERT_TRUE(back.LoadFromFile(Path("a.ini"), &err));
  EXPECT_EQ(back.ReadString("S", "big", ""), big);
  // The large value comes back byte for byte from disk.
  EXPECT_EQ(EntryCount(), 1u);  // no temporary file left
}

TEST_F(IniFileTest, MissingFileOrFolderLoadsEmpty) {
  IniFile ini = Parsed("[S]\nk=1\n");
  // A missing file counts as success and clears earlier content: LineCount is 0 after the parse of
  // "[S]\nk=1\n".
  EXPECT_TRUE(ini.LoadFromFile(Path("none.ini")));
  EXPECT_EQ(ini.LineCount(), 0u);
  WriteBytes(Path("file"), "x");
  // A path that runs through a plain file, giving ENOTDIR, also loads as empty.
  EXPECT_TRUE(ini.LoadFromFile(Path("file/sub.ini")));  // a file where a folder should be
}

TEST_F(IniFileTest, UnreadableFileFails) {
  fs::create_directory(Path("folder.ini"));
  IniFile ini;
  int err = 0;
  EXPECT_FALSE(ini.LoadFromFile(Path("folder.ini"), &err));
  // A folder in the file's place fails with EISDIR reported through err.
  EXPECT_EQ(err, EISDIR);
}

TEST_F(IniFileTest, SaveIntoAFolderThatCannotExistFails) {
  WriteBytes(Path("plain"), "not a folder");
  IniFile ini = Parsed("[S]\nk=1\n");
  int err = 0;
  // The save fails with ENOTDIR, and the file "plain" and the folder's entry count stay as they
  // were.
  EXPECT_FALSE(ini.SaveToFile(Path("plain/tarvik.ini"), &err));
  EXPECT_EQ(err, ENOTDIR);
  EXPECT_EQ(ReadBytes(Path("plain")), "not a folder");
  EXPECT_EQ(EntryCount(), 1u);
}

// A write that fails half way (here: the file size limit, which binds root as
// well) must leave the old file whole and no temporary file behind.
TEST_F(IniFileTest, FailedSaveKeepsTheOldFileWhole) {
  const std::string path = Path("tarvik.ini");
  const std::string old = "[ Velloran ]\nAFH=700\n; keep me\n";
  WriteBytes(path, old);
  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(path));
  ASSERT_TRUE(ini.WriteString(" Velloran ", "FCSessData[0]", std::string(100000, 's')));

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that going over the limit makes the write fail with EFBIG instead of
  // ending the process; only the soft limit is lowered to 4096 bytes, below the 100000-byte value.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int err = 0;
  bool ok = ini.SaveToFile(path, &err);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(IniFileTest, SaveKeepsModeAndFollowsALink) {
  const std::string real = Path("real.ini");
  WriteBytes(real, "[S]\nk=1\n");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  // The save goes through the link: the link stays a link, the target gets the new bytes and keeps
  // its 0640 mode.
  fs::create_symlink(real, Path("link.ini"));
  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(Path("link.ini")));
  ASSERT_TRUE(ini.WriteString("S", "k", "2"));
  ASSERT_TRUE(ini.SaveToFile(Path("link.ini")));
  EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
  EXPECT_EQ(ReadBytes(real), "[S]\nk=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A file without write permission keeps its bytes and its inode whatever
// its folder allows; root, whom the system lets write it, is held to its
// mode as well. A file with a write bit is replaced as usual.
TEST_F(IniFileTest, ReadOnlyFileIsNeverReplaced) {
  struct Case {
    mode_t Mode;
    bool Replaced;
  } cases[] = {{0444, false}, {0400, false}, {0644, true}, {0600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Mode));
    const std::string path = Path("tarvik.ini");
    WriteBytes(path, "[S]\nk=1\n");
    ASSERT_EQ(::chmod(path.c_str(), c.Mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_EQ(IniFileIsReadOnly(path), !c.Replaced);
    IniFile ini = Parsed("[S]\nk=2\n");
    int err = 0;
    EXPECT_EQ(ini.SaveToFile(path, &err), c.Replaced);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadBytes(path), c.Replaced ? "[S]\nk=2\n" : "[S]\nk=1\n");
    if (!c.Replaced) {
      EXPECT_EQ(err, EACCES);
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_EQ(after.st_mode & 0777, c.Mode);
    EXPECT_EQ(EntryCount(), 1u);  // no temporary file left
    ::chmod(path.c_str(), 0644);
    fs::remove(path);
  }
  // A file that does not exist is not read-only.
  EXPECT_FALSE(IniFileIsReadOnly(Path("none.ini")));  // a new file may be made
}

TEST(IniFileText, BinaryBytesAreToldFromText) {
  const std::string random = RandomBytes(4096, 12345);
  std::string noNul = random;
  // Changing every NUL to 0x01 shows that random bytes count as binary even without a NUL.
  for (char& c : noNul)
    if (c == '\0') c = '\x01';
  struct Case {
    std::string Name, Bytes;
    bool Binary;
  } cases[] = {
      {"empty", "", false},
      {"settings", "[ Velloran ]\r\nAFH=700\r\n\f\x1a", false},
      {"latin-1 and a session",
       "[ Velloran ]\nGSExtEditor=\xe9\x64it\nFCSessData[0]=X->a\x1e\x1e\x58\n", false},
      {"one stray control", "[A]\nk=\x01" + std::string(100, 'v') + "\n", false},
      {"random bytes", random, true},
      {"random bytes without NUL", noNul, true},
      {"a NUL", std::string("[A]\nk=1\0\n", 9), true},
      {"UTF-16", std::string("\xff\xfe[\0A\0]\0\n\0", 10), true},
  };
  // Form feed, 0x1a, high bytes and one stray control still count as text; random bytes, a NUL and
  // UTF-16 count as binary.
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.Bytes).HoldsBinaryBytes(), c.Binary) << c.Name;
}
