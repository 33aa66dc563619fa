// libFuzzer target for the metafile player.
// Built with -DTARVIK_FUZZ=ON (clang) and run by scripts/fuzz.sh.
//
// The first byte of an input chooses what the rest is: 0 a whole file, 1 the
// records of a placeable WMF, 2 the records of an EMF, so that the record
// players are reached at once instead of after the headers were guessed. A
// QGuiApplication exists, so text is drawn too.
#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engines/pictures/MetafilePlayer.h"

namespace {

// Small pictures keep each run fast; the size checks are the same.
constexpr std::uint64_t kMaxImageBytes = 256 * 256 * 4;

void Put16(QByteArray& b, std::uint32_t v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

QByteArray WmfAround(const QByteArray& records) {
  QByteArray b;
  Put32(b, 0x9AC6CDD7);
  Put16(b, 0);
  for (std::uint32_t v : {0u, 0u, 1000u, 800u}) Put16(b, v);
  Put16(b, 1440);
  Put32(b, 0);
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, 9);
  Put16(b, 0x0300);
  Put32(b, static_cast<std::uint32_t>(9 + records.size() / 2));
  Put16(b, 16);  // objects
  Put32(b, 0);
  Put16(b, 0);
  // Enough small records that the object table passes the header check.
  for (int i = 0; i < 16; ++i) {
    Put32(b, 3);
    Put16(b, 0x001E);  // SAVEDC
  }
  return b + records;
}

QByteArray EmfAround(const QByteArray& records) {
  QByteArray r = records;
  while (r.size() % 4) r.append('\0');
  const std::uint32_t total = static_cast<std::uint32_t>(88 + r.size());
  QByteArray b;
  Put32(b, 1);
  Put32(b, 88);
  for (std::uint32_t v : {0u, 0u, 199u, 149u, 0u, 0u, 5000u, 4000u}) Put32(b, v);
  Put32(b, 0x464D4520);
  Put32(b, 0x10000);
  Put32(b, total);
  Put32(b, total / 8);
  Put16(b, 32);  // handles
  Put16(b, 0);
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  for (std::uint32_t v : {1024u, 768u, 320u, 240u}) Put32(b, v);
  return b + r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  QByteArray file;
  switch (data[0] % 3) {
    case 0:
      file = rest;
      break;
    case 1:
      file = WmfAround(rest);
      break;
    default:
      file = EmfAround(rest);
      break;
  }
  const MetafilePlayResult r = PlayMetafile(file, kMaxImageBytes);
  if (r.Ok() == r.Image.isNull()) std::abort();
  if (r.Ok() && static_cast<std::uint64_t>(r.Image.sizeInBytes()) > kMaxImageBytes) std::abort();
  return 0;
}
