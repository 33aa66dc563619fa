/*
 * Holds the three slots of the file layer and does opening, writing and closing; reading works on
 * the same slots through ffSlotOf and ffReadBlock. ffOpen claims a free slot under g_slotMutex,
 * opens the file and only then publishes the slot by storing InUse with release, which ffSlotOf
 * reads with acquire, together with the slot's mode, before any other call touches it. A write
 * encodes the line into Text when its encoding needs it and copies the bytes into the 64 KiB
 * Buffer, which is written out each time it fills, on ffFlush and on ffClose. ffClose writes what
 * waits, closes the descriptor, frees the slot's buffers and clears InUse under the mutex.
 */
#include "foundation/files/LineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "foundation/desktop/Notifier.h"
#include "foundation/files/LineFileSlot.h"
#include "foundation/text/Utf8Cells.h"
#include "foundation/text/Win1252.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

// Set by ffClose from ffLastError on entry, before the slot is even checked.
thread_local int ffPrevError = 0;

namespace {

// Slot numbers are indices into this array; a free slot has InUse false.
std::array<LineFileSlot, ffSlotCount> g_slots;
std::mutex g_slotMutex;  // taking and freeing slots
std::atomic<int> g_tabWidth{4};
std::atomic<int> g_hexBytesPerLine{16};

// Opens for reading; only regular files (a FIFO would block, a folder has no lines).
int OpenForRead(const std::string& name, int& err) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then rejects it, and the
  // flag is cleared for the real reads.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    err = MapErrnoForPath(errno, name);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    err = winerr::kAccessDenied;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int OpenForWrite(const std::string& name, int& err) {
  struct stat st {};
  // Checked before opening so that O_TRUNC never reaches a folder, FIFO or device; a missing name
  // passes and O_CREAT makes it with 0666 less the umask.
  if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    err = winerr::kAccessDenied;
    return -1;
  }
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) err = MapErrnoForPath(errno, name);
  return fd;
}

void ResetSlot(LineFileSlot& s, int fd, int mode) {
  s.Handle = fd;
  s.Mode = static_cast<std::uint8_t>(mode);
  s.Kind = fkAnsi;
  // Makes the first ffReadBlock call SkipBom.
  s.BomPending = true;
  // Allocated again after ffClose released it; the bytes start undefined, which is harmless since
  // only filled bytes are read.
  if (!s.Buffer) s.Buffer = std::make_unique_for_overwrite<unsigned char[]>(ffBlockSize);
  s.BufFill = ffBlockSize;
  // A read slot starts with BufPos equal to BufFill, i.e. an empty block, so the first read calls
  // ffReadBlock; a write slot counts waiting bytes in BufPos from 0.
  s.BufPos = mode == 0 ? ffBlockSize : 0;
  s.MaxLineLen = 0;
  s.Offset = 0;
  s.Finished = false;
  s.FinalCode = 0;
  s.ReadError = 0;
  s.WriteError = 0;
  s.Encoding = FileEncoding::Win1252;
  s.LineEnd = LineEndStyle::CrLf;
  s.Changes = 0;
  s.FirstLineEnd = 0;
  s.LineEndsSeen = 0;
  s.LastTerm = 0;
  s.AutoText = false;
  s.BigEndian = false;
  s.SawHigh = false;
  s.LinesOut = 0;
  s.Utf8Seqs = 0;
  s.StrayBytes = 0;
  s.Utf8Lines.clear();
  s.StrayLines.clear();
  s.MixedLines.clear();
}

