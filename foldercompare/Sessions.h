// Folder-compare sessions: one complete state of the folder-compare dialog
// as a text, kept with its name in the ten-entry settings histories
// SessionDataHistory and SessionNameHistory (index 0 the newest).
//
// The text is "X->", then 36 fields each followed by the separator U+001E,
// then "X". A text that holds the separator or a line break cannot be stored
// (it would break the session or the settings file), so such texts are
// refused before anything is stored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foldercompare/FilterState.h"
#include "foundation/settings/Settings.h"

inline constexpr int SessionFieldCount = 36;
inline constexpr char SessionFieldSeparator = '\x1e';
inline constexpr int SessionHistorySize = 10;

// The dialog state that a session keeps, field by field.
struct FolderSessionState {
  std::string FolderL;              // 1
  std::string FolderR;              // 2
  std::string IncludeMasks;         // 3
  std::string ExcludeMasks;         // 4
  std::string FolderPairList;       // 5
  std::vector<std::string> Params;  // 6, the Params memo's lines
  bool ChkDate = true;              // 7
  int AttrMask = 7;                 // 8: 1 R, 2 H, 4 S, 32 A
  bool SubFolder = true;            // 9
  std::string ExcludedFolders;      // 10
  bool Folder1Only = false;         // 11
  bool UseFPL = false;              // 12
  bool DisRdCache = false;          // 13
  bool PerfGraph = false;           // 14
  int CompareMode = 0;              // 15, 0..8
  int BufSize = 2;                  // 16, 0..7
  FilterSettings Filters;           // 17..36

  bool operator==(const FolderSessionState&) const = default;
};

// The session text of a state.
std::string BuildSessionData(const FolderSessionState& s);
// The state of a session text. Missing fields keep their defaults' meaning
// for an empty field (texts empty, numbers 0, Booleans false); positions of
// the two sliders and index fields are kept inside their ranges.
FolderSessionState ParseSessionData(std::string_view data);

// True when a session text cannot be read as a session: it is not 36 fields,
// each ended by the separator, closed by "X" (after an optional "X->"), or a
// number field holds something other than a whole decimal number (an empty
// one reads as 0).
bool IsSessionDataDamaged(std::string_view data);
// The message that names a session whose text cannot be read.
std::string DamagedSessionMessage(std::string_view sessionName);

// Field `index` (from 0) of a session text, read from after "X->" when the
// text begins with it; empty beyond the last field.
std::string GetSessionField(std::string_view data, int index);
bool SessionFieldBool(std::string_view data, int index);      // the field is "1"
int SessionFieldInt(std::string_view data, int index);        // empty or malformed: 0
int64_t SessionFieldInt64(std::string_view data, int index);  // empty or malformed: 0

// True when the text can be stored in a session and the settings file: no
// separator U+001E, no CR or LF.
bool IsStorableText(std::string_view text);
// The message to show when a text of the state, or the session's name,
// cannot be stored; empty when everything can.
std::string SessionStoreError(const FolderSessionState& s, std::string_view sessionName);

// Lines as one comma text: lines separated by ","; a line holding a blank, a
// control character, a comma or a double quote, and an empty line, stands in
// double quotes with inner double quotes doubled.
std::string ToCommaText(const std::vector<std::string>& lines);
std::vector<std::string> FromCommaText(std::string_view text);

// The settings' ten-entry histories (SessionDataHistory, SessionNameHistory, PairListParamHistory
// ...).
using SessionHistory = History;
static_assert(SessionHistorySize == kHistoryCount);

// After a history push that reported oldIndex (0 when the entry was on top
// already, else where it stood or the first free place): the entries from 0
// to oldIndex - 1 move down by one and the entry at oldIndex moves to the top.
void MoveHistoryEntryToTop(SessionHistory& history, int oldIndex);

// The session store of a run: the strings move as the session name moved,
// and the newest becomes the current state's text.
void StoreSessionData(SessionHistory& data, int oldIndex, const FolderSessionState& current);

// The state a session whose text cannot be read takes: every field at its
// default, all files included ("*.*").
FolderSessionState DefaultSessionState();
// The state of a stored session text, or none when it cannot be read.
std::optional<FolderSessionState> ReadSessionData(std::string_view data);
// The state the folder-compare dialog starts with: the newest stored
// session (DefaultSessionState when it cannot be read), or without one the
// first history entries ("*.*" for an empty include mask) and the
// folder-compare options of the settings.
FolderSessionState InitialSessionState(const ProgramSettings& settings);
// What applying a session changes beyond the dialog's controls: FolderUsePairList and
// the filter settings.
void ApplySessionSettings(const FolderSessionState& state, ProgramSettings& settings);
