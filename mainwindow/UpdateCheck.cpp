#include "mainwindow/UpdateCheck.h"

#include <arpa/inet.h>
#include <elf.h>
#include <link.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QUrl>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "foundation/desktop/WindowModuleFile.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileOps.h"
#include "foundation/files/LastError.h"
#include "platform/WindowsErrors.h"

namespace {

constexpr char kDateTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

int FileError(const std::string& path) { return MapErrnoForPath(errno, path); }

constexpr int kBadFormat = 11;  // "An attempt was made to load a program with an incorrect format"

// 0 when path is a regular non-empty file.
int CheckUpdateFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileError(path);
  if (!S_ISREG(st.st_mode) || st.st_size <= 0) return winerr::kInvalidFunction;
  return 0;
}

// The first bytes of an ELF header: identification, type and machine.
constexpr std::size_t kElfHead = 20;

std::string ReadHead(const std::string& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string head(count, '\0');
  in.read(head.data(), static_cast<std::streamsize>(count));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// Reads count records of type T at offset; false when the file ends first.
template <typename T>
bool ReadRecords(std::ifstream& in, std::uint64_t offset, std::size_t count, std::vector<T>& out) {
  out.resize(count);
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(T)));
  return static_cast<bool>(in);
}

bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// Whether every part of an ELF file of this machine's class lies inside the
// file: a file cut short on the server passes the download's length check,
// and loading one would fault on the missing pages.
bool ElfLayoutWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<ElfW(Ehdr)> header;
  if (!ReadRecords(in, 0, 1, header)) return false;
  const ElfW(Ehdr)& h = header[0];
  in.clear();
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(in.tellg());
  std::vector<ElfW(Phdr)> segments;
  if (h.e_phnum > 0 && (h.e_phentsize != sizeof(ElfW(Phdr)) ||
                        !Within(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(ElfW(Phdr)), size) ||
                        !ReadRecords(in, h.e_phoff, h.e_phnum, segments)))
    return false;
  for (const ElfW(Phdr) & p : segments)
    if (!Within(p.p_offset, p.p_filesz, size)) return false;
  std::vector<ElfW(Shdr)> sections;
  if (h.e_shnum > 0 && (h.e_shentsize != sizeof(ElfW(Shdr)) ||
                        !Within(h.e_shoff, std::uint64_t{h.e_shnum} * sizeof(ElfW(Shdr)), size) ||
                        !ReadRecords(in, h.e_shoff, h.e_shnum, sections)))
    return false;
  for (const ElfW(Shdr) & sec : sections)
    if (sec.sh_type != SHT_NOBITS && !Within(sec.sh_offset, sec.sh_size, size)) return false;
  return !segments.empty();
}

bool IsLoopbackHost(const QString& host) {
  if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  const std::string text = host.toStdString();
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string StepText(const std::string& what, int code) {
  return what + "\r" + FileErrorText(-code, ffoReName);
}

}  // namespace

std::string UpdateBaseUrl() {
  const char* env = std::getenv("TARVIK_UPDATE_URL");
  std::string base = env ? env : "";
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

bool UpdateLocationConfigured() { return !UpdateBaseUrl().empty(); }

std::string UpdateFileUrl(const std::string& programName, const std::string& remote) {
  return UpdateBaseUrl() + programName + "/Downloads/" + remote;
}

bool NextVersionNumber(std::string& text, long long& number) {
  const std::size_t dot = text.find('.');
  const std::string piece = text.substr(0, dot);
  text = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  number = 0;
  const auto r = std::from_chars(piece.data(), piece.data() + piece.size(), number);
  return !piece.empty() && r.ec == std::errc() && r.ptr == piece.data() + piece.size() &&
         number >= 0;
}

bool CompareVersions(const std::string& own, const std::string& other, bool& valid) {
  std::string a = own, b = other;
  bool smaller = false;
  valid = true;
  while (!a.empty() && !b.empty()) {
    long long x = 0, y = 0;
    if (!NextVersionNumber(a, x) || !NextVersionNumber(b, y)) {
      valid = false;
      return false;
    }
    if (y > x) return !smaller;
    if (y < x) smaller = true;
  }
  return false;
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  line.erase(0, first);
  line.erase(line.find_last_not_of(" \t") + 1);
  return line;
}

std::string LastCheckText(const QDateTime& when) {
  return when.toString(kDateTimeFormat).toStdString();
}

QDateTime ParseLastCheck(const std::string& text) {
  return QDateTime::fromString(QString::fromStdString(FirstLine(text)), kDateTimeFormat);
}

bool IsUpdateDue(int autoUpdate, const std::string& stateFileText, const QDateTime& now) {
  const QDateTime last = ParseLastCheck(stateFileText);
  if (!last.isValid()) return true;
  QDateTime due;
  switch (autoUpdate) {
    case 1:
      return true;
    case 2:
      due = last.addDays(1);
      break;
    case 3:
      due = last.addDays(7);
      break;
    case 4:
      due = last.addDays(30);
      break;
    default:
      due = last;
  }
  return now >= due;
}

std::string UpdateAddressProblem(const std::string& url) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  const std::string shown = "\"" + url + "\"";
  if (!address.isValid() || address.host().isEmpty()) return shown + " is not a web address.";
  if (address.scheme() == "https") return {};
  if (address.scheme() == "http" && IsLoopbackHost(address.host())) return {};
  if (address.scheme() == "http")
    return shown +
           " is plain http:// to another computer: a download from it could be "
           "changed on the way.";
  return shown + " is neither https:// nor http:// to this computer.";
}

