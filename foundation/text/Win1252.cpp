/*
 * Converts between Windows-1252 bytes and UTF-8. A 32-entry table gives the characters of bytes
 * 0x80..0x9F, and every other byte stands for the code point of its own value. A 256-entry table,
 * built at compile time, holds each byte's UTF-8 form and serves both the byte-to-UTF-8 conversion
 * and the mending of stray bytes. The reverse direction looks each decoded character up in the
 * same small table and writes "?" when it finds no byte.
 */
#include "foundation/text/Win1252.h"

#include <array>

#include "foundation/text/Utf8Cells.h"

namespace {

// Characters of 0x80..0x9F; 0xA0..0xFF are the Latin-1 characters of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

constexpr char32_t CodePoint(unsigned b) {
  return b >= 0x80 && b < 0xA0 ? char32_t(kHigh[b - 0x80]) : char32_t(b);
}

// The UTF-8 form of each byte, for a conversion without branches per case.
struct Utf8Form {
  unsigned char len;
  char bytes[3];
};

constexpr std::array<Utf8Form, 256> MakeForms() {
  std::array<Utf8Form, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    char32_t cp = CodePoint(b);
    if (cp < 0x80) {
      t[b] = {1, {static_cast<char>(cp), 0, 0}};
    } else if (cp < 0x800) {
      // For example, byte 0xE9 gives U+00E9, written as C3 A9.
      t[b] = {2, {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}};
    } else {
      // Every table character is below U+10000, so three bytes suffice: byte 0x80 gives U+20AC,
      // written as E2 82 AC.
      t[b] = {3,
              {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
               static_cast<char>(0x80 | (cp & 0x3F))}};
    }
  }
  return t;
}

constexpr std::array<Utf8Form, 256> kForms = MakeForms();

inline void AppendByteForm(std::string& out, unsigned char b) {
  const Utf8Form& f = kForms[b];
  out.append(f.bytes, f.len);
}

}  // namespace

char32_t Win1252ToCodePoint(unsigned char b) { return CodePoint(b); }

int CodePointToWin1252(char32_t cp) {
  // A character in 0x80..0x9F reaches the loop, so U+0081 finds its own byte while U+0080 gets -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

void AppendWin1252AsUtf8(std::string& out, std::string_view bytes) {
  // Written in place into room for the longest form (three bytes each).
  std::size_t at = out.size();
  // Each input byte yields at most three output bytes, so writing through the raw pointer never
  // passes the end.
  out.resize(at + 3 * bytes.size());
  char* dst = out.data();
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      dst[at++] = c;
      continue;
    }
    const Utf8Form& f = kForms[b];
    for (unsigned k = 0; k < f.len; ++k) dst[at++] = f.bytes[k];
  }
  // Trims the unused part of the worst-case room.
  out.resize(at);
}

std::string Win1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendWin1252AsUtf8(out, bytes);
  return out;
}

bool AppendUtf8Mended(std::string& out, std::string_view bytes) {
  bool mended = false;
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = Utf8ValidSeqLen(bytes, i);
    if (n) {
      i += n;
      continue;
    }
    // Copies the pending run of kept bytes in one append before the mended byte.
    out.append(bytes.data() + run, i - run);
    AppendByteForm(out, static_cast<unsigned char>(bytes[i]));
    mended = true;
    // The next kept run starts just after the mended byte.
    run = ++i;
  }
  out.append(bytes.data() + run, bytes.size() - run);
  return mended;
}

std::string MendUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendUtf8Mended(out, bytes);
  return out;
}

std::size_t AppendUtf8AsWin1252(std::string& out, std::string_view utf8) {
  std::size_t replaced = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    std::size_t n = Utf8ValidSeqLen(utf8, i);
    if (!n) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    int w = CodePointToWin1252(Utf8DecodeCell(utf8, i));
    if (w < 0) ++replaced;
    out.push_back(w < 0 ? '?' : static_cast<char>(w));
    i += n;
  }
  return replaced;
}

bool FitsWin1252(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 0;
    char32_t cp = Utf8DecodeCell(utf8, i, &n);
    // A byte that is not valid UTF-8 passes, since it stands for its own Windows-1252 character.
    if (Utf8ValidSeqLen(utf8, i) && CodePointToWin1252(cp) < 0) return false;
    i += n;
  }
  return true;
}
