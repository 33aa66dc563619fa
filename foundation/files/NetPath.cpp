/*
 * Decides whether a folder path can be reached and sets ffLastError to a Windows-style code.
 * PathAvailable reads the ping options and finds the path's mount in /proc/self/mountinfo. For a
 * network file system it checks that the server answers, by an ICMP ping socket or, when none can
 * be opened, by TCP connects. It then stats the path in a detached helper thread with a time limit
 * and maps the outcome to an error code. The echo and stat steps can be replaced through atomic
 * function pointers, and the ping options are shared under a mutex.
 */
#include "foundation/files/NetPath.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/files/LastError.h"
#include "platform/DeepPath.h"
#include "platform/WindowsErrors.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_pingMutex;
PingOptions g_ping;

// A null pointer here means the built-in DefaultEcho or DefaultStat is used.
std::atomic<EchoFunc> g_echo{nullptr};
std::atomic<StatFunc> g_stat{nullptr};

// Move-only owner of a descriptor; move construction lets a std::vector<Fd> grow without closing
// sockets twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The result is clamped at 0 because a negative timeout makes poll wait forever; 0 makes it return
// at once.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// addr is already in network byte order, as getaddrinfo gives it; only the port is converted.
sockaddr_in Ipv4(std::uint32_t addr, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = addr;
  sa.sin_port = htons(port);
  return sa;
}

// TCP is tried only when the ping socket could not be opened; an echo that went unanswered counts
// as no answer.
bool DefaultEcho(std::uint32_t addr, int timeoutMs) {
  bool unavailable = false;
  if (ffIcmpEcho(addr, timeoutMs, &unavailable)) return true;
  return unavailable && ffTcpReachable(addr, timeoutMs);
}

int DefaultStat(const char* path, struct stat* st) { return StatDeep(path, *st) ? 0 : -1; }

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// For example, "/mnt/my\040disk" becomes "/mnt/my disk". A backslash not followed by three octal
// digits is kept as it is.
std::string Unescape(const std::string& s) {
  // The mount table writes blanks, tabs, newlines and backslashes as \ooo.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && IsOctal(s[i + 1]) && IsOctal(s[i + 2]) &&
        IsOctal(s[i + 3])) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8)));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// This is purely textual and does not follow symlinks: with cwd "/home/u", "a/../b" gives
// "/home/u/b". A ".." at the root is dropped, and if getcwd fails, "/" is used as the base.
std::string AbsoluteLexical(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char buf[4096];
    std::string cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    full = cwd + "/" + full;
  }
  std::vector<std::string> parts;
  std::stringstream ss(full);
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

bool UnderMountPoint(const std::string& abs, const std::string& mp) {
  if (mp == "/") return true;
  // The match must end at a path component boundary, so "/mnt/a" covers "/mnt/a/x" but not
  // "/mnt/ab".
  return abs.compare(0, mp.size(), mp) == 0 && (abs.size() == mp.size() || abs[mp.size()] == '/');
}

bool ReadMountTable(std::string& text) {
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

bool MountOf(const std::string& path, MountEntry& mount) {
  std::string table;
  return ReadMountTable(table) && ffFindMount(AbsoluteLexical(path), table, mount);
}

// The result of one look at a folder, shared with the helper thread, which
// may outlive the caller when the mount does not answer.
struct StatProbe {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  int rc = -1;
  int err = 0;
  struct stat st {};
};

// errno is read right after the call, before locking, so nothing else can overwrite it.
void RunProbe(const std::shared_ptr<StatProbe>& probe, StatFunc fn, const std::string& path) {
  struct stat st {};
  int rc = fn(path.c_str(), &st);
  int err = rc == 0 ? 0 : errno;
  {
    std::lock_guard<std::mutex> lock(probe->m);
    probe->rc = rc;
    probe->err = err;
    probe->st = st;
    probe->done = true;
  }
  probe->cv.notify_all();
}

// stat of path in a helper thread, waited for at most timeoutMs. False on
// time-out; the thread is left to finish on its own.
bool BoundedStat(const std::string& path, int timeoutMs, int& rc, int& err, struct stat& st) {
  StatFunc fn = g_stat.load();
  if (!fn) fn = DefaultStat;
  auto probe = std::make_shared<StatProbe>();
  try {
    // The thread holds its own shared_ptr to the probe and is detached, so a stat hung on a dead
    // mount neither blocks the caller nor frees the probe it writes to.
    std::thread(RunProbe, probe, fn, path).detach();
  } catch (const std::system_error&) {
    // In the fallback the stat runs inline, so done is already set before the wait and no time
    // limit applies.
    RunProbe(probe, fn, path);  // no thread to be had: look directly
  }
  std::unique_lock<std::mutex> lock(probe->m);
  // The predicate covers spurious wake-ups and a probe that finished before the wait began.
  if (!probe->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return probe->done; }))
    return false;
  rc = probe->rc;
  err = probe->err;
  st = probe->st;
  return true;
}

