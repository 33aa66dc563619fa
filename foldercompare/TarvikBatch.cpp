#include "foldercompare/TarvikBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "foldercompare/BatchBinary.h"
#include "foldercompare/BatchFolders.h"
#include "foldercompare/BatchRetry.h"
#include "foundation/Console.h"
#include "foundation/FCData.h"
#include "foundation/FCDataText.h"
#include "foundation/FileKind.h"
#include "foundation/Settings.h"
#include "foundation/VersInfo.h"
#include "mainwindow/FilePairSession.h"

namespace {

// Prompts of a run with nobody to ask: retries stay unattended and end when
// ESMaxRetry is used up; messages go to stderr.
class TBatchPrompter final : public IErrorPrompter {
 public:
  TErrorDecision Ask(const TErrorQuestion&) override { return edYesAll; }
};

class TBatchView final : public IFilePairView {
 public:
  void ShowOpenError(int, const std::string& text) override {
    std::string oneLine = text;
    for (char& c : oneLine)
      if (c == '\n') c = ' ';
    ConsoleWriteLn("ERROR: " + oneLine);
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
  TVersInfo info;
  ReadVersionInfo(info);
  std::string copyright;
  for (int i = 0; i < info.Count; ++i)
    if (info.Keys[i] == "LegalCopyright") copyright = info.Values[i];
  ConsoleWriteLn(BatchBanner(GetFileVersionString(info), copyright));
}

// A side that was not read whole cannot be judged: say why and fail.
int CheckSide(const TFilePairSession& session, int side) {
  const TSideLoadResult& r = session.LoadResult(side);
  if (r.Whole()) return 0;
  std::string path = GetSidePathName(side);
  if (r.Truncated)
    ConsoleWriteLn("ERROR: " + path + " has more than " + std::to_string(MaxTextLines) +
                   " lines and cannot be compared whole!");
  else if (r.ReadError != 0 && r.ErrorCode == 0)
    ConsoleWriteLn("ERROR: " + path + " could not be read completely (error " +
                   std::to_string(r.ReadError) + ")!");
  return side == 1 ? kBatchLeftFailed : kBatchRightFailed;
}

// Line ends of a text: LF, CR LF or a lone CR each end one line.
class TLineEndCounter {
 public:
  void Add(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      char c = p[i];
      if (c == '\n') {
        if (!PrevCr_) ++Ends_;
      } else if (c == '\r') {
        ++Ends_;
      }
      PrevCr_ = c == '\r';
    }
    if (n > 0) LastByte_ = p[n - 1];
  }
  // Lines the loader would make: a text that does not end with a line end has
  // one line more.
  std::int64_t Lines() const { return Ends_ + (LastByte_ != '\n' && LastByte_ != '\r' ? 1 : 0); }

 private:
  std::int64_t Ends_ = 0;
  bool PrevCr_ = false;
  char LastByte_ = '\n';
};

// True when both names are regular files with the same bytes that would load
// whole. Two identical files are equal under every option, so the batch mode
// answers at once instead of loading and diffing them; a file past the line
// limit, a read error or a file that changes size leaves the decision to the
// full compare, which reports them.
bool SameBytes(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
  const bool hex = DetectFileKind(a) == fkBinary && Settings.BCAutoHEX;
  if (hex && (sa.st_size + Settings.BCHEXBytes - 1) / Settings.BCHEXBytes > MaxTextLines)
    return false;
  int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  bool same = fa >= 0 && fb >= 0;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  off_t total = 0;
  TLineEndCounter lines;
  while (same) {
    ssize_t na = ::read(fa, ba.data(), ba.size());
    if (na == 0) break;
    ssize_t nb = na > 0 ? ::read(fb, bb.data(), static_cast<std::size_t>(na)) : 0;
    same =
        na > 0 && nb == na && std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) == 0;
    if (!same) break;
    total += na;
    if (!hex) lines.Add(ba.data(), static_cast<std::size_t>(na));
  }
  if (fa >= 0) ::close(fa);
  if (fb >= 0) ::close(fb);
  return same && total == sa.st_size && (hex || lines.Lines() <= MaxTextLines);
}

void ListFileDifferences(const TFilePairSession& session, int count) {
  ConsoleWriteLn("File1: " + FileFolder[1] + FileName[1]);
  ConsoleWriteLn("File2: " + FileFolder[2] + FileName[2]);
  if (session.CompactText && !HexPair) {
    const std::vector<TRowPair> rows = session.PackedDifferingRows();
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
      std::string text = LineIsFiller(side, row) ? std::string() : GetLineRowText(side, row);
      ConsoleWriteLn(std::to_string(side) + ": " + GetLineNumberText(side, row) + ": " + text);
    }
  }
}

}  // namespace

int BatchCompareFiles(TBatchParams& params, bool packedText, bool streamBinary) {
  std::string cwd = CurrentFolder();
  std::string folder[3], name[3];
  if (!SplitPathParam(params.Param(2), cwd, folder[1], name[1]) ||
      !SplitPathParam(params.Param(3), cwd, folder[2], name[2])) {
    ConsoleWriteLn("ERROR: Invalid Filename!");
    return kBatchInvalid;
  }
  TSettings& s = Settings;
  s.TCDifOnly = true;
  s.BCDifOnly = true;  // hex rows listed by "/ld" must be the differing ones too
  s.TCIgnCase = params.FindOption("/ic");
  s.TCIgnAllBl = params.FindOption("/iw");
  s.TCIgnLeadBl = params.FindOption("/il");
  s.TCIgnTrailBl = params.FindOption("/it");

  if (SameBytes(folder[1] + name[1], folder[2] + name[2])) {
    ConsoleWriteLn("Files are equal");
    return kBatchEqual;
  }
  if (streamBinary) {
    const int code =
        BatchCompareBinaryStream(folder[1] + name[1], folder[2] + name[2], params.FindOption("/ld"),
                                 [](const std::string& line) { ConsoleWriteLn(line); });
    if (code >= 0) return code;
  }

  TBatchPrompter prompter;
  TRetryPolicy retry(prompter, BatchWait, BatchRandomBelow);
  retry.SetSettings(RetrySettingsOf(s));
  TBatchView view;
  TFilePairSession session(view, retry);
  // Pictures are judged by their bytes: two different images of one size are
  // not equal.
  session.ImagesAsBytes = true;
  session.CompactText = packedText;
  for (int side = 1; side <= 2; ++side) session.SetSideFile(side, folder[side], name[side]);
  session.CompareFilePair(true);

  if (int code = CheckSide(session, 1)) return code;
  if (int code = CheckSide(session, 2)) return code;
  int n = session.DiffCount;
  if (n == 0) {
    ConsoleWriteLn("Files are equal");
    return kBatchEqual;
  }
  ConsoleWriteLn("Files are NOT equal: " + std::to_string(n) + " different lines!");
  if (params.FindOption("/ld")) ListFileDifferences(session, n);
  return kBatchNotEqual;
}

int RunCommandLine(const std::vector<std::string>& args) {
  TBatchParams params(args);
  WriteBanner();
  int code;
  const std::string& cmd = params.Param(1);
  if (cmd == "/f") {
    code = BatchCompareFiles(params);
  } else if (cmd == "/d") {
    code = BatchCompareFolders(params, [](const std::string& line) { ConsoleWriteLn(line); });
  } else {
    const std::string& usage = BatchUsageText();  // ends with its own line break
    ConsoleWriteLn(usage.substr(0, usage.size() - 1));
    code = cmd == "/?" ? kBatchEqual : kBatchInvalid;
  }
  ConsoleDetach();
  return code;
}
