#include "foundation/desktop/ElfExports.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

namespace {

// The file with its size, read in bounded pieces: every offset taken from the
// file is checked against its size before anything is read there.
class ElfFile {
 public:
  explicit ElfFile(const std::string& path) : In_(path, std::ios::binary) {
    In_.seekg(0, std::ios::end);
    const std::streamoff end = In_.tellg();
    Size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }

  bool Within(std::uint64_t offset, std::uint64_t size) const {
    return offset <= Size_ && size <= Size_ - offset;
  }

  template <typename T>
  bool Read(std::uint64_t offset, std::size_t count, std::vector<T>& out) {
    if (count > Size_ / sizeof(T) || !Within(offset, count * sizeof(T))) return false;
    out.resize(count);
    In_.clear();
    In_.seekg(static_cast<std::streamoff>(offset));
    In_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(T)));
    return static_cast<bool>(In_);
  }

 private:
  std::ifstream In_;
  std::uint64_t Size_ = 0;
};

// The symbol info macros are the same for both ELF classes.
bool IsVisibleDefinition(const ElfW(Sym) & s) {
  const unsigned bind = ELF64_ST_BIND(s.st_info);
  const unsigned vis = ELF64_ST_VISIBILITY(s.st_other);
  return s.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK) &&
         (vis == STV_DEFAULT || vis == STV_PROTECTED);
}

// The symbol's name from the string table, when it is a whole text there.
bool NameIs(const std::vector<char>& strings, ElfW(Word) at, const std::string& name) {
  if (at >= strings.size() || strings.size() - at <= name.size()) return false;
  return name.compare(0, name.size(), strings.data() + at, name.size()) == 0 &&
         strings[at + name.size()] == '\0';
}

// The first defined, visible dynamic symbol of that name.
std::optional<ElfW(Sym)> FindSymbol(ElfFile& file, const std::vector<ElfW(Shdr)>& sections,
                                    const std::string& name) {
  for (const ElfW(Shdr) & sec : sections) {
    if (sec.sh_type != SHT_DYNSYM || sec.sh_entsize != sizeof(ElfW(Sym)) ||
        sec.sh_link >= sections.size())
      continue;
    const ElfW(Shdr)& strSec = sections[sec.sh_link];
    std::vector<ElfW(Sym)> symbols;
    std::vector<char> strings;
    if (!file.Read(sec.sh_offset, sec.sh_size / sizeof(ElfW(Sym)), symbols) ||
        !file.Read(strSec.sh_offset, strSec.sh_size, strings))
      continue;
    for (const ElfW(Sym) & s : symbols)
      if (IsVisibleDefinition(s) && NameIs(strings, s.st_name, name)) return s;
  }
  return std::nullopt;
}

// The bytes at a loaded address as the loader would map them from the file;
// false when the address lies in no segment's file part.
bool ReadAtAddress(ElfFile& file, const std::vector<ElfW(Phdr)>& segments, ElfW(Addr) address,
                   std::size_t count, std::string& bytes) {
  for (const ElfW(Phdr) & p : segments) {
    if (p.p_type != PT_LOAD || address < p.p_vaddr || address - p.p_vaddr >= p.p_filesz) continue;
    const std::uint64_t into = address - p.p_vaddr;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, p.p_filesz - into));
    std::vector<char> data;
    if (!file.Read(p.p_offset + into, n, data)) return false;
    bytes.assign(data.begin(), data.end());
    return true;
  }
  return false;
}

}  // namespace

std::string ReadElfExport(const std::string& path, const std::string& name, std::size_t maxBytes,
                          ElfExport& found) {
  ElfFile file(path);
  std::vector<ElfW(Ehdr)> header;
  if (!file.Read(0, 1, header)) return "the file is cut short or damaged";
  const ElfW(Ehdr)& h = header[0];
  std::vector<ElfW(Shdr)> sections;
  std::vector<ElfW(Phdr)> segments;
  if (h.e_shentsize != sizeof(ElfW(Shdr)) || h.e_phentsize != sizeof(ElfW(Phdr)) ||
      !file.Read(h.e_shoff, h.e_shnum, sections) || !file.Read(h.e_phoff, h.e_phnum, segments))
    return "the file is cut short or damaged";
  const std::optional<ElfW(Sym)> symbol = FindSymbol(file, sections, name);
  if (!symbol) return "exports no " + name;
  found.Function = ELF64_ST_TYPE(symbol->st_info) == STT_FUNC;
  found.Bytes.clear();
  if (found.Function) return {};
  const std::size_t count =
      symbol->st_size > 0
          ? static_cast<std::size_t>(std::min<std::uint64_t>(symbol->st_size, maxBytes))
          : maxBytes;
  if (!ReadAtAddress(file, segments, symbol->st_value, count, found.Bytes))
    return name + " has no stored value";
  return {};
}
