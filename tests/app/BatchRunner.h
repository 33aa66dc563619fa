// Runs the built program as a child process with no display at all
// (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset), for the end-to-end
// tests of the batch mode.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef TARVIK_EXE
#error "TARVIK_EXE must name the built program"
#endif

extern char** environ;

namespace batchrun {

namespace fs = std::filesystem;

struct RunResult {
  int Exit = -1;  // the exit code; -1 when the program did not exit normally
  bool Hung = false;
  std::string Out, Err;
  bool HasBanner = false;
  std::vector<std::string> Body;  // stdout lines after the three-line banner
};

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The banner is an empty line, the program line and the version line.
inline void SplitBanner(RunResult& r) {
  std::vector<std::string> lines = SplitLines(r.Out);
  r.HasBanner = lines.size() >= 3 && lines[0].empty() && lines[1] == "Tarvik.exe - Velloran" &&
                lines[2].rfind("Version ", 0) == 0;
  r.Body.assign(lines.begin() + (r.HasBanner ? 3 : 0), lines.end());
}

// How the child runs besides its arguments.
struct RunOptions {
  // stdout is a pipe whose reader has gone (as in `tarvik ... | head -1`
  // after head ended).
  bool ClosedStdout = false;
  // stdout goes to this file instead of the scratch file (/dev/full, say).
  fs::path StdoutTo;
  // stdout is not open at all (as after `>&-`).
  bool NoStdout = false;
  // The child's address-space limit in bytes (RLIMIT_AS); 0 for none.
  rlim_t AddressSpace = 0;
  std::chrono::seconds HangLimit = std::chrono::seconds(180);
  // The child reads only what the permission bits let it read, also when
  // the tests run as root (whose right to read anything is taken away).
  bool ObeyPermissions = false;
  // Added to the environment ("NAME=value").
  std::vector<std::string> ExtraEnv;
  // The program to run: the built one, or a copy of it elsewhere.
  std::string Program = TARVIK_EXE;
};

RunResult RunProgramWith(const std::vector<std::string>& args, const fs::path& cwd,
                         const fs::path& scratch, const RunOptions& opt);

// Runs the program with args in cwd; stdout and stderr go to files so no pipe
// can fill up and stall the child.
inline RunResult RunProgram(const std::vector<std::string>& args, const fs::path& cwd,
                            const fs::path& scratch, bool closedStdout = false,
                            std::chrono::seconds hangLimit = std::chrono::seconds(180)) {
  RunOptions opt;
  opt.ClosedStdout = closedStdout;
  opt.HangLimit = hangLimit;
  return RunProgramWith(args, cwd, scratch, opt);
}

// In a child before exec: takes away root's right to read and search past
// the permission bits, for this process and what it runs. False when that
// cannot be done.
inline bool DropReadOverride() {
  if (::geteuid() != 0) return true;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned mask = ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  data[0].effective &= mask;
  data[0].permitted &= mask;
  data[0].inheritable &= mask;
  return ::syscall(SYS_capset, &header, data) == 0;
}

inline RunResult RunProgramWith(const std::vector<std::string>& args, const fs::path& cwd,
                                const fs::path& scratch, const RunOptions& opt) {
  const bool closedStdout = opt.ClosedStdout;
  const std::chrono::seconds hangLimit = opt.HangLimit;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view v(*e);
    if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
        v.starts_with("QT_QPA_PLATFORM="))
      continue;
    env.emplace_back(v);
  }
  env.insert(env.end(), opt.ExtraEnv.begin(), opt.ExtraEnv.end());
  std::vector<std::string> all{opt.Program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  fs::path outPath = scratch / "stdout.txt", errPath = scratch / "stderr.txt";

  RunResult r;
  int deadPipe[2] = {-1, -1};
  if (closedStdout) {
    if (::pipe(deadPipe) != 0) {
      ADD_FAILURE() << "pipe failed";
      return r;
    }
    ::close(deadPipe[0]);
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    // A shell starts programs with SIGPIPE at its default; the test runner's
    // own disposition must not leak into the child.
    ::signal(SIGPIPE, SIG_DFL);
    int in = ::open("/dev/null", O_RDONLY);
    const fs::path& outTo = opt.StdoutTo.empty() ? outPath : opt.StdoutTo;
    int out =
        closedStdout ? deadPipe[1] : ::open(outTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (opt.AddressSpace != 0) {
      const rlimit limit{opt.AddressSpace, opt.AddressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
    }
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (opt.NoStdout) ::close(1);
    if (opt.ObeyPermissions && !DropReadOverride()) ::_exit(124);
    ::execve(opt.Program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (closedStdout) ::close(deadPipe[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return r;
  }
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + hangLimit;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.Hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!r.Hung && WIFEXITED(status)) r.Exit = WEXITSTATUS(status);
  r.Out = opt.StdoutTo.empty() && !opt.NoStdout ? ReadAll(outPath) : std::string();
  r.Err = ReadAll(errPath);
  SplitBanner(r);
  return r;
}

// Deterministic bytes that read as binary (NULs and control bytes throughout).
inline std::string BinaryBytes(std::size_t n, std::uint64_t seed) {
  std::string s(n, '\0');
  std::uint64_t x = seed;
  for (auto& c : s) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    c = static_cast<char>(x >> 56);
  }
  if (n > 0) s[0] = '\0';
  return s;
}

inline std::string Describe(const RunResult& r) {
  return "exit " + std::to_string(r.Exit) + (r.Hung ? " (hung)" : "") + "\n--- stdout:\n" +
         r.Out.substr(0, 4000) + "\n--- stderr:\n" + r.Err.substr(0, 4000);
}

// A fresh temp folder per test: Dir_ for the files, Scratch_ for the runs'
// output, and Ini_, a settings file that does not exist (every run starts
// from the defaults).
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tarvik_batch_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    Dir_ = fs::canonical(tmpl);
    Scratch_ = Dir_ / ".run";
    fs::create_directories(Scratch_);
    Ini_ = Dir_ / "cfg" / "tarvik.ini";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir_, ec);
  }

  fs::path Dir_, Scratch_, Ini_;
};

}  // namespace batchrun
