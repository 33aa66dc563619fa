/*
 * Reads folder pair lists and turns their instruction lines into FolderPair values. LoadFile opens
 * the list through the file layer, reads every line together with its status code, and hands them
 * to Load. Load applies the Params definitions, strips comments, records list definitions and
 * substitutes variables before storing each instruction line. ParseFPLLine then takes one stored
 * line apart per call, advancing Next_ until Rewind or Clear. Problems are queued in Messages_ as
 * errors or warnings, and a failed Load leaves no instruction lines.
 */
#include "foldercompare/FolderPairList.h"

#include "foundation/files/FileErrorText.h"
#include "foundation/files/FileKind.h"
#include "foundation/files/LineFile.h"
#include "platform/WindowsErrors.h"

namespace {

// Appended to each error about a malformed definition, whether it comes from the Params memo or
// from the list.
const char kVarSyntax[] = "\nThe correct variable syntax is:  %0=  ...  %9=";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void TrimLeft(std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  s.erase(0, i);
}

// "%d=" at the start of s (any character in the place of d).
bool LooksLikeDefinition(std::string_view s) { return s.size() >= 3 && s[0] == '%' && s[2] == '='; }

// A folder counts only when it starts at the root, so "/home/a/" passes while "home/a/" and an
// empty path fail.
bool IsRooted(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

std::string NextFPLToken(std::string& line) {
  TrimLeft(line);
  size_t blank = 0;
  while (blank < line.size() && !IsBlank(line[blank])) ++blank;
  size_t quote = line.find('"');
  std::string token;
  if (quote != std::string::npos && quote < blank) {
    line.erase(quote, 1);
    size_t close = line.find('"', quote);
    if (close == std::string::npos) {
      token = line;
      line.clear();
    } else {
      token = line.substr(0, close);
      line.erase(0, close + 1);
    }
    return token;
  }
  token = line.substr(0, blank);
  line.erase(0, blank < line.size() ? blank + 1 : blank);
  return token;
}

const std::string& FolderPairListHelpText() {
  static const std::string text =
      "\\b Folder Pair Lists (FPL)\\b0\r"
      "\r"
      "A Folder Pair List is a text file (extension .fpl) that names the folder pairs to "
      "compare, one pair per line:\r"
      "\r"
      "\\cf4   LeftFolder/IncludePatterns  [-ExcludePatterns]  RightFolder  [+s]  [// comment]"
      "\\cf1\r"
      "\r"
      "Elements in brackets are optional. Separate the elements by blanks (two blanks read "
      "best); write an element that holds blanks in double quotes.\r"
      "\r"
      "\\b LeftFolder/IncludePatterns\\b0  the complete path of the left folder, followed by the "
      "patterns of the files to compare, separated by semicolons (at most 10 patterns).\r"
      "\\b -ExcludePatterns\\b0  the patterns of files to leave out, separated by semicolons "
      "(at most 10 patterns).\r"
      "\\b RightFolder\\b0  the complete path of the right folder.\r"
      "\\b +s\\b0  compare the sub-folders too.\r"
      "\\b //\\b0  starts a comment that runs to the end of the line.\r"
      "\r"
      "\\b Examples\\b0\r"
      "\\cf3 // all files of one folder\\cf1\r"
      "/home/ann/project/*  /backup/project\r"
      "\\cf3 // only sources and headers, sub-folders too\\cf1\r"
      "/home/ann/project/*.cpp;*.h  /backup/project  +s\r"
      "\\cf3 // everything except objects and backups, sub-folders too\\cf1\r"
      "/home/ann/project/*  -*.o;*.bak  /backup/project  +s\r"
      "\r"
      "\\b Variables\\b0\r"
      "The ten variables %0 to %9 stand for any text. Define a variable on a line of its own "
      "before its first use (%1=text), or in the Params field (one definition per line). A "
      "definition in the Params field wins over one in the list.\r"
      "\r"
      "List:\r"
      "\\cf4 %0=/home/ann\r"
      "%0/src/%1  %2/src  +s\r"
      "%0/doc/%1  %2/doc\\cf1\r"
      "Params:\r"
      "\\cf4 %1=*.txt;*.md\r"
      "%2=/backup/ann\\cf1\r"
      "Resulting pairs:\r"
      "\\cf2 /home/ann/src/  (*.txt;*.md)  with  /backup/ann/src/  and sub-folders\r"
      "/home/ann/doc/  (*.txt;*.md)  with  /backup/ann/doc/\\cf1\r"
      "\r"
      "At most 128 lines with instructions are possible.";
  return text;
}

std::string FPLNotFoundText(const std::string& errorText) {
  return "FPL not found! (" + errorText + ")";
}

std::string FPLReadErrorText(int lineNo, const std::string& errorText) {
  return "FPL could not be read completely! (line " + std::to_string(lineNo) + ": " + errorText +
         ")";
}

std::string FPLLineTooLongText(int lineNo, const std::string& line) {
  // The head of the line, cut between two characters.
  constexpr std::size_t kShown = 80;
  std::string head = line;
  if (head.size() > kShown) {
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(head[cut]) & 0xC0) == 0x80) --cut;
    head = head.substr(0, cut) + " ...";
  }
  return "FPL line " + std::to_string(lineNo) + " is too long: " + head + "\n(max. " +
         std::to_string(FolderPairs::MaxLineLength) + " characters per line are possible)";
}

