/*
 * Collects each log channel's RTF text in memory and writes it to its file in one go. A channel is
 * set up with SetLogFont and AddLogColor, then opened by OpenLog, which stores three header lines.
 * AddLogLine and AppendLogText then add escaped text, and SetLogCounters rewrites the generator
 * line in place. SaveLog closes the RTF group, writes all lines through WriteFile and empties the
 * channel.
 */
#include "foldercompare/LogChannel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/desktop/Notifier.h"
#include "foundation/desktop/ProgramDir.h"
#include "foundation/files/FileErrorText.h"
#include "foundation/text/Utf8Cells.h"
#include "platform/ReplaceFile.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

constexpr size_t kWriteBufferSize = 65536;

void AppendHexEscape(std::string& out, unsigned char b) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\'";
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// \uN with one fallback character; N is a signed 16-bit value.
void AppendUnicodeUnit(std::string& out, unsigned unit) {
  int value = unit < 0x8000 ? static_cast<int>(unit) : static_cast<int>(unit) - 0x10000;
  out += "\\u";
  out += std::to_string(value);
  out += '?';
}

void AppendUnicodeEscape(std::string& out, char32_t cp) {
  if (cp < 0x10000) {
    AppendUnicodeUnit(out, cp);
    return;
  }
  cp -= 0x10000;
  AppendUnicodeUnit(out, 0xD800 + (cp >> 10));
  AppendUnicodeUnit(out, 0xDC00 + (cp & 0x3FF));
}

std::string Escape(std::string_view text, bool markup) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t pos = 0; pos < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[pos]);
    // Valid UTF-8 sequences become Unicode escapes; a byte that starts no valid sequence becomes
    // one hex escape and the scan advances a single byte.
    if (b >= 0x80) {
      size_t len = Utf8ValidSeqLen(text, pos);
      if (len == 0) {
        AppendHexEscape(out, b);  // stands for its Windows-1252 character
        ++pos;
      } else {
        AppendUnicodeEscape(out, Utf8DecodeCell(text, pos));
        pos += len;
      }
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      AppendHexEscape(out, b);
    } else if (markup && (b == '\\' || b == '{' || b == '}')) {
      out += '\\';
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(b);
    }
    ++pos;
  }
  return out;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ffIo().Write(fd, data.data() + done, data.size() - done);
    // An interrupted write is retried, and a short write continues from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets errno to EIO so that MapErrno has a cause to report.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string RtfEscape(std::string_view text) { return Escape(text, true); }
std::string RtfEscapeNonAscii(std::string_view text) { return Escape(text, false); }

std::string LogHeaderLine(const std::string& fontName) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 " +
         RtfEscape(fontName) + ";}}";
}

// \fs takes half-points, hence FontSize2, which SetLogFont sets to twice the size.
std::string LogGeneratorLine(int64_t total, int64_t successful, int64_t errors, int fontSize2) {
  return "{\\*\\generator fc" + std::to_string(total) + "," + std::to_string(successful) + "," +
         std::to_string(errors) + ";}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs" +
         std::to_string(fontSize2) + " ";
}

void LogChannel::Close() {
  Open_ = false;
  std::vector<std::string>().swap(Lines_);
  ColorCount = 0;
}

LogChannels::LogChannels(std::string logFileBase) : Base_(std::move(logFileBase)) {}

std::string LogChannels::LogFileName(int channel) const {
  // With no base, the program directory's log file name is used when ProgramDirectory exists; base
  // "log" and channel 2 give "log2".
  std::string base = Base_.empty() && ProgramDirectory ? ProgramDirectory->GetLogFile() : Base_;
  return base + std::to_string(channel);
}

LogChannel* LogChannels::Get(int channel) {
  return channel >= 0 && channel < ChannelCount ? &Channels_[channel] : nullptr;
}

const LogChannel& LogChannels::Channel(int channel) const {
  static const LogChannel kNone;
  return channel >= 0 && channel < ChannelCount ? Channels_[channel] : kNone;
}

void LogChannels::SetLogFont(int channel, int size, const std::string& fontName) {
  if (LogChannel* ch = Get(channel)) {
    ch->FontSize2 = size * 2;
    ch->FontName = fontName;
  }
}

