/*
 * Turns a folder-compare session state into one separated text and back, checks such a text before
 * it is read, and keeps the ten-entry session history in order. BuildSessionData writes the 36
 * values from Fields, each followed by the separator, between the prefix and a closing "X".
 * GetSessionField walks the separators to reach one field, and ParseSessionData reads all 36 that
 * way and clamps the number fields into their ranges. ReadSessionData runs IsSessionDataDamaged
 * first, so a text with a wrong field count or a malformed number field gives no state instead of
 * a half-read one. The Params lines travel inside field 5 as comma text.
 */
#include "foldercompare/Sessions.h"

#include <algorithm>
#include <charconv>

namespace {

// The prefix is optional when reading: Body drops it only when the text starts with it, so a text
// without it is read from its first character.
const char kPrefix[] = "X->";

std::string_view Body(std::string_view data) {
  if (data.substr(0, 3) == kPrefix) data.remove_prefix(3);
  return data;
}

// Drops a leading "+", which from_chars does not accept, and gives 0 for empty text, trailing
// characters or a value outside T's range: "+12" gives 12, "12a" gives 0, "" gives 0.
template <typename T>
T ParseNumber(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  T v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

// The check behind IsSessionDataDamaged: a leading sign is dropped before the digits are checked,
// so "+7" and "-7" pass and a lone sign fails. Empty text passes because ParseNumber reads it as
// 0.
template <typename T>
bool IsNumberOrEmpty(std::string_view s) {
  if (s.empty()) return true;
  if (s[0] == '+' || s[0] == '-') s.remove_prefix(1);
  if (s.empty()) return false;
  T v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

// The fields that hold texts; every other field holds a number.
bool IsTextField(int index) { return index <= 5 || index == 9; }
// The two time stamps are 64-bit numbers.
bool IsInt64Field(int index) { return index >= 34; }

// Booleans are stored as "1" and "0"; the readers take only "1" as true.
const char* Bool(bool b) { return b ? "1" : "0"; }

// An attribute-filter value outside afIgnore..afExclIfNotSet becomes afIgnore.
uint8_t AttrFilter(int v) { return v >= afIgnore && v <= afExclIfNotSet ? v : afIgnore; }

// The field values in order, 36 of them.
std::vector<std::string> Fields(const FolderSessionState& s) {
  const FilterSettings& f = s.Filters;
  // ParseSessionData reads the fields back by these exact positions, so a field added or moved
  // here must move there too.
  std::vector<std::string> v = {
      s.FolderL,
      s.FolderR,
      s.IncludeMasks,
      s.ExcludeMasks,
      s.FolderPairList,
      ToCommaText(s.Params),
      Bool(s.ChkDate),
      std::to_string(s.AttrMask),
      Bool(s.SubFolder),
      s.ExcludedFolders,
      Bool(s.Folder1Only),
      Bool(s.UseFPL),
      Bool(s.DisRdCache),
      Bool(s.PerfGraph),
      std::to_string(s.CompareMode),
      std::to_string(s.BufSize),
      Bool(f.FilterSmallerOn),
      Bool(f.FilterLargerOn),
      std::to_string(f.FilterSmallerSize),
      std::to_string(f.FilterLargerSize),
      std::to_string(f.FilterSmallerUnit),
      std::to_string(f.FilterLargerUnit),
  };
  // The attribute filters follow from index 22, one per entry of f.Attr. ParseSessionData reads
  // them back from 22 and the date filter from 29, so the number of entries decides where every
  // later field lands.
  for (uint8_t a : f.Attr) v.push_back(std::to_string(a));
  v.push_back(Bool(f.FilterOlderOn));
  v.push_back(Bool(f.FilterNewerOn));
  v.push_back(Bool(f.FilterDatesInDays));
  v.push_back(std::to_string(f.FilterOlderDays));
  v.push_back(std::to_string(f.FilterNewerDays));
  v.push_back(std::to_string(f.FilterOlderTime));
  v.push_back(std::to_string(f.FilterNewerTime));
  return v;
}

// Control characters shown in a message as "?": the offending text stays
// recognisable without breaking the message's lines.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
}

}  // namespace

// Every field, the last one included, is followed by the separator: fields "a" and "b" would give
// "X->a<sep>b<sep>X". Nothing is escaped, so a text holding the separator would shift every later
// field; SessionStoreError catches such texts beforehand.
std::string BuildSessionData(const FolderSessionState& s) {
  std::string out = kPrefix;
  for (const std::string& f : Fields(s)) {
    out += f;
    out += SessionFieldSeparator;
  }
  out += 'X';
  return out;
}

// Skips index separators and returns the text up to the next one. An index past the last field, or
// a text that lacks its separators, gives an empty string, so a missing field cannot be told from
// an empty one.
std::string GetSessionField(std::string_view data, int index) {
  std::string_view body = Body(data);
  for (int i = 0; i < index; ++i) {
    size_t sep = body.find(SessionFieldSeparator);
    if (sep == std::string_view::npos) return {};
    body.remove_prefix(sep + 1);
  }
  size_t sep = body.find(SessionFieldSeparator);
  // The text after the last separator is the closing "X", not a field.
  if (sep == std::string_view::npos) return {};
  return std::string(body.substr(0, sep));
}

bool SessionFieldBool(std::string_view data, int index) {
  return GetSessionField(data, index) == "1";
}

int SessionFieldInt(std::string_view data, int index) {
  return ParseNumber<int>(GetSessionField(data, index));
}

int64_t SessionFieldInt64(std::string_view data, int index) {
  return ParseNumber<int64_t>(GetSessionField(data, index));
}

// Reads the fields without checking them; ReadSessionData calls IsSessionDataDamaged first. Fields
// that are absent read as empty, which makes texts empty, numbers 0 and Booleans false.
FolderSessionState ParseSessionData(std::string_view data) {
  std::vector<std::string> f;
  for (int i = 0; i < SessionFieldCount; ++i) f.push_back(GetSessionField(data, i));
  auto b = [&](int i) { return f[i] == "1"; };
  auto n = [&](int i) { return ParseNumber<int>(f[i]); };
  FolderSessionState s;
  s.FolderL = f[0];
  s.FolderR = f[1];
  s.IncludeMasks = f[2];
  s.ExcludeMasks = f[3];
  s.FolderPairList = f[4];
  s.Params = FromCommaText(f[5]);
  s.ChkDate = b(6);
  // Only the bits 1, 2, 4 and 32 are kept: 39 stays 39, while 40 becomes 32.
  s.AttrMask = n(7) & (1 | 2 | 4 | 32);
  s.SubFolder = b(8);
  // A field 9 of exactly "0" or "1" is read as no excluded folders; any other text is taken as it
  // stands.
  s.ExcludedFolders = f[9] == "0" || f[9] == "1" ? std::string() : f[9];
  s.Folder1Only = b(10);
  s.UseFPL = b(11);
  s.DisRdCache = b(12);
  s.PerfGraph = b(13);
  // Out-of-range values are pulled to the nearest end: 12 becomes 8, -1 becomes 0.
  s.CompareMode = std::clamp(n(14), 0, 8);
  s.BufSize = std::clamp(n(15), 0, 7);
  FilterSettings& t = s.Filters;
  // These two switches are read as numbers, so any non-zero value such as "2" turns them on,
  // unlike the fields read through b, which need exactly "1".
  t.FilterSmallerOn = n(16) != 0;
  t.FilterLargerOn = n(17) != 0;
  // The sizes and day counts are taken as they are, without a range.
  t.FilterSmallerSize = n(18);
  t.FilterLargerSize = n(19);
  t.FilterSmallerUnit = std::clamp(n(20), 0, MaxSizeUnit);
  t.FilterLargerUnit = std::clamp(n(21), 0, MaxSizeUnit);
  for (int i = 0; i < agCount; ++i) t.Attr[i] = AttrFilter(n(22 + i));
  t.FilterOlderOn = b(29);
  t.FilterNewerOn = b(30);
  t.FilterDatesInDays = b(31);
  t.FilterOlderDays = n(32);
  t.FilterNewerDays = n(33);
  t.FilterOlderTime = ParseNumber<int64_t>(f[34]);
  t.FilterNewerTime = ParseNumber<int64_t>(f[35]);
  return s;
}

// Walks exactly 36 separators and checks each number field; the text fields 0..5 and 9 may hold
// anything. After the 36th separator exactly "X" must remain, so an extra field or a missing "X"
// counts as damage, as does a text that runs out of separators earlier.
bool IsSessionDataDamaged(std::string_view data) {
  std::string_view body = Body(data);
  for (int i = 0; i < SessionFieldCount; ++i) {
    const size_t sep = body.find(SessionFieldSeparator);
    if (sep == std::string_view::npos) return true;
    const std::string_view field = body.substr(0, sep);
    if (!IsTextField(i) &&
        !(IsInt64Field(i) ? IsNumberOrEmpty<int64_t>(field) : IsNumberOrEmpty<int>(field)))
      return true;
    body.remove_prefix(sep + 1);
  }
  return body != "X";
}

// The name goes through Printable, so control characters in it appear as "?" and cannot split the
// message.
std::string DamagedSessionMessage(std::string_view sessionName) {
  return "The session \"" + Printable(sessionName) +
         "\" could not be read; its settings are the defaults.";
}

bool IsStorableText(std::string_view text) {
  return text.find_first_of(std::string_view("\x1e\r\n", 3)) == std::string_view::npos;
}

// Checks the session name and each free text of the state, every Params line on its own, and
// returns the message for the first one that fails. The number fields are not checked because
// their texts are made from numbers.
std::string SessionStoreError(const FolderSessionState& s, std::string_view sessionName) {
  std::vector<std::string_view> texts = {sessionName,      s.FolderL,      s.FolderR,
                                         s.IncludeMasks,   s.ExcludeMasks, s.FolderPairList,
                                         s.ExcludedFolders};
  for (const std::string& p : s.Params) texts.push_back(p);
  for (std::string_view t : texts) {
    if (!IsStorableText(t))
      return "A line break or the character U+001E cannot be stored in the settings:\n" +
             Printable(t);
  }
  return {};
}

// Lines {"a b", "c", ""} give "a b" in quotes, then c, then an empty pair of quotes, joined by
// commas; a line a"b becomes "a""b". An empty list gives empty text.
std::string ToCommaText(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += ',';
    const std::string& l = lines[i];
    // The cast to unsigned char makes bytes from 0x80 up count as ordinary characters, so only
    // blanks and control characters below them force quotes.
    bool quote = l.empty() || std::any_of(l.begin(), l.end(), [](char c) {
                   return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
                 });
    if (!quote) {
      out += l;
      continue;
    }
    out += '"';
    for (char c : l) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// The inverse of ToCommaText. Empty text gives no lines, so an empty single line must be written
// as "" to come back; a trailing comma, as in "a,", gives a last empty line: {"a", ""}.
std::vector<std::string> FromCommaText(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t pos = 0;
  for (;;) {
    std::string item;
    // Inside quotes a doubled quote stands for one quote and a single quote ends the quoting; an
    // unclosed quote takes the rest of the text.
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      while (pos < text.size()) {
        if (text[pos] == '"') {
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            item += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item += text[pos++];
      }
    }
    // Unquoted text (or anything after a closing quote) runs to the comma.
    while (pos < text.size() && text[pos] != ',') item += text[pos++];
    lines.push_back(std::move(item));
    if (pos >= text.size()) break;
    ++pos;  // the comma
  }
  return lines;
}

// Moves the entry at oldIndex to the top: [A, B, C, D, ...] with oldIndex 3 becomes [D, A, B, C,
// ...]. An index of 0 or below leaves the history as it is; one past the end is treated as the
// last entry.
void MoveHistoryEntryToTop(SessionHistory& history, int oldIndex) {
  int i = std::clamp(oldIndex, 0, SessionHistorySize - 1);
  std::rotate(history.begin(), history.begin() + i, history.begin() + i + 1);
}

// After the move the top entry is overwritten, so the text that stood at oldIndex is replaced by
// the current state's text.
void StoreSessionData(SessionHistory& data, int oldIndex, const FolderSessionState& current) {
  MoveHistoryEntryToTop(data, oldIndex);
  data[0] = BuildSessionData(current);
}

FolderSessionState DefaultSessionState() {
  FolderSessionState s;
  s.IncludeMasks = "*.*";
  return s;
}

std::optional<FolderSessionState> ReadSessionData(std::string_view data) {
  if (IsSessionDataDamaged(data)) return std::nullopt;
  return ParseSessionData(data);
}

// The newest session text wins whenever it is not empty; a damaged one gives the defaults and does
// not fall back to the separate histories, which are used only when that entry is empty.
FolderSessionState InitialSessionState(const ProgramSettings& t) {
  if (const std::string& newest = t.SessionDataHistory[0]; !newest.empty())
    return ReadSessionData(newest).value_or(DefaultSessionState());
  FolderSessionState s;
  s.FolderL = t.LeftFolderHistory[0];
  s.FolderR = t.RightFolderHistory[0];
  s.IncludeMasks = t.IncludeMaskHistory[0].empty() ? "*.*" : t.IncludeMaskHistory[0];
  s.ExcludeMasks = t.ExcludeMaskHistory[0];
  s.FolderPairList = t.PairListHistory[0];
  s.Params = FromCommaText(t.PairListParamHistory[0]);
  s.ChkDate = t.FolderCompareTimes;
  s.AttrMask = t.FolderAttributeMask;
  s.SubFolder = t.FolderIncludeSubfolders;
  s.ExcludedFolders = t.ExcludeFolderMaskHistory[0];
  // Folder1Only is the opposite of comparing both sides. DisRdCache is not taken from the settings
  // and keeps its default.
  s.Folder1Only = !t.FolderCompareBothSides;
  s.UseFPL = t.FolderUsePairList;
  s.PerfGraph = t.FolderShowGraph;
  s.CompareMode = std::clamp(t.FolderContentLevel, 0, 8);
  s.BufSize = std::clamp(t.FolderBufferSizeIndex, 0, 7);
  s.Filters = FilterSettingsFrom(t);
  return s;
}

// Only the pair-list switch and the filters are written back to the settings; the other fields of
// the state are not.
void ApplySessionSettings(const FolderSessionState& state, ProgramSettings& t) {
  t.FolderUsePairList = state.UseFPL;
  StoreFilterSettings(state.Filters, t);
}
