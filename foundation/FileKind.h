// File kinds: how the bytes of a file are turned into lines, and the
// detection of a file's kind from its first 512 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file kind code: 0 "Unknown", 1 "BINARY", 2 "ANSI", 3 "UTF-8(BOM)",
// 4 "UTF-8", 5 "UTF-16(BOM)", 6 "UTF-16" (little-endian).
using TFileKind = std::uint8_t;

inline constexpr TFileKind fkUnknown = 0;
inline constexpr TFileKind fkBinary = 1;
inline constexpr TFileKind fkAnsi = 2;
inline constexpr TFileKind fkUtf8Bom = 3;
inline constexpr TFileKind fkUtf8 = 4;
inline constexpr TFileKind fkUtf16Bom = 5;
inline constexpr TFileKind fkUtf16 = 6;

// The kind of the file, judged from its first 512 bytes; 0 when it cannot be
// opened (or is not a regular file). An empty file is ANSI. Never touches
// ffLastError.
TFileKind DetectFileKind(const std::string& fileName);

// 5 (UTF-16 with byte order mark FF FE), 6 (UTF-16 without it) or 0. Count
// includes the byte order mark.
TFileKind IsUtf16Text(const unsigned char* buffer, std::size_t count);

// 3 (byte order mark and valid structure), 4 (valid multi-byte sequences),
// 2 (nothing but single bytes) or 0 (not UTF-8, or more than one control byte).
TFileKind IsUtf8Text(const unsigned char* buffer, std::size_t count);

// Length of the UTF-8 sequence that lead byte b starts: 1..4, or -1 for a
// continuation byte or 0xF8..0xFF.
int Utf8SeqLen(unsigned char b);

// The display name of a kind, chosen by the code's low seven bits.
std::string FileKindName(int code);
