// bench_binary: times of the binary compares and the image loaders, on inputs
// made at run time in a temporary folder.
//
//   bench_binary [--timeout S] [--only ebc|sbc|img] [--keep]
//
//   ebc  enhanced binary compare of two random 256 KiB files (almost nothing
//        in common: the engine's work budget ends the exact search), of a
//        256 KiB file against the same file with one byte inserted, and of
//        the pathological shape of a short file against a long one that
//        agrees with it after its first byte. The time limit is S seconds,
//        30 by default as EnhancedBinaryTimeout; each line shows the engine's work
//        units and whether its alignment was the exact one.
//   sbc  standard binary compare of two 16 MB files with scattered small
//        shifts: loading both as hex lines through the file layer (at most
//        999,999 lines a side, as the loader), then the compare. `cmp -l` on
//        the same files (a full pass over both, listing every differing byte)
//        is the reference, run in the same invocation.
//   img  loading a 4000 x 3000 JPEG, PNG and TIFF (uncompressed and LZW).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engines/compare/ByteDiff.h"
#include "engines/compare/EnhancedBinaryCompare.h"
#include "engines/compare/StandardBinaryCompare.h"
#include "engines/pictures/ImageLoader.h"
#include "foundation/files/FileKind.h"
#include "foundation/files/LastError.h"
#include "foundation/files/LineFile.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/ViewModel.h"
#include "mainwindow/ViewBinaryRows.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string Random(std::size_t n, std::mt19937& gen) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs the program with its output into outPath (not /dev/null: GNU cmp
// notices /dev/null and stops at the first difference).
double TimeProgram(std::vector<std::string> args, const fs::path& outPath) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return Seconds(start);
}

// ---- Enhanced binary compare ------------------------------------------------

void TimeEbc(const char* what, const fs::path& a, const fs::path& b, int timeoutSec) {
  const Clock::time_point start = Clock::now();
  const auto deadline = start + std::chrono::seconds(timeoutSec);
  bool timedOut = false;
  // The window's time-limit timer fires while the engine pumps messages.
  ByteDiff engine;
  CompareCancel cancel;
  engine.OnPoll = [&] {
    if (!timedOut && Clock::now() >= deadline) {
      timedOut = true;
      SetCompareAbort(engine, cancel, true);
    }
  };
  // As the window runs it: the rows go into the view data.
  const EnhancedBinaryResult result = CompareViewBinaryFiles(
      engine, a.string(), b.string(), EnhancedBinaryOptionsOf(Settings), {}, cancel);
  const double t = Seconds(start);
  engine.OnPoll = nullptr;
  const int diffs = result.DiffLines;
  const std::string stats = result.Stats.Text();
  std::printf("ebc  %-34s %8.3f s  %d difference lines, %d lines, %s, %.3g work units%s%s\n", what,
              t, diffs, LineCount, stats.c_str(), static_cast<double>(engine.Work()),
              engine.Exact() ? "" : " (coarse past the budget)",
              timedOut ? "  (time limit reached)" : "");
}

void BenchEbc(const fs::path& dir, int timeoutSec) {
  std::mt19937 gen(1);
  const std::string a = Random(EbcMaxBytes, gen);
  const std::string b = Random(EbcMaxBytes, gen);
  std::string inserted = a;
  inserted.insert(inserted.size() / 2, 1, '#');
  inserted.pop_back();  // keep it within the size the compare reads
  WriteFile(dir / "ebc_a", a);
  WriteFile(dir / "ebc_b", b);
  WriteFile(dir / "ebc_ins", inserted);
  // 100 bytes against 262,143 whose bytes 1..99 are the same, byte 0 not.
  std::string longer = a.substr(0, EbcMaxBytes - 1);
  longer[0] = static_cast<char>(a[0] ^ 0x5A);
  WriteFile(dir / "ebc_short", a.substr(0, 100));
  WriteFile(dir / "ebc_long", longer);
  TimeEbc("random 256 KiB vs random 256 KiB", dir / "ebc_a", dir / "ebc_b", timeoutSec);
  TimeEbc("256 KiB vs one byte inserted", dir / "ebc_a", dir / "ebc_ins", timeoutSec);
  TimeEbc("100 B vs 256 KiB, same after byte 0", dir / "ebc_short", dir / "ebc_long", timeoutSec);
  const double cmpT =
      TimeProgram({"cmp", "-l", (dir / "ebc_a").string(), (dir / "ebc_ins").string()}, dir / "out");
  std::printf("     reference cmp -l, one byte inserted  %8.3f s\n", cmpT);
}

