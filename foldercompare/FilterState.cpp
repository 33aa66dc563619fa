/*
 * Moves the extended filters between the window's controls and the settings, checks the size and
 * date pairs for combinations that exclude everything, builds the label texts and picks the window
 * style. Number edits are parsed by ParseFilterNumber. ApplyControls copies the controls into
 * FilterSettings in order and stops at the first bad number. The ProgramSettings overload goes
 * through FilterSettingsFrom and StoreFilterSettings, so a partial transfer still reaches the
 * record. FilterState gates change reports on Ready and a listener, and keeps a remembered window
 * style between SetFormStyleMode calls.
 */
#include "foldercompare/FilterState.h"

#include <charconv>
#include <limits>

#include "foundation/files/FileInfo.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"

int64_t SizeLimitBytes(int64_t value, int unit) {
  if (unit < 0 || unit > MaxSizeUnit || value <= 0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // Each unit step multiplies by 1024: value 10 at unit 1 gives 10 << 10 = 10240.
  int shift = 10 * unit;
  // kMax >> shift is the largest value that can be shifted without overflow. At unit 4 (shift 40)
  // that is 8388607, and any larger value returns kMax.
  if (value > (kMax >> shift)) return kMax;
  return value << shift;
}

std::optional<int> ParseFilterNumber(std::string_view text) {
  // from_chars takes no '+', so one leading '+' is dropped here. "+-5" is refused, because
  // from_chars would accept the '-'.
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  // An empty text, or a lone "+", is not a number.
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses trailing characters such as "12a", and values outside the int range, for which
  // from_chars reports an error.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> NormaliseFilterNumber(std::string_view text, int delta, bool dayCount) {
  // int64_t keeps the sum from overflowing before the clamps: "2147483647" with delta 1 gives
  // 2147483648, which is clamped back to 2147483647.
  int64_t value = 0;
  if (!text.empty()) {
    std::optional<int> n = ParseFilterNumber(text);
    if (!n) return std::nullopt;
    value = *n;
  }
  value += delta;
  // "-3" with delta 1 gives -2, which becomes 0. A day count of "149999" plus 5 gives 150004,
  // which becomes 150000.
  if (value < 0) value = 0;
  if (dayCount && value > MaxDaysAgo) value = MaxDaysAgo;
  if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  return std::to_string(value);
}

FilterCheck CheckFilters(const FilterSettings& s) {
  FilterCheck c;
  c.SmallerBytes = SizeLimitBytes(s.FilterSmallerSize, s.FilterSmallerUnit);
  c.LargerBytes = SizeLimitBytes(s.FilterLargerSize, s.FilterLargerUnit);
  // Compares bytes after unit conversion, so smaller 2 KiB (2048) against larger 1024 Bytes warns.
  c.SizeWarning = s.FilterSmallerOn && s.FilterLargerOn && c.SmallerBytes > c.LargerBytes;
  // DateHint is set whenever both date limits are on, with or without a warning.
  if (s.FilterOlderOn && s.FilterNewerOn) {
    if (s.FilterDatesInDays) {
      c.DateHint = kDaysWarningHint;
      // Day counts run backwards in time, so the older limit needs the higher count: older 5 with
      // newer 10 warns.
      c.DateWarning = s.FilterOlderDays < s.FilterNewerDays;
    } else {
      c.DateHint = kDateWarningHint;
      // In time-stamp mode the older limit must be the earlier or equal FILETIME.
      c.DateWarning = s.FilterOlderTime > s.FilterNewerTime;
    }
  }
  return c;
}

FilterLabelTexts FilterLabels(const FilterSettings& s) {
  FilterLabelTexts l;
  if (s.FilterSmallerOn)
    l.Smaller = "(< " +
                Int64ToStrEx(0, true, SizeLimitBytes(s.FilterSmallerSize, s.FilterSmallerUnit)) +
                " Bytes)";
  if (s.FilterLargerOn)
    l.Larger = "(> " +
               Int64ToStrEx(0, true, SizeLimitBytes(s.FilterLargerSize, s.FilterLargerUnit)) +
               " Bytes)";
  if (s.FilterOlderOn)
    l.OlderDays = "\ndays ago  (< " + FileTimeToStr(DaysAgoToFileTime(s.FilterOlderDays)) + ")";
  if (s.FilterNewerOn)
    l.NewerDays = "\ndays ago  (> " + FileTimeToStr(DaysAgoToFileTime(s.FilterNewerDays)) + ")";
  return l;
}

std::vector<std::string> WidestFilterNumbers(bool dayCount) {
  if (dayCount) return {std::to_string(MaxDaysAgo)};
  // The '+' counts toward the width because ParseFilterNumber accepts it.
  return {"+" + std::to_string(std::numeric_limits<int>::max()),
          std::to_string(std::numeric_limits<int>::min())};
}

FilterLabelTexts WidestFilterLabels() {
  FilterSettings s;
  s.FilterSmallerOn = s.FilterLargerOn = s.FilterOlderOn = s.FilterNewerOn = true;
  // Beyond 64 bits the byte counts stop at the largest Int64.
  s.FilterSmallerSize = s.FilterLargerSize = std::numeric_limits<int>::max();
  s.FilterSmallerUnit = s.FilterLargerUnit = MaxSizeUnit;
  s.FilterOlderDays = s.FilterNewerDays = MaxDaysAgo;
  return FilterLabels(s);
}

bool AnyFilterActive(const FilterSettings& s, std::string_view excludedFolders) {
  // Any non-empty exclusion text counts as a filter.
  if (!excludedFolders.empty()) return true;
  if (s.FilterSmallerOn || s.FilterLargerOn || s.FilterOlderOn || s.FilterNewerOn) return true;
  for (uint8_t a : s.Attr)
    if (a != afIgnore) return true;
  return false;
}

FilterControls LoadControls(const FilterSettings& s, int64_t nowFileTime) {
  FilterControls c;
  c.ExclSmaller = s.FilterSmallerOn;
  c.SmallerText = std::to_string(s.FilterSmallerSize);
  c.SmallerUnit = s.FilterSmallerUnit;
  c.ExclLarger = s.FilterLargerOn;
  c.LargerText = std::to_string(s.FilterLargerSize);
  c.LargerUnit = s.FilterLargerUnit;
  c.Attr = s.Attr;
  c.ExclOlder = s.FilterOlderOn;
  c.ExclNewer = s.FilterNewerOn;
  c.UseDaysAgo = s.FilterDatesInDays;
  c.OlderDaysText = std::to_string(s.FilterOlderDays);
  c.NewerDaysText = std::to_string(s.FilterNewerDays);
  // An unset time-stamp of 0 shows as nowFileTime. Applying the controls with that date limit on
  // then stores that time.
  c.OlderTS = s.FilterOlderTime != 0 ? s.FilterOlderTime : nowFileTime;
  c.NewerTS = s.FilterNewerTime != 0 ? s.FilterNewerTime : nowFileTime;
  return c;
}

bool ApplyControls(const FilterControls& c, FilterSettings& s) {
  s.FilterSmallerOn = c.ExclSmaller;
  s.FilterLargerOn = c.ExclLarger;
  // Both size texts are parsed even when their filters are off. A bad text ends the transfer after
  // the two on flags are already stored.
  std::optional<int> n = ParseFilterNumber(c.SmallerText);
  if (!n) return false;
  s.FilterSmallerSize = *n;
  if (!(n = ParseFilterNumber(c.LargerText))) return false;
  s.FilterLargerSize = *n;
  // The units are stored only after both size texts parsed.
  s.FilterSmallerUnit = c.SmallerUnit;
  s.FilterLargerUnit = c.LargerUnit;
  for (int i = 0; i < agCount; ++i)
    s.Attr[i] = c.Attr[i] <= afExclIfNotSet ? c.Attr[i] : uint8_t{afIgnore};
  s.FilterOlderOn = c.ExclOlder;
  s.FilterNewerOn = c.ExclNewer;
  s.FilterDatesInDays = c.UseDaysAgo;
  // Only the texts of date limits that are on are parsed. In time-stamp mode the day texts are not
  // read, and the stored days keep their values.
  if (c.UseDaysAgo) {
    if (c.ExclOlder) {
      if (!(n = ParseFilterNumber(c.OlderDaysText))) return false;
      s.FilterOlderDays = *n;
    }
    if (c.ExclNewer) {
      if (!(n = ParseFilterNumber(c.NewerDaysText))) return false;
      s.FilterNewerDays = *n;
    }
  } else {
    if (c.ExclOlder) s.FilterOlderTime = c.OlderTS;
    if (c.ExclNewer) s.FilterNewerTime = c.NewerTS;
  }
  return true;
}

FilterSettings FilterSettingsFrom(const ProgramSettings& t) {
  FilterSettings s;
  s.FilterSmallerOn = t.FilterSmallerOn;
  s.FilterLargerOn = t.FilterLargerOn;
  s.FilterSmallerSize = t.FilterSmallerSize;
  s.FilterLargerSize = t.FilterLargerSize;
  s.FilterSmallerUnit = t.FilterSmallerUnit;
  s.FilterLargerUnit = t.FilterLargerUnit;
  s.Attr = {t.FilterFileArchive,    t.FilterFileReadOnly, t.FilterFileHidden,  t.FilterFileSystem,
            t.FilterFolderReadOnly, t.FilterFolderHidden, t.FilterFolderSystem};
  s.FilterOlderOn = t.FilterOlderOn;
  s.FilterNewerOn = t.FilterNewerOn;
  s.FilterDatesInDays = t.FilterDatesInDays;
  s.FilterOlderDays = t.FilterOlderDays;
  s.FilterNewerDays = t.FilterNewerDays;
  s.FilterOlderTime = t.FilterOlderTime;
  s.FilterNewerTime = t.FilterNewerTime;
  return s;
}

void StoreFilterSettings(const FilterSettings& s, ProgramSettings& t) {
  t.FilterSmallerOn = s.FilterSmallerOn;
  t.FilterLargerOn = s.FilterLargerOn;
  t.FilterSmallerSize = s.FilterSmallerSize;
  t.FilterLargerSize = s.FilterLargerSize;
  t.FilterSmallerUnit = s.FilterSmallerUnit;
  t.FilterLargerUnit = s.FilterLargerUnit;
  t.FilterFileArchive = s.Attr[agFileArchive];
  t.FilterFileReadOnly = s.Attr[agFileReadOnly];
  t.FilterFileHidden = s.Attr[agFileHidden];
  t.FilterFileSystem = s.Attr[agFileSystem];
  t.FilterFolderReadOnly = s.Attr[agDirReadOnly];
  t.FilterFolderHidden = s.Attr[agDirHidden];
  t.FilterFolderSystem = s.Attr[agDirSystem];
  t.FilterOlderOn = s.FilterOlderOn;
  t.FilterNewerOn = s.FilterNewerOn;
  t.FilterDatesInDays = s.FilterDatesInDays;
  t.FilterOlderDays = s.FilterOlderDays;
  t.FilterNewerDays = s.FilterNewerDays;
  t.FilterOlderTime = s.FilterOlderTime;
  t.FilterNewerTime = s.FilterNewerTime;
}

bool ApplyControls(const FilterControls& c, ProgramSettings& settings) {
  // Taken field by field: what came before a bad number stays taken.
  FilterSettings s = FilterSettingsFrom(settings);
  bool ok = ApplyControls(c, s);
  StoreFilterSettings(s, settings);
  return ok;
}

bool FilterState::NotifyChange(const FilterControls& controls) {
  // While the controls are being filled (Ready false), or with no listener, nothing is parsed and
  // Settings_ is left unchanged.
  if (!Ready || !OnFiltersChanged) return false;
  if (!ApplyControls(controls, Settings_)) return false;
  OnFiltersChanged();
  return true;
}

std::optional<FilterWindowStyle> FilterState::SetFormStyleMode(int mode) {
  switch (mode) {
    case 0:
      return fwsNormal;
    case 1:
      // Undocked, mode 1 asks for no change.
      if (!Docked) return std::nullopt;
      return fwsStayOnTop;
    case 2:
      Remembered_ = fwsNormal;
      return fwsNormal;
    case 3:
      // Mode 3 remembers stay-on-top even while undocked, so that a later mode 4 can restore it
      // once docked.
      Remembered_ = fwsStayOnTop;
      if (!Docked) return std::nullopt;
      return fwsStayOnTop;
    case 4:
      // A remembered normal style is always returned. A remembered stay-on-top is returned only
      // while docked.
      if (Remembered_ == fwsStayOnTop && !Docked) return std::nullopt;
      return Remembered_;
    default:
      // Unknown modes change nothing.
      return std::nullopt;
  }
}
