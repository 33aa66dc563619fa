#include "printing/TemporaryFileStream.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QString>
#include <string>

#include "printing/PreviewErrors.h"

namespace {

// TMPDIR as given: QDir::tempPath() answers an empty path for a folder that
// does not exist, which would put the file in the root folder.
std::string TempFolder() {
  const QString dir = qEnvironmentVariable("TMPDIR");
  return dir.isEmpty() ? std::string("/tmp") : dir.toStdString();
}

}  // namespace

TemporaryFileStream::TemporaryFileStream() {
  const std::string folder = TempFolder();
  std::string pattern = folder + "/ZVXXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw EPrintPreviewError("The page cache file cannot be created in " + folder);
  unlink(pattern.c_str());
  if (!File.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    close(fd);
    throw EPrintPreviewError("The page cache file cannot be opened");
  }
}
