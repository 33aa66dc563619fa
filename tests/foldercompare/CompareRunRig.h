// One folder-compare run with a retry policy and logs of its own, as the
// window builds them for every run, and a prompter that answers "no".
#pragma once

#include <string>

#include "foldercompare/ContentCompare.h"
#include "foldercompare/FolderCompareRun.h"
#include "foldercompare/LogChannel.h"

class NoPrompt : public IErrorPrompter {
 public:
  ErrorDecision Ask(const ErrorQuestion&) override { return edNo; }
};

struct RunRig {
  RunRig(const ProgramSettings& settings, IErrorPrompter& asker, const std::string& logBase,
         IFolderCompareHost& host, IBlockReader& reader = SystemBlockReader())
      : Retry(
            asker, [](int) {}, [](int) { return 0; }),
        Logs(logBase),
        Run(settings, Retry, Logs, host, reader) {}
  RunRig(const RunRig&) = delete;
  RunRig& operator=(const RunRig&) = delete;

  RetryPolicy Retry;
  LogChannels Logs;
  FolderCompareRun Run;
};
