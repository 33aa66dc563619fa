/*
 * Maps the colours of a ColorSet onto index-aligned tables: member pointers for operator[], INI
 * key names, built-in values and user-set defaults. Built-in sets are built from constants and
 * never read from the INI file, while user slots are loaded and saved by name under a per-set
 * section. System colour references are turned into RGB by a resolver installed with
 * SetSysColorResolver, or else by a classic fallback table. All four tables must keep the same
 * order, since index i addresses the same colour in each.
 */
#include "foundation/settings/ColorSets.h"

#include <atomic>
#include <string>

#include "foundation/settings/Settings.h"
#include "platform/IniFile.h"

namespace {

// Index i of operator[] is position i here; kKeysRead, the kBuiltIn rows and kUserDefaults use the
// same order.
constexpr std::uint32_t ColorSet::*kMembers[ColorSet::kCount] = {
    &ColorSet::TextColL,    &ColorSet::TextColR,    &ColorSet::TextBgCol,    &ColorSet::DiffCol,
    &ColorSet::DiffBgCol,   &ColorSet::LNumCol,     &ColorSet::LNumBgCol,    &ColorSet::SelLnCol,
    &ColorSet::SelLnBgCol,  &ColorSet::HeadlnCol,   &ColorSet::HeadlnBgCol,  &ColorSet::StatLnCol,
    &ColorSet::StatLnBgCol, &ColorSet::EditLnCol,   &ColorSet::EditLnBgCol,  &ColorSet::TBStartCol,
    &ColorSet::TBEndCol,    &ColorSet::SplitterCol, &ColorSet::AddBgCol,     &ColorSet::DelBgCol,
    &ColorSet::SelTxtCol,   &ColorSet::SelTxtBgCol, &ColorSet::SelFldCol,    &ColorSet::SelFldBgCol,
    &ColorSet::ModFldCol,   &ColorSet::ModFldBgCol, &ColorSet::SelMateBgCol, &ColorSet::TNBarBgCol,
    &ColorSet::TNBarSlCol,  &ColorSet::OrphanedCol,
};

constexpr const char* kKeysRead[ColorSet::kCount] = {
    "TextColL",    "TextColR",    "TextBgCol",    "DiffCol",     "DiffBgCol",   "LNumCol",
    "LNumBgCol",   "SelLnCol",    "SelLnBgCol",   "HeadlnCol",   "HeadlnBgCol", "StatLnCol",
    "StatLnBgCol", "EditLnCol",   "EditLnBgCol",  "TBStartCol",  "TBEndCol",    "SplitterCol",
    "AddBgCol",    "DelBgCol",    "SelTxtCol",    "SelTxtBgCol", "SelFldCol",   "SelFldBgCol",
    "ModFldCol",   "ModFldBgCol", "SelMateBgCol", "TNBarBgCol",  "TNBarSlCol",  "OrphanedCol",
};

// Position n is the name of built-in slot n and of column n in kBuiltIn.
constexpr const char* kBuiltInNames[kFirstUserColorSet] = {"Dull Silver", "Desert Sand", "Sky Blue",
                                                           "Mars Storm", "Dark Night"};

// One row per colour, one column per built-in set.
constexpr std::uint32_t kBuiltIn[ColorSet::kCount][kFirstUserColorSet] = {
    {0x00FF0000, 0x00FF0000, 0x00CC0000, 0x00A80000, 0x009D0000},  // TextColL
    {0x00008000, 0x00009700, 0x00007900, 0x00005500, 0x00007100},  // TextColR
    {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF},  // TextBgCol
    {0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF},  // DiffCol
    {0x00E6E6FF, 0x00E6E6FF, 0x00E6E6FF, 0x00E6E6FF, 0x00E6E6FF},  // DiffBgCol
    {0x00808080, 0x00757575, 0x00757575, 0x00232323, 0x00FFFFFF},  // LNumCol
    {0x00C8C8C8, 0x00B9D6DD, 0x00FFDBBF, 0x009999CC, 0x005B5B5B},  // LNumBgCol
    {0xFF00000E, 0x0000FFFF, 0x0000FFFF, 0x0000FFFF, 0x00000000},  // SelLnCol
    {0x00FF9933, 0x00DFA37D, 0x00DFA37D, 0x00404080, 0x00B4B4B4},  // SelLnBgCol
    {0x00000000, 0x00800000, 0x00800000, 0x00800000, 0x00FFFFFF},  // HeadlnCol
    {0xFF00000F, 0x00B7D6DD, 0x00EEDECE, 0x009999CC, 0x00535353},  // HeadlnBgCol
    {0x00000000, 0x00800000, 0x00800000, 0x00800000, 0x00800000},  // StatLnCol
    {0xFF00000F, 0x00D6E7EB, 0x00EEDECE, 0x00D5D5EA, 0x007D7D7D},  // StatLnBgCol
    {0x00000000, 0x008C0000, 0x008C0000, 0x008C0000, 0x00000000},  // EditLnCol
    {0xFF00000F, 0x00B7D7DD, 0x00FFDBBF, 0x009999CC, 0x007D7D7D},  // EditLnBgCol
    {0xFF00000F, 0x00B7D7DD, 0x00FFDBBF, 0x008080FF, 0x00A0A0A0},  // TBStartCol
    {0xFF000010, 0x007196AA, 0x00C88E63, 0x0000005B, 0x000F0F0F},  // TBEndCol
    {0x00E2E2E2, 0xFF000018, 0x00EEDECE, 0x00DCDCED, 0x00AEAEAE},  // SplitterCol
    {0x00DAFFDA, 0x00DAFFDA, 0x00DAFFDA, 0x00DAFFDA, 0x00DAFFDA},  // AddBgCol
    {0x00FFDADA, 0x00FFDADA, 0x00FFDADA, 0x00FFDADA, 0x00FFDADA},  // DelBgCol
    {0xFF00000E, 0x0000FFFF, 0x0000FFFF, 0x0000FFFF, 0x00000000},  // SelTxtCol
    {0x00FF9933, 0x00DFA37D, 0x00DFA37D, 0x00404080, 0x00B4B4B4},  // SelTxtBgCol
    {0xFF00000E, 0x0000FFFF, 0x0000FFFF, 0x0000FFFF, 0x00000000},  // SelFldCol
    {0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0},  // SelFldBgCol
    {0x00FF2291, 0x00FF2291, 0x00FF2291, 0x00FF2291, 0x00FF2291},  // ModFldCol
    {0x00F0F0FF, 0x00F0F0FF, 0x00F0F0FF, 0x00F0F0FF, 0x00F0F0FF},  // ModFldBgCol
    {0x00F0F0F0, 0x00EAF2F4, 0x00FFF1E8, 0x00E1F2F7, 0x00F0F0F0},  // SelMateBgCol
    {0x00E4E4E4, 0x00D6E7EB, 0x00F3E9DE, 0x00CACAE6, 0x00A7A7A7},  // TNBarBgCol
    {0x00B1B1B1, 0x0089BDC7, 0x00FFC295, 0x007C7CBE, 0x00737373},  // TNBarSlCol
    {0x00000080, 0x00000080, 0x00000080, 0x00000080, 0x00000080},  // OrphanedCol
};

// Defaults of a user set's missing keys. A negative entry -(n + 1) stands for
// the current value of system colour n, resolved at load time.
constexpr std::int64_t kUserDefaults[ColorSet::kCount] = {
    0x00FF0000, 0x00008000, -(5 + 1),   0x000000FF, 0x00C0C0C0, 0x00808080, -(0 + 1),   0xFF00000E,
    -(13 + 1),  0x00000000, 0xFF00000F, 0x00000000, 0xFF00000F, 0x00000000, 0xFF00000F, 0xFF00000F,
    0xFF000010, 0xFF000018, 0x00C0FFC0, 0x00FFC0C0, 0xFF00000E, -(13 + 1),  0xFF00000E, 0x00C0C0C0,
    0x00FF2291, 0x00E6E6FF, 0x00F0F0F0, 0x00EEDECE, 0xFF000002, 0x00000080,
};

// The classic system colours (0x00BBGGRR), index 0..30.
constexpr std::uint32_t kClassicSysColors[] = {
    0x00C8C8C8, 0x00000000, 0x00D1B499, 0x00DBCDBF, 0x00F0F0F0, 0x00FFFFFF, 0x00646464, 0x00000000,
    0x00000000, 0x00000000, 0x00B4B4B4, 0x00FCF7F4, 0x00ABABAB, 0x00D77800, 0x00FFFFFF, 0x00F0F0F0,
    0x00A0A0A0, 0x006D6D6D, 0x00000000, 0x00000000, 0x00FFFFFF, 0x00696969, 0x00E3E3E3, 0x00000000,
    0x00E1FFFF, 0x00000000, 0x00CC6600, 0x00EAD1B9, 0x00F2E4D7, 0x00D77800, 0x00F0F0F0,
};

std::uint32_t ClassicSysColor(int index) {
  constexpr int n = sizeof(kClassicSysColors) / sizeof(kClassicSysColors[0]);
  // Indexes outside the table give black.
  return index >= 0 && index < n ? kClassicSysColors[index] : 0x00000000;
}

// Atomic so the resolver can be installed on one thread while painters read it on others; null
// selects the classic table.
std::atomic<SysColorFn> g_sysColor{nullptr};

bool IsUsedSlot(const ProgramSettings& s, int n) {
  // Only user slots holding a name count; built-in slots are never loaded or saved here.
  return n >= kFirstUserColorSet && n < kColorSetCount && s.ColorSetNames[n] != kFreeColorSetName;
}

std::string SectionOf(const ProgramSettings& s, int n) {
  // The section follows the name, so renaming a set reads and writes a different section.
  return std::string(kColorSetSectionPrefix) + s.ColorSetNames[n];
}

// Slot 7 is stored under COSetName7.
std::string NameKey(int n) { return "COSetName" + std::to_string(n); }

}  // namespace

