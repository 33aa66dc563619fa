// Windows-1252, the code page of "ANSI" text, and its mapping to UTF-8. The
// five bytes that the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 controls of the same value, so every byte has a
// character and text survives a round trip unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The character of a Windows-1252 byte.
char32_t Win1252ToCodePoint(unsigned char b);

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int CodePointToWin1252(char32_t cp);

// Appends Windows-1252 bytes as UTF-8.
void AppendWin1252AsUtf8(std::string& out, std::string_view bytes);
std::string Win1252ToUtf8(std::string_view bytes);

// Appends bytes that should be UTF-8: valid sequences are kept, and a byte
// that is not part of one becomes its Windows-1252 character, so no byte is
// lost or merged with its neighbour. Returns true when a byte was mended.
bool AppendUtf8Mended(std::string& out, std::string_view bytes);
std::string MendUtf8(std::string_view bytes);

// Appends UTF-8 text as Windows-1252 bytes. A character that the code page
// lacks becomes "?"; a byte that is not valid UTF-8 is written as it is (it
// stands for its own Windows-1252 character). Returns the number of
// characters replaced by "?".
std::size_t AppendUtf8AsWin1252(std::string& out, std::string_view utf8);

// True when every character of the UTF-8 text has a Windows-1252 byte.
bool FitsWin1252(std::string_view utf8);
