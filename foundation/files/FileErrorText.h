// Words for the file layer's error codes. Every caller that meets a non-zero
// ffLastError turns it into a text with FileErrorText, shown in a message
// box, the error dialog or a pane.
#pragma once

#include <string>

// The operation that failed; its name heads the error text.
enum FileOperation : int {
  ffoOpenRead = 0,
  ffoRead = 1,
  ffoCloseRead = 2,
  ffoGetFileAttr = 3,
  ffoFindFile = 4,
  ffoCheckDrive = 5,
  ffoCheckDir = 6,
  ffoOpenWrite = 7,
  ffoWrite = 8,
  ffoCloseWrite = 9,
  ffoSetFileAttr = 10,
  ffoSetFileTime = 11,
  ffoReName = 12,
  ffoDelete = 13,
  ffoCreateDir = 14,
  ffoChangeDir = 15,
};

// The operation's name without its leading blank ("OpenRead"); empty for a
// value outside 0..15.
std::string ffOperationName(FileOperation op);

// The message for |code|: the program's own text where it has one, else the
// system's text for that number.
std::string ffErrorMessage(int code);

// Text := "<operation> Error <|code|>: <message>", for example
// "OpenRead Error 2: File not found". A positive code also shows the text in
// a message box (through the notifier); a negative code only builds it.
void FileErrorText(int code, FileOperation op, std::string& text);
std::string FileErrorText(int code, FileOperation op);
