/*
 * Keeps the colour-set editor's choices as plain data: ColorEditModel mirrors the set names from
 * ProgramSettings, picks and fills save slots and frees user slots, while ColorPulse steps a
 * colour darker and lighter on each timer tick. Load must run before the other methods, which
 * index Items by EditIdx.
 */
#include "foundation/settings/ColorEdit.h"

#include <QString>

#include "foundation/settings/ColorMath.h"
#include "foundation/settings/Settings.h"

bool IsNotBuiltInName(const std::string& name) {
  const QString n = QString::fromStdString(name);
  // Compared through QString for case-insensitive matching, against the built-in names only.
  for (int i = 0; i < kFirstUserColorSet; ++i)
    if (n.compare(QString::fromLatin1(BuiltInColorSetName(i)), Qt::CaseInsensitive) == 0)
      return false;
  return true;
}

void ColorEditModel::Load(const ProgramSettings& s) {
  Items = s.ColorSetNames;
  for (std::string& item : Items)
    if (item.empty()) item = kFreeColorSetName;
  EditIdx = s.ActiveColorSet >= 0 && s.ActiveColorSet < kColorSetCount ? s.ActiveColorSet
                                                                       : kDefaultColorSetIdx;
  Dirty = false;
}

ColorButtons ColorEditModel::Buttons(const std::string& name) const {
  ColorButtons b;
  // A built-in name is accepted only while no colour has changed, since built-in sets cannot be
  // saved.
  b.Ok = !name.empty() && name != kFreeColorSetName && (IsNotBuiltInName(name) || !Dirty);
  b.Apply = b.Ok && AllowApply;
  b.Save = b.Ok && IsNotBuiltInName(name);
  b.Delete = b.Save && Items[EditIdx] != kFreeColorSetName && Items[EditIdx] == name;
  return b;
}

int ColorEditModel::ChooseSaveSlot(const std::string& name) {
  int slot = -1;
  // Example: a name matching built-in slot 2 finds slot 2, below kFirstUserColorSet, so EditIdx
  // stays; with no match and no free slot EditIdx also stays and ReplaceQuestion asks.
  for (int i = 0; i < kColorSetCount && slot < 0; ++i)
    if (Items[i] == name) slot = i;
  for (int i = kFirstUserColorSet; i < kColorSetCount && slot < 0; ++i)
    if (Items[i] == kFreeColorSetName) slot = i;
  if (slot >= kFirstUserColorSet) EditIdx = slot;
  return EditIdx;
}

std::string ColorEditModel::ReplaceQuestion(const std::string& name) const {
  const std::string& old = Items[EditIdx];
  if (old == name || old == kFreeColorSetName) return {};
  return "All color set storages are already in use!\r\rDo you want to replace old color set "
         "named: \"" +
         old + "\"\rwith the new color set named: \"" + name + "\"?";
}

bool ColorEditModel::Save(ProgramSettings& s, const std::string& name, const ColorSet& colors) {
  if (!IsNotBuiltInName(name) || EditIdx < kFirstUserColorSet) return false;
  Items[EditIdx] = name;
  s.ColorSetNames[EditIdx] = name;
  s.ColorSets[EditIdx] = colors;
  Dirty = false;
  return true;
}

bool ColorEditModel::Delete(ProgramSettings& s,
                            const std::function<bool(const std::string&)>& deleteSection) {
  if (EditIdx < kFirstUserColorSet || Items[EditIdx] == kFreeColorSetName) return false;
  // The settings section goes first; the slot is freed whatever deleteSection returns.
  const bool removed = deleteSection(kColorSetSectionPrefix + Items[EditIdx]);
  Items[EditIdx] = kFreeColorSetName;
  s.ColorSetNames[EditIdx] = kFreeColorSetName;
  if (s.ActiveColorSet == EditIdx) s.ActiveColorSet = 0;
  EditIdx = 0;
  Dirty = false;
  return removed;
}

void ColorPulse::InitFlash(std::uint32_t start, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           int ticks) {
  FlashStart = start;
  FlashStepR = r;
  FlashStepG = g;
  FlashStepB = b;
  FlashTicks = ticks;
}

std::uint32_t ColorPulse::SetFlashing(bool on) {
  Running = on;
  if (!on) return FlashStart;
  FlashColour = FlashStart;
  FlashDown = true;
  // One extra count makes the first run longer: with ticks 3, the tick here leaves 3, so four
  // darkenings come before the first lightening.
  FlashCount = FlashTicks + 1;
  return Tick();
}

std::uint32_t ColorPulse::Tick() {
  FlashColour = FlashDown ? DarkenColorRGB(FlashColour, FlashStepR, FlashStepG, FlashStepB)
                          : LightenColorRGB(FlashColour, FlashStepR, FlashStepG, FlashStepB);
  if (--FlashCount <= 0) {
    FlashDown = !FlashDown;
    FlashCount = FlashTicks;
  }
  return FlashColour;
}
