/*
 * Tests LogChannels, which keeps up to four channels of RTF log lines, each with its own font,
 * colour table and counters, and saves channel N to the file base with N appended. The fixture
 * makes a fresh temporary directory, points the file base into it and installs a CaptureNotifier,
 * so every failure report can be checked. The tests show the order a channel needs: set the font
 * and colours, then OpenLog, then AddLogLine or SetLogCounters, then SaveLog, which writes the
 * file and closes the channel. FullDiskIo and the faultio layer swap in failing writes or renames,
 * so the tests can check that the previous log survives a failed save.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FaultIo.h"
#include "foldercompare/LogChannel.h"
#include "foundation/desktop/Notifier.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/rtf/RtfReader.h"
#include "foundation/text/Win1252.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace fs = std::filesystem;

namespace {

// Each reported message adds one entry to all three vectors, so index i of Kinds, Captions and
// Texts is one message; the tests count reports by the size of Texts.
class CaptureNotifier : public INotifier {
 public:
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
    Kinds.push_back(kind);
    Captions.push_back(caption);
    Texts.push_back(text);
  }
  std::vector<MessageKind> Kinds;
  std::vector<std::string> Captions, Texts;
};

class LogChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs a template ending in six X characters and rewrites them in the buffer itself,
    // so it gets a mutable string, and the changed string becomes Dir.
    std::string tmpl = (fs::temp_directory_path() / "tarvik_log_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    Dir = tmpl;
    // Each channel's file is this base with the channel number appended; channel 0, for example,
    // writes "tarvik.log0".
    Logs.SetLogFileBase(Base());
    SetNotifier(&Capture);
  }
  void TearDown() override {
    // The global notifier is reset so it no longer points at this fixture's Capture once the
    // fixture is gone.
    SetNotifier(nullptr);
    fs::remove_all(Dir);
  }
  std::string Base() const { return (Dir / "tarvik.log").string(); }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A channel set up as both writers do it.
  void Prepare(int ch) {
    // The size is written in half points, so 9 becomes \fs18 in the saved header.
    Logs.SetLogFont(ch, 9, "Consolas");
    // The low byte of the value becomes the red part: 0, 255 and 128 appear as \red0, \red255 and
    // \red128, as table entries 1 to 3 after the automatic entry.
    Logs.AddLogColor(ch, 0);
    Logs.AddLogColor(ch, 255);
    Logs.AddLogColor(ch, 128);
  }
  // Logs's channel ch set up and opened with the counters given.
  int PrepareAndOpen(int ch, int64_t total = 0, int64_t successful = 0, int64_t errors = 0) {
    Prepare(ch);
    // Returns 0 when the channel opens, and 1 when it is already open or out of range.
    return Logs.OpenLog(ch, total, successful, errors);
  }

  fs::path Dir;
  LogChannels Logs;  // writes beside Base()
  CaptureNotifier Capture;
};

}  // namespace

TEST_F(LogChannelTest, ExactBytesOfACompareLog) {
  // The total of 120 goes into the generator group at open; SetLogCounters below replaces it, so
  // the file shows fc120,100,5.
  ASSERT_EQ(PrepareAndOpen(0, 120), 0);
  // With true the text is escaped: the backslash is doubled and the braces get backslashes. With
  // false, markup such as \cf2\b is written as it stands.
  EXPECT_EQ(Logs.AddLogLine(0, "Compare /data/a\\b{1}.txt", true), 0);
  EXPECT_EQ(Logs.AddLogLine(0, " => COMPARE-RESULT: \\cf2\\b  ERROR:  NOT Equal\\cf1\\b0 ", false),
            0);
  // An empty line is still one line and is saved as a bare \par.
  EXPECT_EQ(Logs.AddLogLine(0, "", true), 0);
  EXPECT_EQ(Logs.SetLogCounters(0, 120, 100, 5), 0);
  ASSERT_EQ(Logs.SaveLog(0), 0);
  // The saved file has three header lines ending in \cf1\f0\fs18, then one line per log line
  // ending in \par, then a closing brace. Every line ends in CR LF.
  EXPECT_EQ(
      ReadAll(Base() + "0"),
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 "
      "Consolas;}}\r\n"
      "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red128\\green0\\blue0;}\r\n"
      "{\\*\\generator fc120,100,5;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs18 \r\n"
      "Compare /data/a\\\\b\\{1\\}.txt\\par\r\n"
      " => COMPARE-RESULT: \\cf2\\b  ERROR:  NOT Equal\\cf1\\b0 \\par\r\n"
      "\\par\r\n"
      "}\r\n");
  EXPECT_TRUE(Capture.Texts.empty());
  EXPECT_FALSE(Logs.Channel(0).IsOpen());
}

TEST_F(LogChannelTest, EmptyLogIsFourLinesOfValidRtf) {
  ASSERT_EQ(PrepareAndOpen(1, 3, 2, 1), 0);
  ASSERT_EQ(Logs.SaveLog(1), 0);
  std::string file = ReadAll(Base() + "1");
  // Four line ends: the three header lines plus the closing brace line.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 4);
  EXPECT_EQ(file.substr(file.size() - 3), "}\r\n");
  RtfDocument doc = ReadRtf(file);
  EXPECT_EQ(doc.Text, "");
  EXPECT_EQ(doc.FontName, "Consolas");
  // The generator text carries total, successful and errors in the order OpenLog was given them.
  EXPECT_EQ(doc.Generator, "fc3,2,1;");
  ASSERT_EQ(doc.Colors.size(), 4u);
  // Entry 0 comes from the lone ";" that opens the colour table, and the reader marks it
  // automatic.
  EXPECT_TRUE(doc.Colors[0].Auto);
  EXPECT_EQ(doc.Colors[2], (RtfColor{255, 0, 0, false}));
  EXPECT_EQ(doc.Colors[3], (RtfColor{128, 0, 0, false}));
}

TEST_F(LogChannelTest, ChannelLifecycle) {
  Prepare(0);
  Logs.AddLogColor(0, 0x00FF00);  // a fourth colour is ignored
  EXPECT_EQ(Logs.Channel(0).ColorCount, 3);
  EXPECT_EQ(Logs.Channel(0).ColorTable,
            "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red128\\green0\\blue0;");
  // A closed channel refuses lines, text, counters and saving alike, and each of these returns 1.
  EXPECT_EQ(Logs.AddLogLine(0, "x", true), 1);  // closed
  EXPECT_EQ(Logs.AppendLogText(0, "x"), 1);
  EXPECT_EQ(Logs.SetLogCounters(0, 1, 1, 0), 1);
  EXPECT_EQ(Logs.SaveLog(0), 1);
  ASSERT_EQ(Logs.OpenLog(0, 1, 0, 0), 0);
  Logs.AddLogLine(0, "first", true);
  // The second open is refused and leaves the channel alone: the generator line keeps fc1,0, and
  // the line "first" stays.
  EXPECT_EQ(Logs.OpenLog(0, 9, 9, 9), 1);  // already open: the lines stay
  EXPECT_EQ(Logs.Channel(0).Lines().size(), 4u);
  EXPECT_EQ(Logs.Channel(0).Lines()[2].substr(0, 20), "{\\*\\generator fc1,0,");
  ASSERT_EQ(Logs.SaveLog(0), 0);
  // Saving clears the lines and the colour count but keeps the font name.
  EXPECT_TRUE(Logs.Channel(0).Lines().empty());
  EXPECT_EQ(Logs.Channel(0).ColorCount, 0);
  // Reopened: an empty list, and a new colour table starts from scratch.
  Logs.AddLogColor(0, 0x0000FF);
  // 0x0000FF has only its low byte set, so it comes out as \red255.
  EXPECT_EQ(Logs.Channel(0).ColorTable, "{\\colortbl ;\\red255\\green0\\blue0;");
  ASSERT_EQ(Logs.OpenLog(0, 0, 0, 0), 0);
  EXPECT_EQ(Logs.Channel(0).Lines().size(), 3u);
  EXPECT_EQ(Logs.Channel(0).FontName, "Consolas");
  // Channels outside 0..3 do nothing.
  for (int ch : {-1, 4}) {
    EXPECT_EQ(Logs.OpenLog(ch, 0, 0, 0), 1);
    EXPECT_EQ(Logs.AddLogLine(ch, "x", true), 1);
    EXPECT_EQ(Logs.SetLogCounters(ch, 0, 0, 0), 1);
    EXPECT_EQ(Logs.SaveLog(ch), 1);
    Logs.SetLogFont(ch, 10, "x");
    Logs.AddLogColor(ch, 0);
    // Channel() with an index outside 0..3 still answers, and the channel it returns reports
    // closed.
    EXPECT_FALSE(Logs.Channel(ch).IsOpen());
  }
}

TEST_F(LogChannelTest, SystemColourUsesItsLowBytes) {
  // The high byte is set, yet only the low byte 0x05 shows, as \red5.
  Logs.AddLogColor(2, static_cast<int32_t>(0xFF000005));
  EXPECT_EQ(Logs.Channel(2).ColorTable, "{\\colortbl ;\\red5\\green0\\blue0;");
}

TEST_F(LogChannelTest, HostileFileNamesReadBackUnchanged) {
  const std::vector<std::string> names = {
      "C:\\dir\\",  // ends in a backslash
      "/a/{braces}/}{",
      "\\par \\b bold? \\u1234? \\'41 \\*",
      "tab\there",
      "line\nbreak",
      "cr\rx",
      "del\x7f",
      "bell\x07",
      "\xc3\xbc"
      "ber/\xe6\x97\xa5\xe6\x9c\xac.txt",
      "emoji \xf0\x9f\x98\x80",
      "nonchar \xef\xbf\xbf",
      "c1 \xc2\x85",
      "latin1 \xe9t\xe9",
      "lone \x80 cont",
      "cut \xe6\x97",
      "\xff\xfe",
      std::string(5000, 'L') + "/long",
  };
  ASSERT_EQ(PrepareAndOpen(0), 0);
  std::string expected;
  for (const std::string& n : names) {
    Logs.AddLogLine(0, n, true);
    // The reader gives each \par back as a newline, and malformed UTF-8 comes back mended as
    // MendUtf8 mends it.
    expected += MendUtf8(n) + "\n";
  }
  ASSERT_EQ(Logs.SaveLog(0), 0);
  std::string file = ReadAll(Base() + "0");
  // Every non-ASCII byte must go out as an RTF escape.
  for (unsigned char b : file) ASSERT_LT(b, 0x80) << "the file is 7-bit text";
  RtfDocument doc = ReadRtf(file);
  EXPECT_EQ(doc.Text, expected);
  // Everything stands in the default format of the log.
  ASSERT_EQ(doc.Runs.size(), 1u);
  EXPECT_EQ(doc.Runs[0].Color, 1);
  EXPECT_EQ(doc.Runs[0].FontSize2, 18);
}

TEST_F(LogChannelTest, OpenFailureIsReportedAndClosesTheChannel) {
  // A plain file named "file" is then used as a directory, so the log path cannot be created.
  std::ofstream(Dir / "file") << "x";
  Logs.SetLogFileBase((Dir / "file" / "tarvik.log").string());
  PrepareAndOpen(0);
  Logs.AddLogLine(0, "lost", true);
  // The open failure shows up only at SaveLog, which returns the Windows-style path-not-found
  // code.
  EXPECT_EQ(Logs.SaveLog(0), winerr::kPathNotFound);
  EXPECT_FALSE(Logs.Channel(0).IsOpen());
  ASSERT_EQ(Capture.Texts.size(), 1u);
  EXPECT_EQ(Capture.Kinds[0], MessageKind::Warning);
  EXPECT_EQ(Capture.Captions[0], " Velloran ");
  // The report names the full log file and, after a blank line, the step, the code and its text.
  EXPECT_EQ(Capture.Texts[0], "Failed to open/write the Logfile:\n" + (Dir / "file").string() +
                                  "/tarvik.log0\n\nOpenWrite Error 3: Path not found");
}

// A disk that fills up after `room` bytes of the log.
class FullDiskIo : public ISystemIo {
 public:
  explicit FullDiskIo(long long room) : Room_(room) {}
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    // Room_ counts the bytes still writable. A write larger than Room_ is cut short, and once
    // Room_ reaches 0 every write fails with ENOSPC, so the writer meets a short write first and
    // then the error.
    if (Room_ <= 0) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = ffSystemIo().Write(fd, buf, std::min<std::size_t>(count, Room_));
    if (n > 0) Room_ -= n;
    return n;
  }

 private:
  long long Room_;
};

// A log that cannot be written whole leaves the previous log as it was, and
// nothing else beside it.
TEST_F(LogChannelTest, FailedWriteIsReportedAndKeepsTheOldLog) {
  const std::string old = "{\\rtf1 the previous log}";
  std::ofstream(Base() + "0", std::ios::binary) << old;
  // With a room of 0 the first write fails. With 5000, part of the log gets out before the
  // failure, since 10000 lines are far more than 5000 bytes.
  for (long long room : {0LL, 5000LL}) {
    SCOPED_TRACE(room);
    Capture.Texts.clear();
    FullDiskIo io(room);
    ffSetIo(&io);
    PrepareAndOpen(0);
    for (int i = 0; i < 10000; ++i) Logs.AddLogLine(0, "line " + std::to_string(i), true);
    const int code = Logs.SaveLog(0);
    // The real I/O goes back before the checks, so reading the files back is not limited.
    ffSetIo(nullptr);
    EXPECT_EQ(code, winerr::kDiskFull);
    ASSERT_EQ(Capture.Texts.size(), 1u);
    EXPECT_NE(Capture.Texts[0].find("\n\nWrite Error 112: There is not enough space on the volume"),
              std::string::npos);
    EXPECT_FALSE(Logs.Channel(0).IsOpen());
    EXPECT_EQ(ReadAll(Base() + "0"), old);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir)) ++files;
    // Exactly one entry in the directory: the old log, with no partial or temporary file left
    // beside it.
    EXPECT_EQ(files, 1);
  }
  // With room on the disk the new log takes the old one's place.
  PrepareAndOpen(0);
  Logs.AddLogLine(0, "new", true);
  EXPECT_EQ(Logs.SaveLog(0), 0);
  const std::string now = ReadAll(Base() + "0");
  EXPECT_NE(now.find("new\\par"), std::string::npos) << now;
}

// A log whose final rename fails is reported; the previous log stays as it
// was and the new one leaves no temporary file beside it.
TEST_F(LogChannelTest, FailedRenameIsReportedAndKeepsTheOldLog) {
  const std::string old = "{\\rtf1 the previous log}";
  std::ofstream(Base() + "0", std::ios::binary) << old;
  for (int err : {EIO, EACCES}) {
    SCOPED_TRACE(err);
    Capture.Texts.clear();
    faultio::FlushRenameFaults io;
    // RenameTo holds "/" and the log's file name, and one rename is set to fail with err.
    io.RenameTo = "/" + fs::path(Base() + "0").filename().string();
    io.RenameErr = err;
    io.RenameFails = 1;
    PrepareAndOpen(0);
    Logs.AddLogLine(0, "new", true);
    int code;
    {
      // The inner block limits the installed fault layer to the SaveLog call.
      faultio::Installed installed(io);
      code = Logs.SaveLog(0);
    }
    // SaveLog returns the errno mapped by MapErrno, and the report text carries the same number
    // after " Error ".
    EXPECT_EQ(code, MapErrno(err));
    ASSERT_EQ(Capture.Texts.size(), 1u);
    EXPECT_NE(Capture.Texts[0].find(" Error " + std::to_string(MapErrno(err)) + ": "),
              std::string::npos)
        << Capture.Texts[0];
    EXPECT_EQ(ReadAll(Base() + "0"), old);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir)) ++files;
    EXPECT_EQ(files, 1);
  }
}

TEST_F(LogChannelTest, DefaultLogPathComesFromTheProgramPaths) {
  // ProgramDirectory is a global, so the test keeps the current one and puts it back at the end.
  auto saved = std::move(ProgramDirectory);
  ProgramDirectory = std::make_unique<ProgramDir>(
      "/opt/tarvik/tarvik", std::vector<std::string>{"/IniFile=" + (Dir / "my.ini").string()});
  LogChannels logs;
  EXPECT_EQ(logs.LogFileName(1), (Dir / "my.log1").string());
  ProgramDirectory = std::move(saved);
}

TEST(RtfEscape, Table) {
  struct Case {
    const char* in;
    const char* escaped;
    // RtfEscape also escapes backslashes and braces; RtfEscapeNonAscii leaves them as they are so
    // markup passes through. Both write control bytes as \'hh, and both give a lone invalid byte
    // as \'e9.
    const char* markup;  // RtfEscapeNonAscii
  } cases[] = {
      {"a\\b", "a\\\\b", "a\\b"},
      {"{}", "\\{\\}", "{}"},
      {"\t\n", "\\'09\\'0a", "\\'09\\'0a"},
      {"\xc3\xa9", "\\u233?", "\\u233?"},
      {"\xe2\x82\xac", "\\u8364?", "\\u8364?"},
      {"\xef\xbf\xbd", "\\u-3?", "\\u-3?"},
      {"\xf0\x9f\x98\x80", "\\u-10179?\\u-8704?", "\\u-10179?\\u-8704?"},
      {"\xe9", "\\'e9", "\\'e9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RtfEscape(c.in), c.escaped) << c.in;
    EXPECT_EQ(RtfEscapeNonAscii(c.in), c.markup) << c.in;
  }
}
