// Line hashing for the line and token diffs: a CRC-32 of the line after the
// ignore options have normalised it. Equal hashes do not prove equal lines;
// callers that must be exact compare the normalised texts on a hash hit
// (LinesEquivalent).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// CRC-32 (ISO-HDLC / IEEE 802.3) of Len bytes at P; 0 for a length of 0 or less.
uint32_t Crc32(const void* P, int64_t Len);

// Lower-cases 'A'..'Z' in place; every other byte stays as it is.
void LowerCaseShort(std::string& S);

// The hash of S under the ignore options; S itself is not changed. Spaces
// and TABs are the blanks; a line that is empty after normalising hashes to 0.
uint32_t LineHash(std::string_view S, bool IgnoreCase, bool IgnoreLeadingBlanks,
                  bool IgnoreAllBlanks);

// The text LineHash hashes: S normalised by the ignore options.
std::string NormalizedLine(std::string_view S, bool IgnoreCase, bool IgnoreLeadingBlanks,
                           bool IgnoreAllBlanks);

// True when S and T normalise to the same text (no copies made).
bool LinesEquivalent(std::string_view S, std::string_view T, bool IgnoreCase,
                     bool IgnoreLeadingBlanks, bool IgnoreAllBlanks);