void LogChannels::AddLogColor(int channel, int32_t color) {
  LogChannel* ch = Get(channel);
  if (!ch || ch->ColorCount >= 3) return;
  // The leading ';' is the empty default entry, so added colours take indexes 1 to 3 and \cf1 in
  // the generator line picks the first one.
  if (ch->ColorCount == 0) ch->ColorTable = "{\\colortbl ;";
  // The colour is read as 0x00BBGGRR: 0x0000FF gives red 255, green 0, blue 0.
  uint32_t c = static_cast<uint32_t>(color);
  ch->ColorTable += "\\red" + std::to_string(c & 0xFF) + "\\green" +
                    std::to_string((c >> 8) & 0xFF) + "\\blue" + std::to_string((c >> 16) & 0xFF) +
                    ";";
  ++ch->ColorCount;
}

int LogChannels::OpenLog(int channel, int64_t total, int64_t successful, int64_t errors) {
  LogChannel* ch = Get(channel);
  if (!ch || ch->Open_) return 1;
  ch->Open_ = true;
  ch->Lines_.push_back(LogHeaderLine(ch->FontName));
  ch->Lines_.push_back(ch->ColorTable + "}");
  ch->Lines_.push_back(LogGeneratorLine(total, successful, errors, ch->FontSize2));
  return 0;
}

int LogChannels::AddLogLine(int channel, std::string_view text, bool escape) {
  LogChannel* ch = Get(channel);
  if (!ch || !ch->Open_) return 1;
  ch->Lines_.push_back((escape ? RtfEscape(text) : RtfEscapeNonAscii(text)) + "\\par");
  return 0;
}

int LogChannels::AppendLogText(int channel, std::string_view text) {
  LogChannel* ch = Get(channel);
  if (!ch || !ch->Open_) return 1;
  ch->Lines_.push_back(RtfEscapeNonAscii(text));
  return 0;
}

int LogChannels::SetLogCounters(int channel, int64_t total, int64_t successful, int64_t errors) {
  LogChannel* ch = Get(channel);
  if (!ch || !ch->Open_ || ch->Lines_.size() < HeaderLines) return 1;
  // Index 2 is the generator line, the third one pushed by OpenLog.
  ch->Lines_[2] = LogGeneratorLine(total, successful, errors, ch->FontSize2);
  return 0;
}

LogChannels::WriteResult LogChannels::WriteFile(const LogChannel& ch,
                                                const std::string& name) const {
  // Written beside the old log and renamed over it once whole: a log that
  // could not be written completely never takes the old one's place.
  ReplacingFile file;
  if (const int err = file.Open(name, 0666); err != 0)
    return {MapErrnoForPath(err, name), ffoOpenWrite};
  std::string buffer;
  buffer.reserve(kWriteBufferSize);
  for (const std::string& line : ch.Lines_) {
    buffer += line;
    buffer += "\r\n";
    // The buffer is flushed once 64 KiB have gathered, and the remainder is written after the
    // loop.
    if (buffer.size() >= kWriteBufferSize) {
      if (!WriteAll(file.Fd(), buffer)) return {MapErrno(errno), ffoWrite};
      buffer.clear();
    }
  }
  if (!WriteAll(file.Fd(), buffer)) return {MapErrno(errno), ffoWrite};
  // A network or full file system may report a lost write only here. The
  // log is written afresh on every run: the run does not wait for the disk.
  if (const int err = file.Commit(false); err != 0)
    return {MapErrnoForPath(err, name), ffoCloseWrite};
  return {};
}

int LogChannels::SaveLog(int channel) {
  LogChannel* ch = Get(channel);
  if (!ch || !ch->Open_) return 1;
  // Closes the \rtf1 group opened by the header line.
  ch->Lines_.push_back("}");
  const std::string name = LogFileName(channel);
  WriteResult r = WriteFile(*ch, name);
  if (r.Code != 0) {
    // A negative code gives the text without a message box of its own.
    std::string text = FileErrorText(-r.Code, static_cast<FileOperation>(r.Operation));
    NotifyMessage(MessageKind::Warning, " Velloran ",
                  "Failed to open/write the Logfile:\n" + name + "\n\n" + text);
  }
  // The channel is closed whether or not the write succeeded, so its lines are dropped and another
  // OpenLog is needed.
  ch->Close();
  return r.Code;
}
