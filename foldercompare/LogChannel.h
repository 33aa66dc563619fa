// The RTF logs of the folder compare and the copy. A run collects its lines
// in memory in a log channel and writes them as one RTF file when it ends;
// the log viewer and any word processor can open that file. The log viewer
// owns the four channels: 0 is the folder-compare log, 1 the copy log.
//
// The file holds 7-bit text only: every character beyond ASCII and every
// control character is written as an RTF escape, so any file name gives a
// valid RTF file that reads back to the same text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Plain text for an RTF body: "\", "{" and "}" get a backslash in front,
// control characters become \'hh, characters beyond ASCII \uN? (a byte that
// is not valid UTF-8 becomes \'hh, its Windows-1252 character).
std::string RtfEscape(std::string_view text);
// The same for text that carries RTF control words of its own: only control
// characters and characters beyond ASCII are escaped.
std::string RtfEscapeNonAscii(std::string_view text);

// One log in memory.
class LogChannel {
 public:
  bool IsOpen() const { return Open_; }
  // The lines of the file so far (header lines included); empty when closed.
  const std::vector<std::string>& Lines() const { return Lines_; }

  int ColorCount = 0;
  int FontSize2 = 9;  // RTF half-points
  std::string FontName = "Courier New";
  std::string ColorTable;

 private:
  friend class LogChannels;
  void Close();
  bool Open_ = false;
  std::vector<std::string> Lines_;
};

class LogChannels {
 public:
  static constexpr int ChannelCount = 4;
  static constexpr int FolderCompareLog = 0;
  static constexpr int CopyLog = 1;
  static constexpr int HeaderLines = 3;

  // logFileBase: the log path without its channel number; empty: the
  // program's log path (the settings file's path ending in "log").
  explicit LogChannels(std::string logFileBase = {});

  void SetLogFileBase(std::string base) { Base_ = std::move(base); }
  std::string LogFileName(int channel) const;

  // Every operation ignores a channel outside 0..3 (results 1).
  void SetLogFont(int channel, int size, const std::string& fontName);
  // Up to three colours (0x00BBGGRR); the first starts a new table.
  void AddLogColor(int channel, int32_t color);
  // 0: opened with the three header lines; 1: already open or no channel.
  int OpenLog(int channel, int64_t total, int64_t successful, int64_t errors);
  // Appends text + "\par". With escape the text is plain text (a path, a
  // name) and shows literally; without it RTF control words in it stay.
  // 0 when appended, 1 when the channel is closed.
  int AddLogLine(int channel, std::string_view text, bool escape);
  // Appends a raw line without "\par"; 0 when appended, 1 when closed.
  int AppendLogText(int channel, std::string_view text);
  // Rewrites the generator line with new counters; 0 on success, 1 when the
  // channel is closed.
  int SetLogCounters(int channel, int64_t total, int64_t successful, int64_t errors);
  // Writes the file and closes the channel, also when writing failed (the
  // message then reports it). 0 on success, 1 when the channel was not open,
  // else the file error code.
  int SaveLog(int channel);

  // A channel outside 0..3 gives a closed, empty one.
  const LogChannel& Channel(int channel) const;

 private:
  LogChannel* Get(int channel);
  struct WriteResult {
    int Code = 0;
    int Operation = 0;  // FileOperation of the failed step
  };
  WriteResult WriteFile(const LogChannel& ch, const std::string& name) const;

  std::array<LogChannel, ChannelCount> Channels_;
  std::string Base_;
};

// The three header lines of a log file.
std::string LogHeaderLine(const std::string& fontName);
std::string LogGeneratorLine(int64_t total, int64_t successful, int64_t errors, int fontSize2);
