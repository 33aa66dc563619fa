#include "printing/PageFile.h"

#include <QSaveFile>
#include <QString>
#include <cstring>

#include "printing/PreviewErrors.h"
#include "printing/StreamIo.h"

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
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly))
    throw EPrintPreviewError("The file cannot be created: " + file.errorString().toStdString());
  try {
    SavePageFile(file, header, pages);
  } catch (...) {
    file.cancelWriting();
    throw;
  }
  if (!file.commit())
    throw EPrintPreviewError("The file cannot be written: " + file.errorString().toStdString());
}
