#include "printing/TemporaryFileStream.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <string>

#include "printing/PreviewErrors.h"

TTemporaryFileStream::TTemporaryFileStream() {
  std::string pattern = QDir::tempPath().toStdString() + "/ZVXXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    throw EPrintPreviewError("The page cache file cannot be created in " +
                             QDir::tempPath().toStdString());
  unlink(pattern.c_str());
  if (!File.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    close(fd);
    throw EPrintPreviewError("The page cache file cannot be opened");
  }
}