// Reaches the member through the kMembers pointer-to-member table.
std::uint32_t& ColorSet::operator[](int i) { return this->*kMembers[i]; }
std::uint32_t ColorSet::operator[](int i) const { return this->*kMembers[i]; }

const char* ColorKeyRead(int i) { return kKeysRead[i]; }

const char* ColorKeyWritten(int i) {
  // Indices 9 and 10 are written as HeadLnCol and HeadLnBgCol, which differ from the read keys
  // only in the case of one letter.
  if (i == 9) return "HeadLnCol";
  if (i == 10) return "HeadLnBgCol";
  return kKeysRead[i];
}

bool IsSystemColor(std::uint32_t color) { return (color & 0xFF000000u) == 0xFF000000u; }

void SetSysColorResolver(SysColorFn fn) { g_sysColor.store(fn, std::memory_order_release); }

std::uint32_t SysColorRGB(int index) {
  SysColorFn fn = g_sysColor.load(std::memory_order_acquire);
  // The high byte is cleared, so even a resolver's result is a plain 0x00BBGGRR colour.
  return (fn ? fn(index) : ClassicSysColor(index)) & 0x00FFFFFFu;
}

const ColorSet& BuiltInColorSet(int n) {
  // Transposes the row-per-colour table into one ColorSet per slot, once, on first use.
  static const auto sets = [] {
    std::array<ColorSet, kFirstUserColorSet> all{};
    for (int set = 0; set < kFirstUserColorSet; ++set)
      for (int i = 0; i < ColorSet::kCount; ++i) all[set][i] = kBuiltIn[i][set];
    return all;
  }();
  return sets[n];
}

