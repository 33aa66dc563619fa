// The file layer: buffered, line-wise access to files without exceptions.
// A caller opens a file in one of three slots, reads or writes it a line at a
// time and closes it, testing ffLastError after every call.
//
// Reading turns every file kind into lines of UTF-8 bytes of any length:
//  - ANSI (kind 2, and any kind outside 1..6): Windows-1252 bytes;
//  - UTF-8 (3 with byte order mark, 4 without): the bytes are kept, and a
//    stray byte (one that is not part of a valid sequence) becomes its
//    Windows-1252 character, so it changes its own line only;
//  - text whose kind the reader settles (ffSetSlotAutoText): UTF-8 when its
//    valid multi-byte sequences are at least as many as its stray bytes,
//    else Windows-1252 (ffLineFixes tells which delivered lines that changes);
//  - UTF-16 in either byte order (5 with byte order mark, 6 without);
//  - BINARY (1): hex-dump lines of ffHexBytesPerLine bytes each.
// CR, LF and CR LF end a line; every other byte, TAB and ^Z included, is part
// of it, and no line holds a CR or LF. No byte is dropped: an odd last byte of
// a UTF-16 file reads as U+FFFD and the byte's two hex digits ("\uFFFD0A"), so
// that it differs from any text without it. ffLastError after a read: 0, 38
// together with the last line, or the error of a failed block read (a file
// that could not be read to its end never reports 38).
//
// Writing produces the caller's encoding (Windows-1252 unless told otherwise)
// and line end (CR LF unless told LF); no byte order mark. A failed block
// write is never forgotten: its error is reported by every later write,
// ffFlush and ffClose of that slot, and nothing more is written.
//
// Slots belong to the thread that opened them. The layer values (TAB width,
// hex bytes per line) may be set from any thread; a read takes them once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/files/FileKind.h"
#include "foundation/files/LastError.h"

inline constexpr int ffSlotCount = 3;
inline constexpr int ffNoSlot = 3;  // ffOpen's result when no slot was opened
inline constexpr int ffBlockSize = 65536;

// The layer's own ffLastError codes.
inline constexpr int ffErrNoFreeSlot = 4;
inline constexpr int ffErrBadSlot = 6;
inline constexpr int ffErrBadMode = 12;
inline constexpr int ffErrEndOfFile = 38;

// ffLastError just before the last ffClose of this thread: tells a caller
// whether its reading had reached the end of the file (38).
extern thread_local int ffPrevError;

enum class FileEncoding : std::uint8_t { Win1252, Utf8, Utf16Le, Utf16Be };
enum class LineEndStyle : std::uint8_t { CrLf, Lf };

// What reading changed against the file's bytes, as bits of ffReadChanges:
// the caller asks before writing such a side back.
enum : unsigned {
  ffBytesMended = 2,      // invalid UTF-16 replaced, an odd trailing byte read as U+FFFD and hex
  ffLineEndsChanged = 8,  // a line end that writing would not give back (a lone CR, or mixed ends)
};

// Opens fileName for reading (mode 0) or writing (mode 1, created or
// truncated). Returns the slot 0..2, or ffNoSlot with ffLastError 4 (no free
// slot: the open files are shown through the notifier), 12 (bad mode) or the
// Windows code of the failed open.
int ffOpen(const std::string& fileName, int mode);

// How a read slot turns bytes into lines; set before the first ffReadLn.
// ffLastError 0, or 6 for a bad slot.
void ffSetSlotKind(int slot, FileKind kind);

// A read slot whose text kind (ANSI or UTF-8) the reader settles over the
// whole file while it reads; lines are delivered as a UTF-8 slot's (valid
// sequences kept, stray bytes as Windows-1252), and ffLineFixes names those a
// Windows-1252 outcome reads otherwise. ffLastError 0, or 6.
void ffSetSlotAutoText(int slot);

// Bytes per hex-dump line, 1..64 (other values are ignored); 16 at start.
void ffSetHexBytesPerLine(int count);

// Width 1..16: stores it, returns the previous width; 0: returns the current
// width; anything else: returns -1 and changes nothing. 4 at start.
int ffSetTabWidth(int width);

// The next line of a read slot. ffLastError: 0, 38 with the last line, the
// error of a failed block read, or 6 for a bad slot (line unchanged). After
// the end, further calls give an empty line and the same code.
void ffReadLn(int slot, std::string& line);