// ---- Standard binary compare ------------------------------------------------

// 16 MB of random bytes; the right file with shifts every 40..90 KB: whole
// lines inserted or deleted, and byte-level shifts that a later shift of the
// other direction puts right again.
void MakeShiftedPair(const fs::path& left, const fs::path& right, int& shifts) {
  std::mt19937 gen(2);
  const std::string base = Random(16u << 20, gen);
  std::string r;
  r.reserve(base.size() + (1 << 20));
  std::size_t pos = 0;
  shifts = 0;
  while (pos < base.size()) {
    const std::size_t next = std::min(base.size(), pos + 40000 + gen() % 50000);
    r.append(base, pos, next - pos);
    pos = next;
    if (pos >= base.size()) break;
    ++shifts;
    switch (gen() % 3) {
      case 0:  // whole lines inserted
        r += Random(16 * (1 + gen() % 3), gen);
        break;
      case 1:  // whole lines deleted
        pos += 16 * (1 + gen() % 3);
        break;
      default: {  // a few bytes inserted, the same number deleted 5 lines on
        const std::size_t k = 1 + gen() % 15;
        r += Random(k, gen);
        r.append(base, pos, std::min<std::size_t>(80, base.size() - pos));
        pos = std::min(base.size(), pos + 80 + k);
        break;
      }
    }
  }
  WriteFile(left, base);
  WriteFile(right, r);
}

int LoadHexSide(int side, const fs::path& p) {
  const int slot = ffOpen(p.string(), 0);
  if (slot >= ffNoSlot) return -1;
  ffSetSlotKind(slot, fkBinary);
  int count = 0;
  ffReadLines(slot, [&](std::string_view line) {
    if (line.empty()) return false;
    ViewEntry* rec = NewViewEntry();
    rec->Text = line;
    rec->Number = count + 1;
    Lines[side][count++] = rec;
    return count < MaxTextLines;
  });
  ffClose(slot);
  SideLineCount[side] = count;
  return count;
}

void BenchSbc(const fs::path& dir) {
  const fs::path l = dir / "sbc_left", r = dir / "sbc_right";
  int shifts = 0;
  MakeShiftedPair(l, r, shifts);
  InitViewData();
  ffSetHexBytesPerLine(16);
  Clock::time_point start = Clock::now();
  const int nl = LoadHexSide(1, l);
  const int nr = LoadHexSide(2, r);
  LineCount = std::max(nl, nr);
  const double loadT = Seconds(start);
  start = Clock::now();
  const CompareCancel cancel;
  AlignViewHexLines(StandardBinaryOptionsOf(Settings), {}, cancel);
  const double cmpT = Seconds(start);
  int fillers[3] = {0, 0, 0}, differ = 0;
  for (int row = 0; row < LineCount; ++row) {
    const bool f1 = Lines[1][row] == FillerRec, f2 = Lines[2][row] == FillerRec;
    fillers[1] += f1;
    fillers[2] += f2;
    differ += !f1 && !f2 && Lines[1][row]->Text != Lines[2][row]->Text;
  }
  fs::copy_file(l, dir / "sbc_copy");
  const double sameT = TimeProgram({"cmp", l.string(), (dir / "sbc_copy").string()}, dir / "out");
  const double refT = TimeProgram({"cmp", "-l", l.string(), r.string()}, dir / "out");
  std::printf("sbc  16 MB pair, %d shifts: %d / %d lines\n", shifts, nl, nr);
  std::printf("     load both as hex lines           %8.3f s\n", loadT);
  std::printf(
      "     standard binary compare          %8.3f s  %d + %d filler rows, %d rows differ\n", cmpT,
      fillers[1], fillers[2], differ);
  std::printf("     reference cmp, identical copies  %8.3f s  (load+compare)/cmp %.2f\n", sameT,
              sameT > 0 ? (loadT + cmpT) / sameT : 0.0);
  std::printf("     reference cmp -l, this pair      %8.3f s  (load+compare)/(cmp -l) %.2f\n", refT,
              refT > 0 ? (loadT + cmpT) / refT : 0.0);
  for (int side = 1; side <= 2; ++side) ClearPane(side, true);
}

