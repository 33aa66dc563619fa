/*
 * Holds an INI file as a vector of lines. Each line keeps its raw bytes and its line end, and is
 * classified as a section header, a key or other, so Text() writes unchanged lines back byte for
 * byte. Parse fills the lines from bytes, and LoadFromFile feeds it from a file once the file is
 * shown to be a small regular one. Lookups find the header first (FindSection), then the section's
 * span (SectionEnd), then the key within it (FindKey). WriteString edits or inserts one line and
 * reclassifies it, and SaveToFile writes Text() to a temporary file beside the target and renames
 * it over the target.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/ReplaceFile.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A stray CR (a CR LF line in a file of LF lines) counts as a blank when
// reading; no value that is written can hold one.
bool IsTrimmed(char c) { return IsBlank(c) || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

// Only ASCII letters fold; bytes of 0x80 and up compare as they are, so names in UTF-8 or any
// other encoding match only byte for byte.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Reading takes blanks and one pair of enclosing quotes off a value.
std::string DecodeValue(std::string_view raw) {
  std::string_view v = Trim(raw);
  // Only a matching pair comes off: `"a'` and a lone `"` stay as they are, and `""x""` gives
  // `"x"`.
  if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// A value that reading would change is written in double quotes, so it reads
// back as it was.
std::string EncodeValue(std::string_view value) {
  // Example: " a" would lose its blank on reading and `'x'` its quotes, so they are written as `"
  // a"` and `"'x'"`; a value with a quote at one end only reads back unchanged and stays bare.
  bool needsQuotes =
      !value.empty() &&
      (IsBlank(value.front()) || IsBlank(value.back()) ||
       (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
  if (!needsQuotes) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  out += value;
  out += '"';
  return out;
}

// Example: section "a]b" is stored as "[a]b]", which Classify reads back as "a]b" because it cuts
// at the last ']'.
bool IsStorableSection(std::string_view section) {
  return !Trim(section).empty() && !HasLineBreak(section);
}

// A key may not start with '[' (it would read as a section header) or ';' (a comment), and may not
// hold '=', because reading splits the line at its first '='.
bool IsStorableKey(std::string_view key) {
  std::string_view k = Trim(key);
  return !k.empty() && k.front() != '[' && k.front() != ';' && key.find('=') == key.npos &&
         !HasLineBreak(key);
}

// Closes a descriptor when it goes out of scope.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads to the end, but no more than `limit` bytes: a file that holds more
// (one that grows while read, or a size the system does not tell) gives EFBIG.
bool ReadAll(int fd, std::string& out, int& err, std::size_t limit) {
  // The limit is checked before each append, so no more than limit bytes are ever kept, and a read
  // interrupted by a signal is retried.
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      return false;
    }
    if (n == 0) return true;
    if (out.size() + static_cast<std::size_t>(n) > limit) {
      err = EFBIG;
      return false;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// Only a regular file of a sensible size is read: a FIFO would wait for a
// writer forever, a device such as /dev/zero never ends.
int CheckReadable(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return kIniNotRegularFile;
  if (st.st_size > static_cast<off_t>(kIniMaxFileBytes)) return EFBIG;
  return 0;
}

bool WriteAll(int fd, std::string_view data, int& err) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes is taken as EIO, so the loop cannot spin forever.
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Example: "a/b/c.ini" gives "a/b", "/c.ini" gives "/", and a bare "c.ini" gives ".".
std::string FolderOf(const std::string& path) {
  std::string::size_type cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

// Flushes the folder so that the rename into it is kept on disk; a folder that cannot be opened is
// skipped without error.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself has already succeeded
  ::close(fd);
}

// Control characters that text files hold.
bool IsTextControl(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1a || c == 0x1e;
}

// err may be null; then only false is returned.
bool Fail(int* err, int value) {
  if (err) *err = value;
  return false;
}

}  // namespace

// A file that cannot be stat'ed, a missing one among them, is not read-only, so a save may create
// it. For users other than root the access check decides, and an ENOENT from it (a file gone since
// the stat) does not count as read-only.
bool IniFileIsReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return ::access(path.c_str(), W_OK) != 0 && errno != ENOENT;
}

// Example: " Main " and "MAIN" match; "Main" and "Mains" differ in size before any byte is
// compared.
bool IniNamesEqual(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Digits are read up to the first non-digit, so "12abc" gives 12 and "abc" or a bare "-" gives 0.
// Example: "4278190095" stays below 0xFFFFFFFF and its low 32 bits give -16777201; "-3000000000"
// is below INT32_MIN and gives INT32_MIN; "99999999999" stops growing once it passes 32 bits and
// gives INT32_MAX.
std::int32_t ParseIniInteger(std::string_view text) {
  std::string_view t = Trim(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  std::int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') break;
    if (v <= 0xFFFFFFFFLL) v = v * 10 + (c - '0');  // past 32 bits it only saturates
  }
  if (negative) v = -v;
  if (v > 0xFFFFFFFFLL) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::optional<std::int64_t> ParseIniInt64(std::string_view text) {
  std::string_view t = Trim(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // A bare sign or an empty text is no number.
  if (t.empty()) return std::nullopt;
  // Accumulated as a negative number, which reaches INT64_MIN as well.
  std::int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // Example: the last digit of "-9223372036854775808" finds v = -922337203685477580, equal to
    // (INT64_MIN + 8) / 10, so it reaches INT64_MIN. A 9 there would fall below the bound and give
    // nullopt, as does "9223372036854775808" at the check further down, because its negation does
    // not fit.
    if (v < (INT64_MIN + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (negative) return v;
  if (v == INT64_MIN) return std::nullopt;
  return -v;
}

IniFile::Line IniFile::MakeLine(std::string raw) const {
  Line line;
  line.raw = std::move(raw);
  line.eol = eol_;
  Classify(line);
  return line;
}

// The '[' test comes first, so "[;x]" is a section, and a header without ']' still counts, with
// the rest of the line as its name. A line whose name before '=' is blank, such as "=v", stays
// Other: it is kept but never matched.
void IniFile::Classify(Line& line) {
  line.kind = Kind::Other;
  line.name.clear();
  line.value.clear();
  std::string_view t = Trim(line.raw);
  if (!t.empty() && t.front() == '[') {
    std::string_view name = t.substr(1);
    std::string_view::size_type close = name.rfind(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    line.kind = Kind::Section;
    line.name = std::string(Trim(name));
    return;
  }
  if (t.empty() || t.front() == ';') return;
  std::string_view::size_type eq = t.find('=');
  if (eq == std::string_view::npos || Trim(t.substr(0, eq)).empty()) return;
  line.kind = Kind::Key;
  line.name = std::string(Trim(t.substr(0, eq)));
  line.value = DecodeValue(t.substr(eq + 1));
}

void IniFile::Parse(std::string_view bytes) {
  lines_.clear();
  eol_ = "\n";
  bom_.clear();
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // The mark is taken off before the lines are split, so a "[Section]" right after it is still
  // seen as a header; Text() puts the mark back in front.
  if (bytes.substr(0, kBom.size()) == kBom) {
    bom_ = kBom;
    bytes.remove_prefix(kBom.size());
  }
  std::string_view::size_type firstLf = bytes.find('\n');
  // Only the first line's end sets eol_, and a file without any LF keeps "\n" for new lines. Each
  // line below keeps its own end, so a file that mixes LF and CRLF is written back as it was. An
  // empty input gives no lines at all.
  if (firstLf != std::string_view::npos && firstLf > 0 && bytes[firstLf - 1] == '\r') eol_ = "\r\n";
  while (!bytes.empty()) {
    std::string_view::size_type lf = bytes.find('\n');
    Line line;
    if (lf == std::string_view::npos) {
      line.raw = std::string(bytes);
      bytes = {};
    } else {
      bool crlf = lf > 0 && bytes[lf - 1] == '\r';
      line.raw = std::string(bytes.substr(0, crlf ? lf - 1 : lf));
      line.eol = crlf ? "\r\n" : "\n";
      bytes.remove_prefix(lf + 1);
    }
    Classify(line);
    lines_.push_back(std::move(line));
  }
}

std::string IniFile::Text() const {
  std::size_t size = 0;
  for (const Line& l : lines_) size += l.raw.size() + eol_.size();
  std::string out = bom_;
  out.reserve(bom_.size() + size);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i].raw;
    // The last line of a file may lack its line end; a line after it needs one.
    const bool last = i + 1 == lines_.size();
    // Example: a parsed last line has no end; once WriteString appends a new section after it, it
    // is no longer last and gets eol_.
    out += lines_[i].eol.empty() && !last ? eol_ : lines_[i].eol;
  }
  return out;
}

bool IniFile::LoadFromFile(const std::string& path, int* err) {
  // Non-blocking, so that opening a FIFO does not wait for its writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int e = errno;
    // A missing file reads as an empty image, the same result as an empty file.
    if (e == ENOENT || e == ENOTDIR) {
      Parse({});
      return true;
    }
    return Fail(err, e);
  }
  FdCloser closer{fd};
  // The type and size are checked on the open handle, so the file checked is the file read, and
  // not a byte of a FIFO or an oversized file is read.
  if (int e = CheckReadable(fd)) return Fail(err, e);
  std::string bytes;
  int e = 0;
  if (!ReadAll(fd, bytes, e, kIniMaxFileBytes)) return Fail(err, e);
  Parse(bytes);
  return true;
}

bool IniFile::SaveToFile(const std::string& path, int* err) const {
  // A symbolic link at path is resolved first, so the file it points to is replaced and the link
  // itself stays.
  const std::string target = ReplaceTarget(path);
  if (IniFileIsReadOnly(target)) return Fail(err, EACCES);
  const std::string folder = FolderOf(target);
  // The temporary file sits in the target's folder because rename works only within one file
  // system; mkostemp replaces the X's with a unique suffix.
  std::string tmp = folder + "/.tarvik-ini.XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(err, errno);
  int e = 0;
  bool ok = true;
  {
    FdCloser closer{fd};
    struct stat old {};
    // mkostemp creates the file with mode 0600, so the old file's permission bits (setuid, setgid
    // and sticky included) are copied over, or 0644 for a new file.
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ok = WriteAll(fd, Text(), e);
    if (ok && ::fchmod(fd, mode) != 0) ok = false, e = errno;
    if (ok && ::fsync(fd) != 0) ok = false, e = errno;
    // The guard is disarmed so that close runs once, here, and its error can fail the save before
    // anything is renamed.
    closer.fd = -1;
    if (::close(fd) != 0 && ok) ok = false, e = errno;
  }
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false, e = errno;
  // On any failure the temporary file is removed, and the file at target has not been touched.
  if (!ok) {
    ::unlink(tmp.c_str());
    return Fail(err, e);
  }
  SyncFolder(folder);
  return true;
}

bool IniFile::HoldsBinaryBytes() const {
  std::size_t bytes = 0, controls = 0;
  for (const Line& l : lines_) {
    bytes += l.raw.size() + l.eol.size();
    for (char ch : l.raw) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == 0) return true;
      // Only the raw bytes are scanned; line ends count toward the size alone. Example: 320 bytes
      // with 11 such characters give 352 > 320, which is binary; with 10 they give 320, which is
      // still text.
      if ((c < 0x20 || c == 0x7f) && !IsTextControl(c)) ++controls;
    }
  }
  // Random bytes hold one such character in ten; text hardly any.
  return controls * 32 > bytes;
}

long IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section && IniNamesEqual(lines_[i].name, section))
      return static_cast<long>(i);
  return -1;
}

// Lines up to the next header, comments and blank lines included, count as part of section h.
std::size_t IniFile::SectionEnd(std::size_t h) const {
  std::size_t i = h + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

// Only the first section of that name is searched, so a key in a later section of the same name is
// never read, and WriteString replaces or adds it in the first one.
long IniFile::FindKey(std::string_view section, std::string_view key) const {
  long h = FindSection(section);
  if (h < 0) return -1;
  std::size_t end = SectionEnd(static_cast<std::size_t>(h));
  for (std::size_t i = static_cast<std::size_t>(h) + 1; i < end; ++i)
    if (lines_[i].kind == Kind::Key && IniNamesEqual(lines_[i].name, key))
      return static_cast<long>(i);
  return -1;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) >= 0; }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return FindKey(section, key) >= 0;
}

std::optional<std::string> IniFile::ReadValue(std::string_view section,
                                              std::string_view key) const {
  long i = FindKey(section, key);
  if (i < 0) return std::nullopt;
  return lines_[static_cast<std::size_t>(i)].value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  std::optional<std::string> v = ReadValue(section, key);
  return v ? *v : std::string(def);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
  std::optional<std::string> v = ReadValue(section, key);
  // A blank value gives def; a value such as "x" gives 0.
  if (!v || Trim(*v).empty()) return def;
  return ParseIniInteger(*v);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The checks come first, so a refused write leaves the image unchanged.
  if (!IsStorableSection(section) || !IsStorableKey(key) || HasLineBreak(value)) return false;
  std::string raw = std::string(key) + "=" + EncodeValue(value);
  long k = FindKey(section, key);
  if (k >= 0) {
    Line& line = lines_[static_cast<std::size_t>(k)];
    line.raw = std::move(raw);
    // A replaced last line that lacked a line end gets the file's one, so the saved file then ends
    // with a line break.
    if (line.eol.empty()) line.eol = eol_;
    // Reclassifying refreshes name and value from the new raw text.
    Classify(line);
    return true;
  }
  long h = FindSection(section);
  if (h < 0) {
    lines_.push_back(MakeLine("[" + std::string(section) + "]"));
    lines_.push_back(MakeLine(std::move(raw)));
    return true;
  }
  // After the section's last key; without keys, after its last non-blank line.
  std::size_t end = SectionEnd(static_cast<std::size_t>(h));
  std::size_t at = static_cast<std::size_t>(h) + 1;
  for (std::size_t i = at; i < end; ++i)
    if (lines_[i].kind == Kind::Key) at = i + 1;
  // Example: for "[A]", "x=1", "", "[B]" a new key in A goes after "x=1", before the blank line;
  // for "[A]", ";c", "", "[B]" it goes after ";c".
  if (at == static_cast<std::size_t>(h) + 1)
    for (std::size_t i = at; i < end; ++i)
      if (!Trim(lines_[i].raw).empty()) at = i + 1;
  lines_.insert(lines_.begin() + static_cast<long>(at), MakeLine(std::move(raw)));
  return true;
}

void IniFile::DeleteSection(std::string_view section) {
  // FindSection runs again after each erase because the indices after the erased span shift; the
  // loop ends when no header of that name is left.
  for (long h = FindSection(section); h >= 0; h = FindSection(section)) {
    std::size_t end = SectionEnd(static_cast<std::size_t>(h));
    // The span runs up to the next header, so comments placed just above that next section are
    // removed with this one.
    lines_.erase(lines_.begin() + h, lines_.begin() + static_cast<long>(end));
  }
}
