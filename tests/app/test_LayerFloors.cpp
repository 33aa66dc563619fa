// The source tree's floors: a folder includes headers of its own floor and of
// the floors below it only, and no core folder includes a widget header.
// Every #include line of the program's folders is checked, so a new arrow
// back up fails here before it tangles the libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Floor {
  const char* Folder;
  int Level;
  bool Core;  // no widgets
};

// Folders of one level are peers and do not include each other. foundation/
// and engines/ hold no files of their own, only their rooms.
constexpr Floor kFloors[] = {
    {"platform", 0, true},             // the system interfaces
    {"foundation/text", 1, true},      // UTF-8 cells, Windows-1252, number texts
    {"foundation/desktop", 2, true},   // program folder, version, messages, trash, timing
    {"foundation/rtf", 2, true},       // the RTF reader and help texts
    {"foundation/files", 3, true},     // the file layer
    {"foundation/settings", 4, true},  // settings and colour sets
    {"foundation/view", 5, true},      // the view data, its row maps and row texts
    {"foundation/shared", 5, true},    // retry policy, helpers the windows share
    {"engines/compare", 6, true},      // diff engines and compares
    {"engines/pictures", 6, true},     // image and metafile decoding
    {"mainwindow", 7, true},           // the file pair's compare state and policies
    {"foldercompare", 7, true},        // the folder compare, logs and copy
    {"printing", 7, true},             // page store and preview arithmetic
    {"batch", 8, true},                // the batch mode
    {"foundation/gui", 9, false},      // windows the main and folder windows share
    {"printing/gui", 10, false},       // print preview and print window
    {"foldercompare/gui", 11, false},  // the folder windows
    {"mainwindow/gui", 12, false},     // the main window
    {"app", 13, false},                // the program's entries
};

// The floor of a path relative to the source root ("mainwindow/gui/X.h" ->
// "mainwindow/gui"); null for a path outside the floors.
const Floor* FloorOf(const std::string& path) {
  const Floor* best = nullptr;
  for (const Floor& f : kFloors) {
    const std::string folder = std::string(f.Folder) + "/";
    if (path.compare(0, folder.size(), folder) != 0) continue;
    // Only files directly in the folder: "mainwindow/gui/X.h" is not "mainwindow".
    if (path.find('/', folder.size()) != std::string::npos) continue;
    best = &f;
  }
  return best;
}

// Whether a file of the floor `from` may include a header of `to`.
bool Allowed(const Floor& from, const Floor& to) { return &from == &to || to.Level < from.Level; }

// Headers below a floor that it must not include all the same: the engines
// read the lines they are given and return their results, and the view data
// (its arrays, row maps and row texts) belongs to their callers. The view
// data's record type (foundation/view/ViewEntry.h) is theirs to read.
constexpr struct {
  const char* Folder;
  const char* Header;
} kBarred[] = {
    {"engines", "foundation/view/ViewModel.h"},
    {"engines", "foundation/view/RowMaps.h"},
    {"engines", "foundation/view/RowTexts.h"},
};

// Whether folder is outer or one of its rooms ("engines/compare" is within "engines").
bool Within(const std::string& folder, const std::string& outer) {
  return folder == outer || folder.rfind(outer + "/", 0) == 0;
}

bool Barred(const Floor& from, const std::string& header) {
  for (const auto& b : kBarred)
    if (Within(from.Folder, b.Folder) && header == b.Header) return true;
  return false;
}

struct Include {
  std::string Name;
  bool Angled;
  int Line;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    if (std::regex_search(line, m, kInclude)) out.push_back({m[2], m[1] == "<", n});
  }
  return out;
}

// The headers Qt's widget module installs ("QWidget", "qdialog.h", ...).
std::set<std::string> WidgetHeaders() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(TARVIK_QTWIDGETS_DIR))
    names.insert(e.path().filename().string());
  return names;
}

bool IsWidgetHeader(const std::string& name, const std::set<std::string>& widgets) {
  return name.rfind("QtWidgets/", 0) == 0 || widgets.count(name) > 0;
}

