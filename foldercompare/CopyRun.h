// The advanced copy without its dialog: the copy list, the reader that fills
// the copy ring on the calling (GUI) thread, the answers to the writer
// thread's requests, error recording and the copy log. The dialog drives it
// and shows its counters; prompts go through ICopyHost and the retry
// policy's prompter, so nothing here opens a window.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "foldercompare/CopyWriter.h"
#include "foldercompare/LogChannel.h"
#include "foundation/shared/RetryPolicy.h"

// One entry of the copy list.
struct CopyEntry {
  int SourceFolderLen = 0;
  int TargetFolderLen = 0;
  int Row = -1;           // the folder-view row
  std::int64_t Size = 0;  // the source's size when it was read
  std::string SourcePath;
  std::string TargetPath;
  std::string Result = " NOT processed! ";
};

inline constexpr char kNotProcessed[] = " NOT processed! ";

// What the dialog (or a test) does for the run.
class ICopyHost {
 public:
  virtual ~ICopyHost() = default;
  // Keeps the window alive: processes events (buttons, the display timer).
  virtual void Pump() {}
  // How long one wait for the ring may block before Pump runs again.
  virtual int WaitSliceMs() { return 50; }
  // A paused copy: sleeps until `over` holds, woken only by what the user
  // does (Continue, Cancel, the window closing), then true; it makes `over`
  // hold before it returns true (a window gone cancels). False when the
  // host has no event loop to sleep in: the run then waits in slices of
  // WaitSliceMs, pumping between them.
  virtual bool SleepWhilePaused(const std::function<bool()>& over) {
    (void)over;
    return false;
  }
  // The replace question of kind 0..3 for fileName; returns rdNo .. rdCancel.
  virtual std::uint8_t AskReplace(int kind, const std::string& targetFolder,
                                  const std::string& sourceFolder, const std::string& fileName) {
    (void)kind;
    (void)targetFolder;
    (void)sourceFolder;
    (void)fileName;
    return rdNo;
  }
  // A message box (the broken ring).
  virtual void ShowMessage(const std::string& caption, const std::string& text) {
    (void)caption;
    (void)text;
  }
  // The reader starts on an item.
  virtual void ReadingItem(const CopyEntry& item, bool newFolder) {
    (void)item;
    (void)newFolder;
  }
  // The writer runs (true) or is held or finished (false): the lamp.
  virtual void WriterRunning(bool running) { (void)running; }
  // A copied row goes back to the main window; row -1 repaints it.
  // contentCopied: false after a copy of dates and attributes only.
  virtual void UpdateAfterCopy(int row, int sourceSide, bool contentCopied) {
    (void)row;
    (void)sourceSide;
    (void)contentCopied;
  }
  // Paused: the caption and the display timer.
  virtual void PauseChanged(bool paused) { (void)paused; }
};

struct CopyOptions {
  bool AttributesOnly = false;  // AttributesOnlyCheck
  bool SameVolume = false;      // TargetIsSourceCheck
  bool NoReadCache = false;     // NoReadCacheCheck
  bool NoWriteCache = false;    // NoWriteCacheCheck
  bool CopyAttr = true;         // CopyAttributes
  bool ZeroBytes = true;        // CopyEmptyFiles
  bool OverWrite = false;       // CopyOverwrite: replace existing targets without asking
  bool GenLog = false;          // CopyWriteLog
  bool ErrorBox = true;         // ShowErrorBox
  int BufferCount = 200;        // CopyBufferCount
  int BufSize = 2;              // CopyBufferSizeIndex
  std::string LogFontName = "Consolas";
  int LogFontSize = 9;
};

// Writer priority levels of the display (AdaptWriterPriority).
enum WriterLevel : std::uint8_t { wlIdle = 0, wlLow = 1, wlNormal = 2 };
WriterLevel AdaptWriterPriority(WriterLevel level, int filled, int quantum, bool sameVolume,
                                bool reallocating);

// "n Read\rerrors" (negative n) or "n Write\rerrors"; the last letter goes
// for a count of 1; no text for 0.
std::string SideErrorText(int count);
// The copy log's line on a canceled run.
std::string CanceledRunText(int copied, int total);

