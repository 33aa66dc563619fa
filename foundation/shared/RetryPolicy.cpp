/*
 * Keeps one retry counter for reads and one for writes, and compares each with the MaxRetry of the
 * current settings at every decision. AskRetry runs once per failure. A sticky answer, or a read
 * while the error box is off, skips the prompter and waits a random delay before retrying. Every
 * other case goes through ShowError, which builds the texts with BuildErrorQuestion and stores the
 * answer as sticky. Reset clears the counters and the sticky answers between runs.
 */
#include "foundation/shared/RetryPolicy.h"

#include <utility>

#include "foundation/settings/Settings.h"

namespace {
// Any value other than dirWrite, including unknown ones, selects the read counter at index 0.
int Dir(int direction) { return direction == dirWrite ? 1 : 0; }
}  // namespace

RetryPolicy::RetryPolicy(IErrorPrompter& prompter, Waiter wait, Random random)
    : Prompter_(prompter), Wait_(std::move(wait)), Random_(std::move(random)) {}

void RetryPolicy::Reset() {
  StickyRetryDecision = edNo;
  StickyKeepDecision = edNo;
  Retries_[0] = Retries_[1] = 0;
}

void RetryPolicy::ResetRetries(int direction) { Retries_[Dir(direction)] = 0; }
void RetryPolicy::IncRetries(int direction) { ++Retries_[Dir(direction)]; }
int RetryPolicy::GetRetries(int direction) const { return Retries_[Dir(direction)]; }
// Setting the counter to MaxRetry makes RetriesExhausted report true until the counter is reset.
void RetryPolicy::ExhaustRetries(int direction) {
  Retries_[Dir(direction)] = GetSettings().MaxRetry;
}
bool RetryPolicy::RetriesExhausted(int direction) const {
  return GetSettings().MaxRetry <= Retries_[Dir(direction)];
}

// With MinDelayMs 100 and MaxDelayMs 1000 it waits 100 plus 0..899 ms; a span of zero or less
// waits exactly MinDelayMs.
void RetryPolicy::RandomRetryDelay() {
  const RetrySettings s = GetSettings();
  int span = s.MaxDelayMs - s.MinDelayMs;
  int extra = span > 0 ? Random_(span) : 0;
  Wait_(extra + s.MinDelayMs);
}

bool RetryPolicy::AskRetry(const std::string& fileName, const std::string& errorText,
                           bool allButtons, int direction) {
  // The limit is checked before edYesAll, so even a sticky yes stops retrying once MaxRetry is
  // reached.
  if (StickyRetryDecision == edNoAll || RetriesExhausted(direction)) return false;
  // Writes always reach the prompter unless edYesAll is sticky; reads skip it when ErrorBox is
  // off.
  if (StickyRetryDecision == edYesAll || (Dir(direction) == dirRead && !GetSettings().ErrorBox)) {
    RandomRetryDelay();
    IncRetries(direction);
    return true;
  }
  ErrorDecision d = ShowError(fileName, errorText, allButtons, direction, qkRetry);
  // Only edYes and edYesAll count a retry, and an answered retry gets no random delay.
  if (d == edYes || d == edYesAll) {
    IncRetries(direction);
    return true;
  }
  return false;
}

ErrorDecision RetryPolicy::ShowError(const std::string& fileName, const std::string& errorText,
                                     bool allButtons, int direction, int kind) {
  // With MaxRetry 3 and one retry used, the dialog shows "Remaining Retries: 2".
  ErrorQuestion q = BuildErrorQuestion(fileName, errorText, allButtons, direction, kind,
                                       GetSettings().MaxRetry - GetRetries(direction));
  ErrorDecision d = Prompter_.Ask(q);
  if (d > edCancelAll) d = edCancelAll;  // closing the dialog counts as cancel
  (kind == qkKeepPartly ? StickyKeepDecision : StickyRetryDecision) = d;
  return d;
}

ErrorQuestion BuildErrorQuestion(const std::string& fileName, const std::string& errorText,
                                 bool allButtons, int direction, int kind, int remaining) {
  ErrorQuestion q;
  q.FileName = fileName;
  q.ErrorText = errorText;
  q.ShowAllButtons = allButtons;
  q.Direction = direction;
  q.Kind = kind;
  // "Read failed" gives the word "Read"; a text without a blank gives an empty word.
  auto blank = errorText.find(' ');
  q.OperationWord = blank == std::string::npos ? std::string() : errorText.substr(0, blank);
  // Only the CheckDrive operation speaks of a folder, and its question drops the word "file".
  bool drive = q.OperationWord == "CheckDrive";
  q.Sentence =
      "was indicated by the " + q.OperationWord + " operation for " + (drive ? "folder:" : "file:");
  if (kind == qkRetry) {
    q.Colour = 0xF2F9FF;
    q.RetryCountText = "Remaining Retries: " + std::to_string(remaining);
    q.Question = (drive ? "Retry " : "Retry file ") + q.OperationWord;
  } else {
    q.Colour = 0xFFFFEC;
    q.Question = "Keep the partly file at the destination";
  }
  return q;
}

RetrySettings RetrySettingsOf(const ProgramSettings& s) {
  return {s.RetryCount, s.RetryMinDelay, s.RetryMaxDelay, s.ShowErrorBox};
}
