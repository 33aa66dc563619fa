#include "batch/BatchMode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "batch/BatchBinary.h"
#include "batch/BatchFolders.h"
#include "batch/BatchRetry.h"
#include "foundation/desktop/Console.h"
#include "foundation/desktop/VersionInfo.h"
#include "foundation/files/SameBytes.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/FilePairSession.h"
#include "platform/DeepPath.h"
#include "platform/SystemIo.h"

namespace {

// Prompts of a run with nobody to ask: retries stay unattended and end when
// RetryCount is used up; messages go to stderr.
class BatchPrompter final : public IErrorPrompter {
 public:
  ErrorDecision Ask(const ErrorQuestion&) override { return edYesAll; }
};

class BatchView final : public IFilePairView {
 public:
  void ShowOpenError(int, const std::string& text) override {
    std::string oneLine = text;
    for (char& c : oneLine)
      if (c == '\n') c = ' ';
    ConsoleErrorLn("ERROR: " + oneLine);
  }
  bool AskSwitchToStandardCompare() override { return true; }
};

std::string CurrentFolder() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

void WriteBanner() {
  VersionInfo info;
  ReadVersionInfo(info);
  std::string copyright;
  for (int i = 0; i < info.Count; ++i)
    if (info.Keys[i] == "LegalCopyright") copyright = info.Values[i];
  ConsoleWriteLn(BatchBanner(GetFileVersionString(info), copyright));
}

// A side that could not be read, or only in part, cannot be judged: say why
// and fail. A side cut at the line limit was read as far as it goes; the
// caller judges it by its bytes.
int CheckSide(const FilePairSession& session, int side) {
  const SideLoadResult& r = session.LoadResult(side);
  if (r.ErrorCode == 0 && r.ReadError == 0 && !r.Aborted) return 0;
  if (r.ReadError != 0 && r.ErrorCode == 0)
    ConsoleErrorLn("ERROR: " + GetSidePathName(side) + " could not be read completely (error " +
                   std::to_string(r.ReadError) + ")!");
  return side == 1 ? kBatchLeftFailed : kBatchRightFailed;
}

// A pair past the view's line limit: the count and the listing cover the
// lines up to it, the verdict comes from all the bytes.
void TellLimit() {
  ConsoleWriteLn("Listing stops at the limit of " + std::to_string(MaxTextLines) +
                 " lines per file; the count covers the lines up to it, the verdict all bytes");
}

void ListFileDifferences(const FilePairSession& session, int count) {
  ConsoleWriteLn("File1: " + FileFolder[1] + FileName[1]);
  ConsoleWriteLn("File2: " + FileFolder[2] + FileName[2]);
  if (session.TextPacked()) {
    const std::vector<RowPair> rows = session.PackedDifferingRows();
    const int width = LineNumberWidthFor(static_cast<int>(rows.size()));
    for (int row = 0; row < count && row < static_cast<int>(rows.size()); ++row) {
      for (int side = 1; side <= 2; ++side) {
        const int32_t line = rows[row].Line[side - 1];
        const std::string_view text =
            line == kNoLine ? std::string_view() : session.PackedLines(side)[line];
        ConsoleWriteLn(std::to_string(side) + ": " + FormatLineNumber(line + 1, width) + ": " +
                       std::string(text));
      }
    }
    return;
  }
  for (int row = 0; row < count && row < LineRowCount; ++row) {
    for (int side = 1; side <= 2; ++side) {
      std::string text =
          LineIsFiller(side, row) ? std::string() : std::string(GetLineRowText(side, row));
      ConsoleWriteLn(std::to_string(side) + ": " + GetLineNumberText(side, row) + ": " + text);
    }
  }
}

}  // namespace