class CopyRun {
 public:
  CopyRun(RetryPolicy& retry, LogChannels& logs, ICopyHost& host);
  ~CopyRun();
  CopyRun(const CopyRun&) = delete;
  CopyRun& operator=(const CopyRun&) = delete;

  void ClearCopyList(int sourceSide);
  // sourceSize: the source entry's size; targetSize: the existing target's
  // size, or -1 when there is none.
  void AddCopyItem(const std::string& sourceFolder, const std::string& sourceName,
                   const std::string& targetFolder, const std::string& targetName, int row,
                   std::int64_t sourceSize = 0, std::int64_t targetSize = -1);

  // The copy itself: reads every item while running, drains the ring, ends
  // the writer, writes the log. CopyState is set to running here.
  void Run(const CopyOptions& options);

  // The buttons.
  void Cancel();  // running -> draining -> stopped
  void SetPaused(bool paused);
  bool Paused() const { return Paused_; }
  // A new block size index during a copy: the ring is rebuilt between two
  // blocks.
  void ChangeBufferSize(int index);
  void SetSameVolume(bool on);

  std::atomic<std::uint8_t> CopyState{cstIdle};

  const std::deque<CopyEntry>& Items() const { return Items_; }
  int ItemCount() const { return static_cast<int>(Items_.size()); }
  // The items that arrived whole (" OK!"), and their bytes.
  int ItemsCopied() const;
  std::int64_t BytesCopied() const;
  int ErrorCount() const { return ErrorCount_; }
  int ReadErrors() const { return ReadErrors_; }    // negative count
  int WriteErrors() const { return WriteErrors_; }  // positive count
  int SourceSide() const { return SourceSide_; }
  std::int64_t TotalToCopy = 0;
  std::int64_t PresentBytes = 0;
  // The target trees' roots (see CopyRing::TargetRoots); kept until changed.
  std::vector<std::string> TargetRoots;
  const CopyRing* Ring() const { return Ring_.get(); }
  CopyRing* Ring() { return Ring_.get(); }
  // True when the log was written (ShowLogButton may be enabled).
  bool LogSaved() const { return LogSaved_; }
  bool Completed() const { return Completed_; }
  bool Reallocating() const { return Reallocating_; }
  bool WriterActive() const;

 private:
  bool PrepareRing();
  void ReadRingData(CopyEntry& item);
  // A source that is a symbolic link: queued with its target text, no data.
  void QueueLinkItem(CopyEntry& item, const std::string& folder);
  void StartWriterOnce();
  int OpenSource(CopyEntry& item);
  bool WaitFreeItemSlot();
  bool WaitFreeDataSlot(RingItem& slot);
  bool ReadBlock(int fd, RingItem& slot, CopyEntry& item, std::int64_t& offset);
  void ReallocateRing();
  template <class Pred>
  void WaitUntil(Pred pred);
  void ServiceWriterRequests();
  void AnswerRequest(int code);
  void AnswerKeepPartly();
  void AnswerReplace(int code);
  void MarkWriterItemFailed();
  void WaitWriterIdle();
  void PauseLoop();
  void DrainAndStopWriter();
  bool HandleCopyError(int code, int op, CopyEntry& item);
  void RecordCopyError(int code, int op, CopyEntry& item);
  void SetState(std::uint8_t s);
  void SetHold(bool hold);
  void WriteLog();
  bool Running() const { return CopyState == cstRunning; }

  RetryPolicy& Retry_;
  LogChannels& Logs_;
  ICopyHost& Host_;
  CopyOptions O_;
  std::deque<CopyEntry> Items_;
  std::unique_ptr<CopyRing> Ring_;
  std::unique_ptr<CopyWriter> Writer_;
  int SourceSide_ = 1;
  int ErrorCount_ = 0;
  int ReadErrors_ = 0;
  int WriteErrors_ = 0;
  int DataIndex_ = 0;
  int ItemIndex_ = 0;
  int LastWriteEpoch_ = -1;
  std::atomic<bool> Paused_{false};
  std::atomic<int> NewBufSize_{-1};
  bool Reallocating_ = false;
  bool FirstFile_ = true;
  bool LogSaved_ = false;
  bool Completed_ = false;
  std::string LastSourceFolder_;
  CopyEntry* ReaderItem_ = nullptr;
};
