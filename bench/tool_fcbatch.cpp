// tool_fcbatch: the batch folder compare ("/d") as the program runs it, for
// the benchmark until the program's own command line reaches it.
//
//   tool_fcbatch /d LEFT RIGHT [options] [/IniFile=PATH] [--names FILE]
//
// Loads the settings (from /IniFile= when given), runs the folder compare of
// the batch mode and prints what it prints; the exit code is the batch
// mode's. --names writes the relative names of the files that differ, one a
// line, sorted, after the compare.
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
  LoadSettings();
  InitViewData();
  BatchParams params(args);
  int code = BatchCompareFolders(
      params,
      [](const std::string& line) {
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
