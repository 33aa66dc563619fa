// Reads what an ELF library of this machine exports under a name straight
// from its file, without loading it: none of the library's code runs, so a
// file not yet trusted can be looked at safely.
#pragma once

#include <cstddef>
#include <string>

struct ElfExport {
  bool Function = false;  // code rather than data
  std::string Bytes;      // data exports: the bytes stored for it in the file
};

// Looks up name among the file's exported dynamic symbols (defined, global or
// weak, visible). For data, up to maxBytes of its initial bytes are read from
// the file. Empty on success; otherwise why not (no such export, or a file
// whose tables point outside it).
std::string ReadElfExport(const std::string& path, const std::string& name, std::size_t maxBytes,
                          ElfExport& found);
