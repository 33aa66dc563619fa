/*
 * Tests the network-path layer: IPv4 name resolution, how many echo requests a ping sends, the
 * mount-table lookup with its server names, which file system types count as network ones, and the
 * codes PathAvailable leaves in ffLastError. Echo and stat calls go through hooks set with
 * ffSetEchoFunction and ffSetPathStatFunction, so the fakes below can count, hang or fail on
 * demand. The fixture makes a per-process temp folder and zeroes the echo counters. TearDown
 * passes nullptr for both hooks and puts back the start ping options, so no fake or setting
 * carries into the next test.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/LastError.h"
#include "foundation/files/NetPath.h"

namespace fs = std::filesystem;

namespace {

const std::uint32_t kLoopback = htonl(0x7F000001);

std::atomic<int> g_echoCalls{0};
// The call number on which CountingEcho reports a reply; the counter is incremented before the
// compare, so the first call is 1 and 0 never matches.
std::atomic<int> g_answerOnCall{0};  // 0: never
// Fake echo: checks the address, counts the call and answers only on the chosen call number; the
// timeout argument is ignored.
bool CountingEcho(std::uint32_t addr, int) {
  EXPECT_EQ(addr, kLoopback);
  int call = ++g_echoCalls;
  return call == g_answerOnCall.load();
}

std::atomic<bool> g_release{false};
std::atomic<bool> g_probeDone{false};
// Hangs like a stat on a dead mount until the test sets g_release, then flags g_probeDone so the
// test can wait for the stuck look to end before it returns.
int BlockingStat(const char*, struct stat*) {
  g_release.wait(false);
  g_probeDone = true;
  g_probeDone.notify_all();
  errno = ENOENT;
  return -1;
}

std::atomic<int> g_statErrno{0};
// Fails at once with whatever errno the test stored in g_statErrno.
int FailingStat(const char*, struct stat*) {
  errno = g_statErrno.load();
  return -1;
}

class NetPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes out of each other's folder.
    dir_ = fs::temp_directory_path() / ("tarvik_netpath_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    g_echoCalls = 0;
    g_answerOnCall = 0;
  }
  void TearDown() override {
    ffSetEchoFunction(nullptr);
    ffSetPathStatFunction(nullptr);
    SetPingOptions(false, 0, 2000);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

}  // namespace

// These start values only hold if no earlier test in the process left other options; every
// fixture's TearDown restores them.
TEST(PingOptions, StartValuesAndSetting) {
  PingOptions o = ffPingOptions();
  EXPECT_FALSE(o.Enabled);
  EXPECT_EQ(o.Tries, 0);
  EXPECT_EQ(o.TimeoutMs, 2000);
  SetPingOptions(true, 3, 750);
  o = ffPingOptions();
  EXPECT_TRUE(o.Enabled);
  EXPECT_EQ(o.Tries, 3);
  EXPECT_EQ(o.TimeoutMs, 750);
}

TEST(Resolve, NumericLocalAndEmptyNames) {
  EXPECT_EQ(ResolveHostIPv4("127.0.0.1"), kLoopback);
  EXPECT_EQ(ResolveHostIPv4("10.1.2.3"), htonl(0x0A010203));
  EXPECT_EQ(ResolveHostIPv4("localhost"), kLoopback);
  // An empty name gives 0, which the ping tests below treat as no address to echo.
  EXPECT_EQ(ResolveHostIPv4(""), 0u);
}

TEST_F(NetPathTest, PingCountsItsAttempts) {
  ffSetEchoFunction(CountingEcho);
  struct Case {
    int tries, answerOn;
    bool reachable;
    int calls;
  } cases[] = {
      {0, 0, false, 1}, {1, 0, false, 2},  // Tries 1: at most two echo requests
      {4, 0, false, 5}, {3, 1, true, 1},  {3, 2, true, 2}, {-1, 0, false, 0},
  };
  for (const Case& c : cases) {
    g_echoCalls = 0;
    g_answerOnCall = c.answerOn;
    EXPECT_EQ(PingHost("127.0.0.1", c.tries, 50), c.reachable) << c.tries << "/" << c.answerOn;
    EXPECT_EQ(g_echoCalls.load(), c.calls) << c.tries << "/" << c.answerOn;
  }
  g_echoCalls = 0;
  // An empty host never resolves, so no echo is sent.
  EXPECT_FALSE(PingHost("", 5, 50));
  EXPECT_EQ(g_echoCalls.load(), 0);
}

// Only a host that resolves to IPv4 and ignores every echo counts as not answering: with 1 try
// that is 2 unanswered calls.
TEST_F(NetPathTest, OnlyAServerThatResolvesCanFailToAnswer) {
  ffSetEchoFunction(CountingEcho);
  EXPECT_FALSE(ffServerAnswers("127.0.0.1", 1, 50));  // resolves, never answers
  EXPECT_EQ(g_echoCalls.load(), 2);
  g_echoCalls = 0;
  g_answerOnCall = 1;
  EXPECT_TRUE(ffServerAnswers("127.0.0.1", 1, 50));
  EXPECT_EQ(g_echoCalls.load(), 1);
  // No IPv4 address to ping (a mount's own helper may still reach it), and
  // no host at all: the look at the folder decides.
  g_echoCalls = 0;
  g_answerOnCall = 0;
  // An IPv6 literal and an empty name both pass without any echo.
  for (const char* server : {"fe80::1", ""}) EXPECT_TRUE(ffServerAnswers(server, 3, 50)) << server;
  EXPECT_EQ(g_echoCalls.load(), 0);
}

TEST_F(NetPathTest, LoopbackAnswers) {
  // A refused connection proves the host is there as well as an accepted one.
  EXPECT_TRUE(ffTcpReachable(kLoopback, 2000));
  // No echo hook is set here, so loopback must answer within 2000 ms with no retry.
  EXPECT_TRUE(PingHost("127.0.0.1", 0, 2000));
}

TEST_F(NetPathTest, LoopbackAnswersAnIcmpEcho) {
  bool unavailable = false;
  // The out flag lets the test skip where ICMP datagram sockets are not permitted instead of
  // failing.
  bool echoed = ffIcmpEcho(kLoopback, 2000, &unavailable);
  if (unavailable) GTEST_SKIP() << "ICMP datagram sockets are not allowed here";
  EXPECT_TRUE(echoed);
}

TEST(MountTable, FindsTheInnermostMount) {
  // Lines in the /proc/self/mountinfo layout: mount point in the fifth field, type and source
  // after the "-" field, a space escaped as \040; the last line checks that a malformed line is
  // skipped.
  const std::string table =
      "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
      "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 28 0:50 / /mnt/share rw,relatime shared:20 - nfs4 fileserver:/export/home rw,vers=4.2\n"
      "41 40 0:51 / /mnt/share/inner rw - cifs //winbox/Public rw\n"
      "42 28 0:52 / /mnt/my\\040disk rw - fuse.sshfs anna@box.lan:/data rw\n"
      "43 28 0:53 / /mnt/over rw - ext4 /dev/sdb1 rw\n"
      "44 28 0:54 / /mnt/over rw - nfs [fe80::1]:/x rw\n"
      "garbage line\n";
  struct Case {
    const char* path;
    const char* mountPoint;
    const char* type;
    const char* server;
  } cases[] = {
      {"/", "/", "ext4", ""},
      {"/home/anna", "/", "ext4", ""},
      {"/proc/self", "/proc", "proc", ""},
      {"/mnt/share", "/mnt/share", "nfs4", "fileserver"},
      {"/mnt/share/x/y", "/mnt/share", "nfs4", "fileserver"},
      {"/mnt/shared", "/", "ext4", ""},  // a name that only begins like the mount point
      {"/mnt/share/inner/docs", "/mnt/share/inner", "cifs", "winbox"},
      {"/mnt/my disk/a", "/mnt/my disk", "fuse.sshfs", "box.lan"},
      {"/mnt/over/a", "/mnt/over", "nfs", "fe80::1"},  // the later mount hides the earlier
  };
  for (const Case& c : cases) {
    MountEntry m;
    ASSERT_TRUE(ffFindMount(c.path, table, m)) << c.path;
    EXPECT_EQ(m.MountPoint, c.mountPoint) << c.path;
    EXPECT_EQ(m.FsType, c.type) << c.path;
    EXPECT_EQ(ffServerOfSource(m.Source), c.server) << c.path;
  }
  MountEntry m;
  // With an empty table not even "/" is found.
  EXPECT_FALSE(ffFindMount("/x", "", m));
}

TEST(MountTable, NetworkTypes) {
  for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs"})
    EXPECT_TRUE(ffIsNetworkFsType(t));
  // Plain "fuse" is not a network type although "fuse.sshfs" is.
  for (const char* t : {"ext4", "xfs", "tmpfs", "overlay", "fuse", "proc", ""})
    EXPECT_FALSE(ffIsNetworkFsType(t)) << t;
}

TEST_F(NetPathTest, LocalPathsAreNoNetworkPaths) {
  // Preset so the test shows that IsUNCPath clears the server for a local path.
  std::string server = "x";
  EXPECT_FALSE(IsUNCPath(dir_.string(), &server));
  EXPECT_EQ(server, "");
  // A path inside /proc with a ".." step still gives "/proc".
  EXPECT_EQ(ExtractDriveA("/proc/self/../self"), "/proc");
}

TEST_F(NetPathTest, PathAvailableOfLocalPaths) {
  std::ofstream(dir_ / "file") << "x";
  SetPingOptions(true, 1, 2000);  // no server to ping for a local path
  struct Case {
    std::string path;
    bool ok;
    int code;
  } cases[] = {
      {dir_.string(), true, 0},
      {dir_.string() + "/", true, 0},
      {(dir_ / "file").string(), false, 3},
      {(dir_ / "missing").string(), false, 3},
      {(dir_ / "file" / "sub").string(), false, 3},
  };
  for (const Case& c : cases) {
    // Preset so that each case shows PathAvailable writes ffLastError, 0 on success included.
    ffLastError = 77;
    EXPECT_EQ(PathAvailable(c.path), c.ok) << c.path;
    EXPECT_EQ(ffLastError, c.code) << c.path;
  }
  EXPECT_TRUE(DriveAndPathReady(dir_.string()));
  EXPECT_TRUE(DriveReady('/'));
}

// The stat hook hangs, so PathAvailable must give up after the 100 ms timeout with code 53 while
// the look is still blocked.
TEST_F(NetPathTest, PathAvailableDoesNotWaitForADeadMount) {
  SetPingOptions(false, 0, 100);
  g_release = false;
  g_probeDone = false;
  ffSetPathStatFunction(BlockingStat);
  EXPECT_FALSE(PathAvailable(dir_.string()));
  EXPECT_EQ(ffLastError, 53);
  // Let the stuck look finish before the test ends.
  g_release = true;
  g_release.notify_all();
  // Waiting for the look keeps it from running on after TearDown resets the hooks.
  g_probeDone.wait(false);
}

TEST_F(NetPathTest, StatErrorsOfMountsGiveTheirCodes) {
  ffSetPathStatFunction(FailingStat);
  struct Case {
    int err, code;
  } cases[] = {{ENOMEDIUM, 21}, {ESTALE, 53}, {EHOSTDOWN, 53}, {ENOENT, 3}, {EACCES, 3}};
  for (const Case& c : cases) {
    g_statErrno = c.err;
    EXPECT_FALSE(PathAvailable(dir_.string()));
    EXPECT_EQ(ffLastError, c.code) << c.err;
  }
}