std::string RedirectProblem(const std::string& from, const std::string& to) {
  if (QUrl(QString::fromStdString(from)).scheme() == "https" &&
      QUrl(QString::fromStdString(to)).scheme() != "https")
    return "\"" + from + "\" sends on to \"" + to + "\", which is not https://.";
  return UpdateAddressProblem(to);
}

bool SameVersion(const std::string& a, const std::string& b) {
  std::string x = a, y = b;
  while (!x.empty() || !y.empty()) {
    long long m = 0, n = 0;
    const bool okX = x.empty() || NextVersionNumber(x, m);
    const bool okY = y.empty() || NextVersionNumber(y, n);
    if (!okX || !okY) return a == b;
    if (m != n) return false;
  }
  return true;
}

bool LooksLikeProgram(const std::string& firstBytes) {
  return firstBytes.size() >= 4 && firstBytes.compare(0, 4,
                                                      "\x7f"
                                                      "ELF") == 0;
}

std::string ElfFileProblem(const std::string& path, bool module) {
  const std::string head = ReadHead(path, kElfHead);
  if (head.empty()) return "the file is empty or cannot be read";
  if (!LooksLikeProgram(head)) return module ? "not a library" : "not a program";
  const std::string own = ReadHead("/proc/self/exe", kElfHead);
  // Class, byte order and machine as the running program's: the same class
  // and byte order let the header be read as this machine's.
  if (head.size() < kElfHead || own.size() < kElfHead || head[EI_CLASS] != own[EI_CLASS] ||
      head[EI_DATA] != own[EI_DATA] || head.compare(18, 2, own, 18, 2) != 0)
    return "built for another kind of computer";
  std::ifstream in(path, std::ios::binary);
  std::vector<ElfW(Ehdr)> header;
  if (!ReadRecords(in, 0, 1, header)) return "the file is cut short or damaged";
  // A program starts somewhere; a library such as the window module does not.
  const ElfW(Ehdr)& h = header[0];
  if (module ? h.e_type != ET_DYN : (h.e_type != ET_EXEC && h.e_type != ET_DYN) || h.e_entry == 0)
    return module ? "not a library" : "not a program";
  if (!ElfLayoutWhole(path)) return "the file is cut short or damaged";
  return {};
}

std::string ModuleFileProblem(const std::string& path, const std::string& version) {
  if (std::string why = ElfFileProblem(path, true); !why.empty()) return why;
  // Read from the file, never loaded: the download's code must not run in
  // this program before the user has agreed to install it.
  std::string built;
  if (std::string why = ReadWindowModuleVersion(path, built); !why.empty()) return why;
  if (!SameVersion(built, version))
    return "built from version " + built + ", the update is version " + version;
  return {};
}

namespace {

// Renames from to to, never over an existing file; the file layer's code (0
// on success).
int Rename(const std::string& from, const std::string& to) {
  return ffRenameFile(from, to) ? 0 : (ffLastError != 0 ? ffLastError : winerr::kAccessDenied);
}

// Gives back the files that had moved, last first: each update to its
// download name, each old file to its own. False when one stays misplaced
// (said in text).
bool PutBack(const std::vector<InstallFile>& files, std::size_t count, bool lastUpdateIn,
             std::string& text) {
  bool all = true;
  for (std::size_t i = count; i-- > 0;) {
    const InstallFile& f = files[i];
    const bool updateIn = i + 1 < count || lastUpdateIn;
    if (updateIn && Rename(f.Target, f.Update) != 0) {
      // The new file stays; the old one must not be moved over it.
      text += "\rThe new file stays in place: " + f.Target + "\rThe old one is kept as " + f.Backup;
      all = false;
      continue;
    }
    if (Rename(f.Backup, f.Target) != 0) {
      text += "\rThe old file stays under the name " + f.Backup;
      all = false;
    }
  }
  return all;
}

// Makes way for the backups and checks the downloads before anything moves.
bool Prepare(const std::vector<InstallFile>& files, InstallResult& r) {
  for (const InstallFile& f : files) {
    if ((r.Error = CheckUpdateFile(f.Update)) != 0) {
      r.Text = StepText("The downloaded file is not a valid program: " + f.Update, r.Error);
      return false;
    }
    if (const std::string why = ElfFileProblem(f.Update, f.Module); !why.empty()) {
      r.Error = kBadFormat;
      r.Text = StepText(
          "The downloaded file is not a valid program: " + f.Update + " (" + why + ")", r.Error);
      return false;
    }
    if (::chmod(f.Update.c_str(), 0755) != 0) {
      r.Error = FileError(f.Update);
      r.Text = StepText("The downloaded file cannot be made executable: " + f.Update, r.Error);
      return false;
    }
    // The backup of an earlier update makes way; a folder under that name stays.
    struct stat st {};
    if (::lstat(f.Backup.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
        ::unlink(f.Backup.c_str()) != 0) {
      r.Error = FileError(f.Backup);
      r.Text = StepText("The old backup cannot be removed: " + f.Backup, r.Error);
      return false;
    }
  }
  return true;
}

}  // namespace

InstallResult InstallUpdate(const std::vector<InstallFile>& files) {
  InstallResult r;
  if (!Prepare(files, r)) return r;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const InstallFile& f = files[i];
    if ((r.Error = Rename(f.Target, f.Backup)) != 0) {
      r.Text = StepText("The installed file cannot be renamed to " + f.Backup, r.Error);
      r.Restored = PutBack(files, i, true, r.Text);
      return r;
    }
    if ((r.Error = Rename(f.Update, f.Target)) != 0) {
      r.Text = StepText("The new file cannot be put in place: " + f.Target, r.Error);
      r.Restored = PutBack(files, i + 1, false, r.Text);
      return r;
    }
  }
  r.Ok = true;
  return r;
}