// ---- Images -----------------------------------------------------------------

QImage TestPicture() {
  QImage img(4000, 3000, QImage::Format_RGB32);
  std::mt19937 gen(3);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int noise = static_cast<int>(gen() % 16);
      row[x] = qRgb((x / 16 + noise) & 0xFF, (y / 12 + noise) & 0xFF, ((x + y) / 28) & 0xFF);
    }
  }
  return img;
}

bool WriteTiff(const fs::path& p, const QImage& img, std::uint16_t compression) {
  TIFF* t = TIFFOpen(p.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(img.width()));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(img.height()));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<unsigned char> row(static_cast<std::size_t>(img.width()) * 3);
  bool ok = true;
  for (int y = 0; y < img.height() && ok; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      row[3 * x] = static_cast<unsigned char>(qRed(src[x]));
      row[3 * x + 1] = static_cast<unsigned char>(qGreen(src[x]));
      row[3 * x + 2] = static_cast<unsigned char>(qBlue(src[x]));
    }
    ok = TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  TIFFClose(t);
  return ok;
}

template <class Load>
void TimeLoad(const char* what, const fs::path& p, Load load) {
  const Clock::time_point start = Clock::now();
  const ImageLoadResult r = load(p.string());
  const double t = Seconds(start);
  std::printf(
      "img  %-24s %8.3f s  %s  %lld bytes on disk\n", what, t,
      r.Ok() ? (std::to_string(r.Image.width()) + "x" + std::to_string(r.Image.height())).c_str()
             : r.Message.c_str(),
      static_cast<long long>(fs::file_size(p)));
}

void BenchImages(const fs::path& dir) {
  const QImage img = TestPicture();
  img.save(QString::fromStdString((dir / "p.jpg").string()), "JPEG", 90);
  img.save(QString::fromStdString((dir / "p.png").string()), "PNG");
  WriteTiff(dir / "p.tif", img, COMPRESSION_NONE);
  WriteTiff(dir / "p_lzw.tif", img, COMPRESSION_LZW);
  auto graphic = [](const std::string& f) { return LoadGraphicFromFile(f); };
  TimeLoad("JPEG 4000x3000", dir / "p.jpg", graphic);
  TimeLoad("PNG 4000x3000", dir / "p.png", graphic);
  auto tiff = [](const std::string& f) { return LoadTiffAsBitmap(f); };
  TimeLoad("TIFF 4000x3000", dir / "p.tif", tiff);
  TimeLoad("TIFF LZW 4000x3000", dir / "p_lzw.tif", tiff);
}

}  // namespace

int main(int argc, char** argv) {
  int timeoutSec = Settings.EnhancedBinaryTimeout;
  std::string only;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
      timeoutSec = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
      only = argv[++i];
    else if (!std::strcmp(argv[i], "--keep"))
      keep = true;
    else {
      std::fprintf(stderr, "usage: bench_binary [--timeout S] [--only ebc|sbc|img] [--keep]\n");
      return 2;
    }
  }
  const fs::path dir =
      fs::temp_directory_path() / ("tarvik_bench_binary_" + std::to_string(getpid()));
  fs::create_directories(dir);
  InitViewData();
  if (only.empty() || only == "ebc") BenchEbc(dir, timeoutSec);
  if (only.empty() || only == "sbc") BenchSbc(dir);
  if (only.empty() || only == "img") BenchImages(dir);
  if (keep)
    std::printf("files kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
