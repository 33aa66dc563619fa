// The colour-set editor's decisions without widgets: which buttons are
// enabled for a set name, where a set is saved, deleting a user set, and
// the pulsing colour that the folder-compare dialog shows while it scans.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/settings/ColorSets.h"

struct ProgramSettings;

// True when name matches none of the five built-in set names (case ignored).
bool IsNotBuiltInName(const std::string& name);

struct ColorButtons {
  bool Ok = false, Apply = false, Save = false, Delete = false;
};

// The editor's state: the ten combo items, the slot edited and whether a
// colour changed since the set was shown or stored.
class ColorEditModel {
 public:
  std::array<std::string, kColorSetCount> Items{};
  int EditIdx = 0;
  bool Dirty = false;
  bool AllowApply = true;

  // Items from the settings' names; the active set becomes the edited one.
  void Load(const ProgramSettings& s);
  ColorButtons Buttons(const std::string& name) const;

  // The slot a save under name goes to: an item with that name, else the
  // first free user slot (it becomes EditIdx), else EditIdx stays.
  int ChooseSaveSlot(const std::string& name);
  // The question to ask before the set in EditIdx is replaced by one named
  // name; empty when nothing is replaced.
  std::string ReplaceQuestion(const std::string& name) const;
  // Stores the edited colours under name in slot EditIdx (memory only).
  // Built-in names store nothing (false).
  bool Save(ProgramSettings& s, const std::string& name, const ColorSet& colors);
  // Removes the user set in EditIdx: its section leaves the settings file at
  // once through deleteSection, the slot becomes free and set 0 is edited.
  bool Delete(ProgramSettings& s, const std::function<bool(const std::string&)>& deleteSection);
};

// The pulse: a colour that darkens and lightens by fixed steps, flipping
// direction every Ticks ticks (the first run lasts one tick longer).
class ColorPulse {
 public:
  std::uint32_t FlashStart = 0;
  std::uint32_t FlashColour = 0;
  std::uint8_t FlashStepR = 0, FlashStepG = 0, FlashStepB = 0;
  int FlashTicks = 0;
  int FlashCount = 0;
  bool FlashDown = true;
  bool Running = false;

  void InitFlash(std::uint32_t start, std::uint8_t r, std::uint8_t g, std::uint8_t b, int ticks);
  // On: restarts from the start colour with one tick at once; off: stops and
  // returns the start colour. The colour to show is returned either way.
  std::uint32_t SetFlashing(bool on);
  // One timer tick: the next colour.
  std::uint32_t Tick();
};
