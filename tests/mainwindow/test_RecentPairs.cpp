/*
 * Tests the recent file-pair history: whether a pair is stored, how storing reorders the fixed
 * array of kHistoryCount entries, and the menu captions. Pair builds an entry whose folders and
 * names come from a tag. Full fills every slot with a distinct tag. Tags reads the history back as
 * a list of tags, with "-" for an empty left name, so a whole order can be compared as one string.
 */
#include <gtest/gtest.h>

#include "mainwindow/RecentPairs.h"

namespace {

FilePairHistoryEntry Pair(const std::string& tag, const std::string& nameR = "") {
  // The right name equals the left one unless nameR is given, which lets cases test pairs with
  // different names.
  return {"/l/" + tag + "/", "/r/" + tag + "/", tag + ".txt", nameR.empty() ? tag + ".txt" : nameR};
}

// A full history: entry i is the pair "p<i>".
FilePairHistory Full() {
  FilePairHistory h{};
  for (int i = 0; i < kHistoryCount; ++i) h[i] = Pair("p" + std::to_string(i));
  return h;
}

std::string Tags(const FilePairHistory& h) {
  std::string s;
  for (const auto& e : h)
    s += (e.NameL.empty() ? std::string("-") : e.NameL.substr(0, e.NameL.find('.'))) + " ";
  return s;
}

}  // namespace

TEST(RecentPairs, DecisionTable) {
  const FilePairHistory h = Full();
  struct Case {
    FilePairHistoryEntry pair;
    HistoryAction want;
    const char* why;
  } cases[] = {
      {Pair("p0"), HistoryAction::Nothing, "already the newest"},
      {Pair("p4"), HistoryAction::StoreNow, "found further down: moved at once"},
      {Pair("new"), HistoryAction::StoreNow, "equal names: stored at once"},
      {Pair("new", "other.txt"), HistoryAction::Wait, "different names: waits"},
      {{"/l/", "", "a", "b"}, HistoryAction::Nothing, "a folder missing"},
      {{"/l/", "/r/", "a", ""}, HistoryAction::Nothing, "a name missing"},
      {{"/L/p0/", "/r/p0/", "p0.txt", "p0.txt"},
       HistoryAction::StoreNow,
       "folders compare bytewise"},
      {{"/l/p0/", "/r/p0/", "P0.txt", "p0.txt"},
       HistoryAction::Wait,
       "names compare case-sensitively"},
  };
  // Folders compare bytewise and names case-sensitively, so "/L/p0/" counts as a new pair to store
  // now, while "P0.txt" against "p0.txt" counts as differing names that wait.
  for (const Case& c : cases) EXPECT_EQ(DecideHistoryStore(h, c.pair), c.want) << c.why;
}

TEST(RecentPairs, StoreMovesTable) {
  struct Case {
    FilePairHistoryEntry pair;
    const char* want;
  } cases[] = {
      // Moves to the front, all the others keep their order; only a new
      // pair pushes the oldest entry out.
      {Pair("p4"), "p4 p0 p1 p2 p3 p5 p6 p7 p8 p9 "},
      {Pair("p9"), "p9 p0 p1 p2 p3 p4 p5 p6 p7 p8 "},
      {Pair("p0"), "p0 p1 p2 p3 p4 p5 p6 p7 p8 p9 "},
      {Pair("new"), "new p0 p1 p2 p3 p4 p5 p6 p7 p8 "},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh full history, so the moves do not build on each other.
    FilePairHistory h = Full();
    EXPECT_TRUE(StoreFilePair(h, c.pair));
    EXPECT_EQ(Tags(h), c.want);
  }
}

TEST(RecentPairs, StoreSkipsEntriesWithoutNamesAndIncompletePairs) {
  FilePairHistory h{};
  h[0] = Pair("a");
  h[1] = {"/l/", "/r/", "", "x"};
  h[2] = Pair("b");
  EXPECT_TRUE(StoreFilePair(h, Pair("c")));
  // The entry with no left name is dropped as the new pair goes in front, and the two complete
  // entries keep their order behind it.
  EXPECT_EQ(Tags(h), "c a b - - - - - - - ");
  // A pair without a right name is refused and leaves the history untouched.
  EXPECT_FALSE(StoreFilePair(h, {"/l/", "/r/", "x", ""}));
  EXPECT_EQ(Tags(h), "c a b - - - - - - - ");
}

TEST(RecentPairs, CaptionsAndItemNames) {
  // The caption is "&" with the index, then the two paths around "=>?<=".
  EXPECT_EQ(RecentPairCaption(3, "/A/x.txt", "/B/y.txt"), "&3  /A/x.txt   =>?<=   /B/y.txt ");
  EXPECT_EQ(RecentFolderCaption(0, "/Data/Ä", "/B"), "&0  /Data/Ä   =>?<=   /B ");
  EXPECT_EQ(RecentIndexFromName("FP7"), 7);
  EXPECT_EQ(RecentIndexFromName("DP0"), 0);
  // The index is read after the two-letter prefix, and an empty name gives 0.
  EXPECT_EQ(RecentIndexFromName(""), 0);
}
