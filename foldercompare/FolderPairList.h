// Folder pair lists (".fpl"): text files whose instruction lines name folder
// pairs with their masks and sub-folder flag, with ten text variables "%0" to
// "%9" defined in the list or in the dialog's Params memo.
//
// Syntax of one instruction line (tokens separated by blanks, a token with
// blanks in double quotes):
//   LeftFolder/IncludePatterns[-ExcludePatterns]  [-ExcludePatterns]  RightFolder  [+s]
// "//" starts a comment; "%d=value" defines variable d.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/desktop/Notifier.h"

// One line of the list as the file layer's line reader gives it: returns 0
// for a line, 38 for the last line (delivered together with it) and any other
// code for a read error (no line then).
using PairListLineReader = std::function<int(std::string& line)>;

struct PairListMessage {
  MessageKind Kind = MessageKind::Error;
  std::string Text;
};

// An instruction line after variable substitution, with its line number in
// the file (1-based, comment and empty lines counted).
struct PairListInstruction {
  int LineNo = 0;
  std::string Text;
};

// One parsed instruction line.
struct FolderPair {
  int LineNo = 0;
  std::string FolderL;  // ends in "/"
  std::string FolderR;  // ends in "/"
  std::string IncludeMasks;
  std::string ExcludeMasks;
  bool SubFolders = false;  // "+s" given
};

enum class PairListLineResult { NoMoreLines, Invalid, Valid };

class FolderPairs {
 public:
  static constexpr int MaxInstructionLines = 128;
  // Guards against variables that expand into themselves: no sound list
  // needs more substitutions on one line, or a longer line.
  static constexpr int MaxSubstitutions = 100000;
  // The longest line (as read, and after its variables are replaced): far
  // more than two folder paths and twenty patterns take.
  static constexpr size_t MaxLineLength = 1 << 20;

  // Reads the Params memo lines and then the list. True when the list can be
  // used (warnings may have been given); false leaves no instruction line.
  // The messages of the run stand in Messages().
  bool Load(const std::vector<std::string>& params, const PairListLineReader& readLine);

  // Load from the list file `name` (read through the file layer, so in any
  // of its encodings). A file that cannot be opened or read to its end gives
  // an error; a failed close only a warning.
  bool LoadFile(const std::string& name, const std::vector<std::string>& params);

  const std::vector<PairListMessage>& Messages() const { return Messages_; }
  // The file layer's code of a read error that ended the list early, else 0.
  int ReadError() const { return ReadError_; }
  // The line number at which that read error happened.
  int ReadErrorLine() const { return ReadErrorLine_; }

  int Count() const { return static_cast<int>(Lines_.size()); }

  // Takes the next instruction line apart. Invalid: the reason stands in
  // LastError() and the pair is empty (the caller's loop ends there).
  PairListLineResult ParseFPLLine(FolderPair& pair);
  const std::string& LastError() const { return LastError_; }
  // Starts ParseFPLLine over at the first instruction line.
  void Rewind() { Next_ = 0; }
  void Clear();

 private:
  bool ReadParams(const std::vector<std::string>& params);
  bool DefineFromList(const std::string& line, int lineNo);
  bool Substitute(std::string& line, int lineNo);
  void Error(std::string text);
  void Warning(std::string text);

  std::vector<PairListInstruction> Lines_;
  std::vector<PairListMessage> Messages_;
  std::string Vars_[10];
  bool VarDefined_[10] = {};
  bool ParamsVar_[10] = {};
  int ReadError_ = 0;
  int ReadErrorLine_ = 0;
  int Next_ = 0;
  std::string LastError_;
};

// Removes the next token from line: leading blanks are skipped; a double
// quote before the first blank opens a quoted token that ends at the next
// double quote (both quotes removed); else the token ends at the next blank.
std::string NextFPLToken(std::string& line);

// The list help for the help window (title "Folder Pair Lists"): plain text
// with "\r" line breaks and the help window's colour switches (\cf2 red,
// \cf3 green, \cf4 blue, \cf1 back to black).
const std::string& FolderPairListHelpText();
inline constexpr char kFolderPairListHelpTitle[] = "Folder Pair Lists";

// The texts shown for a list that is read as a whole.
std::string FPLNotFoundText(const std::string& errorText);
std::string FPLReadErrorText(int lineNo, const std::string& errorText);
std::string FPLCloseFailedText(const std::string& errorText);
// A line over MaxLineLength; the line is shown cut.
std::string FPLLineTooLongText(int lineNo, const std::string& line);
