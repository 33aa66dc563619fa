// Writing lines, failed and short writes through the I/O seam, and the slot
// table: the fourth open, bad slots, open errors, copying and the dump text.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/desktop/Notifier.h"
#include "foundation/files/FileKind.h"
#include "foundation/files/LineFile.h"
#include "foundation_files/FileLayerTestFiles.h"
#include "platform/SystemIo.h"

namespace {

// Writes at most maxChunk bytes per call; fails every call from failFrom on
// (counted in calls) with ENOSPC.
class TestWrites : public ISystemIo {
 public:
  // failFrom_ counts Write calls from 1, so 1 fails the very first call and 2 lets exactly one
  // call through; maxChunk_ caps the bytes each successful call may write.
  TestWrites(int failFrom, std::size_t maxChunk) : failFrom_(failFrom), maxChunk_(maxChunk) {}
  // Reads pass straight to ffSystemIo(), so only writes are disturbed.
  ssize_t PRead(int fd, void* buf, std::size_t count, off_t offset) override {
    return ffSystemIo().PRead(fd, buf, count, offset);
  }
  ssize_t Write(int fd, const void* buf, std::size_t count) override {
    // calls_ is raised before the test and only grows, so once failFrom_ is reached every later
    // call fails as well.
    if (++calls_ >= failFrom_) {
      errno = ENOSPC;
      return -1;
    }
    // A request larger than maxChunk_ returns fewer bytes than asked for, and the layer must write
    // the rest with further calls.
    return ffSystemIo().Write(fd, buf, std::min(count, maxChunk_));
  }

 private:
  int failFrom_;
  std::size_t maxChunk_;
  int calls_ = 0;
};

// Keeps the caption and text of each message the layer shows, so a test can check them; the
// message kind is ignored.
class CapturingNotifier : public INotifier {
 public:
  void ShowMessage(MessageKind, const std::string& caption, const std::string& text) override {
    captions.push_back(caption);
    texts.push_back(text);
  }
  std::vector<std::string> captions, texts;
};

class FfWrite : public ::testing::Test {
 protected:
  // Both seams point at objects local to a test, so they are reset before those objects go away.
  void TearDown() override {
    ffSetIo(nullptr);
    SetNotifier(nullptr);
  }
  FfTempDir dir_;
};

}  // namespace

// Each case writes the same three lines and compares the exact file bytes. Without
// ffSetWriteFormat the slot writes Windows-1252 with CR LF, and a character that Windows-1252
// cannot hold comes out as "?".
TEST_F(FfWrite, EncodingsAndLineEnds) {
  struct Case {
    const char* what;
    bool setFormat;
    FileEncoding enc;
    LineEndStyle end;
    std::string bytes;
  } cases[] = {
      {"default: Windows-1252, CR LF", false, FileEncoding::Win1252, LineEndStyle::CrLf,
       "caf\xE9 \x80\r\n?\r\n\r\n"},
      {"UTF-8, LF", true, FileEncoding::Utf8, LineEndStyle::Lf,
       "caf\xC3\xA9 \xE2\x82\xAC\n\xD0\x96\n\n"},
      {"Windows-1252, LF", true, FileEncoding::Win1252, LineEndStyle::Lf, "caf\xE9 \x80\n?\n\n"},
      {"UTF-8, CR LF", true, FileEncoding::Utf8, LineEndStyle::CrLf,
       "caf\xC3\xA9 \xE2\x82\xAC\r\n\xD0\x96\r\n\r\n"},
  };
  for (const Case& c : cases) {
    // Every case reuses one path, and the byte comparison shows that each open for writing
    // replaces the earlier content.
    std::string path = dir_.Path("out.txt");
    int slot = ffOpen(path, 1);
    // A slot below ffSlotCount is taken as a successful open.
    ASSERT_LT(slot, ffSlotCount);
    if (c.setFormat) ffSetWriteFormat(slot, c.enc, c.end);
    for (std::string line : {"caf\xC3\xA9 \xE2\x82\xAC", "\xD0\x96", ""}) ffWriteLn(slot, line);
    ffClose(slot);
    // The check comes after ffClose because the bytes may still be buffered until the close
    // flushes them.
    EXPECT_EQ(ffLastError, 0) << c.what;
    EXPECT_EQ(FfTempDir::Slurp(path), c.bytes) << c.what;
  }
}