std::string FPLCloseFailedText(const std::string& errorText) {
  return "FPL closing failed!\n(" + errorText + " )";
}

void FolderPairs::Clear() {
  Lines_.clear();
  Messages_.clear();
  for (int d = 0; d < 10; ++d) {
    Vars_[d].clear();
    VarDefined_[d] = false;
    ParamsVar_[d] = false;
  }
  ReadError_ = 0;
  ReadErrorLine_ = 0;
  Next_ = 0;
  LastError_.clear();
}

void FolderPairs::Error(std::string text) {
  Messages_.push_back({MessageKind::Error, std::move(text)});
}

void FolderPairs::Warning(std::string text) {
  Messages_.push_back({MessageKind::Warning, std::move(text)});
}

// The memo line `%1=*.txt;*.md,%2=/backup` defines %1 and %2; because commas split items, a value
// cannot hold a comma. Items of one or two characters are passed over, and a longer item that is
// not "%d=" ends the load.
bool FolderPairs::ReadParams(const std::vector<std::string>& params) {
  for (const std::string& memoLine : params) {
    // A memo line may hold several definitions separated by commas; double
    // quotes are dropped as the comma text of the memo would lose them.
    std::string rest;
    for (char c : memoLine)
      if (c != '"') rest += c;
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      std::string item = rest.substr(0, comma);
      rest.erase(0, comma == std::string::npos ? rest.size() : comma + 1);
      if (item.empty()) continue;
      if (item.size() >= 3 && item[0] == '%' && IsDigit(item[1]) && item[2] == '=') {
        int d = item[1] - '0';
        Vars_[d] = item.substr(3);
        VarDefined_[d] = ParamsVar_[d] = true;
      } else if (item.size() >= 3) {
        Error("Invalid 'Params'-variable defined: " + item + kVarSyntax);
        return false;
      }
    }
  }
  return true;
}

// Called only for lines that LooksLikeDefinition accepted, so the line has at least three
// characters.
bool FolderPairs::DefineFromList(const std::string& line, int lineNo) {
  if (!IsDigit(line[1])) {
    Error("Invalid variable defined in FPL line " + std::to_string(lineNo) + ": " + line +
          kVarSyntax);
    return false;
  }
  int d = line[1] - '0';
  // The Params value stays and only a warning is given, so loading goes on.
  if (ParamsVar_[d]) {
    Warning("A variable defined in the FPL is overwritten by a Params variable:\nFPL var: " + line +
            "  |  Params var: %" + line[1] + "=" + Vars_[d]);
    return true;
  }
  // A later list definition of the same digit replaces an earlier one, and only lines read after
  // it see the new value.
  Vars_[d] = line.substr(3);
  VarDefined_[d] = true;
  return true;
}