int BatchCompareFiles(BatchParams& params, bool packedText, bool streamBinary) {
  std::string cwd = CurrentFolder();
  std::string folder[3], name[3];
  if (!SplitPathParam(params.Param(2), cwd, folder[1], name[1]) ||
      !SplitPathParam(params.Param(3), cwd, folder[2], name[2])) {
    ConsoleErrorLn("ERROR: Invalid Filename!");
    return kBatchInvalid;
  }
  FilePairOptions options;
  options.Lines.IgnoreCase = params.FindOption("/ic");
  options.Lines.IgnoreAllBlanks = params.FindOption("/iw");
  options.Lines.IgnoreLeadingBlanks = params.FindOption("/il");
  options.IgnoreTrailingBlanks = params.FindOption("/it");
  options.TextDifferencesOnly = true;
  options.HexDifferencesOnly = true;  // hex rows listed by "/ld" must be the differing ones too

  // Two identical files are equal under every option, so the batch mode
  // answers at once instead of loading and diffing them; a file past the
  // view's line limit is judged by this alone.
  const ByteVerdict bytes = CompareFileBytes(folder[1] + name[1], folder[2] + name[2]);
  if (bytes == ByteVerdict::Same) {
    ConsoleWriteLn("Files are equal");
    return kBatchEqual;
  }
  if (streamBinary) {
    const int code =
        BatchCompareBinaryStream(folder[1] + name[1], folder[2] + name[2], params.FindOption("/ld"),
                                 ConsoleWriteLn, ConsoleErrorLn);
    if (code >= 0) return code;
  }

  BatchPrompter prompter;
  RetryPolicy retry(prompter, BatchWait, BatchRandomBelow);
  retry.SetSettings(RetrySettingsOf(Settings));
  BatchView view;
  FilePairSession session(view, retry);
  session.Options = options;
  // Pictures are judged by their bytes: two different images of one size are
  // not equal.
  session.ImagesAsBytes = true;
  session.CompactText = packedText;
  for (int side = 1; side <= 2; ++side) session.SetSideFile(side, folder[side], name[side]);
  session.CompareFilePair(true);

  if (int code = CheckSide(session, 1)) return code;
  if (int code = CheckSide(session, 2)) return code;
  const bool cut = session.LoadResult(1).Truncated || session.LoadResult(2).Truncated;
  if (cut && bytes != ByteVerdict::Different) {
    // Nothing tells what lies past the limit.
    const int side = session.LoadResult(1).Truncated ? 1 : 2;
    ConsoleErrorLn("ERROR: " + GetSidePathName(side) + " has more than " +
                   std::to_string(MaxTextLines) + " lines and cannot be compared whole!");
    return side == 1 ? kBatchLeftFailed : kBatchRightFailed;
  }
  int n = session.DiffCount;
  if (n == 0 && !cut) {
    ConsoleWriteLn("Files are equal");
    return kBatchEqual;
  }
  ConsoleWriteLn("Files are NOT equal: " + std::to_string(n) + " different lines!");
  if (params.FindOption("/ld")) ListFileDifferences(session, n);
  if (cut) TellLimit();
  return kBatchNotEqual;
}

namespace {

int RunCommand(BatchParams& params, BatchLeftovers* leftovers) {
  const std::string& cmd = params.Param(1);
  if (cmd == "/f") return BatchCompareFiles(params);
  if (cmd == "/d") return BatchCompareFolders(params, ConsoleWriteLn, ConsoleErrorLn, leftovers);
  const std::string& usage = BatchUsageText();  // ends with its own line break
  ConsoleWriteLn(usage.substr(0, usage.size() - 1));
  return cmd == "/?" ? kBatchEqual : kBatchInvalid;
}

void ReportOutOfMemory(BatchParams& params) {
  // Written piece by piece: building one string could need the memory that
  // is missing.
  const std::string& cmd = params.Param(1);
  const char* what = cmd == "/f" ? "the files " : cmd == "/d" ? "the folders " : nullptr;
  std::fputs("ERROR: Not enough memory to compare ", stderr);
  if (what) {
    std::fputs(what, stderr);
    std::fputs(params.Param(2).c_str(), stderr);
    std::fputs(" and ", stderr);
    std::fputs(params.Param(3).c_str(), stderr);
  }
  std::fputs("!\n", stderr);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, BatchLeftovers* leftovers) {
  BatchParams params(args);
  int code;
  // Running out of memory anywhere in a compare ends that compare, never the
  // program by an abort: the caller gets a message and its own exit code.
  try {
    WriteBanner();
    code = RunCommand(params, leftovers);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(params);
    code = kBatchOutOfMemory;
  }
  if (!ConsoleDetach()) {
    std::fprintf(stderr, "ERROR: The output could not be written: %s\n",
                 std::strerror(ConsoleWriteError()));
    // A verdict that did not reach its reader must not read as one.
    if (code == kBatchEqual || code == kBatchNotEqual) code = kBatchOutputFailed;
  }
  return code;
}
