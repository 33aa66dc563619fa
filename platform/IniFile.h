// An INI file in memory with the semantics of the classic profile functions:
// sections in brackets, one "key=value" line per key, names matched without
// regard to ASCII case (and to blanks around them). A changed key is replaced
// in place, a new key goes to the end of its section, a new section to the end
// of the file; lines the program does not know (other keys and sections,
// comments) are kept as they are. The file is raw bytes: no encoding is
// assumed, so any byte sequence without a line break round-trips. A UTF-8
// byte order mark that an editor put in front of the file is kept, and does
// not hide the first section.
//
// Saving writes a new file beside the old one and renames it over the old
// one, so a failed save leaves the old file whole. A file the user may not
// write is never replaced, even where its folder would allow the rename.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest settings file that is read: far more than any holds.
inline constexpr std::size_t kIniMaxFileBytes = 4u << 20;
// The *err of LoadFromFile for a path that is not a regular file or folder.
inline constexpr int kIniNotRegularFile = ENODEV;

class IniFile {
 public:
  IniFile() = default;

  // Replaces the image with the lines of bytes.
  void Parse(std::string_view bytes);
  // The image as file bytes.
  std::string Text() const;

  // Reads the file at path. A missing file (or a missing folder on the way)
  // gives an empty image and succeeds. Otherwise false with errno in *err:
  // EISDIR for a folder, kIniNotRegularFile for a FIFO, device or socket,
  // EFBIG past kIniMaxFileBytes; nothing of such a file is read.
  bool LoadFromFile(const std::string& path, int* err = nullptr);
  // Writes the image to path atomically (new file, flush to disk, rename over
  // the old one). On failure the old file is untouched, no temporary file is
  // left behind, and errno is in *err; a read-only file (IniFileIsReadOnly)
  // fails with EACCES.
  bool SaveToFile(const std::string& path, int* err = nullptr) const;

  // True when the image holds bytes that no text file holds: a NUL, or
  // control characters in a share that text never has (TAB, line ends, form
  // feed, the DOS end-of-file mark 0x1A and U+001E, which session texts use,
  // do not count).
  bool HoldsBinaryBytes() const;

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  // The value of the first matching key, blanks around it removed and one
  // pair of enclosing quotes taken off; nullopt when section or key is missing.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // The value as a signed 32-bit number; def when the key is missing or its
  // value is empty, 0 when the value does not begin with a number.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;

  // Creates or replaces a key (the line takes the spelling of key given here).
  // False, and nothing changed, when the names or the value cannot be held in
  // one line (a line break, a key with "=", an empty key ...).
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Removes every section of that name with all its lines.
  void DeleteSection(std::string_view section);

  std::size_t LineCount() const { return lines_.size(); }

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::string raw;  // the line's bytes, without its line end
    std::string eol;  // its line end as read: "\r\n", "\n", or none at the end
    Kind kind = Kind::Other;
    std::string name;   // trimmed section or key name
    std::string value;  // decoded value of a key line
  };
  Line MakeLine(std::string raw) const;  // a new line, ended like the file's lines
  static void Classify(Line& line);
  // Index of the header line of the first matching section, or -1.
  long FindSection(std::string_view section) const;
  // End (exclusive) of the section whose header is at index h.
  std::size_t SectionEnd(std::size_t h) const;
  long FindKey(std::string_view section, std::string_view key) const;

  std::vector<Line> lines_;
  std::string eol_ = "\n";  // the line end of new lines: the file's first one
  std::string bom_;         // a UTF-8 byte order mark in front of the first line
};

// True when the file at path (a link followed) exists and the user may not
// write it by its permission bits. Root, whom the system lets write any file,
// is held to a file without any write bit: such a file is meant to be kept.
bool IniFileIsReadOnly(const std::string& path);

// Number parsing of the profile functions. ParseIniInteger: optional blanks,
// an optional sign and decimal digits; a value that does not begin with a
// number gives 0. Values that fit 32 bits unsigned wrap (so 4278190095 reads
// as -16777201, like the colour it names); larger ones saturate.
std::int32_t ParseIniInteger(std::string_view text);
// A whole decimal 64-bit number with an optional sign; nullopt otherwise.
std::optional<std::int64_t> ParseIniInt64(std::string_view text);
// Matching of section and key names: blanks around them ignored, ASCII case
// ignored.
bool IniNamesEqual(std::string_view a, std::string_view b);
