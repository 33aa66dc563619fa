// Where a compare reads the two sides' line texts: a side's packed lines, or
// else the view records given for it. Read-only; the compares never keep it.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/view/CompactLines.h"
#include "foundation/view/ViewEntry.h"

struct LineSource {
  const CompactLines* Compact[2] = {nullptr, nullptr};  // [0] left, [1] right
  const EntryArray* Records[2] = {nullptr, nullptr};
  std::string_view operator()(int side, std::int32_t line) const {
    if (const CompactLines* c = Compact[side]) return (*c)[line];
    return (*Records[side])[line]->Text;
  }
};
