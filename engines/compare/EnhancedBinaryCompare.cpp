#include "engines/compare/EnhancedBinaryCompare.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engines/compare/ByteDiff.h"
#include "foundation/files/LastError.h"
#include "foundation/settings/Settings.h"
#include "platform/SystemIo.h"
#include "platform/WindowsErrors.h"

namespace {

constexpr int kMaxEntryLines = 999998;
constexpr unsigned char kFiller = 0xA0;  // a cell holding the filler character

// ---- Reading ------------------------------------------------------------------

// Reads up to EbcMaxBytes of the file into buf (sized to what was read).
// Returns 0 or the Windows code of the failure.
int ReadHead(const std::string& path, std::vector<std::uint8_t>& buf) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return MapErrnoForPath(errno, path);
  // One byte more than the limit tells a file that is too long.
  buf.resize(static_cast<std::size_t>(EbcMaxBytes) + 1);
  std::size_t got = 0;
  int err = 0;
  while (got < buf.size()) {
    const ssize_t n = ffIo().PRead(fd, buf.data() + got, buf.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = MapErrno(errno);
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (err == 0 && got > static_cast<std::size_t>(EbcMaxBytes)) err = EbcFileTooLarge;
  buf.resize(err == 0 ? got : 0);
  return err;
}

// ---- Rendering ----------------------------------------------------------------

class EnhancedBinaryRenderer {
 public:
  EnhancedBinaryRenderer(int bytesPerLine, bool offsets, std::vector<EnhancedBinaryRow>& rows)
      : B_(bytesPerLine), Offsets_(offsets), Rows_(rows) {
    for (auto& c : Cells_) c.assign(static_cast<std::size_t>(4 * B_), ' ');
    ResetLine();
  }

  void Render(const std::vector<EditRecord>& records) {
    // Only the line limit ends the rendering early: records an aborted engine
    // made are shown all the same.
    for (const EditRecord& r : records) {
      if (LimitReached_) break;
      Put(r);
    }
    if (Lines_ <= 999999 && Left_ < B_) EmitPair();
  }

  // A last row on both sides (abort text or limit notice).
  void AddNotice(const std::string& text, BinaryRowKind kind) {
    EnhancedBinaryRow& row = Rows_.emplace_back();
    row.Kind = kind;
    row.Text[0] = row.Text[1] = text;
    ++Lines_;
  }

  // The rows rendered that differ.
  int DiffLines() const { return DiffLines_; }

 private:
  void Put(const EditRecord& r) {
    switch (r.Kind) {
      case ekEqual:
        PutByte(0, r.ByteA());
        PutByte(1, r.ByteB());
        break;
      case ekDeleted:
        PutByte(0, r.ByteA());
        PutFiller(1);
        Differs_ = true;
        break;
      case ekAdded:
        PutFiller(0);
        PutByte(1, r.ByteB());
        Differs_ = true;
        break;
      case ekModified:
        PutByte(0, r.ByteA());
        PutByte(1, r.ByteB());
        Differs_ = true;
        break;
    }
    P_ += 3;
    C_ += 1;
    if (--Left_ == 0) EmitPair();
  }

  void PutByte(int s, std::uint8_t b) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string& cells = Cells_[s];
    cells[P_ - 1] = kHex[b >> 4];
    cells[P_] = kHex[b & 0x0F];
    cells[C_ - 1] = (b >= 32 && b <= 126) ? static_cast<char>(b) : '.';
    ++Count_[s];
    HasByte_[s] = true;
  }

  void PutFiller(int s) {
    std::string& cells = Cells_[s];
    cells[P_ - 1] = cells[P_] = cells[C_ - 1] = static_cast<char>(kFiller);
  }

  static std::string Encode(const std::string& cells) {
    std::string out;
    out.reserve(cells.size() + 16);
    for (char ch : cells) {
      if (static_cast<unsigned char>(ch) == kFiller)
        out += EbcFillerUtf8;
      else
        out += ch;
    }
    return out;
  }

  void EmitPair() {
    EnhancedBinaryRow& row = Rows_.emplace_back();
    row.Differs = Differs_;
    for (int s = 0; s < 2; ++s) {
      row.Text[s] = Encode(Cells_[s]);
      if (Offsets_) {
        row.Number[s] = HasByte_[s] ? static_cast<std::int32_t>(LineStart_[s]) : -1;
        LineStart_[s] = Count_[s];
      } else {
        row.Number[s] = Lines_ + 1;
      }
    }
    ++Lines_;
    if (Differs_) ++DiffLines_;
    ResetLine();
    if (Lines_ == kMaxEntryLines) {
      AddNotice("==>> MAX-ENTRY reached! <<==", BinaryRowKind::LimitNotice);
      LimitReached_ = true;
    }
  }

  void ResetLine() {
    for (auto& c : Cells_) std::fill(c.begin(), c.end(), ' ');
    P_ = 1;
    C_ = 3 * B_ + 1;
    Left_ = B_;
    Differs_ = false;
    HasByte_[0] = HasByte_[1] = false;
  }

  const int B_;
  const bool Offsets_;
  std::vector<EnhancedBinaryRow>& Rows_;
  std::string Cells_[2];  // one line per side, one char per cell (kFiller: the filler)
  int P_ = 1, C_ = 1, Left_ = 0;
  bool Differs_ = false;
  bool LimitReached_ = false;
  int Lines_ = 0;
  int DiffLines_ = 0;
  bool HasByte_[2] = {false, false};
  std::int64_t Count_[2] = {0, 0};      // bytes of each side rendered so far
  std::int64_t LineStart_[2] = {0, 0};  // offset of each side's current line
};

void ShowStatus(const CompareStatusCallbacks& status, const std::string& text) {
  if (status.ShowStatus) status.ShowStatus(text);
}

// Renders the compare of the two buffers into the result's rows, difference
// lines and counts.
void CompareBuffers(ByteDiff& engine, const std::vector<std::uint8_t>& a,
                    const std::vector<std::uint8_t>& b, int bytesPerLine, bool offsets,
                    const CompareStatusCallbacks& status, const CompareCancel& cancel,
                    EnhancedBinaryResult& result) {
  ShowStatus(status, "Executing Enhanced Binary Compare, please wait ...");
  const std::int64_t m = static_cast<std::int64_t>(std::max(a.size(), b.size()));
  if (status.StartProgress) status.StartProgress(m + m / 10);
  if (status.StepProgress) engine.OnProgress = [&status](int value) { status.StepProgress(value); };

  // Rows of the longer file's bytes, and a few for bytes only one side has.
  const std::int64_t rows = (m + bytesPerLine - 1) / bytesPerLine;
  result.Rows.reserve(static_cast<std::size_t>(rows + rows / 8 + 2));
  EnhancedBinaryRenderer renderer(bytesPerLine, offsets, result.Rows);
  // An abort that came before the engine started leaves nothing to render.
  CompareStop why = cancel.Reason();
  if (why == CompareStop::None) {
    const bool done = engine.DiffBytes(a.data(), b.data(), static_cast<std::int32_t>(a.size()),
                                       static_cast<std::int32_t>(b.size()));
    // After an abort the engine keeps the records it made: they are shown too.
    if (done || engine.Aborted()) renderer.Render(engine.Results());
    why = cancel.Reason();
    if (why == CompareStop::None && !done && engine.Aborted())
      why = engine.TooManyDifferences() ? CompareStop::TooMany : CompareStop::User;
  }
  engine.OnProgress = nullptr;
  DiffCounters c;
  engine.GetCounters(c);
  result.Stats = {c.Modified, c.Added, c.Deleted};
  result.DiffLines = renderer.DiffLines();

  if (why == CompareStop::TooMany)
    renderer.AddNotice("==> Aborted: Too many differences <==", BinaryRowKind::AbortNotice);
  else if (why == CompareStop::User)
    renderer.AddNotice("==> Aborted by User <==", BinaryRowKind::AbortNotice);
}

}  // namespace