// Each line takes about 15 bytes with CR LF, so 30000 lines fill several 64 KiB blocks. Reading
// them back as ANSI turns the Windows-1252 bytes into the same UTF-8 strings.
TEST_F(FfWrite, WrittenLinesReadBackAcrossManyBlocks) {
  std::string path = dir_.Path("big.txt");
  std::vector<std::string> lines;
  for (int i = 0; i < 30000; ++i) lines.push_back("line " + std::to_string(i) + " \xC3\xA4");
  // failFrom is never reached, so no write fails, but each block needs many 1000-byte calls.
  TestWrites shortWrites(1 << 30, 1000);  // short writes must be continued
  ffSetIo(&shortWrites);
  int slot = ffOpen(path, 1);
  ASSERT_LT(slot, ffSlotCount);
  for (const std::string& l : lines) ffWriteLn(slot, l);
  ffClose(slot);
  EXPECT_EQ(ffLastError, 0);
  ffSetIo(nullptr);
  FfReadResult r = FfReadAll(path, fkAnsi);
  EXPECT_TRUE(r.lines == lines);
  EXPECT_EQ(r.codes, FfCodes(lines.size()));
}

TEST_F(FfWrite, AFailedWriteIsReportedToTheEnd) {
  std::string path = dir_.Path("full.txt");
  TestWrites failing(2, 1 << 30);  // the first block is written, the second fails
  ffSetIo(&failing);
  int slot = ffOpen(path, 1);
  ASSERT_LT(slot, ffSlotCount);
  // At 101 bytes a line, 648 lines hold 65448 bytes, so line index 648 crosses 65536 and starts
  // the first write. 1298 lines need 131098 bytes, more than 131072, so index 1297 starts the
  // second write, which fails.
  const std::string line(99, 'x');  // 101 bytes with CR LF
  std::vector<int> codes;
  for (int i = 0; i < 2000; ++i) {
    ffLastError = 0;
    ffWriteLn(slot, line);
    codes.push_back(ffLastError);
  }
  // Line 648 completes the first block (written); line 1297 completes the
  // second, which fails.
  EXPECT_EQ(codes[648], 0);
  EXPECT_EQ(codes[1296], 0);
  // The seam's ENOSPC reaches the caller as code 112.
  EXPECT_EQ(codes[1297], 112);
  EXPECT_EQ(codes[1999], 112);  // and every write after it
  // The error sticks: ffFlush, and ffClose after ffLastError was cleared, both report it again.
  ffFlush(slot);
  EXPECT_EQ(ffLastError, 112);
  ffLastError = 0;
  ffClose(slot);
  EXPECT_EQ(ffLastError, 112);
  // Only the first block reached the file.
  EXPECT_EQ(FfTempDir::Slurp(path).size(), static_cast<std::size_t>(ffBlockSize));

  // A failure in the final flush of ffClose is reported too.
  TestWrites failAtClose(1, 1 << 30);
  ffSetIo(&failAtClose);
  slot = ffOpen(path, 1);
  ffWriteLn(slot, "short");
  EXPECT_EQ(ffLastError, 0);
  ffClose(slot);
  EXPECT_EQ(ffLastError, 112);
}

// Three opens fill the slot table, and the fourth fails with one message. That message joins the
// slots with LF, while ffDumpHandles ends each entry with CR.
TEST_F(FfWrite, FourthOpenFindsNoFreeSlot) {
  CapturingNotifier notifier;
  SetNotifier(&notifier);
  std::string a = dir_.Write("a.txt", "a"), b = dir_.Write("b.txt", "b"),
              c = dir_.Write("c.txt", "c"), d = dir_.Write("d.txt", "d");
  int s0 = ffOpen(a, 0), s1 = ffOpen(b, 0), s2 = ffOpen(c, 1);
  EXPECT_EQ(s0, 0);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 2);
  EXPECT_EQ(ffOpen(d, 0), ffNoSlot);
  EXPECT_EQ(ffLastError, ffErrNoFreeSlot);
  ASSERT_EQ(notifier.captions.size(), 1u);
  EXPECT_EQ(notifier.captions[0], "ffHandles in use:");
  EXPECT_EQ(notifier.texts[0], "ff.0: " + a + "\nff.1: " + b + "\nff.2: " + c);
  std::string text;
  ffDumpHandles(false, text);
  EXPECT_EQ(text, "ff.0: " + a + "\rff.1: " + b + "\rff.2: " + c + "\r");
  ffClose(s1);
  // Freeing slot 1 makes it the one the next open takes.
  EXPECT_EQ(ffOpen(d, 0), 1);  // the freed slot is reused
  ffClose(0);
  ffClose(1);
  ffClose(2);
  ffDumpHandles(false, text);
  EXPECT_EQ(text, "ff  : No open files!\r");
  // Neither the later open nor the closes showed another message.
  EXPECT_EQ(notifier.captions.size(), 1u);
}

