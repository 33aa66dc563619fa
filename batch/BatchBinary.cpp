#include "batch/BatchBinary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "batch/BatchMode.h"
#include "engines/compare/EnhancedBinaryCompare.h"
#include "engines/compare/StreamingBinaryCompare.h"
#include "foundation/files/FileKind.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowTexts.h"
#include "foundation/view/ViewModel.h"

namespace {

// Memory for the rows of a listing kept from the first pass.
constexpr std::size_t kKeepBytes = std::size_t{8} << 20;

// An open file, closed with its owner.
class OwnedFd {
 public:
  explicit OwnedFd(const std::string& path) : Fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OwnedFd() {
    if (Fd_ >= 0) ::close(Fd_);
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int Get() const { return Fd_; }

 private:
  int Fd_;
};

bool BinaryRegularFile(const std::string& path, std::int64_t& size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = st.st_size;
  return DetectFileKind(path) == fkBinary;
}

// Appends the hex line of a side as the file layer makes it.
void AppendHexLine(std::string& out, const std::uint8_t* bytes, int length, int bytesPerLine) {
  static const char kHex[] = "0123456789ABCDEF";
  const int h = bytesPerLine == 64 ? 191 : 3 * bytesPerLine;
  const std::size_t at = out.size();
  out.append(static_cast<std::size_t>(h + bytesPerLine), ' ');
  char* text = out.data() + at;
  for (int i = 0; i < length; ++i) {
    const std::uint8_t b = bytes[i];
    text[3 * i] = kHex[b >> 4];
    text[3 * i + 1] = kHex[b & 15];
    text[h + i] = b >= 32 && b <= 126 ? static_cast<char>(b) : '.';
  }
}

// How the rows are numbered: by byte offset in hex, or by line from 1.
struct Numbering {
  bool Offsets = true;
  int BytesPerLine = 16;
  int Width = 4;

  std::int64_t Number(std::int64_t line) const {
    if (line < 0) return -1;
    return Offsets ? line * BytesPerLine : line + 1;
  }
  std::string Text(std::int64_t line) const {
    const std::int64_t number = Number(line);
    if (!Offsets || number < 0) return FormatLineNumber(number, Width);
    // Upper-case hex, zero-padded to the width.
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (auto v = static_cast<std::uint64_t>(number); v != 0; v >>= 4) text += kHex[v & 15];
    if (static_cast<int>(text.size()) < Width) text.append(Width - text.size(), '0');
    return {text.rbegin(), text.rend()};
  }
};

int DigitCount(std::int64_t value, int base) {
  int digits = 1;
  for (std::int64_t v = std::max<std::int64_t>(value, 0); v >= base; v /= base) ++digits;
  return digits;
}

// A differing row holding a line past the view's limit ends the listing.
bool PastLimit(const BinDiffRow& row) {
  return row.Line[0] >= MaxTextLines || row.Line[1] >= MaxTextLines;
}

// First pass: the differing rows, and how many of them the listing shows.
// The rows to list are kept (lines and bytes) while they fit in keepBytes,
// which spares reading the files twice for all but long listings.
class CountSink final : public IBinRowSink {
 public:
  explicit CountSink(std::size_t keepBytes) : KeepBytes_(keepBytes) {}
  bool DifferentRow(const BinDiffRow& row) override {
    if (!Past && PastLimit(row)) Past = true;
    ++Different;
    if (Past) return true;
    ++Listed;
    Keep(row);
    return true;
  }
  bool KeptAll() const { return !Overflow_; }
  // Hands the kept rows to another sink, as the compare would.
  void Replay(IBinRowSink& sink) const {
    for (const KeptBlock& k : Kept_) {
      BinDiffRow row;
      for (int s = 0; s < 2; ++s) {
        row.Line[s] = k.Line[s];
        row.Length[s] = k.Length[s];
        row.Bytes[s] = Bytes_.data() + k.Offset[s];
      }
      if (!sink.DifferentRow(row)) return;
    }
  }

  std::int64_t Different = 0;
  std::int64_t Listed = 0;
  bool Past = false;

 private:
  struct KeptBlock {
    std::int64_t Line[2];
    std::size_t Offset[2];
    int Length[2];
  };
  void Keep(const BinDiffRow& row) {
    if (Overflow_) return;
    const std::size_t need =
        sizeof(KeptBlock) + static_cast<std::size_t>(row.Length[0] + row.Length[1]);
    if (Used_ + need > KeepBytes_) {
      Overflow_ = true;
      Kept_ = {};
      Bytes_ = {};
      return;
    }
    Used_ += need;
    KeptBlock k{};
    for (int s = 0; s < 2; ++s) {
      k.Line[s] = row.Line[s];
      k.Length[s] = row.Length[s];
      k.Offset[s] = Bytes_.size();
      if (row.Length[s] > 0)
        Bytes_.insert(Bytes_.end(), row.Bytes[s], row.Bytes[s] + row.Length[s]);
    }
    Kept_.push_back(k);
  }

