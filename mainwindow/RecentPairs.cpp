#include "mainwindow/RecentPairs.h"

bool PairComplete(const TFilePairHistoryEntry& pair) {
  return !pair.PathL.empty() && !pair.PathR.empty() && !pair.NameL.empty() && !pair.NameR.empty();
}

int FindFilePair(const TFilePairHistory& history, const TFilePairHistoryEntry& pair) {
  for (int i = 0; i < kHistoryCount; ++i)
    if (history[i] == pair) return i;
  return -1;
}

THistoryAction DecideHistoryStore(const TFilePairHistory& history,
                                  const TFilePairHistoryEntry& current) {
  if (!PairComplete(current)) return THistoryAction::Nothing;
  const int found = FindFilePair(history, current);
  if (found == 0) return THistoryAction::Nothing;
  if (found < 0 && current.NameL != current.NameR) return THistoryAction::Wait;
  return THistoryAction::StoreNow;
}

bool StoreFilePair(TFilePairHistory& history, const TFilePairHistoryEntry& pair) {
  if (!PairComplete(pair)) return false;
  TFilePairHistory next{};
  next[0] = pair;
  int n = 1;
  // Only a pair new to the list pushes the oldest entry out: one moved up
  // (or stored again at the front) leaves room for all the others.
  for (int i = 0; i < kHistoryCount && n < kHistoryCount; ++i) {
    const TFilePairHistoryEntry& old = history[i];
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
