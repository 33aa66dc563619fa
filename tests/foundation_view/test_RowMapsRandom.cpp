// Random sequences of tree commands and filter changes, checked after every
// step against a naive model that inserts and removes one row at a time,
// and against a map rebuilt from scratch from the fold states.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ViewModelTestTree.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"

namespace {

int Level(int e) { return e < EntryCount ? Entries[1][e]->Level : -1; }

// The row-at-a-time model: its own map and its own fold states.
class Model {
 public:
  std::vector<int> map;
  std::vector<int> state;

  void Rebuild() {
    map.clear();
    state.assign(EntryCount, 0);
    for (int i = 0; i < EntryCount; ++i) {
      state[i] = Entries[1][i]->FolderState == 0 ? 0 : 1;
      if (FolderFilterAccepts(i) && Level(i) == 0) map.push_back(i);
    }
  }

  int Toggle(int row) {
    if (row < 0 || row >= static_cast<int>(map.size())) return 0;
    const int e = map[row];
    r_ = row;
    delta_ = 0;
    if (state[e] == 1)
      Expand(e, Level(e) + 1);
    else if (state[e] == 2)
      Collapse(e, Level(e) + 1);
    return delta_;
  }

  void CollapseAll() {
    for (int row = static_cast<int>(map.size()) - 1; row >= 0; --row)
      if (state[map[row]] == 2) Toggle(row);
  }

  void ExpandAll() {
    for (int row = 0; row < static_cast<int>(map.size()); ++row)
      if (state[map[row]] == 1) Toggle(row);
  }

  void ExpandDifferent() {
    for (int row = 0; row < static_cast<int>(map.size()); ++row) {
      const int e = map[row];
      const bool diff =
          FolderFilter != vfEqual && (Entries[1][e]->Differs || Entries[2][e]->Differs);
      if (state[e] == 1 && diff) Toggle(row);
    }
  }

  void CollapseTree(int row) {
    if (row < 0 || row >= static_cast<int>(map.size()) || state[map[row]] != 2) return;
    collapseSub_ = true;
    Toggle(row);
    collapseSub_ = false;
  }

  void ExpandTree(int row) {
    if (row < 0 || row >= static_cast<int>(map.size())) return;
    const int l0 = Level(map[row]);
    for (int r = row;;) {
      if (state[map[r]] == 1) Toggle(r);
      ++r;
      if (r >= static_cast<int>(map.size()) || Level(map[r]) <= l0) break;
    }
  }

 private:
  int r_ = 0;
  int delta_ = 0;
  bool collapseSub_ = false;

  void Insert(int e) {
    ++r_;
    map.insert(map.begin() + r_, e);
    ++delta_;
  }

  void Expand(int e, int level) {
    state[e] = 2;
    for (int i = e + 1; Level(i) >= level; ++i) {
      if (Level(i) != level || !FolderFilterAccepts(i)) continue;
      Insert(i);
      if (state[i] == 2) Expand(i, level + 1);
    }
  }

  void Collapse(int e, int level) {
    state[e] = 1;
    while (r_ + 1 < static_cast<int>(map.size()) && Level(map[r_ + 1]) >= level) {
      if (collapseSub_ && state[map[r_ + 1]] == 2) state[map[r_ + 1]] = 1;
      map.erase(map.begin() + r_ + 1);
      --delta_;
    }
  }
};

// The difference flags of the left entries, propagated one entry at a time:
// a set flag marks every ancestor up to the first one already marked; a
// cleared flag clears the parent when none of its direct children differs,
// and so on up the tree.
class DiffModel {
 public:
  void Load() {
    differs_.assign(EntryCount, 0);
    for (int i = 0; i < EntryCount; ++i) differs_[i] = Entries[1][i]->Differs;
  }

  void Set(int e, bool flag) {
    differs_[e] = flag ? 1 : 0;
    const int p = Entries[1][e]->Parent;
    if (p < 0) return;
    if (flag) {
      if (!differs_[p]) Set(p, true);
      return;
    }
    for (int i = p + 1; i < EntryCount && Level(i) > Level(p); ++i)
      if (Level(i) == Level(p) + 1 && differs_[i]) return;
    Set(p, false);
  }

  void ExpectSame() const {
    for (int i = 0; i < EntryCount; ++i) ASSERT_EQ(Entries[1][i]->Differs, differs_[i]) << i;
  }