// Writes the waiting bytes; returns 0 or the Windows code. A failure is kept in
// WriteError, and once a block is lost nothing more is written: a file with a
// hole in the middle would look whole.
int WriteWaiting(LineFileSlot& s) {
  const unsigned char* p = s.Buffer.get();
  std::size_t left = static_cast<std::size_t>(s.BufPos);
  // Emptied before the error test, so once WriteError is set the buffered bytes are dropped and
  // the buffer can be refilled.
  s.BufPos = 0;
  if (s.WriteError) return s.WriteError;
  while (left > 0) {
    ssize_t n = ffIo().Write(s.Handle, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes counts as a full disk; a MapErrno of 0 becomes kCrc so that a
      // failure is never stored as success.
      s.WriteError = n < 0 ? MapErrno(errno) : winerr::kDiskFull;
      if (s.WriteError == 0) s.WriteError = winerr::kCrc;
      return s.WriteError;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// The UTF-16 form of UTF-8 text in the given byte order; a byte that is not
// valid UTF-8 stands for its Windows-1252 character.
void EncodeUtf16(std::string& out, std::string_view utf8, bool bigEndian) {
  // Each unit becomes two bytes in the chosen order: 'A' (0x0041) gives 41 00 little-endian and 00
  // 41 big-endian.
  auto unit = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 0;
    char32_t cp = Utf8DecodeCell(utf8, i, &n);
    if (!Utf8ValidSeqLen(utf8, i)) cp = Win1252ToCodePoint(static_cast<unsigned char>(utf8[i]));
    // The decoder's length, at least 1, so an invalid byte advances by one.
    i += std::max<std::size_t>(n, 1);
    if (cp < 0x10000) {
      unit(static_cast<char16_t>(cp));
    } else {
      // A surrogate pair, e.g. U+1F600: 0xF600 gives high 0xD800+0x3D = 0xD83D and low
      // 0xDC00+0x200 = 0xDE00.
      cp -= 0x10000;
      unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
      unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
}

void AppendBytes(LineFileSlot& s, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t room = static_cast<std::size_t>(ffBlockSize - s.BufPos);
    std::size_t n = std::min(room, bytes.size());
    std::memcpy(s.Buffer.get() + s.BufPos, bytes.data(), n);
    s.BufPos += static_cast<int>(n);
    bytes.remove_prefix(n);
    // ffLastError changes only when a block is written, leaving it untouched for writes that fit.
    if (s.BufPos == ffBlockSize) ffLastError = WriteWaiting(s);
  }
}

}  // namespace

LineFileSlot* ffSlotOf(int slot, int mode) {
  if (slot < 0 || slot >= ffSlotCount) return nullptr;
  LineFileSlot& s = g_slots[static_cast<std::size_t>(slot)];
  // A slot open in the other mode is not found, so a read slot cannot be written or the reverse.
  if (!s.InUse.load(std::memory_order_acquire) || s.Mode != mode) return nullptr;
  return &s;
}

int ffHexBytesPerLineNow() { return g_hexBytesPerLine.load(std::memory_order_relaxed); }

int ffOpen(const std::string& fileName, int mode) {
  std::unique_lock lock(g_slotMutex);
  auto free = std::find_if(g_slots.begin(), g_slots.end(), [](const LineFileSlot& s) {
    return !s.InUse.load(std::memory_order_relaxed);
  });
  // The lock is released first because ffDumpHandles takes g_slotMutex itself.
  if (free == g_slots.end()) {
    lock.unlock();
    ffLastError = ffErrNoFreeSlot;
    std::string text;
    ffDumpHandles(true, text);
    return ffNoSlot;
  }
  free->FileName = fileName;
  // The mode is checked only after a free slot is found, so with all slots busy even a bad mode
  // reports 4.
  if (mode != 0 && mode != 1) {
    ffLastError = ffErrBadMode;
    return ffNoSlot;
  }
  int err = 0;
  int fd = mode == 0 ? OpenForRead(fileName, err) : OpenForWrite(fileName, err);
  ffLastError = err;
  if (fd < 0) return ffNoSlot;
  ResetSlot(*free, fd, mode);
  // Still under the lock, so two threads cannot claim the same slot.
  free->InUse.store(true, std::memory_order_release);
  return static_cast<int>(free - g_slots.begin());
}

void ffSetSlotKind(int slot, FileKind kind) {
  LineFileSlot* s = ffSlotOf(slot, 0);
  if (!s) s = ffSlotOf(slot, 1);
  if (!s) {
    ffLastError = ffErrBadSlot;
    return;
  }
  s->Kind = kind;
  ffLastError = 0;
}

// Only a read slot; the kind goes back to ANSI and the reader settles it while reading.
void ffSetSlotAutoText(int slot) {
  LineFileSlot* s = ffSlotOf(slot, 0);
  if (!s) {
    ffLastError = ffErrBadSlot;
    return;
  }
  s->Kind = fkAnsi;
  s->AutoText = true;
  ffLastError = 0;
}

void ffSetHexBytesPerLine(int count) {
  if (count >= 1 && count <= 64) g_hexBytesPerLine.store(count, std::memory_order_relaxed);
}

int ffSetTabWidth(int width) {
  // With the start value, ffSetTabWidth(8) returns 4 and ffSetTabWidth(0) then returns 8.
  if (width == 0) return g_tabWidth.load(std::memory_order_relaxed);
  if (width < 1 || width > 16) return -1;
  return g_tabWidth.exchange(width, std::memory_order_relaxed);
}

void ffSetWriteFormat(int slot, FileEncoding encoding, LineEndStyle lineEnd) {
  LineFileSlot* s = ffSlotOf(slot, 1);
  if (!s) {
    ffLastError = ffErrBadSlot;
    return;
  }
  s->Encoding = encoding;
  s->LineEnd = lineEnd;
  ffLastError = 0;
}

namespace {

void WriteEncoded(int slot, std::string_view line, bool withLineEnd) {
  LineFileSlot* s = ffSlotOf(slot, 1);
  if (!s) {
    ffLastError = ffErrBadSlot;
    return;
  }
  // After a failed block write the slot writes nothing more and every call repeats that error.
  if (s->WriteError) {
    ffLastError = s->WriteError;
    return;
  }
  const std::string_view end = !withLineEnd                       ? std::string_view()
                               : s->LineEnd == LineEndStyle::CrLf ? std::string_view("\r\n", 2)
                                                                  : std::string_view("\n", 1);
  // Text is scratch space: the line and its end are encoded together and appended at once.
  if (s->Encoding == FileEncoding::Utf16Le || s->Encoding == FileEncoding::Utf16Be) {
    s->Text.clear();
    const bool big = s->Encoding == FileEncoding::Utf16Be;
    EncodeUtf16(s->Text, line, big);
    EncodeUtf16(s->Text, end, big);
    AppendBytes(*s, s->Text);
    return;
  }
  // ASCII is the same in Windows-1252 and UTF-8, so only a line with higher bytes is converted; a
  // UTF-8 slot writes the bytes as given.
  if (s->Encoding == FileEncoding::Win1252 && !IsAscii(line)) {
    s->Text.clear();
    AppendUtf8AsWin1252(s->Text, line);
    line = s->Text;
  }
  AppendBytes(*s, line);
  AppendBytes(*s, end);
}

}  // namespace

void ffWriteLn(int slot, std::string_view line) { WriteEncoded(slot, line, true); }

void ffWriteText(int slot, std::string_view text) { WriteEncoded(slot, text, false); }

void ffFlush(int slot) {
  LineFileSlot* s = ffSlotOf(slot, 1);
  if (!s) {
    ffLastError = ffErrBadSlot;
    return;
  }
  ffLastError = WriteWaiting(*s);
}

// A count of 0 or less copies nothing.
void ffCopyLines(int count, int srcSlot, int dstSlot) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    ffReadLn(srcSlot, line);
    if (ffLastError != 0) return;
    ffWriteLn(dstSlot, line);
    if (ffLastError != 0) return;
  }
}