EnhancedBinaryOptions EnhancedBinaryOptionsOf(const ProgramSettings& s) {
  return {s.BinaryBytesPerLine, s.BinaryHexOffsets};
}

EnhancedBinaryResult EnhancedBinaryCompare(ByteDiff& engine, const std::string& FileA,
                                           const std::string& FileB,
                                           const EnhancedBinaryOptions& options,
                                           const CompareStatusCallbacks& status,
                                           const CompareCancel& cancel) {
  EnhancedBinaryResult result;
  const int bytesPerLine =
      std::clamp<int>(options.BytesPerLine, EbcMinBytesPerLine, EbcMaxBytesPerLine);
  result.LineLength = 4 * bytesPerLine - 1;

  std::vector<std::uint8_t> a, b;
  result.SideErrors[1] = ReadHead(FileA, a);
  result.SideErrors[2] = ReadHead(FileB, b);
  if (result.SideErrors[1] != 0 || result.SideErrors[2] != 0) {
    engine.Clear();
    ffLastError = result.SideErrors[1] != 0 ? result.SideErrors[1] : result.SideErrors[2];
    result.DiffLines = -1;
    return result;
  }
  CompareBuffers(engine, a, b, bytesPerLine, options.OffsetAddresses, status, cancel, result);
  engine.Clear();
  ffLastError = 0;
  return result;
}

std::string BinaryCompareStats::Text() const {
  return "Mod=" + std::to_string(Mod) + " Add=" + std::to_string(Add) +
         " Del=" + std::to_string(Del);
}

void SetCompareAbort(ByteDiff& engine, CompareCancel& cancel, bool TooMany) {
  if (TooMany)
    engine.SetTooManyDifferences(true);
  else
    engine.Abort();
  cancel.Request(TooMany ? CompareStop::TooMany : CompareStop::User);
}