// Every include of the floors' files that breaks a rule, as "file:line: include".
std::vector<std::string> Violations(const fs::path& root, int* filesSeen) {
  const std::set<std::string> widgets = WidgetHeaders();
  std::vector<std::string> bad;
  *filesSeen = 0;
  for (const Floor& floor : kFloors) {
    for (const auto& e : fs::directory_iterator(root / floor.Folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      ++*filesSeen;
      const std::string rel = fs::relative(e.path(), root).string();
      for (const Include& inc : IncludesOf(e.path())) {
        bool wrong = false;
        if (inc.Angled) {
          wrong = floor.Core && IsWidgetHeader(inc.Name, widgets);
        } else if (const Floor* to = FloorOf(inc.Name)) {
          wrong = !Allowed(floor, *to) || Barred(floor, inc.Name);
        }
        if (wrong) bad.push_back(rel + ":" + std::to_string(inc.Line) + ": " + inc.Name);
      }
    }
  }
  return bad;
}

TEST(LayerFloors, ArrowsGoDownOnly) {
  struct Case {
    const char* From;
    const char* To;
    bool Allowed;
  } cases[] = {
      {"foldercompare/FolderCompareRun.h", "foundation/shared/RetryPolicy.h", true},
      {"foldercompare/FolderCompareRun.h", "mainwindow/RetryPolicy.h", false},  // a peer
      {"mainwindow/gui/HelpTextWindow.cpp", "foldercompare/RtfReader.h", true},
      {"batch/BatchMode.cpp", "mainwindow/FilePairSession.h", true},
      {"foldercompare/BatchMode.cpp", "batch/BatchParams.h", false},
      {"engines/compare/MyersDiff.cpp", "engines/compare/DiffRecords.h", true},
      {"foundation/settings/Settings.cpp", "foundation/gui/DebugWindow.h", false},
      {"app/Startup.cpp", "batch/BatchMode.h", true},
      {"mainwindow/gui/MainWindow.h", "foldercompare/gui/FolderWindowHost.h", true},
      {"foldercompare/gui/DeleteListDialog.h", "mainwindow/gui/MainWindow.h", false},
      // The rooms of foundation/ and engines/: up only where one needs the other.
      {"foundation/files/LineFile.cpp", "foundation/text/Utf8Cells.h", true},
      {"foundation/files/FileOps.cpp", "foundation/desktop/Trash.h", true},
      {"foundation/files/FileInfo.cpp", "foundation/settings/Settings.h", false},
      {"foundation/shared/RetryPolicy.cpp", "foundation/settings/Settings.h", true},
      {"foundation/rtf/RtfReader.cpp", "foundation/desktop/Notifier.h", false},     // peers
      {"foundation/view/RowMaps.cpp", "foundation/shared/SharedHelpers.h", false},  // peers
      {"foundation/view/ViewModel.h", "engines/compare/LineSource.h", false},
      {"engines/compare/LineSource.h", "foundation/view/ViewEntry.h", true},
      {"engines/pictures/ImageLoader.cpp", "engines/compare/DiffRecords.h", false},  // peers
  };
  for (const Case& c : cases) {
    const Floor* from = FloorOf(c.From);
    const Floor* to = FloorOf(c.To);
    ASSERT_TRUE(from && to) << c.From << " -> " << c.To;
    EXPECT_EQ(Allowed(*from, *to), c.Allowed) << c.From << " -> " << c.To;
  }
  EXPECT_EQ(FloorOf("VersionTable.h"), nullptr);
  EXPECT_EQ(FloorOf("foundation/Settings.h"), nullptr);  // no floor of its own
  EXPECT_EQ(FloorOf("tests/foundation_settings/test_Settings.cpp"), nullptr);
}

TEST(LayerFloors, EnginesLeaveTheViewDataToTheirCallers) {
  struct Case {
    const char* From;
    const char* To;
    bool Barred;
  } cases[] = {
      {"engines/compare/StandardBinaryCompare.cpp", "foundation/view/ViewModel.h", true},
      {"engines/compare/LineSource.h", "foundation/view/RowMaps.h", true},
      {"engines/compare/CompareText.cpp", "foundation/view/RowTexts.h", true},
      {"engines/compare/LineMarkup.cpp", "foundation/view/ViewEntry.h", false},
      {"mainwindow/ViewBinaryRows.cpp", "foundation/view/ViewModel.h", false},
      {"batch/BatchBinary.cpp", "foundation/view/ViewModel.h", false},
      {"engines/pictures/ImageLoader.cpp", "foundation/view/RowMaps.h", true},
  };
  for (const Case& c : cases) {
    const Floor* from = FloorOf(c.From);
    ASSERT_TRUE(from) << c.From;
    EXPECT_EQ(Barred(*from, c.To), c.Barred) << c.From << " -> " << c.To;
  }
}

// Every source file of the program's folders stands on a floor, so none of
// its include lines goes unchecked: a file put beside the rooms ("foundation/X.h")
// or in a folder the floors do not name fails here.
TEST(LayerFloors, EveryProgramFileStandsOnAFloor) {
  std::set<std::string> tops;
  for (const Floor& f : kFloors)
    tops.insert(std::string(f.Folder).substr(0, std::string(f.Folder).find('/')));
  int files = 0;
  for (const std::string& top : tops) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TARVIK_SOURCE_DIR) / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      ++files;
      const std::string rel = fs::relative(e.path(), TARVIK_SOURCE_DIR).string();
      EXPECT_NE(FloorOf(rel), nullptr) << rel;
    }
  }
  EXPECT_GT(files, 100);  // the tree was there to be read
}

TEST(LayerFloors, TheSourceTreeKeepsItsFloors) {
  const std::set<std::string> widgets = WidgetHeaders();
  ASSERT_TRUE(widgets.count("QWidget") && widgets.count("QDialog")) << TARVIK_QTWIDGETS_DIR;
  int files = 0;
  const std::vector<std::string> bad = Violations(TARVIK_SOURCE_DIR, &files);
  EXPECT_GT(files, 100);  // the tree was there to be read
  std::string list;
  for (const std::string& b : bad) list += b + "\n";
  EXPECT_TRUE(bad.empty()) << list;
}

// The pane renderer paints the rows it is handed: it reads no view data, so
// the screen, the print job and a test can hand it any rows.
TEST(LayerFloors, ThePaneRendererIncludesNoViewData) {
  const std::set<std::string> viewData = {
      "foundation/view/ViewModel.h", "foundation/view/RowTexts.h", "foundation/view/RowMaps.h"};
  for (const char* file : {"mainwindow/gui/PaneRenderer.h", "mainwindow/gui/PaneRenderer.cpp",
                           "mainwindow/gui/PaneRendererTree.cpp", "mainwindow/PaneRows.h"}) {
    const std::vector<Include> includes = IncludesOf(fs::path(TARVIK_SOURCE_DIR) / file);
    EXPECT_FALSE(includes.empty()) << file;  // the file was there to be read
    for (const Include& inc : includes)
      EXPECT_EQ(viewData.count(inc.Name), 0u) << file << ":" << inc.Line << ": " << inc.Name;
  }
}

}  // namespace
