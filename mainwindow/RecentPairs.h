// The recent file pairs: when a pair enters the history and how the list
// moves. A pair with two different file names waits before it is stored, so
// that pairs only glanced at do not push real ones out; the window runs the
// timer, these routines decide.
#pragma once

#include <array>
#include <string>

#include "foundation/settings/Settings.h"

using FilePairHistory = std::array<FilePairHistoryEntry, kHistoryCount>;

enum class HistoryAction {
  Nothing,   // the pair is incomplete or already the newest: leave the timer as it is
  StoreNow,  // stop a waiting store and store the pair at once
  Wait,      // stop a waiting store and start the wait for this pair
};

// True when all four fields are set.
bool PairComplete(const FilePairHistoryEntry& pair);

// Index of the pair in the history (folders and names equal byte for byte), -1 when absent.
int FindFilePair(const FilePairHistory& history, const FilePairHistoryEntry& pair);

// What to do when the current pair is about to change or the view changes.
HistoryAction DecideHistoryStore(const FilePairHistory& history,
                                 const FilePairHistoryEntry& current);

// Puts the pair at index 0, followed by the old entries in order without the
// pair and without entries that lack a name; a pair new to a full list pushes
// the oldest entry out. False (and no change) when the pair is incomplete.
bool StoreFilePair(FilePairHistory& history, const FilePairHistoryEntry& pair);

// The caption of a recent-pair menu item: "&" n "  " left "   =>?<=   " right " ".
std::string RecentPairCaption(int n, const std::string& left, const std::string& right);
// The folder pairs' variant: the same, paths as they are.
std::string RecentFolderCaption(int n, const std::string& left, const std::string& right);

// The history index of a menu item's name ("FP3", "DP0"): the digit after the
// two-letter prefix; 0 when the name has none.
int RecentIndexFromName(const std::string& name);