int CodeOfStatError(int err) {
  switch (err) {
    case ENOMEDIUM:
      return winerr::kNotReady;
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ESTALE:
      return winerr::kBadNetPath;
    default:
      return winerr::kPathNotFound;
  }
}

bool Fail(int code) {
  ffLastError = code;
  return false;
}

}  // namespace

void SetPingOptions(bool enabled, int tries, int timeoutMs) {
  std::lock_guard<std::mutex> lock(g_pingMutex);
  g_ping = {enabled, tries, timeoutMs};
}

PingOptions ffPingOptions() {
  std::lock_guard<std::mutex> lock(g_pingMutex);
  return g_ping;
}

// Returns the first result's IPv4 address in network byte order; 0 stands for an empty host or a
// failed lookup.
std::uint32_t ResolveHostIPv4(const std::string& host) {
  if (host.empty()) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return 0;
  std::uint32_t addr = 0;
  if (res->ai_family == AF_INET && res->ai_addr)
    addr = reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(res);
  return addr;
}

// An unprivileged ping socket is used. When it cannot be created, *unavailable tells the caller to
// fall back; a failed send is reported as no answer with *unavailable left false.
bool ffIcmpEcho(std::uint32_t addr, int timeoutMs, bool* unavailable) {
  if (unavailable) *unavailable = false;
  Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
  if (fd.get() < 0) {
    if (unavailable) *unavailable = true;
    return false;
  }
  // The kernel fills in the identifier and the checksum of a ping socket.
  icmphdr request{};
  request.type = ICMP_ECHO;
  request.un.echo.sequence = htons(1);
  sockaddr_in to = Ipv4(addr, 0);
  if (::sendto(fd.get(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) <
      0)
    return false;
  // A single deadline covers the whole loop, so EINTR and unrelated packets do not extend the
  // wait.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pollfd p{fd.get(), POLLIN, 0};
    int r = ::poll(&p, 1, RemainingMs(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buf[1500];
    ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
    // Short packets and ICMP types other than echo reply are skipped, and waiting continues.
    if (n < static_cast<ssize_t>(sizeof(icmphdr))) continue;
    icmphdr reply{};
    std::memcpy(&reply, buf, sizeof reply);
    if (reply.type == ICMP_ECHOREPLY) return true;
  }
}

// Non-blocking connects start on all ports at once. An immediate connect or refusal returns true,
// sockets still connecting are polled together, and sockets that fail at once are skipped.
bool ffTcpReachable(std::uint32_t addr, int timeoutMs) {
  // Ports a file server listens on; any answer, even a refusal, means the host is up.
  static constexpr std::uint16_t kPorts[] = {445, 2049, 22, 139};
  std::vector<Fd> socks;
  std::vector<pollfd> polls;
  for (std::uint16_t port : kPorts) {
    Fd s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.get() < 0) continue;
    sockaddr_in sa = Ipv4(addr, port);
    if (::connect(s.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ||
        errno == ECONNREFUSED)
      return true;
    if (errno != EINPROGRESS) continue;
    polls.push_back({s.get(), POLLOUT, 0});
    socks.push_back(std::move(s));
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t open = polls.size();
  while (open > 0) {
    int r = ::poll(polls.data(), polls.size(), RemainingMs(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    for (pollfd& p : polls) {
      if (p.fd < 0 || p.revents == 0) continue;
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err == 0 || err == ECONNREFUSED) return true;
      // A negative fd is ignored by poll; open counts the sockets still pending, so the loop ends
      // with false when all have failed.
      p.fd = -1;  // poll skips it from now on
      --open;
    }
  }
  return false;
}

void ffSetEchoFunction(EchoFunc fn) { g_echo.store(fn); }

// Makes tries + 1 attempts: tries = 2 gives three. The name is resolved anew on each attempt, and
// a failed lookup waits 100 ms and uses up that attempt.
bool PingHost(const std::string& host, int tries, int timeoutMs) {
  if (host.empty()) return false;
  EchoFunc echo = g_echo.load();
  if (!echo) echo = DefaultEcho;
  for (int attempt = 0; attempt <= tries; ++attempt) {
    std::uint32_t addr = ResolveHostIPv4(host);
    if (addr == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (echo(addr, timeoutMs)) return true;
  }
  return false;
}

bool ffServerAnswers(const std::string& server, int tries, int timeoutMs) {
  // A server name that does not resolve is not held against the path here; the bounded stat that
  // follows decides.
  if (ResolveHostIPv4(server) == 0) return true;
  return PingHost(server, tries, timeoutMs);
}

// mountinfo fields: index 4 is the mount point, optional fields run from index 6 up to "-", and
// after it come the file-system type and the source. The longest covering mount point wins, and on
// equal length a later line replaces an earlier one.
bool ffFindMount(const std::string& absPath, const std::string& mountInfo, MountEntry& mount) {
  std::istringstream lines(mountInfo);
  std::string line;
  bool found = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    std::string w;
    while (fields >> w) f.push_back(w);
    std::size_t sep = 6;
    while (sep < f.size() && f[sep] != "-") ++sep;
    // Lines too short to hold a mount point, a type and a source are skipped.
    if (f.size() < 5 || sep + 2 >= f.size()) continue;
    std::string mp = Unescape(f[4]);
    if (!UnderMountPoint(absPath, mp)) continue;
    if (found && mp.size() < mount.MountPoint.size()) continue;
    mount = {mp, f[sep + 1], Unescape(f[sep + 2])};
    found = true;
  }
  return found;
}

bool ffIsNetworkFsType(const std::string& fsType) {
  static const char* const kTypes[] = {
      "nfs",  "nfs4",      "cifs",           "smb3", "smbfs", "fuse.sshfs",  "sshfs",
      "ceph", "glusterfs", "fuse.glusterfs", "afs",  "ncpfs", "fuse.rclone", "davfs"};
  for (const char* t : kTypes)
    if (fsType == t) return true;
  return false;
}

// Examples: "//srv/share" gives "srv", "user@host:/x" gives "host", "[fe80::1]:/e" gives
// "fe80::1", and "/dev/sda1" gives "" because it has no colon.
std::string ffServerOfSource(const std::string& source) {
  if (source.rfind("//", 0) == 0) {  // //server/share
    std::string::size_type end = source.find('/', 2);
    return source.substr(2, end == std::string::npos ? std::string::npos : end - 2);
  }
  std::string s = source;
  std::string::size_type at = s.find('@');
  std::string::size_type colon = s.find(':');
  // An "@" before the first ":" marks a user part, which is dropped.
  if (at != std::string::npos && (colon == std::string::npos || at < colon)) s = s.substr(at + 1);
  if (!s.empty() && s[0] == '[') {  // [v6 address]:/export
    std::string::size_type close = s.find(']');
    return close == std::string::npos ? "" : s.substr(1, close - 1);
  }
  colon = s.find(':');
  if (colon == std::string::npos) return "";  // no host in it
  return s.substr(0, colon);
}

bool IsUNCPath(const std::string& path, std::string* server) {
  if (server) server->clear();
  MountEntry mount;
  if (!MountOf(path, mount) || !ffIsNetworkFsType(mount.FsType)) return false;
  if (server) *server = ffServerOfSource(mount.Source);
  return true;
}

// Falls back to "/" when the mount table cannot be read or no entry covers the path.
std::string ExtractDriveA(const std::string& path) {
  MountEntry mount;
  return MountOf(path, mount) ? mount.MountPoint : "/";
}

void ffSetPathStatFunction(StatFunc fn) { g_stat.store(fn); }

// The server is checked only when pinging is enabled and the path lies on a network file system.
// The stat limit is the ping timeout, or 2000 ms when that is not positive. An existing path that
// is not a folder fails with kPathNotFound, and success clears ffLastError.
bool PathAvailable(const std::string& path) {
  PingOptions ping = ffPingOptions();
  std::string server;
  if (ping.Enabled && IsUNCPath(path, &server) &&
      !ffServerAnswers(server, ping.Tries, ping.TimeoutMs))
    return Fail(winerr::kBadNetPath);
  int rc = -1, err = 0;
  struct stat st {};
  if (!BoundedStat(path, ping.TimeoutMs > 0 ? ping.TimeoutMs : 2000, rc, err, st))
    return Fail(winerr::kBadNetPath);
  if (rc != 0) return Fail(CodeOfStatError(err));
  if (!S_ISDIR(st.st_mode)) return Fail(winerr::kPathNotFound);
  ffLastError = 0;
  return true;
}

// Every drive letter counts as ready, so DriveAndPathReady comes down to PathAvailable.
bool DriveReady(char) {
  ffLastError = 0;
  return true;
}

bool DriveAndPathReady(const std::string& path) {
  return DriveReady(path.empty() ? '/' : path[0]) && PathAvailable(path);
}
