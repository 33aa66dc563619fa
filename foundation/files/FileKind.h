// File kinds: how the bytes of a file are turned into lines, and the
// detection of a file's kind from its first 512 bytes. A byte order mark
// decides; without one, a text kind from the head is only a first guess that
// the reader settles (ANSI or UTF-8) over the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file kind code: 0 "Unknown", 1 "BINARY", 2 "ANSI", 3 "UTF-8(BOM)",
// 4 "UTF-8", 5 "UTF-16(BOM)", 6 "UTF-16". UTF-16 in either byte order: the
// reader finds the order from the mark, or from the zero bytes without one.
using FileKind = std::uint8_t;

inline constexpr FileKind fkUnknown = 0;
inline constexpr FileKind fkBinary = 1;
inline constexpr FileKind fkAnsi = 2;
inline constexpr FileKind fkUtf8Bom = 3;
inline constexpr FileKind fkUtf8 = 4;
inline constexpr FileKind fkUtf16Bom = 5;
inline constexpr FileKind fkUtf16 = 6;

// The kind of the file, judged from its first 512 bytes; 0 when it cannot be
// opened (or is not a regular file). An empty file is ANSI; a byte order mark
// (EF BB BF, FF FE, FE FF) decides whatever follows it. Never touches
// ffLastError.
FileKind DetectFileKind(const std::string& fileName);

// 5 (UTF-16 with byte order mark FF FE or FE FF), 6 (UTF-16 without it, in
// either byte order, found by its zero bytes) or 0. Count includes the mark.
FileKind IsUtf16Text(const unsigned char* buffer, std::size_t count);

// 3 (EF BB BF), 5 (FF FE or FE FF) or 0: the kind a byte order mark decides.
FileKind BomKind(const unsigned char* buffer, std::size_t count);

// 3 (byte order mark and valid structure), 4 (valid multi-byte sequences),
// 2 (nothing but single bytes) or 0 (not UTF-8, or more than one control byte).
FileKind IsUtf8Text(const unsigned char* buffer, std::size_t count);

// Length of the UTF-8 sequence that lead byte b starts: 1..4, or -1 for a
// continuation byte or 0xF8..0xFF.
int Utf8SeqLen(unsigned char b);

// The display name of a kind, chosen by the code's low seven bits.
std::string FileKindName(int code);
