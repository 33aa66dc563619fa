// The hints of the folder header's sections: which section lies under an x
// and what its hint says. Line breaks are "\n".
#pragma once

#include <array>
#include <string>

#include "mainwindow/PaneLayout.h"

// The section whose left edge is the last at or left of x (searching from
// the last section down to 1); 0 when none.
int HeaderSectionAt(const std::array<int, kSectionCount>& columnX, int x);

// The hint of a section; empty for sections without one.
std::string HeaderSectionHint(int section);
