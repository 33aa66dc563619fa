// A read/write file in the temporary folder that nobody else sees: it is
// unlinked as soon as it is made, so closing it (or a crash) removes it.
#pragma once

#include <QFile>

class TemporaryFileStream {
 public:
  TemporaryFileStream();  // throws EPrintPreviewError when no file can be made
  TemporaryFileStream(const TemporaryFileStream&) = delete;
  TemporaryFileStream& operator=(const TemporaryFileStream&) = delete;

  QFile& Device() { return File; }
  qint64 Size() const { return File.size(); }

 private:
  QFile File;
};