// With %0=/home and %1=%0/x, the line "%1/y" first pushes "%0/x" above "/y", then "/home" above
// "/x"; popping the views in turn yields "/home/x/y".
bool FolderPairs::Substitute(std::string& line, int lineNo) {
  const std::string original = line;
  auto invalid = [&] {
    Error("Invalid variable used in FPL line " + std::to_string(lineNo) + ": " + original +
          "\nValid variables are: %0  ...  %9");
    return false;
  };
  auto tooLong = [&] {
    Error(FPLLineTooLongText(lineNo, original));
    return false;
  };
  // Each "%d" is replaced by its value, and the value is scanned again (it
  // may name further variables) before the rest of the line. The text still
  // to scan is a stack of views, so no substitution copies the rest of the
  // line and a long line costs linear time.
  std::vector<std::string_view> pending{original};
  auto dropEmpty = [&pending] {
    while (!pending.empty() && pending.back().empty()) pending.pop_back();
  };
  std::string out;
  int rounds = 0;
  for (dropEmpty(); !pending.empty(); dropEmpty()) {
    std::string_view& text = pending.back();
    size_t pos = text.find('%');
    if (pos == std::string_view::npos) {
      out += text;
      pending.pop_back();
      continue;
    }
    out += text.substr(0, pos);
    text.remove_prefix(pos + 1);
    // Dropping an exhausted view here lets a '%' at the end of a value take its digit from the
    // text that follows the variable.
    dropEmpty();
    // A '%' at the very end of the line, or one not followed by a digit, is an invalid use.
    if (pending.empty() || !IsDigit(pending.back()[0])) return invalid();
    char digit = pending.back()[0];
    pending.back().remove_prefix(1);
    int d = digit - '0';
    if (!VarDefined_[d]) {
      Error("Undefined variable (%" + std::string(1, digit) + ") found in FPL line " +
            std::to_string(lineNo) + ":\n" + original);
      return false;
    }
    // A value that holds its own variable would expand without end.
    if (++rounds > MaxSubstitutions) return invalid();
    if (out.size() > MaxLineLength) return tooLong();
    // Popping the emptied view before pushing keeps the stack from growing when a value ends in
    // another variable.
    dropEmpty();
    pending.push_back(Vars_[d]);
  }
  if (out.size() > MaxLineLength) return tooLong();
  line = std::move(out);
  return true;
}

// Reader code 0 means more lines follow. winerr::kHandleEof still delivers a line, which is
// handled before the loop ends. Any other code is a read error for the line that failed.
bool FolderPairs::Load(const std::vector<std::string>& params, const PairListLineReader& readLine) {
  Clear();
  bool ok = ReadParams(params);
  int lineNo = 0;
  int code = 0;
  while (ok && code == 0) {
    std::string line;
    code = readLine(line);
    if (code != 0 && code != winerr::kHandleEof) {
      ReadError_ = code;
      // lineNo counts only lines already read, so plus one gives the failing line's number.
      ReadErrorLine_ = lineNo + 1;
      ok = false;
      break;
    }
    ++lineNo;
    if (line.size() > MaxLineLength) {
      Error(FPLLineTooLongText(lineNo, line));
      ok = false;
      break;
    }
    TrimLeft(line);
    // Any "//" ends the line here, including one inside double quotes.
    size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    // Definitions are recognised before the empty check and never count as instruction lines; a
    // failed definition ends the loop through ok.
    if (LooksLikeDefinition(line)) {
      ok = DefineFromList(line, lineNo);
      continue;
    }
    if (line.empty()) continue;
    if (!Substitute(line, lineNo)) {
      ok = false;
      break;
    }
    // Checked only when a line would be stored, so the 129th instruction line fails the load.
    if (Count() == MaxInstructionLines) {
      Error("FPL has too many instruction lines!\n(max. " + std::to_string(MaxInstructionLines) +
            " lines with instructions are possible)");
      ok = false;
      break;
    }
    Lines_.push_back({lineNo, std::move(line)});
  }
  // Messages survive a failed load, but every instruction line is dropped, so callers never see a
  // partial list.
  if (!ok) Lines_.clear();
  return ok;
}

