/*
 * Turns a file-layer error code and the failed operation into a display text. ffErrorMessage
 * strips the sign and looks the code up in a fixed table, falling back to the C library's text.
 * ffOperationName takes the operation's name from a table indexed by the enum value. FileErrorText
 * joins both as "<name> Error <n>: <message>" and, only for positive codes, also hands caption and
 * message to the notifier as a warning.
 */
#include "foundation/files/FileErrorText.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "foundation/desktop/Notifier.h"

namespace {

// Names as the operation table keeps them, each behind a blank.
constexpr const char* kOperationNames[] = {
    " OpenRead", " Read",      " CloseRead", " GetFileAttr", " FindFile",    " CheckDrive",
    " CheckDir", " OpenWrite", " Write",     " CloseWrite",  " SetFileAttr", " SetFileTime",
    " ReName",   " Delete",    " CreateDir", " ChangeDir",
};

// One row of the message table: a code as it is after the sign is stripped, and its text.
struct ErrorEntry {
  int code;
  const char* text;
};

constexpr ErrorEntry kErrorTexts[] = {
    {0, "No error"},
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {8, "Not enough memory: the picture is too large"},  // only the picture loaders use it
    {11, "Bad file format"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {19, "Drive is write protected"},
    {21, "Drive not ready"},
    {23, "Data error (cyclic redundancy check)"},
    {32, "File access denied, because it's being used by another process"},
    {38, "Reached the end of the file"},
    {53, "The network share was not found"},
    {80, "File already exists"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {112, "There is not enough space on the volume"},
    {123, "Wrong syntax for filename, path or drive"},
    {145, "Folder is not empty"},
    {150, "Drive is write protected"},
    {152, "Drive not ready"},
    {158, "Sector not found"},
    {159, "Printer has no paper"},
    {160, "Peripheral write access failed"},
    {162, "Indefinite hardware error"},
    {183, "File already exist"},
    {500, "Failed to read file attributes"},
    {501, "Failed to set file attributes"},
    {1235, "Function aborted by user"},
    {1392, "The file or directory is corrupted and unreadable"},
};

// Codes the table lacks are errno values that the errno table passed through
// unchanged, so the C library's text is the system's text for them.
std::string SystemMessage(int code) {
  char buf[256];
  const char* msg = ::strerror_r(code, buf, sizeof buf);
  return msg ? std::string(msg) : "Unknown error " + std::to_string(code);
}

int AbsCode(int code) {
  // -INT_MIN does not exist; such a code is unknown either way.
  return code == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(code);
}

const char* RawOperationName(FileOperation op) {
  int i = static_cast<int>(op);
  // Any value outside the table gets a lone blank, so the caller's skip of one character still
  // yields a valid, empty name.
  if (i < 0 || i >= static_cast<int>(std::size(kOperationNames))) return " ";
  return kOperationNames[i];
}

}  // namespace

// Adding 1 skips the leading blank every table entry carries: ffoCheckDir gives "CheckDir".
std::string ffOperationName(FileOperation op) { return RawOperationName(op) + 1; }

std::string ffErrorMessage(int code) {
  // The sign only chooses whether to notify: -2 and 2 both find "File not found".
  int a = AbsCode(code);
  for (const ErrorEntry& e : kErrorTexts)
    if (e.code == a) return e.text;
  return SystemMessage(a);
}

void FileErrorText(int code, FileOperation op, std::string& text) {
  std::string message = ffErrorMessage(code);
  std::string name = ffOperationName(op);
  // Without a name the caption is just "Error <n>". Example: code -2 with ffoOpenRead gives
  // caption "OpenRead Error 2" and text "OpenRead Error 2: File not found".
  std::string caption = (name.empty() ? "" : name + " ") + "Error " + std::to_string(AbsCode(code));
  // Zero and negative codes build the text silently.
  if (code > 0) NotifyMessage(MessageKind::Warning, caption, message);
  text = caption + ": " + message;
}

std::string FileErrorText(int code, FileOperation op) {
  std::string text;
  FileErrorText(code, op, text);
  return text;
}
