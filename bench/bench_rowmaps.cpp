// Row maps and the folder tree on large folder results: building the maps
// under each filter, and the whole-tree commands. Prints the time of each
// step (best of three) and its time per entry or line at two sizes, so that a
// cost growing faster than the number of rows shows as a rising time per row.
// No reference tool applies here.
//
// Usage: bench_rowmaps [entries]   (default 1000000, with one folder in ten)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of three runs of `step`, each after `prepare` (not timed).
double Best(const std::function<void()>& prepare, const std::function<void()>& step) {
  double best = 1e300;
  for (int k = 0; k < 3; ++k) {
    prepare();
    best = std::min(best, Seconds(step));
  }
  return best;
}

// A folder result of `count` entries in walk order, one folder in ten, up to
// 14 levels deep; a fifth of the files differ, some are missing on a side.
void MakeFolderResult(int count) {
  InitViewData();
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> pct(0, 99);
  std::vector<std::string> open;  // names of the open folders
  for (int i = 0; i < count; ++i) {
    while (!open.empty() && pct(rng) < 3) open.pop_back();
    const std::string name =
        (open.empty() ? std::string() : open.back() + "/") + "n" + std::to_string(i);
    const int level = static_cast<int>(open.size());
    if (i % 10 == 0 && level < 14) {
      for (int side = 1; side <= 2; ++side) AddFolderEntry(level, i, 16, Entries[side], name, 1000);
      FolderList[FolderListCount++] = i;
      open.push_back(name);
      continue;
    }
    const int kind = pct(rng);
    for (int side = 1; side <= 2; ++side) {
      if (kind < 5 && side == 2)
        AddMissingEntry(i, esFileNotFound, name, Entries[side]);
      else
        AddFileEntry(i, 0, name, Entries[side], 100 + i % 1000, 1000);
    }
    if (kind < 25) SetEntryDiffFlag(i, true);
  }
  EntryCount = count;
  FolderView = true;
}

void MakeLines(int count) {
  std::mt19937 rng(54321);
  std::uniform_int_distribution<int> pct(0, 99);
  for (int s = 0; s < count; ++s) {
    const int kind = pct(rng);
    for (int side = 1; side <= 2; ++side) {
      if ((kind < 5 && side == 1) || (kind >= 95 && side == 2)) continue;  // filler
      ViewEntry* rec = NewViewEntry();
      rec->Number = s + 1;
      rec->Differs = kind < 20 ? 1 : 0;
      Lines[side][s] = rec;
    }
  }
  LineCount = count;
}

struct Row {
  std::string name;
  double seconds;
  long long rows;
};

void Print(const std::vector<Row>& small, const std::vector<Row>& large) {
  std::printf("%-40s %10s %12s %10s %12s %8s\n", "step", "small s", "ns/row", "large s", "ns/row",
              "ratio");
  for (std::size_t k = 0; k < large.size(); ++k) {
    const double a = small[k].rows ? small[k].seconds * 1e9 / small[k].rows : 0;
    const double b = large[k].rows ? large[k].seconds * 1e9 / large[k].rows : 0;
    std::printf("%-40s %10.4f %12.1f %10.4f %12.1f %8.2f\n", large[k].name.c_str(),
                small[k].seconds, a, large[k].seconds, b, a > 0 ? b / a : 0);
  }
}

std::vector<Row> Run(int entries) {
  std::vector<Row> rows;
  // Each step is timed after `prepare`; the rows are counted after it.
  auto step = [&](const std::string& name, const std::function<void()>& prepare,
                  const std::function<void()>& f, const std::function<long long()>& count) {
    const double s = Best(prepare, f);
    rows.push_back({name, s, count()});
  };
  const auto nothing = [] {};
  const auto entryCount = [] { return static_cast<long long>(EntryCount); };
  const double fill = Seconds([&] { MakeFolderResult(entries); });
  rows.push_back({"fill entries (adders)", fill, entries});

  Settings.FolderTreeView = false;
  for (int filter = 0; filter <= 4; ++filter) {
    FolderFilter = static_cast<ViewFilter>(filter);
    step("folder map, list mode, filter " + std::to_string(filter), nothing, BuildFolderRowMap,
         entryCount);
  }
  Settings.FolderTreeView = true;
  const auto expandAll = [] {
    BuildFolderRowMap();
    ExpandAllFolders();
  };
  for (int filter = 0; filter <= 4; ++filter) {
    FolderFilter = static_cast<ViewFilter>(filter);
    step("tree map, filter " + std::to_string(filter), nothing, BuildFolderRowMap, entryCount);
    step("expand all, filter " + std::to_string(filter), BuildFolderRowMap, ExpandAllFolders,
         entryCount);
    step("collapse all, filter " + std::to_string(filter), expandAll, CollapseAllFolders,
         entryCount);
  }
  FolderFilter = vfAll;
  step("expand different folders", BuildFolderRowMap, ExpandDifferentFolders, entryCount);
  step(
      "collapse tree of each top folder", expandAll,
      [] {
        for (int row = FolderRowCount - 1; row >= 0; --row)
          if (GetRowLevel(row) == 0) CollapseFolderTree(row);
      },
      entryCount);
  step(
      "expand tree of each top folder", BuildFolderRowMap,
      [] {
        for (int row = FolderRowCount - 1; row >= 0; --row)
          if (GetRowLevel(row) == 0) ExpandFolderTree(row);
      },
      entryCount);
  step(
      "toggle first folder twice (all expanded)", expandAll,
      [] {
        ToggleFolder(0);
        ToggleFolder(0);
      },
      [] { return static_cast<long long>(FolderRowCount); });

  for (const bool forward : {true, false})
    step(
        forward ? "clear every difference, first to last" : "clear every difference, last to first",
        [] {
          for (int e = 0; e < EntryCount; ++e) Entries[1][e]->Differs = 1;
        },
        [forward] {
          for (int k = 0; k < EntryCount; ++k)
            SetEntryDiffFlag(forward ? k : EntryCount - 1 - k, false);
        },
        entryCount);

  FolderView = false;
  ClearFolderData();
  MakeLines(entries);
  for (int filter = 0; filter <= 4; ++filter)
    step(
        "line map, filter " + std::to_string(filter), nothing,
        [filter] { BuildLineRowMap(static_cast<ViewFilter>(filter)); },
        [] { return static_cast<long long>(LineCount); });
  InitViewData();
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  int entries = argc > 1 ? std::atoi(argv[1]) : 1000000;
  if (entries < 1000 || entries > MaxViewEntries - 2) {
    std::fprintf(stderr, "entries must lie in 1000..%d\n", MaxViewEntries - 2);
    return 2;
  }
  std::printf("Row maps and folder tree: %d entries (%d folders) against %d\n", entries,
              (entries + 9) / 10, entries / 4);
  const std::vector<Row> small = Run(entries / 4);
  const std::vector<Row> large = Run(entries);
  Print(small, large);
  std::printf(
      "ratio: time per row at full size over time per row at a quarter: 1 is linear, 4 would be\n"
      "quadratic; the plain line-map loops show what the larger working set alone costs.\n");
  return 0;
}
