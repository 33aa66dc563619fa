#include "foldercompare/FilterState.h"

#include <charconv>
#include <limits>

#include "foundation/NumFormat.h"
#include "foundation/Settings.h"
#include "foundation/ffFileInfo.h"

int64_t SizeLimitBytes(int64_t value, int unit) {
  if (unit < 0 || unit > MaxSizeUnit || value <= 0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int shift = 10 * unit;
  if (value > (kMax >> shift)) return kMax;
  return value << shift;
}

std::optional<int> ParseFilterNumber(std::string_view text) {
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> NormaliseFilterNumber(std::string_view text, int delta, bool dayCount) {
  int64_t value = 0;
  if (!text.empty()) {
    std::optional<int> n = ParseFilterNumber(text);
    if (!n) return std::nullopt;
    value = *n;
  }
  value += delta;
  if (value < 0) value = 0;
  if (dayCount && value > MaxDaysAgo) value = MaxDaysAgo;
  if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  return std::to_string(value);
}

TFilterCheck CheckFilters(const TFilterSettings& s) {
  TFilterCheck c;
  c.SmallerBytes = SizeLimitBytes(s.FCSmaller, s.FCSmallerUnit);
  c.LargerBytes = SizeLimitBytes(s.FCLarger, s.FCLargerUnit);
  c.SizeWarning = s.FCExclSmaller && s.FCExclLarger && c.SmallerBytes > c.LargerBytes;
  if (s.FCExclOlder && s.FCExclNewer) {
    if (s.FCUseDaysAgo) {
      c.DateHint = kDaysWarningHint;
      c.DateWarning = s.FCOlderDays < s.FCNewerDays;
    } else {
      c.DateHint = kDateWarningHint;
      c.DateWarning = s.FCOlderTS > s.FCNewerTS;
    }
  }
  return c;
}

TFilterLabels FilterLabels(const TFilterSettings& s) {
  TFilterLabels l;
  if (s.FCExclSmaller)
    l.Smaller =
        "(< " + Int64ToStrEx(0, true, SizeLimitBytes(s.FCSmaller, s.FCSmallerUnit)) + " Bytes)";
  if (s.FCExclLarger)
    l.Larger =
        "(> " + Int64ToStrEx(0, true, SizeLimitBytes(s.FCLarger, s.FCLargerUnit)) + " Bytes)";
  if (s.FCExclOlder)
    l.OlderDays = "\ndays ago  (< " + FileTimeToStr(DaysAgoToFileTime(s.FCOlderDays)) + ")";
  if (s.FCExclNewer)
    l.NewerDays = "\ndays ago  (> " + FileTimeToStr(DaysAgoToFileTime(s.FCNewerDays)) + ")";
  return l;
}

bool AnyFilterActive(const TFilterSettings& s, std::string_view excludedFolders) {
  if (!excludedFolders.empty()) return true;
  if (s.FCExclSmaller || s.FCExclLarger || s.FCExclOlder || s.FCExclNewer) return true;
  for (uint8_t a : s.Attr)
    if (a != afIgnore) return true;
  return false;
}

TFilterControls LoadControls(const TFilterSettings& s, int64_t nowFileTime) {
  TFilterControls c;
  c.ExclSmaller = s.FCExclSmaller;
  c.SmallerText = std::to_string(s.FCSmaller);
  c.SmallerUnit = s.FCSmallerUnit;
  c.ExclLarger = s.FCExclLarger;
  c.LargerText = std::to_string(s.FCLarger);
  c.LargerUnit = s.FCLargerUnit;
  c.Attr = s.Attr;
  c.ExclOlder = s.FCExclOlder;
  c.ExclNewer = s.FCExclNewer;
  c.UseDaysAgo = s.FCUseDaysAgo;
  c.OlderDaysText = std::to_string(s.FCOlderDays);
  c.NewerDaysText = std::to_string(s.FCNewerDays);
  c.OlderTS = s.FCOlderTS != 0 ? s.FCOlderTS : nowFileTime;
  c.NewerTS = s.FCNewerTS != 0 ? s.FCNewerTS : nowFileTime;
  return c;
}

bool ApplyControls(const TFilterControls& c, TFilterSettings& s) {
  s.FCExclSmaller = c.ExclSmaller;
  s.FCExclLarger = c.ExclLarger;
  std::optional<int> n = ParseFilterNumber(c.SmallerText);
  if (!n) return false;
  s.FCSmaller = *n;
  if (!(n = ParseFilterNumber(c.LargerText))) return false;
  s.FCLarger = *n;
  s.FCSmallerUnit = c.SmallerUnit;
  s.FCLargerUnit = c.LargerUnit;
  for (int i = 0; i < agCount; ++i)
    s.Attr[i] = c.Attr[i] <= afExclIfNotSet ? c.Attr[i] : uint8_t{afIgnore};
  s.FCExclOlder = c.ExclOlder;
  s.FCExclNewer = c.ExclNewer;
  s.FCUseDaysAgo = c.UseDaysAgo;
  if (c.UseDaysAgo) {
    if (c.ExclOlder) {
      if (!(n = ParseFilterNumber(c.OlderDaysText))) return false;
      s.FCOlderDays = *n;
    }
    if (c.ExclNewer) {
      if (!(n = ParseFilterNumber(c.NewerDaysText))) return false;
      s.FCNewerDays = *n;
    }
  } else {
    if (c.ExclOlder) s.FCOlderTS = c.OlderTS;
    if (c.ExclNewer) s.FCNewerTS = c.NewerTS;
  }
  return true;
}

TFilterSettings FilterSettingsFrom(const TSettings& t) {
  TFilterSettings s;
  s.FCExclSmaller = t.FCExclSmaller;
  s.FCExclLarger = t.FCExclLarger;
  s.FCSmaller = t.FCSmaller;
  s.FCLarger = t.FCLarger;
  s.FCSmallerUnit = t.FCSmallerUnit;
  s.FCLargerUnit = t.FCLargerUnit;
  s.Attr = {t.FCExclArchive, t.FCExclRdOnlyF, t.FCExclHiddenF, t.FCExclSystemF,
            t.FCExclRdOnlyD, t.FCExclHiddenD, t.FCExclSystemD};
  s.FCExclOlder = t.FCExclOlder;
  s.FCExclNewer = t.FCExclNewer;
  s.FCUseDaysAgo = t.FCUseDaysAgo;
  s.FCOlderDays = t.FCOlderDays;
  s.FCNewerDays = t.FCNewerDays;
  s.FCOlderTS = t.FCOlderTS;
  s.FCNewerTS = t.FCNewerTS;
  return s;
}

void StoreFilterSettings(const TFilterSettings& s, TSettings& t) {
  t.FCExclSmaller = s.FCExclSmaller;
  t.FCExclLarger = s.FCExclLarger;
  t.FCSmaller = s.FCSmaller;
  t.FCLarger = s.FCLarger;
  t.FCSmallerUnit = s.FCSmallerUnit;
  t.FCLargerUnit = s.FCLargerUnit;
  t.FCExclArchive = s.Attr[agFileArchive];
  t.FCExclRdOnlyF = s.Attr[agFileReadOnly];
  t.FCExclHiddenF = s.Attr[agFileHidden];
  t.FCExclSystemF = s.Attr[agFileSystem];
  t.FCExclRdOnlyD = s.Attr[agDirReadOnly];
  t.FCExclHiddenD = s.Attr[agDirHidden];
  t.FCExclSystemD = s.Attr[agDirSystem];
  t.FCExclOlder = s.FCExclOlder;
  t.FCExclNewer = s.FCExclNewer;
  t.FCUseDaysAgo = s.FCUseDaysAgo;
  t.FCOlderDays = s.FCOlderDays;
  t.FCNewerDays = s.FCNewerDays;
  t.FCOlderTS = s.FCOlderTS;
  t.FCNewerTS = s.FCNewerTS;
}

bool ApplyControls(const TFilterControls& c, TSettings& settings) {
  // Taken field by field: what came before a bad number stays taken.
  TFilterSettings s = FilterSettingsFrom(settings);
  bool ok = ApplyControls(c, s);
  StoreFilterSettings(s, settings);
  return ok;
}

bool TFilterState::NotifyChange(const TFilterControls& controls) {
  if (!Ready || !OnFiltersChanged) return false;
  if (!ApplyControls(controls, Settings_)) return false;
  OnFiltersChanged();
  return true;
}

std::optional<TFilterWindowStyle> TFilterState::SetFormStyleMode(int mode) {
  switch (mode) {
    case 0:
      return fwsNormal;
    case 1:
      if (!Docked) return std::nullopt;
      return fwsStayOnTop;
    case 2:
      Remembered_ = fwsNormal;
      return fwsNormal;
    case 3:
      Remembered_ = fwsStayOnTop;
      if (!Docked) return std::nullopt;
      return fwsStayOnTop;
    case 4:
      if (Remembered_ == fwsStayOnTop && !Docked) return std::nullopt;
      return Remembered_;
    default:
      return std::nullopt;
  }
}