// The fast way to load a file: hands every remaining line of a read slot to
// onLine(std::string_view) in one call, exactly the lines and codes that
// ffReadLn would give. ffLastError already holds the line's code when onLine
// sees it; returning false from onLine stops after that line. The view is
// valid only during the call.
using LineSink = bool (*)(void* context, std::string_view line);
void ffReadLinesTo(int slot, LineSink sink, void* context);

template <class F>
void ffReadLines(int slot, F&& onLine) {
  using Fn = std::remove_reference_t<F>;
  ffReadLinesTo(
      slot, [](void* c, std::string_view line) -> bool { return (*static_cast<Fn*>(c))(line); },
      const_cast<void*>(static_cast<const void*>(std::addressof(onLine))));
}

// The largest number of bytes collected for one line so far (before
// decoding; TAB blanks included; two per UTF-16 unit); -1 for a bad slot.
int ffMaxLineLength(int slot);

// The ffBytesMended / ffLineEndsChanged bits of a read slot; 0 for a bad slot.
unsigned ffReadChanges(int slot);

// What reading a slot found out about the file, for writing it back alike.
struct ReadInfo {
  FileKind Kind = fkAnsi;     // a settled text kind: 4 (UTF-8) or 2 (ANSI)
  bool BigEndian = false;     // UTF-16 with the high byte first
  bool HighBytes = false;     // an ANSI or UTF-8 side held bytes above 127
  bool FinalLineEnd = false;  // the last line read had a line end
};
ReadInfo ffReadInfoOf(int slot);

// A delivered line that the read's outcome concerns (ffLineFixes).
struct LineFix {
  std::int32_t Line = 0;  // 0-based, in the order the lines were delivered
  std::string Bytes;      // the line's file bytes; empty: they follow from its text
};

// After reading a text slot (before ffClose), in line order:
//  - a slot settled as Windows-1252 (ANSI): the lines that held valid UTF-8
//    sequences, whose text is ffFixedLineText;
//  - a UTF-8 side (settled or set): the lines that held stray bytes, whose
//    file bytes (ffFixedLineBytes) are not their text's UTF-8 form.
// Empty for every other slot.
std::vector<LineFix> ffLineFixes(int slot);
// The text of a fixed line of an ANSI side, from the text it was delivered as.
std::string ffFixedLineText(const LineFix& fix, std::string_view delivered);
// The file bytes of a fixed line of a UTF-8 side, from its delivered text.
std::string ffFixedLineBytes(const LineFix& fix, std::string_view delivered);

// The line end of the file as read so far, taken from its first line end: Lf
// when that was a lone LF, else (CR LF, CR, or no line end yet) CrLf. Writing
// an edited side back uses it. CrLf for a bad slot.
LineEndStyle ffReadLineEnd(int slot);

// Encoding and line end of a write slot (Windows-1252 and CR LF after
// ffOpen). ffLastError 0, or 6 for a bad slot.
void ffSetWriteFormat(int slot, FileEncoding encoding, LineEndStyle lineEnd);

// Appends a line of UTF-8 text and the line end to a write slot. ffLastError:
// 6 for a bad slot; the result of a block write when one happened (or the
// error of an earlier failed write); otherwise unchanged.
void ffWriteLn(int slot, std::string_view line);

// As ffWriteLn, without the line end (the last line of a file that had none).
void ffWriteText(int slot, std::string_view text);

// Writes the waiting bytes of a write slot. ffLastError: 0, the error of this
// or an earlier failed write, or 6.
void ffFlush(int slot);

// Copies up to count lines from a read slot to a write slot, stopping at the
// first non-zero ffLastError (the line read with code 38 is not written).
void ffCopyLines(int count, int srcSlot, int dstSlot);

// Closes a slot, writing a write slot's waiting bytes. ffPrevError := the
// ffLastError before the call; ffLastError: 0, 6 for a bad slot, or the error
// of a write (now or earlier) or of the close.
void ffClose(int slot);

// Text := one "ff.<slot>: <file name>" line (ended by CR) per open slot, or
// "ff  : No open files!\r"; with show set, the text also goes to the notifier.
void ffDumpHandles(bool show, std::string& text);