const char* BuiltInColorSetName(int n) { return kBuiltInNames[n]; }

ColorSet UserColorSetDefaults() {
  ColorSet set;
  for (int i = 0; i < ColorSet::kCount; ++i) {
    std::int64_t d = kUserDefaults[i];
    // Negative defaults are resolved now to plain RGB: -(5 + 1) is -6, giving SysColorRGB(5);
    // entries with high byte 0xFF stay references and are resolved later.
    set[i] = d < 0 ? SysColorRGB(static_cast<int>(-d - 1)) : static_cast<std::uint32_t>(d);
  }
  return set;
}

void FillBuiltInColorSets(ProgramSettings& s) {
  for (int n = 0; n < kFirstUserColorSet; ++n) {
    s.ColorSets[n] = BuiltInColorSet(n);
    s.ColorSetNames[n] = kBuiltInNames[n];
  }
}

void LoadColorSet(ProgramSettings& s, const IniFile& ini, int n) {
  const std::string section = SectionOf(s, n);
  const ColorSet defaults = UserColorSetDefaults();
  ColorSet& set = s.ColorSets[n];
  // Missing keys fall back to the user defaults; a default passes through int32 and back with its
  // bits kept, so 0xFF00000E travels as -16777202.
  for (int i = 0; i < ColorSet::kCount; ++i)
    set[i] = static_cast<std::uint32_t>(
        ini.ReadInteger(section, kKeysRead[i], static_cast<std::int32_t>(defaults[i])));
}

bool SaveColorSet(const ProgramSettings& s, IniFile& ini, int n) {
  // The name key comes first; if writing it fails, no colour is written.
  if (!ini.WriteString(kColorSetsSection, NameKey(n), s.ColorSetNames[n])) return false;
  const std::string section = SectionOf(s, n);
  const ColorSet& set = s.ColorSets[n];
  bool ok = true;
  for (int i = 0; i < ColorSet::kCount; ++i)
    ok = ini.WriteString(section, ColorKeyWritten(i),
                         std::to_string(static_cast<std::int32_t>(set[i]))) &&
         ok;
  return ok;
}

void LoadColorSets(ProgramSettings& s, const IniFile& ini) {
  // Built-in slots are always refilled from the constants, whatever the file holds.
  FillBuiltInColorSets(s);
  for (int n = kFirstUserColorSet; n < kColorSetCount; ++n) {
    std::string name = ini.ReadString(kColorSetsSection, NameKey(n), kFreeColorSetName);
    s.ColorSetNames[n] = name.empty() ? std::string(kFreeColorSetName) : name;
    // Cleared first so a free slot keeps no colours from an earlier load.
    s.ColorSets[n] = ColorSet{};
    if (IsUsedSlot(s, n)) LoadColorSet(s, ini, n);
  }
  // Stored as read; ColorEditModel::Load falls back to the default index when it is out of range.
  s.ActiveColorSet = ini.ReadInteger(kColorSetsSection, "COSetIdx", kDefaultColorSetIdx);
}

bool SaveColorSets(const ProgramSettings& s, IniFile& ini) {
  bool ok = true;
  for (int n = kFirstUserColorSet; n < kColorSetCount; ++n) {
    // Name keys are written for free slots too, so a deleted set's name is replaced by the free
    // marker in the file.
    ok = ini.WriteString(kColorSetsSection, NameKey(n), s.ColorSetNames[n]) && ok;
    if (IsUsedSlot(s, n)) ok = SaveColorSet(s, ini, n) && ok;
  }
  // The active index is written even when an earlier write failed; the result reports all failures
  // together.
  return ini.WriteString(kColorSetsSection, "COSetIdx", std::to_string(s.ActiveColorSet)) && ok;
}
