// tool_fcbatch: the batch folder compare ("/d") as the program runs it, for
// the benchmark until the program's own command line reaches it.
//
//   tool_fcbatch /d LEFT RIGHT [options] [/IniFile=PATH] [--names FILE]
//
// Loads the settings (from /IniFile= when given), runs the folder compare of
// the batch mode and prints what it prints; the exit code is the batch
// mode's. --names writes the relative names of the files that differ, one a
// line, sorted, after the compare (which then builds its rows as "/ld" does).
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "batch/BatchFolders.h"
#include "foundation/settings/Settings.h"
#include "foundation/view/RowMaps.h"
#include "foundation/view/ViewModel.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::string> args;
  std::string namesFile;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--names" && i + 1 < argc)
      namesFile = argv[++i];
    else
      args.push_back(argv[i]);
  }
  // Rows are built only for a listing ("/ld"): the names need them. The
  // listing's own lines are not printed.
  const bool listed = std::find(args.begin(), args.end(), "/ld") != args.end();
  if (!namesFile.empty() && !listed) args.push_back("/ld");
  LoadSettings();
  InitViewData();
  BatchParams params(args);
  int code = BatchCompareFolders(
      params,
      [listed](const std::string& line) {
        if (!listed && (line.rfind("1: ", 0) == 0 || line.rfind("2: ", 0) == 0 ||
                        line.rfind("Folder1: ", 0) == 0 || line.rfind("Folder2: ", 0) == 0))
          return;
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
      },
      [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
      });
  if (!namesFile.empty()) {
    std::vector<std::string> names;
    for (int i = 0; i < EntryCount; ++i) {
      const ViewEntry* e = Entries[1][i];
      if (e->Differs && e->Status != esFolder && e->Status != esInfo)
        names.push_back(DecodeEntryName(e->Text));
    }
    std::sort(names.begin(), names.end());
    std::ofstream out(namesFile);
    for (const std::string& n : names) out << n << '\n';
  }
  return code;
}
