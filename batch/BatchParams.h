// The command line of the batch mode: the saved parameters, option lookup and
// the fixed texts (banner and usage).
#pragma once

#include <memory>
#include <string>
#include <vector>

// What a run leaves to the end of the process instead of freeing it piece by
// piece: a caller that ends the process right after the run holds it (and
// never frees it); a run given none frees all as it ends.
using BatchLeftovers = std::vector<std::shared_ptr<void>>;

class BatchParams {
 public:
  static constexpr int MaxParams = 20;  // parameter 0 (the program) to 19
  static constexpr int FirstOption = 4;

  explicit BatchParams(const std::vector<std::string>& args);

  // Parameter i, or empty beyond the command line.
  const std::string& Param(int i) const;
  // True when one of parameters 4..19 equals name exactly; remembers its index.
  bool FindOption(const std::string& name);
  // The parameter after the last found option, with every '"' removed; false
  // when no option was found or nothing follows it.
  bool GetOptionValue(std::string& value) const;
  int FoundOption() const { return Found_; }

 private:
  std::vector<std::string> Params_;
  int Found_ = -1;
};

// Splits a file parameter into folder (with its trailing "/") and name. A bare
// name is taken in cwd. False when either part would be empty.
bool SplitPathParam(const std::string& param, const std::string& cwd, std::string& folder,
                    std::string& name);

// The banner with "#VI#" and "#CR#" replaced wherever they stand.
std::string BatchBanner(const std::string& fileVersion, const std::string& copyright);
const std::string& BatchUsageText();
