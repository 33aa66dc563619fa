// libFuzzer target for the ".ppv" page file reader.
// Built with -DTARVIK_FUZZ=ON (clang) and run by scripts/fuzz.sh.
// (By hand, TARVIK_FUZZ_RECORDS=1 with -max_len=8192 -timeout=10 tries Qt's
// picture player behind the record check; see below.)
//
// The first input byte picks the cache size (so both the in-memory and the
// temporary-file paths are taken); every page that loads is played onto an
// image and the list is saved again.
// With TARVIK_FUZZ_RECORDS=1 in the environment and the first byte's high bit
// set, the rest of the input becomes the records of one page with a correct
// checksum, so Qt's picture player sees record streams that the checksum
// otherwise keeps out: it tries the record check in front of Qt's player.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

#include "printing/PageFile.h"
#include "printing/PreviewErrors.h"

namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "fuzz_PageFile";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// A page file of one page: "QPIC", the checksum of what follows, the records.
QByteArray OnePageFile(const QByteArray& records) {
  const quint16 cs = qChecksum(QByteArrayView(records));
  QByteArray page("QPIC");
  page.append(static_cast<char>(cs >> 8));
  page.append(static_cast<char>(cs & 0xFF));
  page.append(records);
  MetafileList none;
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  WritePaperHeader(buf, PaperHeader{});
  buf.write(kPageListMagic, 6);
  const auto le32 = [&buf](std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      buf.putChar(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  };
  le32(static_cast<std::int32_t>(page.size()));
  le32(1);
  le32(0);
  buf.write(page);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  if (size == 0) return 0;
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  static const bool records = qEnvironmentVariableIntValue("TARVIK_FUZZ_RECORDS") == 1;
  if (records && (data[0] & 0x80)) bytes = OnePageFile(bytes);
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  MetafileList pages;
  pages.SetCacheSize(1 + data[0] % 4);
  PaperHeader header;
  try {
    if (!LoadPageFile(in, header, pages)) return 0;
    QImage img(64, 64, QImage::Format_RGB32);
    for (int i = 0; i < pages.Count(); ++i) {
      img.fill(Qt::white);
      QPainter p(&img);
      p.scale(0.02, 0.02);
      pages.Metafiles(i).play(&p);
    }
    QByteArray out;
    QBuffer outBuf(&out);
    outBuf.open(QIODevice::WriteOnly);
    SavePageFile(outBuf, header, pages);
  } catch (const EPrintPreviewError&) {
  }
  return 0;
}
