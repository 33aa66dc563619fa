// A downloaded update file written beside the file it will replace (a rename
// must stay on one file system): into a temporary file of that folder that
// only a finished download renames to its name. Every failure keeps the
// file layer's code and a text that says why, for the update dialog.
#pragma once

#include <string>

class UpdateDownloadFile {
 public:
  UpdateDownloadFile() = default;
  UpdateDownloadFile(const UpdateDownloadFile&) = delete;
  UpdateDownloadFile& operator=(const UpdateDownloadFile&) = delete;
  ~UpdateDownloadFile();  // an unfinished file goes

  // Creates the temporary file for path; false (Error, ErrorText) when the
  // folder cannot take it.
  bool Open(const std::string& path);
  // Appends the bytes (through the file layer's system calls); false once a
  // write has failed.
  bool Write(const char* data, long long size);
  // Writes the file out and gives it its name; false when that fails.
  bool Commit();
  // Removes the unfinished file.
  void Discard();

  bool IsOpen() const { return Fd_ >= 0; }
  long long Size() const { return Size_; }
  int Error() const { return Error_; }
  const std::string& ErrorText() const { return ErrorText_; }

 private:
  bool Fail(int code, int operation);

  std::string Path_;
  std::string Temp_;
  int Fd_ = -1;
  long long Size_ = 0;
  int Error_ = 0;
  std::string ErrorText_;
};