void ffClose(int slot) {
  ffPrevError = ffLastError;
  LineFileSlot* s = ffSlotOf(slot, 0);
  if (!s) s = ffSlotOf(slot, 1);
  if (!s) {
    ffLastError = ffErrBadSlot;
    return;
  }
  int code = 0;
  // An earlier write error alone also goes through WriteWaiting, so its code is what ffClose
  // reports.
  if (s->Mode == 1 && (s->BufPos > 0 || s->WriteError)) code = WriteWaiting(*s);
  // A close error is reported only when writing went well.
  if (::close(s->Handle) != 0 && code == 0) code = MapErrno(errno);
  ffLastError = code;
  // InUse is cleared last, with release, so ffOpen cannot take a slot still being emptied.
  std::lock_guard lock(g_slotMutex);
  s->Handle = -1;
  s->Buffer.reset();
  // Assigning new empty objects gives up their memory, which clear would keep.
  s->Raw = std::string();
  s->Text = std::string();
  s->Units = std::u16string();
  s->Utf8Lines = {};
  s->StrayLines = {};
  s->MixedLines = {};
  s->InUse.store(false, std::memory_order_release);
}

void ffDumpHandles(bool show, std::string& text) {
  text.clear();
  {
    // The list is built under the lock; the notifier is called after it is released.
    std::lock_guard lock(g_slotMutex);
    for (int i = 0; i < ffSlotCount; ++i) {
      const LineFileSlot& s = g_slots[static_cast<std::size_t>(i)];
      if (s.InUse.load(std::memory_order_acquire))
        text += "ff." + std::to_string(i) + ": " + s.FileName + "\r";
    }
  }
  if (text.empty()) text = "ff  : No open files!\r";
  if (!show) return;
  std::string shown = text;
  // CR line ends become LF for the notifier, and the trailing ones are dropped.
  std::replace(shown.begin(), shown.end(), '\r', '\n');
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  NotifyMessage(MessageKind::Info, "ffHandles in use:", shown);
}