PairListLineResult FolderPairs::ParseFPLLine(FolderPair& pair) {
  pair = FolderPair();
  LastError_.clear();
  if (Next_ >= Count()) return PairListLineResult::NoMoreLines;
  // Next_ advances even when the line proves invalid.
  const PairListInstruction& instr = Lines_[Next_++];
  std::string rest = instr.Text;
  pair.LineNo = instr.LineNo;
  std::string folderL = NextFPLToken(rest);
  std::string folderR = NextFPLToken(rest);
  std::string include, exclude;
  // When the second token starts with '-', it is a separate exclude list and the right folder is
  // the third token.
  if (!folderR.empty() && folderR[0] == '-') {
    exclude = folderR.substr(1);
    folderR = NextFPLToken(rest);
  }
  if (!folderR.empty() && folderR.back() != '/') folderR += '/';
  size_t slash = folderL.rfind('/');
  if (slash != std::string::npos) {
    include = folderL.substr(slash + 1);
    folderL.erase(slash + 1);
    size_t dash = include.find('-');
    // An exclude list joined to the left token with '-' replaces one given as a separate token.
    if (dash != std::string::npos) {
      exclude = include.substr(dash + 1);
      include.erase(dash);
    }
  }
  if (slash == std::string::npos || !IsRooted(folderL) || !IsRooted(folderR)) {
    LastError_ = "Invalid path definition in FileSet line " + std::to_string(instr.LineNo) + ":\n" +
                 folderL + include + exclude + " " + folderR;
    return PairListLineResult::Invalid;
  }
  pair.FolderL = std::move(folderL);
  pair.FolderR = std::move(folderR);
  pair.IncludeMasks = std::move(include);
  pair.ExcludeMasks = std::move(exclude);
  pair.SubFolders = NextFPLToken(rest) == "+s";
  return PairListLineResult::Valid;
}

bool FolderPairs::LoadFile(const std::string& name, const std::vector<std::string>& params) {
  Clear();
  // Negative codes: the texts go to the dialog, not into message boxes of their own.
  int slot = ffOpen(name, 0);
  if (slot == ffNoSlot) {
    Error(FPLNotFoundText(FileErrorText(-ffLastError, ffoOpenRead)));
    return false;
  }
  // A list that looks like no text is still read as text: its lines then
  // show the user what is wrong with it.
  // Without a byte order mark the reading settles ANSI or UTF-8 over the
  // whole list, not by its head alone.
  FileKind kind = DetectFileKind(name);
  // Other kinds are set directly when they lie in fkAnsi..fkUtf16; anything else falls back to
  // UTF-8.
  if (kind == fkAnsi || kind == fkUtf8)
    ffSetSlotAutoText(slot);
  else
    ffSetSlotKind(slot, kind >= fkAnsi && kind <= fkUtf16 ? kind : fkUtf8);
  // The kind is settled only at the end: the whole list is read before its
  // lines are taken.
  std::vector<std::pair<std::string, int>> lines;
  std::string text;
  // The loop stops after the first nonzero code, so lines is never empty and its last entry holds
  // the end-of-file or error code.
  do {
    ffReadLn(slot, text);
    lines.emplace_back(text, ffLastError);
  } while (ffLastError == 0);
  // When the layer ended up reading ANSI, each line listed by ffLineFixes is replaced by
  // ffFixedLineText of that line.
  if (ffReadInfoOf(slot).Kind == fkAnsi)
    for (const LineFix& fix : ffLineFixes(slot))
      lines[static_cast<std::size_t>(fix.Line)].first =
          ffFixedLineText(fix, lines[static_cast<std::size_t>(fix.Line)].first);
  std::size_t next = 0;
  bool ok = Load(params, [&lines, &next](std::string& line) {
    if (next >= lines.size()) return lines.back().second;
    line = std::move(lines[next].first);
    return lines[next++].second;
  });
  // The stored code is negated so FileErrorText returns the text for the dialog.
  if (ReadError_ != 0) Error(FPLReadErrorText(ReadErrorLine_, FileErrorText(-ReadError_, ffoRead)));
  ffClose(slot);
  if (ffLastError != 0) Warning(FPLCloseFailedText(FileErrorText(-ffLastError, ffoCloseRead)));
  return ok;
}
