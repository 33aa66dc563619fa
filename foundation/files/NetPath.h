// Reachability checks run before the program touches a folder that may live
// on a network mount: a name lookup and an echo to the server with a
// configurable number of tries and time-out, and a look at the folder that
// cannot hang the caller on a dead mount. An unreachable server costs the
// ping time-out instead of the system's long network time-out.
//
// Linux has no drive letters and no UNC names: a "network path" is a path on
// a network file system (nfs, cifs/smb, sshfs ...), and its server is the
// host named in the mount's source.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

struct PingOptions {
  bool Enabled = false;
  int Tries = 0;
  int TimeoutMs = 2000;
};

// From the settings at start-up; read by the GUI and the copy writer thread.
void SetPingOptions(bool enabled, int tries, int timeoutMs);
PingOptions ffPingOptions();

// IPv4 address of host in network byte order, 0 when it cannot be resolved.
std::uint32_t ResolveHostIPv4(const std::string& host);

// Up to tries + 1 attempts (resolve, then one echo), stopping at the first
// answer; an attempt whose name lookup fails waits 100 ms. Empty host: false.
bool PingHost(const std::string& host, int tries, int timeoutMs);

// The two ways of one echo (address in network byte order): an ICMP echo
// through a datagram socket where the system allows one, else a TCP connect
// to the usual file-service ports, where a refusal also proves the host is
// there. ffIcmpEcho sets *unavailable when no ICMP socket can be had.
bool ffIcmpEcho(std::uint32_t addr, int timeoutMs, bool* unavailable);
bool ffTcpReachable(std::uint32_t addr, int timeoutMs);

// What one echo attempt runs: the two above unless a test installs its own
// (nullptr restores them).
using EchoFunc = bool (*)(std::uint32_t addr, int timeoutMs);
void ffSetEchoFunction(EchoFunc fn);

// Whether the server of a network path answers: false only when its name
// resolves to an IPv4 address and no echo of PingHost is answered. A name
// this system's resolver does not know (an ssh host alias, an IPv6 address)
// says nothing about the mount, which its own helper reaches; the bounded
// look at the folder decides then.
bool ffServerAnswers(const std::string& server, int tries, int timeoutMs);

// One line of the mount table.
struct MountEntry {
  std::string MountPoint;
  std::string FsType;
  std::string Source;
};

// The mount holding the absolute path absPath, from the text of a
// /proc/self/mountinfo file (the last of equal mount points wins, as it hides
// the others). False when no line matches.
bool ffFindMount(const std::string& absPath, const std::string& mountInfo, MountEntry& mount);
bool ffIsNetworkFsType(const std::string& fsType);
// The host of a mount source: "server:/export", "//server/share",
// "user@host:path", "[v6addr]:/export".
std::string ffServerOfSource(const std::string& source);

// True when path lies on a network file system; server := its host. Reads
// only the mount table, so it never waits for the mount itself.
bool IsUNCPath(const std::string& path, std::string* server = nullptr);

// The mount point that holds path ("/" when the table cannot be read).
std::string ExtractDriveA(const std::string& path);

// True when path is a reachable folder. With ping on, the server of a
// network path is pinged first (ffServerAnswers; no answer: 53). The folder itself is looked
// at in a helper thread for at most the ping time-out (no answer: 53; no
// medium: 21; missing or not a folder: 3). ffLastError 0 on success.
bool PathAvailable(const std::string& path);

// What PathAvailable's helper thread calls: stat(2) unless a test installs its
// own (nullptr restores it).
using StatFunc = int (*)(const char* path, struct stat* st);
void ffSetPathStatFunction(StatFunc fn);

// There are no drive letters: every "drive" is ready (ffLastError 0).
bool DriveReady(char letter);
// DriveReady of the first character and PathAvailable of path.
bool DriveAndPathReady(const std::string& path);
