// One folder-compare run with a retry policy and logs of its own, as the
// window builds them for every run, and a prompter that answers "no".
#pragma once

#include <string>

#include "foldercompare/CompFolder.h"
#include "foldercompare/ContentCompare.h"
#include "foldercompare/LogChannel.h"

class NoPrompt : public IErrorPrompter {
 public:
  TErrorDecision Ask(const TErrorQuestion&) override { return edNo; }
};

struct RunRig {
  RunRig(const TSettings& settings, IErrorPrompter& asker, const std::string& logBase,
         ICmpFolderHost& host, IBlockReader& reader = SystemBlockReader())
      : Retry(
            asker, [](int) {}, [](int) { return 0; }),
        Logs(logBase),
        Run(settings, Retry, Logs, host, reader) {}
  RunRig(const RunRig&) = delete;
  RunRig& operator=(const RunRig&) = delete;

  TRetryPolicy Retry;
  TLogChannels Logs;
  TCmpFolderRun Run;
};