 private:
  std::vector<int> differs_;
};

// The tree view as the fold states define it: top-level rows, and below every
// shown expanded folder its shown children.
std::vector<int> FromScratch() {
  std::vector<int> rows;
  int eligible = 0;
  for (int i = 0; i < EntryCount; ++i) {
    const int level = Level(i);
    if (level > eligible) continue;
    eligible = level;
    if (!FolderFilterAccepts(i)) continue;
    rows.push_back(i);
    if (Entries[1][i]->FolderState == fsExpanded) eligible = level + 1;
  }
  return rows;
}

// A random folder result in walk order, up to 7 levels deep.
std::vector<TreeItem> RandomTree(std::mt19937& rng, int count) {
  std::vector<TreeItem> items;
  std::vector<std::string> path;  // open folders
  std::uniform_int_distribution<int> pct(0, 99);
  for (int i = 0; i < count; ++i) {
    while (!path.empty() && pct(rng) < 25) path.pop_back();
    const std::string prefix = path.empty() ? "" : path.back() + "/";
    TreeItem item;
    item.folder = path.size() < 7 && pct(rng) < 35;
    item.name = prefix + (item.folder ? "d" : "f") + std::to_string(i);
    item.differs = pct(rng) < 30;
    const int kind = pct(rng);
    if (kind < 8)
      item.left = esFileNotFound;
    else if (kind < 14)
      item.right = esFileNotFound;
    else if (kind < 17)
      item.right = esReadError;
    items.push_back(item);
    if (item.folder) path.push_back(item.name);
  }
  return items;
}

void ExpectSiblingFlags(const std::vector<int>& rows) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int level = Level(rows[k]);
    if (level < 1) continue;
    std::size_t next = k + 1;
    while (next < rows.size() && Level(rows[next]) > level) ++next;
    const bool want = next < rows.size() && Level(rows[next]) == level;
    ASSERT_EQ(Entries[1][rows[k]]->SiblingFollows, want ? 1 : 0) << "row " << k;
    ASSERT_EQ(Entries[2][rows[k]]->SiblingFollows, want ? 1 : 0) << "row " << k;
  }
}

TEST(RowMapsRandom, CommandsMatchTheModelAndAFreshBuild) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    ResetFolderView(true);
    MakeTree(RandomTree(rng, 300));
    Model model;
    DiffModel diffs;
    diffs.Load();
    BuildFolderRowMap();
    model.Rebuild();
    std::uniform_int_distribution<int> op(0, 99);
    for (int step = 0; step < 600; ++step) {
      const int rows = FolderRowCount;
      const int row = rows ? std::uniform_int_distribution<int>(0, rows - 1)(rng) : 0;
      const int k = op(rng);
      std::string what;
      if (k < 50) {
        what = "toggle " + std::to_string(row);
        const int want = model.Toggle(row);
        ASSERT_EQ(ToggleFolder(row), want) << what;
      } else if (k < 60) {
        what = "expand tree " + std::to_string(row);
        model.ExpandTree(row);
        ExpandFolderTree(row);
      } else if (k < 70) {
        what = "collapse tree " + std::to_string(row);
        model.CollapseTree(row);
        CollapseFolderTree(row);
      } else if (k < 75) {
        what = "expand all";
        model.ExpandAll();
        ExpandAllFolders();
      } else if (k < 80) {
        what = "collapse all";
        model.CollapseAll();
        CollapseAllFolders();
      } else if (k < 88) {
        what = "expand different";
        model.ExpandDifferent();
        ExpandDifferentFolders();
      } else if (k < 94) {
        FolderFilter = static_cast<ViewFilter>(op(rng) % 5);
        what = "filter " + std::to_string(FolderFilter);
        BuildFolderRowMap();
        model.Rebuild();
      } else {
        const int e = std::uniform_int_distribution<int>(0, EntryCount - 1)(rng);
        const bool flag = op(rng) < 50;
        what = "diff flag " + std::to_string(e);
        SetEntryDiffFlag(e, flag);
        diffs.Set(e, flag);
      }
      SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
      ASSERT_EQ(MapRows(), model.map);
      diffs.ExpectSame();
      if (HasFatalFailure()) return;
      for (int i = 0; i < EntryCount; ++i) {
        ASSERT_EQ(Entries[1][i]->FolderState, model.state[i]) << "entry " << i;
        ASSERT_EQ(Entries[2][i]->FolderState, model.state[i]) << "entry " << i;
      }
      // Fold states may only be changed for visible rows, so the fresh build
      // agrees unless a diff flag change altered what a filter accepts.
      if (what.rfind("diff flag", 0) != 0) {
        ASSERT_EQ(MapRows(), FromScratch());
        ExpectSiblingFlags(MapRows());
      } else {
        BuildFolderRowMap();
        model.Rebuild();
      }
    }
  }
  InitViewData();
  FolderView = false;
  FolderFilter = vfAll;
  Settings = ProgramSettings{};
}

}  // namespace
