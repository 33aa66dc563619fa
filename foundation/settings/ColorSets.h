// Colour sets: the 30 colours that paint the compare view, its bars and the
// logs. Sets 0..4 are built in and restored at every start; sets 5..9 are the
// user's and live in the settings file, one section per set.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class IniFile;
struct ProgramSettings;

// A colour is 0x00BBGGRR, or a system colour reference 0xFF0000nn (nn = the
// system colour index) that the painter resolves when drawing.
struct ColorSet {
  std::uint32_t TextColL = 0;
  std::uint32_t TextColR = 0;
  std::uint32_t TextBgCol = 0;
  std::uint32_t DiffCol = 0;
  std::uint32_t DiffBgCol = 0;
  std::uint32_t LNumCol = 0;
  std::uint32_t LNumBgCol = 0;
  std::uint32_t SelLnCol = 0;
  std::uint32_t SelLnBgCol = 0;
  std::uint32_t HeadlnCol = 0;
  std::uint32_t HeadlnBgCol = 0;
  std::uint32_t StatLnCol = 0;
  std::uint32_t StatLnBgCol = 0;
  std::uint32_t EditLnCol = 0;
  std::uint32_t EditLnBgCol = 0;
  std::uint32_t TBStartCol = 0;
  std::uint32_t TBEndCol = 0;
  std::uint32_t SplitterCol = 0;
  std::uint32_t AddBgCol = 0;
  std::uint32_t DelBgCol = 0;
  std::uint32_t SelTxtCol = 0;
  std::uint32_t SelTxtBgCol = 0;
  std::uint32_t SelFldCol = 0;
  std::uint32_t SelFldBgCol = 0;
  std::uint32_t ModFldCol = 0;
  std::uint32_t ModFldBgCol = 0;
  std::uint32_t SelMateBgCol = 0;
  std::uint32_t TNBarBgCol = 0;
  std::uint32_t TNBarSlCol = 0;
  std::uint32_t OrphanedCol = 0;

  static constexpr int kCount = 30;
  // Colour number i (0..29) in the fixed order of the set's keys.
  std::uint32_t& operator[](int i);
  std::uint32_t operator[](int i) const;
  bool operator==(const ColorSet&) const = default;
};

inline constexpr int kColorSetCount = 10;
inline constexpr int kFirstUserColorSet = 5;
inline constexpr int kDefaultColorSetIdx = 2;
inline constexpr char kFreeColorSetName[] = "-";
inline constexpr char kColorSetSectionPrefix[] = "ColorSet:";
inline constexpr char kColorSetsSection[] = "ColorSets";

using ColorSetArray = std::array<ColorSet, kColorSetCount>;
using ColorSetNameArray = std::array<std::string, kColorSetCount>;

// The key of colour i as it is written and as it is read. They differ in case
// for colours 9 and 10 ("HeadLnCol" / "HeadlnCol"); keys match without regard
// to case, so both name the same line.
const char* ColorKeyWritten(int i);
const char* ColorKeyRead(int i);

bool IsSystemColor(std::uint32_t color);

// Turns a system colour index into a plain colour. The windows install one
// that asks the palette; without one, the classic system defaults are used.
using SysColorFn = std::uint32_t (*)(int index);
void SetSysColorResolver(SysColorFn fn);  // nullptr restores the built-in table
std::uint32_t SysColorRGB(int index);

// Built-in set n (0..4), and its name.
const ColorSet& BuiltInColorSet(int n);
const char* BuiltInColorSetName(int n);
// The colour a user set gets for a key its section lacks; the system colours
// among these defaults are resolved now, at load time.
ColorSet UserColorSetDefaults();

// Sets 0..4 of settings from the constant tables.
void FillBuiltInColorSets(ProgramSettings& s);
// Reads section "ColorSet:" + name of slot n into s.ColorSets[n].
void LoadColorSet(ProgramSettings& s, const IniFile& ini, int n);
// Writes "COSetName<n>" and the 30 colours of slot n into its own section.
// False when a name could not be stored (a line break in it).
bool SaveColorSet(const ProgramSettings& s, IniFile& ini, int n);
// The "ColorSets" section and every used user set: load and save parts of
// the settings store. The load also falls back to set 2 for an index that is
// out of range or names a free slot.
void LoadColorSets(ProgramSettings& s, const IniFile& ini);
bool SaveColorSets(const ProgramSettings& s, IniFile& ini);