  const std::size_t KeepBytes_;
  std::size_t Used_ = 0;
  bool Overflow_ = false;
  std::vector<KeptBlock> Kept_;
  std::vector<std::uint8_t> Bytes_;
};

// Second pass: the rows of the listing.
class ListSink final : public IBinRowSink {
 public:
  ListSink(const Numbering& numbering, const std::function<void(const std::string&)>& writeLine)
      : Numbering_(numbering), WriteLine_(writeLine) {}
  bool DifferentRow(const BinDiffRow& row) override {
    if (PastLimit(row)) return false;
    for (int s = 0; s < 2; ++s) {
      Line_.assign(s == 0 ? "1: " : "2: ");
      Line_ += Numbering_.Text(row.Line[s]);
      Line_ += ": ";
      if (row.Line[s] >= 0)
        AppendHexLine(Line_, row.Bytes[s], row.Length[s], Numbering_.BytesPerLine);
      WriteLine_(Line_);
    }
    return true;
  }

 private:
  const Numbering& Numbering_;
  const std::function<void(const std::string&)>& WriteLine_;
  std::string Line_;  // one listing line, built in place
};

// Both files read from their start again.
BinStreamResult RunPass(const OwnedFd (&fd)[2], const std::int64_t (&size)[2], IBinRowSink& sink) {
  const int bytesPerLine =
      std::clamp(Settings.BinaryBytesPerLine, 1, HexRowReader::kMaxBytesPerLine);
  HexRowReader left(fd[0].Get(), size[0], bytesPerLine);
  HexRowReader right(fd[1].Get(), size[1], bytesPerLine);
  const BinStreamParams params{Settings.BinaryMatchChars, Settings.BinaryShiftLines};
  return CompareBinaryStreams(left, right, params, sink);
}

// A side that could not be read to its end is not judged.
int ReadFailure(const BinStreamResult& result, const std::string (&path)[2],
                const std::function<void(const std::string&)>& writeError) {
  for (int s = 0; s < 2; ++s) {
    if (result.ReadError[s] == 0) continue;
    writeError("ERROR: " + path[s] + " could not be read completely (error " +
               std::to_string(result.ReadError[s]) + ")!");
    return s == 0 ? kBatchLeftFailed : kBatchRightFailed;
  }
  return 0;
}

// The number column's width as the view sets it for the differing rows: the
// largest offset of the last row, or the count of rows.
int NumberWidth(const BinStreamResult& result, const std::int64_t (&lines)[2],
                const Numbering& numbering, std::int64_t rowsShown) {
  if (!numbering.Offsets)
    return LineNumberWidthFor(static_cast<int>(std::min<std::int64_t>(rowsShown, INT_MAX)));
  std::int64_t last = 0;
  for (int s = 0; s < 2; ++s) {
    const std::int64_t line = result.Rows - 1 - result.Fillers[s];
    if (line >= 0 && line < lines[s]) last = std::max(last, numbering.Number(line));
  }
  return std::clamp(std::max(DigitCount(last, 16), 4), 3, 8);
}

}  // namespace

int BatchCompareBinaryStream(const std::string& left, const std::string& right, bool list,
                             const std::function<void(const std::string&)>& writeLine,
                             const std::function<void(const std::string&)>& writeError) {
  const ProgramSettings& s = Settings;
  std::int64_t size[2] = {0, 0};
  if (!s.BinaryAutoHexView || !BinaryRegularFile(left, size[0]) ||
      !BinaryRegularFile(right, size[1]))
    return -1;
  // The byte-wise compare takes a pair within its limit, as in the window.
  if (EbcTakesSizes(size[0], size[1], s.EnhancedBinaryMaxSize)) return -1;
  const OwnedFd fd[2] = {OwnedFd(left), OwnedFd(right)};
  if (fd[0].Get() < 0 || fd[1].Get() < 0) return -1;  // the usual load reports it
  const std::string path[2] = {left, right};

  CountSink counted(list ? kKeepBytes : 0);
  const BinStreamResult result = RunPass(fd, size, counted);
  if (int code = ReadFailure(result, path, writeError)) return code;
  if (counted.Different == 0) {
    writeLine("Files are equal");
    return kBatchEqual;
  }
  writeLine("Files are NOT equal: " + std::to_string(counted.Different) + " different lines!");
  if (!list) return kBatchNotEqual;

  writeLine("File1: " + left);
  writeLine("File2: " + right);
  Numbering numbering;
  numbering.Offsets = s.BinaryHexOffsets;
  numbering.BytesPerLine = std::clamp(s.BinaryBytesPerLine, 1, HexRowReader::kMaxBytesPerLine);
  const std::int64_t lines[2] = {(size[0] + numbering.BytesPerLine - 1) / numbering.BytesPerLine,
                                 (size[1] + numbering.BytesPerLine - 1) / numbering.BytesPerLine};
  numbering.Width = NumberWidth(result, lines, numbering, counted.Different);
  ListSink listing(numbering, writeLine);
  if (counted.KeptAll())
    counted.Replay(listing);
  else if (int code = ReadFailure(RunPass(fd, size, listing), path, writeError))
    return code;
  if (counted.Listed < counted.Different)
    writeLine("Listing stops at the limit of " + std::to_string(MaxTextLines) +
              " lines per file; different lines not listed: " +
              std::to_string(counted.Different - counted.Listed));
  return kBatchNotEqual;
}
