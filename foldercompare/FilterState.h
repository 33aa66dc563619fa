// The extended filters of a folder compare ("More Filters"): size limits,
// date limits (days ago or time-stamps), attribute filters for files and
// folders. This is the window's state and its rules without the window: the
// transfer between the controls and the settings, the checks that warn about
// filters that would exclude every file, and when a change is reported.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProgramSettings;

// One attribute filter: what a set attribute means for an entry.
enum AttributeFilter : uint8_t { afIgnore = 0, afExclIfSet = 1, afExclIfNotSet = 2 };

// The seven attribute groups in the order of their settings.
enum AttributeGroup {
  agFileArchive,   // FilterFileArchive
  agFileReadOnly,  // FilterFileReadOnly
  agFileHidden,    // FilterFileHidden
  agFileSystem,    // FilterFileSystem
  agDirReadOnly,   // FilterFolderReadOnly
  agDirHidden,     // FilterFolderHidden
  agDirSystem,     // FilterFolderSystem
  agCount
};

// The settings that the filters edit, named as the settings record's fields.
struct FilterSettings {
  bool FilterSmallerOn = false;
  bool FilterLargerOn = false;
  int FilterSmallerSize = 0;
  int FilterLargerSize = 0;
  int FilterSmallerUnit = 0;  // 0 Bytes, 1 KiB, 2 MiB, 3 GiB, 4 TiB
  int FilterLargerUnit = 0;
  std::array<uint8_t, agCount> Attr{};  // AttributeFilter per group
  bool FilterOlderOn = false;
  bool FilterNewerOn = false;
  bool FilterDatesInDays = true;
  int FilterOlderDays = 0;
  int FilterNewerDays = 0;
  int64_t FilterOlderTime = 0;  // FILETIME (UTC); 0 = not set
  int64_t FilterNewerTime = 0;

  bool operator==(const FilterSettings&) const = default;
};

// What the window's controls hold. The date and time pickers are given as the
// UTC FILETIME of their local date and time.
struct FilterControls {
  bool ExclSmaller = false;
  std::string SmallerText = "0";
  int SmallerUnit = 0;
  bool ExclLarger = false;
  std::string LargerText = "0";
  int LargerUnit = 0;
  std::array<uint8_t, agCount> Attr{};
  bool ExclOlder = false;
  bool ExclNewer = false;
  bool UseDaysAgo = true;
  std::string OlderDaysText = "0";
  std::string NewerDaysText = "0";
  int64_t OlderTS = 0;
  int64_t NewerTS = 0;
};

inline constexpr int MaxSizeUnit = 4;
inline constexpr int MaxDaysAgo = 150000;

inline constexpr char kSizeWarningHint[] =
    " This filter setting will exclude all files!\n To avoid this, the smaller value must be less "
    "or equal than the larger value! ";
inline constexpr char kDaysWarningHint[] =
    " This filter setting will exclude all files!\n To avoid this, the older value must be higher "
    "or equal than newer value! ";
inline constexpr char kDateWarningHint[] =
    " This filter setting will exclude all files!\n To avoid this, the older date must be older oe "
    "equal than newer date! ";

// value x 1024^unit bytes; 0 for a unit outside 0..4 or a negative value; a
// product beyond 64 bits saturates at the largest Int64.
int64_t SizeLimitBytes(int64_t value, int unit);

// A decimal integer as the edits hold it (optional sign, 32-bit range).
std::optional<int> ParseFilterNumber(std::string_view text);

// The number in an edit after adding delta (the up-down arrows): an empty
// text counts as 0; the result is at least 0 and, for a day count, at most
// MaxDaysAgo. Nothing for a text that is not a number.
std::optional<std::string> NormaliseFilterNumber(std::string_view text, int delta, bool dayCount);

// The outcome of the consistency checks.
struct FilterCheck {
  int64_t SmallerBytes = 0;
  int64_t LargerBytes = 0;
  bool SizeWarning = false;  // both size limits on and the smaller above the larger
  bool DateWarning = false;  // both date limits on and the older after the newer
  // The date group's hint when both date limits are on, else empty.
  std::string DateHint;
  bool Ok() const { return !SizeWarning && !DateWarning; }
};
FilterCheck CheckFilters(const FilterSettings& s);

// The labels beside the size and day edits; empty for a filter that is off.
struct FilterLabelTexts {
  std::string Smaller;    // "(< 10.240 Bytes)"
  std::string Larger;     // "(> 5.120 Bytes)"
  std::string OlderDays;  // "\ndays ago  (< <date>)": the date on a second line
  std::string NewerDays;
};
FilterLabelTexts FilterLabels(const FilterSettings& s);

// The longest texts a number edit holds as a number it accepts: the ends of
// the 32-bit range with their signs for a size, the largest day count.
std::vector<std::string> WidestFilterNumbers(bool dayCount);
// The labels beside the edits at their longest: the largest byte counts, the
// dated day texts (the dates differ in their digits only).
FilterLabelTexts WidestFilterLabels();

// False only when no folder is excluded, none of the four size and date
// limits is on and every attribute group ignores its attribute.
bool AnyFilterActive(const FilterSettings& s, std::string_view excludedFolders);

// The controls for the settings. Pickers whose time-stamp is not set show
// nowFileTime.
FilterControls LoadControls(const FilterSettings& s, int64_t nowFileTime);

// Takes the controls into the settings in their order. A number field that
// is not a number ends the transfer with false; what was taken before stays.
bool ApplyControls(const FilterControls& c, FilterSettings& s);

// The filter part of the settings record, and back.
FilterSettings FilterSettingsFrom(const ProgramSettings& settings);
void StoreFilterSettings(const FilterSettings& filters, ProgramSettings& settings);
// ApplyControls straight into the settings record.
bool ApplyControls(const FilterControls& c, ProgramSettings& settings);

// Window styles that the folder-compare dialog asks for.
enum FilterWindowStyle { fwsNormal = 0, fwsStayOnTop = 3 };

// When a change is reported, and which style the window takes.
class FilterState {
 public:
  // settings: the record every change is written to (Settings).
  explicit FilterState(ProgramSettings& settings) : Settings_(settings) {}

  // Set while the controls show the settings; filling them reports nothing.
  bool Ready = false;
  bool Docked = false;
  // Called after a change was taken into the settings.
  std::function<void()> OnFiltersChanged;

  // A control changed: with Ready and a listener, the controls are taken into
  // the settings and, when that succeeded, the listener is called. True when
  // it was reported.
  bool NotifyChange(const FilterControls& controls);

  // 0 normal; 1 stay on top when docked; 2 normal and remember normal; 3 stay
  // on top when docked and remember it; 4 the remembered style (stay on top
  // again only while docked). The style to set, or nothing to change.
  std::optional<FilterWindowStyle> SetFormStyleMode(int mode);
  FilterWindowStyle RememberedStyle() const { return Remembered_; }

 private:
  ProgramSettings& Settings_;
  FilterWindowStyle Remembered_ = fwsNormal;
};
