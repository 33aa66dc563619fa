// Writing an edited side back to its file, without widgets.
//
// The new content goes to a temporary file in the same folder first; only
// after it was written and closed without error are the backup generations
// rotated (the old file becomes generation 1) and the temporary file renamed
// over the old name, with the old file's permission bits. A write that fails
// at any step leaves the old file as it was and reports the error; nothing is
// ever left half written under the file's own name.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <unordered_map>

#include "foundation/files/FileErrorText.h"
#include "foundation/files/LineFile.h"
#include "foundation/shared/RetryPolicy.h"
#include "foundation/view/ViewModel.h"

// How a side goes back to disk: in the encoding it was read in (an ANSI side
// that held bytes above 127 in Windows-1252, a plain ASCII side as UTF-8,
// UTF-8 and UTF-16 with the byte order mark and byte order they had), with
// the line end the file had, and without a last line end when the file had
// none. Text read without loss is so written back byte for byte.
struct SideFileFormat {
  FileEncoding Encoding = FileEncoding::Win1252;
  LineEndStyle LineEnd = LineEndStyle::CrLf;
  bool ByteOrderMark = false;
  bool FinalLineEnd = true;
};
SideFileFormat SideWriteFormat(FileKind kind, LineEndStyle lineEnd, bool highBytes = true,
                               bool bigEndian = false);

// The file bytes of the lines of a UTF-8 side that held stray bytes (bytes
// of no valid sequence, shown as their Windows-1252 characters), by record
// (marked KeptBytes). Such a line, unedited, is written back as these bytes;
// edited, as the UTF-8 of its text, which is asked about first.
using KeptLineBytes = std::unordered_map<const ViewEntry*, std::string>;

// True when a line that held stray bytes no longer shows what was read.
bool KeptLineEdited(const ViewEntry& rec, const KeptLineBytes& kept);
bool AnyKeptLineEdited(std::span<ViewEntry* const> lines, const KeptLineBytes& kept);

// False when a line holds a character that the format's encoding cannot hold
// (only Windows-1252 lacks characters).
bool SideTextFits(std::span<ViewEntry* const> lines, const SideFileFormat& format);

// The question asked when it does not fit: Yes saves as UTF-8 instead.
std::string UnfitCharactersQuestion(int side);

// Where the pane's text differs from the file's bytes because of how it was
// read. Saving such a side writes the pane as shown, so the user is asked.
struct ReadChangeBits {
  unsigned Bits = 0;              // ffBytesMended | ffLineEndsChanged
  bool BlanksStripped = false;    // trailing blanks were removed
  bool Truncated = false;         // lines past the limit were not read
  bool ReadError = false;         // reading stopped at an error
  bool Aborted = false;           // reading was stopped by the user
  bool EditedStrayLines = false;  // an edited line held bytes that are not UTF-8
  bool Any() const {
    return Bits || BlanksStripped || Truncated || ReadError || Aborted || EditedStrayLines;
  }
};

// The question asked before such a side is saved; empty when nothing changed.
std::string ReadChangesQuestion(int side, const ReadChangeBits& changes);

// What a save asks of its surroundings.
struct SideSaveHooks {
  std::function<void()> Pump;            // every 128 lines
  std::function<bool()> AbortRequested;  // polled with Pump
};

struct SideSaveResult {
  bool Saved = false;
  int ErrorCode = 0;                   // ffLastError of the failed step
  FileOperation Operation = ffoWrite;  // the step that failed
  bool Aborted = false;                // stopped by the user; the file is untouched
};

// Writes the non-filler records of lines to folder + name. The folder is
// created when missing; a read-only file (no owner write bit) or a folder
// under the name is not replaced (5, OpenWrite). Every failed step asks retry (write direction, no
// all-buttons); a retry of a write starts the temporary file anew. A UTF-8
// side writes its unedited kept lines as their file bytes.
SideSaveResult WriteSideFile(const std::string& folder, const std::string& name,
                             std::span<ViewEntry* const> lines, const SideFileFormat& format,
                             RetryPolicy& retry, const SideSaveHooks& hooks = {},
                             const KeptLineBytes* kept = nullptr);

// The modified sides, asked about in order left then right. ask gets the
// message and answers 0 yes (save), 1 no (drop the edits), 2 cancel; save
// saves a side and tells whether it is saved now. True when neither side is
// modified afterwards.
std::string SaveModifiedQuestion(int side, bool fileViewMode);
bool AskSaveModifiedSides(PerSide<bool>& modified, bool fileViewMode,
                          const std::function<int(const std::string&)>& ask,
                          const std::function<bool(int side)>& save);