// Slots -1, 3 and 7 lie outside the table, and slot 1 is inside it but closed. Each call on them
// sets ffErrBadSlot, ffMaxLineLength gives -1, and line is never touched.
TEST_F(FfWrite, BadSlotsAndModes) {
  std::string path = dir_.Write("f.txt", "abc\r\n");
  std::string line = "unchanged";
  for (int bad : {-1, 3, 7, 1}) {  // slot 1 is not open
    ffLastError = 0;
    ffReadLn(bad, line);
    EXPECT_EQ(ffLastError, ffErrBadSlot);
    EXPECT_EQ(ffMaxLineLength(bad), -1);
    ffWriteLn(bad, "x");
    EXPECT_EQ(ffLastError, ffErrBadSlot);
    ffClose(bad);
    EXPECT_EQ(ffLastError, ffErrBadSlot);
    ffSetSlotKind(bad, fkUtf8);
    EXPECT_EQ(ffLastError, ffErrBadSlot);
  }
  EXPECT_EQ(line, "unchanged");
  int rd = ffOpen(path, 0);
  // With no slot open, the first open gets slot 0.
  ASSERT_EQ(rd, 0);
  ffWriteLn(rd, "into a read slot");  // would overwrite the read buffer
  EXPECT_EQ(ffLastError, ffErrBadSlot);
  ffFlush(rd);
  EXPECT_EQ(ffLastError, ffErrBadSlot);
  // ffMaxLineLength is 0 before any read and 3 after "abc" is read.
  EXPECT_EQ(ffMaxLineLength(rd), 0);
  ffReadLn(rd, line);
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(ffMaxLineLength(rd), 3);
  ffClose(rd);
  // The refused write left the file's bytes as they were.
  EXPECT_EQ(FfTempDir::Slurp(path), "abc\r\n");
}

// Codes: 2 for a missing file, 3 for a path whose folder part is missing or is a file, and 5 for a
// folder opened as a file in either mode.
TEST_F(FfWrite, OpenErrors) {
  std::string file = dir_.Write("plain.txt", "x");
  struct Case {
    const char* what;
    std::string path;
    int mode;
    int code;
  } cases[] = {
      {"missing file", dir_.Path("missing.txt"), 0, 2},
      {"missing folder", dir_.Path("nodir/missing.txt"), 0, 3},
      {"a file used as a folder", file + "/x.txt", 0, 3},
      {"a folder read as a file", dir_.Path(""), 0, 5},
      {"a folder written as a file", dir_.Path(""), 1, 5},
      {"write into a missing folder", dir_.Path("nodir/new.txt"), 1, 3},
      {"bad mode", file, 2, ffErrBadMode},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ffOpen(c.path, c.mode), ffNoSlot) << c.what;
    EXPECT_EQ(ffLastError, c.code) << c.what;
  }
  std::string text;
  ffDumpHandles(false, text);
  EXPECT_EQ(text, "ff  : No open files!\r");  // no slot was kept by a failed open
}

TEST_F(FfWrite, AFifoIsRefusedWithoutBlocking) {
  std::string fifo = dir_.Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ffOpen(fifo, 0), ffNoSlot);  // an open for reading would wait for a writer
  EXPECT_EQ(ffLastError, 5);
  EXPECT_EQ(ffOpen(fifo, 1), ffNoSlot);
  EXPECT_EQ(ffLastError, 5);
  EXPECT_EQ(DetectFileKind(fifo), fkUnknown);
}

TEST_F(FfWrite, ASocketIsRefusedLikeAFifo) {
  // Opening a socket fails with ENXIO, whose number the error table uses for
  // "Invalid file handle".
  std::string sock = dir_.Path("s.sock");
  // bind creates the socket file at this path. The size check leaves room for the terminator,
  // which memcpy copies with the name.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(ffOpen(sock, 0), ffNoSlot);
  EXPECT_EQ(ffLastError, 5);
  EXPECT_EQ(ffOpen(sock, 1), ffNoSlot);
  EXPECT_EQ(ffLastError, 5);
  ::close(fd);
}

// The call with 2 copies h1 and h2, and the call with 0 copies nothing; the rest comes from the
// call with 10.
TEST_F(FfWrite, CopyLines) {
  std::string src = dir_.Write("src.txt", "h1\r\nh2\r\nh3\r\nbody\r\n");
  std::string dst = dir_.Path("dst.txt");
  int in = ffOpen(src, 0), out = ffOpen(dst, 1);
  ffCopyLines(2, in, out);
  EXPECT_EQ(ffLastError, 0);
  ffCopyLines(0, in, out);   // nothing
  ffCopyLines(10, in, out);  // stops at the end; the last line read (with 38) is not written
  EXPECT_EQ(ffLastError, 38);
  ffClose(in);
  ffClose(out);
  EXPECT_EQ(FfTempDir::Slurp(dst), "h1\r\nh2\r\nh3\r\n");
}
