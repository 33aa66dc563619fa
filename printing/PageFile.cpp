#include "printing/PageFile.h"

#include <sys/stat.h>

#include <QString>
#include <cerrno>
#include <cstring>

#include "platform/ReplaceFile.h"
#include "platform/SystemIo.h"
#include "printing/PreviewErrors.h"
#include "printing/StreamIo.h"

namespace {

// Writes through the file layer's calls onto an open descriptor, so that a
// full disk (or a write failure a test injects) shows at the write itself.
class FdWriter final : public QIODevice {
 public:
  explicit FdWriter(int fd) : Fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  bool isSequential() const override { return true; }
  // The system's reason for the last failed write; empty when none failed.
  const std::string& Failure() const { return Failure_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    qint64 done = 0;
    while (done < len) {
      const ssize_t w = ffIo().Write(Fd_, data + done, static_cast<std::size_t>(len - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        Failure_ = std::strerror(w < 0 ? errno : ENOSPC);
        setErrorString(QString::fromStdString(Failure_));
        return -1;
      }
      done += w;
    }
    return done;
  }

 private:
  int Fd_;
  std::string Failure_;
};

}  // namespace

void WritePaperHeader(QIODevice& dev, const PaperHeader& h) {
  WriteBlock(dev, kPaperHeaderMagic, sizeof kPaperHeaderMagic);
  WriteInt32(dev, h.Orientation);
  WriteInt32(dev, h.PaperType);
  WriteInt32(dev, h.Width);
  WriteInt32(dev, h.Height);
}

bool ReadPaperHeader(QIODevice& dev, PaperHeader& out) {
  char magic[6];
  if (dev.read(magic, 6) != 6 || std::memcmp(magic, kPaperHeaderMagic, 4) != 0) return false;
  PaperHeader h;
  if (!ReadInt32(dev, h.Orientation) || !ReadInt32(dev, h.PaperType) || !ReadInt32(dev, h.Width) ||
      !ReadInt32(dev, h.Height))
    return false;
  if (h.Orientation != poPortrait && h.Orientation != poLandscape) return false;
  if (h.PaperType < 0 || h.PaperType >= kPaperTypeCount) return false;
  if (h.Width < 1 || h.Height < 1 || h.Width > kMaxPaperSide || h.Height > kMaxPaperSide)
    return false;
  out = h;
  return true;
}

bool LoadPageFile(QIODevice& dev, PaperHeader& header, MetafileList& pages) {
  PaperHeader h;
  if (!ReadPaperHeader(dev, h) || !pages.LoadFromStream(dev)) return false;
  header = h;
  return true;
}

void SavePageFile(QIODevice& dev, const PaperHeader& header, MetafileList& pages) {
  WritePaperHeader(dev, header);
  pages.SaveToStream(dev);
}

void SavePageFileAs(const std::string& path, const PaperHeader& header, MetafileList& pages) {
  // A link is followed: the file it names is the one replaced.
  const std::string target = ReplaceTarget(path);
  struct stat st {};
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666;
  ReplacingFile file;
  if (const int err = file.Open(target, mode))
    throw EPrintPreviewError("The file cannot be created: " + path + ": " + std::strerror(err));
  FdWriter dev(file.Fd());
  try {
    SavePageFile(dev, header, pages);
  } catch (const EPrintPreviewError& e) {
    // The temporary file goes with `file`; the old page file is untouched.
    const std::string why = dev.Failure().empty() ? e.what() : dev.Failure();
    throw EPrintPreviewError("The pages cannot be saved: " + path + ": " + why);
  }
  if (const int err = file.Commit())
    throw EPrintPreviewError("The pages cannot be saved: " + path + ": " + std::strerror(err));
}
