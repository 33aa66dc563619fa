// The shared retry policy for failed file operations: retries counted per
// direction against a limit, a random wait before unattended retries, and
// answers that stick for the rest of a run. Whoever can ask a person plugs in
// an IErrorPrompter (the error dialog); the batch mode plugs in one that never
// blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum ErrorDecision : uint8_t {
  edNo = 0,         // give up this item
  edYes = 1,        // retry this once
  edYesAll = 2,     // retry without asking from now on
  edNoAll = 3,      // never retry from now on
  edCancelAll = 4,  // the caller ends its whole run
};

enum { dirRead = 0, dirWrite = 1 };
enum { qkRetry = 0, qkKeepPartly = 1 };

// Everything the dialog shows for one question.
struct ErrorQuestion {
  std::string FileName;
  std::string ErrorText;
  bool ShowAllButtons = false;
  int Direction = dirRead;
  int Kind = qkRetry;
  std::string OperationWord;   // the error text up to its first blank
  std::string Sentence;        // "was indicated by the <op> operation for file:"
  std::string Question;        // "Retry file <op>" or "Keep the partly file at the destination"
  std::string RetryCountText;  // "Remaining Retries: N" (retry question only)
  uint32_t Colour = 0;         // window colour, 0x00BBGGRR
};

class IErrorPrompter {
 public:
  virtual ~IErrorPrompter() = default;
  virtual ErrorDecision Ask(const ErrorQuestion& question) = 0;
};

struct RetrySettings {
  int MaxRetry = 0;       // RetryCount
  int MinDelayMs = 100;   // RetryMinDelay, ms
  int MaxDelayMs = 1000;  // RetryMaxDelay, ms
  bool ErrorBox = true;   // ShowErrorBox: ask on read errors
};

struct ProgramSettings;
// The retry settings of the program's settings (RetryCount, RetryMinDelay,
// RetryMaxDelay, ShowErrorBox).
RetrySettings RetrySettingsOf(const ProgramSettings& s);

class RetryPolicy {
 public:
  using Waiter = std::function<void(int ms)>;
  using Random = std::function<int(int n)>;  // uniform in 0..n-1; 0 for n <= 0

  RetryPolicy(IErrorPrompter& prompter, Waiter wait, Random random);

  void SetSettings(const RetrySettings& s) { Settings_ = s; }
  // The policy then reads its settings from `source` at every decision (the
  // windows pass the program's settings, so a change in the settings dialog
  // counts from the next failure on).
  void SetSettingsSource(std::function<RetrySettings()> source) { Source_ = std::move(source); }
  RetrySettings GetSettings() const { return Source_ ? Source_() : Settings_; }

  void Reset();
  void ResetRetries(int direction);
  void IncRetries(int direction);
  int GetRetries(int direction) const;
  void ExhaustRetries(int direction);
  bool RetriesExhausted(int direction) const;
  void RandomRetryDelay();

  // One failed operation: true when it is to be tried again.
  bool AskRetry(const std::string& fileName, const std::string& errorText, bool allButtons,
                int direction);
  // Asks the question and stores the answer as the sticky decision of its kind.
  ErrorDecision ShowError(const std::string& fileName, const std::string& errorText,
                          bool allButtons, int direction, int kind);

  ErrorDecision StickyRetryDecision = edNo;
  ErrorDecision StickyKeepDecision = edNo;

 private:
  IErrorPrompter& Prompter_;
  Waiter Wait_;
  Random Random_;
  RetrySettings Settings_;
  std::function<RetrySettings()> Source_;
  int Retries_[2] = {0, 0};
};

// Builds the texts of the question (also used by the dialog for its labels).
ErrorQuestion BuildErrorQuestion(const std::string& fileName, const std::string& errorText,
                                 bool allButtons, int direction, int kind, int remaining);
