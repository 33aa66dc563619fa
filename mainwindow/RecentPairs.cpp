#include "mainwindow/RecentPairs.h"

bool PairComplete(const FilePairHistoryEntry& pair) {
  return !pair.PathL.empty() && !pair.PathR.empty() && !pair.NameL.empty() && !pair.NameR.empty();
}

int FindFilePair(const FilePairHistory& history, const FilePairHistoryEntry& pair) {
  for (int i = 0; i < kHistoryCount; ++i)
    if (history[i] == pair) return i;
  return -1;
}

HistoryAction DecideHistoryStore(const FilePairHistory& history,
                                 const FilePairHistoryEntry& current) {
  if (!PairComplete(current)) return HistoryAction::Nothing;
  const int found = FindFilePair(history, current);
  if (found == 0) return HistoryAction::Nothing;
  if (found < 0 && current.NameL != current.NameR) return HistoryAction::Wait;
  return HistoryAction::StoreNow;
}

bool StoreFilePair(FilePairHistory& history, const FilePairHistoryEntry& pair) {
  if (!PairComplete(pair)) return false;
  FilePairHistory next{};
  next[0] = pair;
  int n = 1;
  // Only a pair new to the list pushes the oldest entry out: one moved up
  // (or stored again at the front) leaves room for all the others.
  for (int i = 0; i < kHistoryCount && n < kHistoryCount; ++i) {
    const FilePairHistoryEntry& old = history[i];
    if (old == pair || old.NameL.empty() || old.NameR.empty()) continue;
    next[n++] = old;
  }
  history = next;
  return true;
}

std::string RecentPairCaption(int n, const std::string& left, const std::string& right) {
  return "&" + std::to_string(n) + "  " + left + "   =>?<=   " + right + " ";
}

std::string RecentFolderCaption(int n, const std::string& left, const std::string& right) {
  // Paths keep their case: here it tells folders apart.
  return RecentPairCaption(n, left, right);
}

int RecentIndexFromName(const std::string& name) {
  if (name.size() < 3 || name[2] < '0' || name[2] > '9') return 0;
  return name[2] - '0';
}
